/*
 * Turns the command line into an Options value, or into a help flag or an error text for the
 * caller to act on; nothing is printed here. Plain flags are handled in parseCommandLine itself,
 * while options that take a value are looked up in a table whose entries check the text and store
 * it. Options may come before or after the output name, and a repeated option overrides its
 * earlier value.
 */
#include "Options.h"

#include <charconv>
#include <cstdint>
#include <string_view>

// The defaults quoted here repeat the initialisers in Options, so change both together.
const char* const kUsage = "Usage: granulux-gen [options] OUTPUT\n"
                           "Writes a particle data file of synthetic frames to OUTPUT (\"-\" for standard output).\n"
                           "The same options and seed give the same text on every machine.\n"
                           "\n"
                           "  -n N                 particles (default 1000)\n"
                           "  -f F                 frames (default 10)\n"
                           "  --columns 12|13      orientation as three angles (12) or a quaternion (13, default)\n"
                           "  --seed S             random seed, 0 to 2^64-1 (default 1)\n"
                           "  --dt T               seconds between frames (default 0.01)\n"
                           "  --scene KIND         random: particles oscillating and spinning in a 1 m box (default)\n"
                           "                       drum: soft spheres tumbling in a rotating drum\n"
                           "                       hopper: grains draining from a 6 mm cone, z up, off the origin\n"
                           "  --mesh FORMAT        also write the scene's walls (stl, stl-binary, vtk or obj) beside\n"
                           "                       OUTPUT: NAME_wall.EXT, or NAME_wall_K.EXT for each frame K of a\n"
                           "                       drum's turning mantle (K is the dump's timestep)\n"
                           "  --no-preamble        start with the first frame, without comment lines\n"
                           "  --dump               write a LAMMPS/LIGGGHTS text dump (ids, quaternions, world spins)\n"
                           "  --gzip               compress with gzip; implied by an OUTPUT ending in .gz\n"
                           "  --level L            gzip level, 0 to 9 (default 1)\n"
                           "  -h, --help           show this help\n";

namespace {

// These limits are also spelled out in the messages of kValueOptions.
constexpr int kMostParticles = 100000000;
constexpr long long kMostFrames = 1000000000;
constexpr double kLongestStep = 1000.0;

// Whole text as one integer in [low, high].
template <class Int>
bool parseInteger(std::string_view text, Int low, Int high, Int& out)
{
    Int value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects trailing characters, as in "12x", and from_chars itself fails on empty
    // text or a leading plus sign. On failure `out` keeps its old value.
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

bool parseStep(std::string_view text, double& out)
{
    double value = 0.0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written as !(value > 0.0) so that "nan", which from_chars accepts, fails too; "inf" fails
    // the upper limit.
    if (ec != std::errc() || end != text.data() + text.size() || !(value > 0.0) || value > kLongestStep)
        return false;
    out = value;
    return true;
}

struct ValueOption {
    std::string_view name;
    // Shown when the value is wrong.
    const char* problem;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    bool (*apply)(std::string_view value, Options& o);
};

// parseInteger deduces one type from both bounds and the target, hence 1LL for the frames and the
// explicit type for the seed.
const ValueOption kValueOptions[] = {
    {"-n", "-n needs a whole number of particles from 1 to 100000000",
     [](std::string_view v, Options& o) { return parseInteger(v, 1, kMostParticles, o.particles); }},
    {"-f", "-f needs a whole number of frames from 1 to 1000000000",
     [](std::string_view v, Options& o) { return parseInteger(v, 1LL, kMostFrames, o.frames); }},
    {"--columns", "--columns must be 12 or 13",
     [](std::string_view v, Options& o) { return parseInteger(v, 12, 13, o.columns); }},
    {"--seed", "--seed needs a whole number from 0 to 18446744073709551615",
     [](std::string_view v, Options& o) { return parseInteger<std::uint64_t>(v, 0, UINT64_MAX, o.seed); }},
    {"--dt", "--dt needs a number of seconds above 0 and at most 1000",
     [](std::string_view v, Options& o) { return parseStep(v, o.frameStep); }},
    {"--level", "--level must be a whole number from 0 to 9",
     [](std::string_view v, Options& o) { return parseInteger(v, 0, 9, o.level); }},
    {"--mesh", "--mesh must be stl, stl-binary, vtk or obj",
     [](std::string_view v, Options& o) {
         // kNone doubles as the mark of an unknown name, so the return below turns it into an
         // error.
         o.walls = v == "stl"    ? WallFormat::kStlText
             : v == "stl-binary" ? WallFormat::kStlBinary
             : v == "vtk"        ? WallFormat::kVtk
             : v == "obj"        ? WallFormat::kObj
                                 : WallFormat::kNone;
         return o.walls != WallFormat::kNone;
     }},
    {"--scene", "--scene must be random, drum or hopper",
     [](std::string_view v, Options& o) {
         // An unknown name also ends up as kRandom, so the names have to be compared again to tell
         // it from "random".
         o.scene = v == "drum" ? SceneKind::kDrum : v == "hopper" ? SceneKind::kHopper : SceneKind::kRandom;
         return v == "random" || v == "drum" || v == "hopper";
     }},
};

const ValueOption* findValueOption(std::string_view name)
{
    for (const ValueOption& option : kValueOptions)
        if (option.name == name)
            return &option;
    return nullptr;
}

bool endsWith(std::string_view text, std::string_view tail)
{
    // The length test must come first: with a shorter text the subtraction would wrap round and
    // substr would throw.
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

CommandLine parseCommandLine(int argc, char** argv)
{
    CommandLine c;
    bool haveOutput = false;
    // The first error or help request ends the loop, so "-h --bogus" shows help while "--bogus -h"
    // reports the unknown option.
    for (int i = 1; i < argc && c.error.empty() && !c.help; ++i) {
        std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            c.help = true;
        } else if (arg == "--no-preamble") {
            c.options.preamble = false;
        } else if (arg == "--dump") {
            c.options.dump = true;
        } else if (arg == "--gzip") {
            c.options.gzip = true;
        } else if (const ValueOption* option = findValueOption(arg)) {
            // Checked before argv[++i] steps to the value. The next argument is taken as the value
            // even if it looks like an option: "-n -f" reports a bad -n.
            if (i + 1 == argc)
                c.error = std::string(arg) + " needs a value";
            else if (!option->apply(argv[++i], c.options))
                c.error = option->problem;
        } else if (arg.size() > 1 && arg[0] == '-') {
            c.error = "unknown option " + std::string(arg);
        } else if (haveOutput) {
            c.error = "only one OUTPUT may be given";
        } else {
            // A lone "-" arrives here too, because the unknown-option test wants more than one
            // character.
            c.options.output = arg;
            haveOutput = true;
        }
    }
    if (c.error.empty() && !c.help && !haveOutput)
        c.error = "no OUTPUT given";
    // Done after the loop, since the output name may come anywhere among the options.
    if (endsWith(c.options.output, ".gz"))
        c.options.gzip = true;
    return c;
}
