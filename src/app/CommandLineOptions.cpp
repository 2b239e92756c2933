/*
 * Ties each option name to its value count and to a handler that records the wish in the request.
 * The parser looks a token up in the table, checks that enough values are left and passes exactly
 * that many, so handlers index their values without checking. A handler that returns false ends
 * the processing, either with an error text or, for --help and --version, with just a flag.
 * Handlers run in command-line order, so a repeated option replaces its earlier value, except that
 * -vector toggles and -mesh appends.
 */
#include "app/CommandLineOptions.h"

#include "data/MemoryBudget.h"
#include "output/FilmEncoder.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <system_error>

namespace {

// The constant false lets a handler set the error and stop processing in one return statement.
bool fail(CommandLineRequest& request, std::string message)
{
    request.error = std::move(message);
    return false;
}

bool notANumber(CommandLineRequest& request, std::string_view option, const std::string& token, std::string_view kind)
{
    std::string message(option);
    message += ": \"";
    message += token;
    message += "\" is not ";
    message += kind;
    return fail(request, std::move(message));
}

// Both bounds are allowed values. The output is written only after both checks, so a refused value
// leaves the request's number alone: "-color 3" with bounds 1 and 2 gives "-color: 3 is out of
// range (1 to 2)".
bool integerIn(CommandLineRequest& request, std::string_view option, const std::string& token, int low, int high,
               int& out)
{
    int value = 0;
    if (!readInteger(token, value))
        return notANumber(request, option, token, "a whole number");
    if (value < low || value > high) {
        std::string message(option);
        message += ": ";
        message += token;
        message += " is out of range (";
        message += std::to_string(low);
        message += " to ";
        message += std::to_string(high);
        message += ")";
        return fail(request, std::move(message));
    }
    out = value;
    return true;
}

// Writes one number per value with no check of the room behind out, so the caller's storage must
// match the count in the table. Numbers before a bad one are already written by then, which is why
// callers read into locals.
bool reals(CommandLineRequest& request, std::string_view option, OptionValues values, double* out)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!readReal(values[i], out[i]))
            return notANumber(request, option, values[i], "a finite number");
    return true;
}

bool background(CommandLineRequest& request, OptionValues)
{
    request.background = true;
    return true;
}

bool backgroundFile(CommandLineRequest& request, OptionValues values)
{
    request.background = true;
    request.inputFile = values[0];
    return true;
}

bool inputFile(CommandLineRequest& request, OptionValues values)
{
    request.inputFile = values[0];
    return true;
}

bool outputFile(CommandLineRequest& request, OptionValues values)
{
    request.outputFile = values[0];
    return true;
}

bool textureFile(CommandLineRequest& request, OptionValues values)
{
    request.textureFile = values[0];
    return true;
}

bool width(CommandLineRequest& request, OptionValues values)
{
    // Either side alone marks the window size as given; the other side then keeps the value it
    // had.
    request.windowSizeGiven = true;
    return integerIn(request, "-x", values[0], kMinPictureSide, kMaxPictureSide, request.width);
}

bool height(CommandLineRequest& request, OptionValues values)
{
    request.windowSizeGiven = true;
    return integerIn(request, "-y", values[0], kMinPictureSide, kMaxPictureSide, request.height);
}

bool maxFrames(CommandLineRequest& request, OptionValues values)
{
    // Only negatives meet the range check here: a number above INT_MAX already fails in
    // readInteger and is reported as not a whole number.
    return integerIn(request, "-maxframes", values[0], 0, INT_MAX, request.maxFrames);
}

bool memoryBudget(CommandLineRequest& request, OptionValues values)
{
    std::uint64_t bytes = 0;
    if (!MemoryBudget::parseMegabytes(values[0], bytes))
        return notANumber(request, "-membudget", values[0], "a size in MB above 0");
    request.memoryBudget = bytes;
    return true;
}

bool keepIndex(CommandLineRequest& request, OptionValues)
{
    request.keepIndex = true;
    return true;
}

bool pbuffer(CommandLineRequest& request, OptionValues)
{
    request.usePbuffer = true;
    return true;
}

bool noAscii(CommandLineRequest& request, OptionValues)
{
    request.writeAscii = false;
    return true;
}

bool camera(CommandLineRequest& request, OptionValues values)
{
    std::array<double, 6> v{};
    if (!reals(request, "-cam", values, v.data()))
        return false;
    // Built only once all six numbers are read, so a bad one never leaves half a camera. The
    // values split into two triples, 0 to 2 and 3 to 5.
    request.camera = CameraPlacement{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}};
    return true;
}

bool cone(CommandLineRequest& request, OptionValues values)
{
    std::array<double, 8> v{};
    if (!reals(request, "-cone", values, v.data()))
        return false;
    // Two triples, then two single numbers: the table's count of 8 and this indexing must change
    // together.
    request.cone = SprayConeRequest{{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, v[6], v[7]};
    return true;
}

bool color(CommandLineRequest& request, OptionValues values)
{
    int n = 0;
    if (!integerIn(request, "-color", values[0], 1, 2, n))
        return false;
    // The range check leaves only 1 and 2, so anything but 1 is 2 here.
    request.color = n == 1 ? ColorRequest::Velocity : ColorRequest::RotationalVelocity;
    return true;
}

bool vector(CommandLineRequest& request, OptionValues values)
{
    int n = 0;
    if (!integerIn(request, "-vector", values[0], 0, 3, n))
        return false;
    VectorToggles& v = request.vectors;
    v.given = true;
    // 0 replaces the whole struct, which drops what earlier -vector options toggled and is why
    // given is set again. 1 to 3 flip one toggle each, so the same number twice cancels out. For
    // example, "-vector 1 -vector 0 -vector 2" ends with noneFirst set, translational back at its
    // default and rotational flipped.
    if (n == 0)
        v = {.noneFirst = true, .given = true};
    else if (n == 1)
        v.translational = !v.translational;
    else if (n == 2)
        v.rotational = !v.rotational;
    else
        v.normals = !v.normals;
    return true;
}

bool upAxis(CommandLineRequest& request, OptionValues values)
{
    const std::string& a = values[0];
    if (a.size() != 1 || (a[0] != 'x' && a[0] != 'y' && a[0] != 'z'))
        return fail(request, "-up: \"" + a + "\" is not x, y or z");
    // The three letters are consecutive, so x, y and z become 0, 1 and 2. Capitals were refused
    // above.
    request.upAxis = a[0] - 'x';
    return true;
}

bool settingsFile(CommandLineRequest& request, OptionValues values)
{
    request.settingsFile = values[0];
    return true;
}

bool noTextures(CommandLineRequest& request, OptionValues)
{
    request.noTextures = true;
    return true;
}

bool quality(CommandLineRequest& request, OptionValues values)
{
    int q = 0;
    if (!integerIn(request, "-quality", values[0], 0, 4, q))
        return false;
    request.quality = q;
    return true;
}

bool legend(CommandLineRequest& request, OptionValues)
{
    request.legend = true;
    return true;
}

bool timeLabel(CommandLineRequest& request, OptionValues)
{
    request.timeLabel = true;
    return true;
}

bool stereo(CommandLineRequest& request, OptionValues)
{
    request.stereo = true;
    return true;
}

// Unlike --help, this returns true, so the options after it still count.
bool showHelp(CommandLineRequest& request, OptionValues)
{
    request.showHelp = true;
    return true;
}

bool noLights(CommandLineRequest& request, OptionValues)
{
    request.lightsOff = true;
    return true;
}

bool descriptorFile(CommandLineRequest& request, OptionValues values)
{
    request.descriptorFile = values[0];
    return true;
}

bool meshFile(CommandLineRequest& request, OptionValues values)
{
    request.meshFiles.push_back(values[0]);
    return true;
}

bool shader(CommandLineRequest& request, OptionValues values)
{
    // The lookup result doubles as the check: an unknown name leaves shader unset and stops
    // processing.
    request.shader = sphereShaderNamed(values[0]);
    if (!request.shader)
        return fail(request, "-shader: \"" + values[0] + "\" is not a shader name");
    return true;
}

bool points(CommandLineRequest& request, OptionValues)
{
    request.points = true;
    return true;
}

bool video(CommandLineRequest& request, OptionValues values)
{
    // An empty container refuses the name here, so a wrong ending stops the command line before
    // videoFile is set.
    if (filmContainerFor(values[0]).empty())
        return fail(request, "-video: \"" + values[0] + "\" does not end in .avi, .mp4 or .mkv");
    request.videoFile = values[0];
    return true;
}

bool frameRate(CommandLineRequest& request, OptionValues values)
{
    return integerIn(request, "-fps", values[0], 1, 1000, request.videoFrameRate);
}

bool noPng(CommandLineRequest& request, OptionValues)
{
    request.writePng = false;
    return true;
}

bool frames(CommandLineRequest& request, OptionValues values)
{
    // Parsed into a local, so request.frames is set only from a range that parsed in full. The
    // parser's own error text gets the option name in front.
    FrameRange range;
    std::string error;
    if (!parseFrameRange(values[0], range, error))
        return fail(request, "-frames: " + error);
    request.frames = range;
    return true;
}

bool shard(CommandLineRequest& request, OptionValues values)
{
    Shard part;
    std::string error;
    if (!parseShard(values[0], part, error))
        return fail(request, "-shard: " + error);
    request.shard = part;
    return true;
}

bool timestepSize(CommandLineRequest& request, OptionValues values)
{
    double seconds = 0;
    // A single double serves as the array for reals because the table gives -dt exactly one value.
    if (!reals(request, "-dt", values, &seconds))
        return false;
    // NaN would pass this comparison, but readReal has already refused it.
    if (seconds <= 0)
        return fail(request, "-dt: " + values[0] + " is not above 0");
    request.timestepSize = seconds;
    return true;
}

// Accepts an option and records nothing; returning true lets processing go on.
bool noEffect(CommandLineRequest&, OptionValues)
{
    return true;
}

// Stops without setting an error, so the flag is what tells this end from a failure. Order
// matters: "--help -x abc" never looks at the bad width, while "-x abc --help" stops at the width
// with an error.
bool printHelp(CommandLineRequest& request, OptionValues)
{
    request.printHelp = true;
    return false;
}

bool printVersion(CommandLineRequest& request, OptionValues)
{
    request.printVersion = true;
    return false;
}

// clang-format off
constexpr CommandLineOption kOptions[] = {
    {"-b", 0, background},
    {"-bf", 1, backgroundFile},
    {"-f", 1, inputFile},
    {"-o", 1, outputFile},
    {"-tex", 1, textureFile},
    {"-x", 1, width},
    {"-y", 1, height},
    {"-maxframes", 1, maxFrames},
    {"-membudget", 1, memoryBudget},
    {"-keepindex", 0, keepIndex},
    {"-pbuffer", 0, pbuffer},
    {"-noascii", 0, noAscii},
    {"-cam", 6, camera},
    {"-cone", 8, cone},
    {"-color", 1, color},
    {"-vector", 1, vector},
    {"-stereo", 0, stereo},
    {"-?", 0, showHelp},
    {"-nolights", 0, noLights},
    {"-d", 1, descriptorFile},
    {"-mesh", 1, meshFile},
    {"-map", 0, noEffect},
    {"-shader", 1, shader},
    {"-points", 0, points},
    {"-video", 1, video},
    {"-fps", 1, frameRate},
    {"-nopng", 0, noPng},
    {"-frames", 1, frames},
    {"-shard", 1, shard},
    {"-dt", 1, timestepSize},
    {"-up", 1, upAxis},
    {"-settings", 1, settingsFile},
    {"-notex", 0, noTextures},
    {"-quality", 1, quality},
    {"-legend", 0, legend},
    {"-time", 0, timeLabel},
    {"--help", 0, printHelp},
    {"--version", 0, printVersion},
};
// clang-format on

}  // namespace

// The table has static storage, so the span and pointers to its entries stay valid for the whole
// run.
std::span<const CommandLineOption> commandLineOptions()
{
    return kOptions;
}

namespace {

// from_chars takes no '+'; one is allowed before the digits.
std::string_view withoutPlus(std::string_view token)
{
    // A lone "+" and tokens such as "+-5" or "++5" stay as they are, and from_chars then refuses
    // them at the plus.
    if (token.size() > 1 && token[0] == '+' && token[1] != '-' && token[1] != '+')
        token.remove_prefix(1);
    return token;
}

// Success needs the parse to end at the token's last character: "12" is taken, "12a" stops at the
// a and is refused. A number too large for T comes back as an error, not as a clipped value.
template <typename T>
bool readWhole(std::string_view token, T& out)
{
    token = withoutPlus(token);
    const char* end = token.data() + token.size();
    T value{};
    auto [stop, error] = std::from_chars(token.data(), end, value);
    if (token.empty() || error != std::errc() || stop != end)
        return false;
    out = value;
    return true;
}

}  // namespace

bool readInteger(std::string_view token, int& out)
{
    return readWhole(token, out);
}

bool readReal(std::string_view token, double& out)
{
    double value = 0.0;
    // "inf" and "nan" parse as doubles, so finiteness is tested separately.
    if (!readWhole(token, value) || !std::isfinite(value))
        return false;
    out = value;
    return true;
}
