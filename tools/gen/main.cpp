// granulux-gen: writes synthetic particle data files for trying out and
// benchmarking the viewer.

#include "DrumScene.h"
#include "FrameWriter.h"
#include "GzSink.h"
#include "HopperScene.h"
#include "Options.h"
#include "PlainSink.h"
#include "RandomScene.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace {

std::unique_ptr<Sink> makeSink(const Options& o)
{
    if (o.gzip)
        return std::make_unique<GzSink>(o.level);
    return std::make_unique<PlainSink>();
}

// The random scene is the fallback for any kind not tested here.
std::unique_ptr<Scene> makeScene(const Options& o)
{
    if (o.scene == SceneKind::kDrum)
        return std::make_unique<DrumScene>(o.particles, o.seed);
    if (o.scene == SceneKind::kHopper)
        return std::make_unique<HopperScene>(o.particles, o.seed);
    return std::make_unique<RandomScene>(o.particles, o.seed);
}

bool writePreamble(const Options& o, const Scene& scene, FrameWriter& writer)
{
    std::string counts = "# granulux-gen: " + std::to_string(o.particles) + " particles, " + std::to_string(o.frames) +
        " frames, seed " + std::to_string(o.seed) + ", " + std::to_string(o.columns) + " columns";
    // The labels must match the chosen layout: 13 columns carry the orientation as a quaternion,
    // otherwise three angles take its place and leave 12.
    std::string columns = o.columns == 13 ? "# x y z  q0 q1 q2 q3  vx vy vz  wx wy wz (w in the body frame)"
                                          : "# x y z  eta xi lambda  vx vy vz  wx wy wz (w in the body frame)";
    // Stops at the first line that fails, so the sink's error belongs to that line.
    return writer.writeLine(counts) && writer.writeLine("# " + scene.description()) && writer.writeLine(columns);
}

// OUTPUT without its endings ("run.dump.gz" -> "run").
std::string stemOf(const std::string& output)
{
    const std::size_t slash = output.find_last_of('/');
    // The search starts after the last slash, so dots in directory names do not count:
    // "out.d/run.dump.gz" gives "out.d/run".
    const std::size_t dot = output.find('.', slash == std::string::npos ? 0 : slash + 1);
    // A name that begins with its first dot would leave an empty stem, so it is kept whole.
    return dot == std::string::npos || dot == 0 ? output : output.substr(0, dot);
}

// Walls that move are matched to the frames by the dump's timestep.
const char* wallsRefused(const Options& o, const Scene& scene)
{
    // A null result means there is nothing to refuse.
    if (o.walls == WallFormat::kNone)
        return nullptr;
    if (o.output == "-")
        return "the walls go beside OUTPUT, which cannot be \"-\"";
    // Scene::walls() returns an empty list unless overridden, and RandomScene does not override
    // it.
    if (scene.walls(0).empty())
        return "the random scene has no walls";
    if (scene.wallsMove() && !o.dump)
        return "the drum's turning walls are numbered by timestep: add --dump";
    return nullptr;
}

// Walls that move go out with every frame, fixed ones with the first.
bool writeWalls(const Options& o, const Scene& scene, long long k, double time, std::string& error)
{
    if (o.walls == WallFormat::kNone || (k > 0 && !scene.wallsMove()))
        return true;
    // For the output "run.dump" with text STL, fixed walls go to "run_wall.stl" and the moving
    // walls of frame 3 to "run_wall_3.stl".
    std::string path = stemOf(o.output) + "_wall";
    if (scene.wallsMove())
        path.append("_").append(std::to_string(k));
    return writeWall(path + wallEnding(o.walls), o.walls, scene.walls(time), error);
}

bool writeFrames(const Options& o, Scene& scene, FrameWriter& writer, std::string& wallError)
{
    for (long long k = 0; k < o.frames; ++k) {
        // Multiplying by the frame number, rather than adding the step each time, keeps rounding
        // errors from piling up over a long run.
        double time = static_cast<double>(k) * o.frameStep;
        scene.advanceTo(time);
        // The scene has to be advanced before its particles are read. wallError is filled only
        // when a wall file fails, which lets run() tell that case from a failure of the sink.
        if (!writer.writeFrame(k, time, scene.particles()) || !writeWalls(o, scene, k, time, wallError))
            return false;
    }
    return writer.flush();
}

int fail(const Options& o, const std::string& why)
{
    std::string name = o.output == "-" ? "standard output" : o.output;
    std::fprintf(stderr, "granulux-gen: cannot write %s: %s\n", name.c_str(), why.c_str());
    return 1;
}

// Returns the exit code: 0 when all was written, 1 when writing failed, 2 when the options do not
// fit the scene.
int run(const Options& o)
{
    std::unique_ptr<Sink> sink = makeSink(o);
    // Opened before the scene is built, so an output that cannot be opened is reported without
    // that work.
    if (!sink->open(o.output))
        return fail(o, sink->error());
    std::unique_ptr<Scene> scene = makeScene(o);
    if (const char* refused = wallsRefused(o, *scene)) {
        std::fprintf(stderr, "granulux-gen: --mesh: %s\n", refused);
        return 2;
    }
    FrameWriter writer(*sink, o.columns, o.dump);
    std::string wallError;
    // A dump has no comment lines.
    bool written =
        (!o.preamble || o.dump || writePreamble(o, *scene, writer)) && writeFrames(o, *scene, writer, wallError);
    // Checked ahead of the sink, whose own message does not cover a wall file.
    if (!wallError.empty())
        return fail(o, wallError);
    // close() is reached only after all writes succeeded, and its result counts as well, since the
    // last data may fail there.
    if (!written || !sink->close())
        return fail(o, sink->error());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    CommandLine c = parseCommandLine(argc, argv);
    // Help is tested first, so it wins over an error found on the same command line.
    if (c.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!c.error.empty()) {
        std::fprintf(stderr, "granulux-gen: %s\nTry 'granulux-gen --help'.\n", c.error.c_str());
        return 2;
    }
    // Scenes take memory in proportion to the particle count, so a very large count can end here.
    try {
        return run(c.options);
    } catch (const std::bad_alloc&) {
        std::fputs("granulux-gen: out of memory\n", stderr);
        return 1;
    }
}
