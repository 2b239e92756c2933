#pragma once

#include "app/FrameShare.h"
#include "data/Vec3.h"
#include "render/SphereShaders.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What the command line asks for, as data: parsing has no side effects and
// the application carries the request out.

struct CameraPlacement {
    Vec3d eye{};
    Vec3d target{};
    bool operator==(const CameraPlacement&) const = default;
};

struct SprayConeRequest {
    Vec3d position{};
    Vec3d target{};
    double angle = 0.0;
    double drumRadius = 0.3048;
    bool operator==(const SprayConeRequest&) const = default;
};

enum class ColorRequest { None, Velocity, RotationalVelocity };

// Each flag says whether that display option is toggled: "-vector" twice
// with the same kind cancels out.
struct VectorToggles {
    bool translational = false;
    bool rotational = false;
    bool normals = false;
    // "-vector 0": every kind off before the toggles; any "-vector" at all
    // makes a batch run draw exactly the kinds asked for.
    bool noneFirst = false;
    bool given = false;
    bool operator==(const VectorToggles&) const = default;
};

struct ApplyDescriptor {
    std::string file;
    bool operator==(const ApplyDescriptor&) const = default;
};

struct LoadTexture {
    std::string file;
    bool operator==(const LoadTexture&) const = default;
};

// Hands the whole run to the batch renderer; nothing after it runs.
struct RunBatch {
    std::string inputFile;
    std::optional<std::string> outputFile;
    int width = 0;
    int height = 0;
    int maxFrames = 0;
    bool usePbuffer = false;
    bool writeAscii = true;
    std::optional<std::string> descriptorFile;
    // Sphere-like particles as shaded sprites; every particle as a point.
    std::optional<SphereShader> shader;
    bool points = false;
    // Seconds per timestep of a dump; 0 keeps timestep numbers as times.
    double timestepSize = 0;
    // Every rendered frame also (or, without PNGs, only) into one film.
    std::optional<std::string> videoFile;
    int videoFrameRate = 25;
    bool writePng = true;
    // Only part of the run; without a shard, a SLURM job array's task
    // takes its own.
    std::optional<FrameRange> frames;
    std::optional<Shard> shard;
    bool operator==(const RunBatch&) const = default;
};

struct SetImageBaseName {
    std::string name;
    bool writeAscii = true;
    bool operator==(const SetImageBaseName&) const = default;
};

struct OpenData {
    std::string file;
    double timestepSize = 0;
    bool operator==(const OpenData&) const = default;
};

struct SizeWindow {
    int width = 0;
    int height = 0;
    bool operator==(const SizeWindow&) const = default;
};

using CommandLineAction = std::variant<ApplyDescriptor, LoadTexture, RunBatch, SetImageBaseName, OpenData, SizeWindow>;

struct CommandLineRequest {
    // False for an empty command line: nothing at all happens, not even the
    // settings reload that precedes every processed command line.
    bool processed = false;
    // True when every option was taken; only then do the actions run.
    bool completed = false;
    // Why processing stopped early; empty when it did not.
    std::string error;

    bool background = false;
    bool windowSizeGiven = false;
    bool writeAscii = true;
    int width = 1024;
    int height = 768;
    int maxFrames = 0;
    bool usePbuffer = false;
    std::optional<std::string> inputFile;
    std::optional<std::string> outputFile;
    std::optional<std::string> textureFile;
    std::optional<std::string> descriptorFile;
    // Walls drawn with the particles: files or patterns, in order.
    std::vector<std::string> meshFiles;
    std::optional<SphereShader> shader;
    bool points = false;
    double timestepSize = 0;
    std::optional<std::string> videoFile;
    int videoFrameRate = 25;
    bool writePng = true;
    std::optional<FrameRange> frames;
    std::optional<Shard> shard;
    // Bytes a run's frames may take before it is streamed from disk.
    std::optional<std::uint64_t> memoryBudget;
    // Keep the run's index in the cache folder and open from it (one run).
    bool keepIndex = false;
    // The world axis shown upwards (0, 1, 2), for this run.
    std::optional<int> upAxis;
    // A settings file a batch run starts from; without it a batch run
    // depends on nothing but its command line, run and descriptor.
    std::optional<std::string> settingsFile;
    // Textures off ("-notex"); the shapes' quality 0..4 ("-quality").
    bool noTextures = false;
    std::optional<int> quality;
    // The colour bar and the time in the picture.
    bool legend = false;
    bool timeLabel = false;

    // Applied to the view at once, so they hold even when processing stops
    // early ("-noascii" also turns the view's write-ASCII switch off).
    std::optional<CameraPlacement> camera;
    std::optional<SprayConeRequest> cone;
    ColorRequest color = ColorRequest::None;
    VectorToggles vectors;
    bool stereo = false;
    bool showHelp = false;
    bool lightsOff = false;

    // "--help" and "--version": print, exit 0, do nothing else.
    bool printHelp = false;
    bool printVersion = false;

    // In the order they must be carried out.
    std::vector<CommandLineAction> actions;
};

// Splits at blanks and tabs; there is no quoting.
std::vector<std::string> tokenizeCommandLine(std::string_view text);

// The arguments after the program name, already split (argv).
CommandLineRequest parseCommandLine(const std::vector<std::string>& args);

// A single command-line text; shorter than 2 characters is not processed.
CommandLineRequest parseCommandLine(std::string_view text);

// The actions of a fully processed command line, in the order they run.
std::vector<CommandLineAction> finalActions(const CommandLineRequest& request);

// Switches that must be known before the OpenGL window exists.
struct StartupSwitches {
    bool stereo = false;
    int multisampleSamples = 0;
    bool operator==(const StartupSwitches&) const = default;
};

// "-stereo", "-8x" and "-4x" as whole arguments ("-4x" wins over "-8x").
// Whole arguments only, so a file name such as "drum-4x.dat" switches
// nothing on.
StartupSwitches scanStartupSwitches(const std::vector<std::string>& args);
StartupSwitches scanStartupSwitches(std::string_view text);
