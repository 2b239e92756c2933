/*
 * Checks command-line parsing by turning each parsed request into one line of text and comparing
 * it with the expected line in a table. The text starts with how processing ended, goes on with
 * the settings that differ from their defaults, and ends with the final actions in the order the
 * request holds them. The wording, spacing and order produced by the helpers are therefore a
 * format shared with the table, and changing a helper means changing the expected lines as well.
 * Separate tests cover the overload that takes ready-split arguments, the splitting itself, the
 * scan for startup switches, and the help and version texts. The tests share no mutable state and
 * can run in any order.
 */
#include "app/CommandLine.h"
#include "app/CommandLineOptions.h"
#include "viewer/CommandLineHelp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// Relies on default stream formatting, which drops trailing zeros: the values 4, 5.5 and -6 come
// out as "4,5.5,-6", not with fixed decimals.
std::string point(const Vec3d& p)
{
    std::ostringstream out;
    out << p[0] << ',' << p[1] << ',' << p[2];
    return out.str();
}

// Adds a piece only for a setting that was changed, so an untouched request gives an empty string.
// Each piece starts with a blank and ends with a semicolon, which lets pieces follow one another
// without separators. The order is fixed here and does not follow the command line: "-nolights
// -cam 1 2 3 4 5 6" still lists the camera before the lights.
std::string effects(const CommandLineRequest& r)
{
    std::ostringstream out;
    // Written when the flag is false, because ASCII output is on unless switched off.
    if (!r.writeAscii)
        out << " noascii;";
    if (r.camera)
        out << " cam " << point(r.camera->eye) << '>' << point(r.camera->target) << ';';
    if (r.cone)
        out << " cone " << point(r.cone->position) << '>' << point(r.cone->target) << " a=" << r.cone->angle
            << " d=" << r.cone->drumRadius << ';';
    if (r.color != ColorRequest::None)
        out << (r.color == ColorRequest::Velocity ? " color velocity;" : " color rotational;");
    // Kept apart from the vector kinds below because both can hold at once: "-vector 1 -vector 0
    // -vector 2" expects "no vectors; vectors r;", where 0 drops the earlier choice and 2 adds a
    // new one after it.
    if (r.vectors.noneFirst)
        out << " no vectors;";
    if (r.vectors.translational || r.vectors.rotational || r.vectors.normals)
        out << " vectors" << (r.vectors.translational ? " t" : "") << (r.vectors.rotational ? " r" : "")
            << (r.vectors.normals ? " n" : "") << ';';
    if (r.lightsOff)
        out << " lights off;";
    if (r.stereo)
        out << " stereo;";
    if (r.showHelp)
        out << " help box;";
    // The budget is in bytes, while the option takes MB: 0.5 becomes 0.5 * 1048576 = 524288.
    if (r.memoryBudget)
        out << " budget " << *r.memoryBudget << ';';
    if (r.keepIndex)
        out << " keep index;";
    // The axis is an index from 0, so 2 gives 'x' + 2 = 'z'. Without the cast the sum would be an
    // int and print as a number.
    if (r.upAxis)
        out << " up " << char('x' + *r.upAxis) << ';';
    if (r.settingsFile)
        out << " settings " << *r.settingsFile << ';';
    if (r.noTextures)
        out << " no textures;";
    // Tests whether a value is present, not whether it is nonzero, so a requested quality of 0
    // would still show.
    if (r.quality)
        out << " quality " << *r.quality << ';';
    if (r.legend)
        out << " legend;";
    if (r.timeLabel)
        out << " time;";
    return out.str();
}

// A missing name shows as "-", which keeps the position of the fields in a batch line the same
// whether or not the name was given.
std::string file(const std::optional<std::string>& name)
{
    return name ? *name : "-";
}

// Visitor with one overload for each kind of final action. std::visit must be able to call it for
// every alternative of the variant, so a new action type needs an overload here before the test
// compiles. It keeps only a reference to the caller's stream, which has to outlive it.
struct ActionText {
    std::ostringstream& out;
    void operator()(const ApplyDescriptor& a) { out << " descriptor " << a.file; }
    void operator()(const LoadTexture& a) { out << " texture " << a.file; }
    // The first group of fields is written for every batch, with flags as 0 or 1. The rest appear
    // only when set, so that cases not concerned with them keep a short expected line.
    void operator()(const RunBatch& a)
    {
        out << " batch " << a.inputFile << " out=" << file(a.outputFile) << ' ' << a.width << 'x' << a.height
            << " max=" << a.maxFrames << " pbuffer=" << a.usePbuffer << " ascii=" << a.writeAscii
            << " d=" << file(a.descriptorFile);
        // Shows the enumerator's number, so renumbering the shader enum changes expected lines:
        // "phong" is 0 and "velocity-motion-blur" is 8.
        if (a.shader)
            out << " shader=" << static_cast<int>(*a.shader);
        // Zero stands for no timestep given; the parser is expected to reject "-dt 0", so the two
        // cannot be confused.
        if (a.timestepSize > 0)
            out << " dt=" << a.timestepSize;
        if (a.points)
            out << " points";
        // The frame rate shows only together with a video file. A video without "-fps" expects 25.
        if (a.videoFile)
            out << " video=" << *a.videoFile << '@' << a.videoFrameRate;
        if (!a.writePng)
            out << " nopng";
        // Either end may be open and is then left blank: ":5" gives "frames=:5", and ":" gives
        // "frames=:", which still differs from no range at all. A single number fills both ends,
        // so "7" gives "7:7".
        if (a.frames)
            out << " frames=" << (a.frames->first ? std::to_string(*a.frames->first) : "") << ':'
                << (a.frames->last ? std::to_string(*a.frames->last) : "");
        if (a.shard)
            out << " shard=" << a.shard->index << '/' << a.shard->count;
    }
    // The action carries its own ASCII flag, so "-noascii -o shots/a" must show the choice twice,
    // once as a setting and once as "ascii=0".
    void operator()(const SetImageBaseName& a) { out << " basename " << a.name << " ascii=" << a.writeAscii; }
    void operator()(const OpenData& a)
    {
        out << " open " << a.file;
        if (a.timestepSize > 0)
            out << " dt=" << a.timestepSize;
    }
    void operator()(const SizeWindow& a) { out << " size " << a.width << 'x' << a.height; }
};

// One line per request: how processing ended, what applies at once, then
// the final actions in order.
std::string describe(const CommandLineRequest& r)
{
    // Returns before anything else is looked at, so such a request shows no settings or actions.
    if (!r.processed)
        return "not processed";
    std::ostringstream out;
    // Help and version are tested before completion, so a run ended by either one is never
    // reported as stopped, whatever the completed flag says.
    if (r.printHelp)
        out << "print help";
    else if (r.printVersion)
        out << "print version";
    else if (!r.completed)
        out << "stopped: " << r.error;
    else
        out << "done";
    // Settings are added for stopped requests too, which is how the cases check that options
    // before the faulty one still hold.
    out << effects(r);
    // Runs without checking for completion on purpose of the comparison: if a stopped request
    // still held actions, they would appear in the text and fail the case. "-f run.dat -cam 1 2 3"
    // must therefore show no open action.
    for (const CommandLineAction& action : r.actions) {
        std::visit(ActionText{out}, action);
        out << ';';
    }
    return out.str();
}

// One command line and the exact text expected from it, including the blank before each piece and
// the semicolon after it.
struct Case {
    const char* text;
    const char* expected;
};

// The cases also fix how options combine. Final actions have their own order: "-x 800 -f a.dat"
// opens the file first and sizes the window last. A repeated file or shader replaces the earlier
// one. In a batch run, size, output name and descriptor become fields of the batch action, while a
// texture stays an action before it. "-b" without an input file gives no batch, so "-b -x 640"
// only sizes the window.
const Case kCases[] = {
    // Processed or not
    {"", "not processed"},
    {"x", "not processed"},
    {"  ", "done"},
    {"-F run.dat", "done"},
    {"-4x -8x -map", "done"},
    {"-f\trun.dat \t -x 640", "done open run.dat; size 640x768;"},
    // Files and the order of the final actions
    {"-f run.dat", "done open run.dat;"},
    {"-y 600", "done size 1024x600;"},
    {"-x 800 -f a.dat -o shots/a -tex t.bmp -d s.xml",
     "done descriptor s.xml; texture t.bmp; basename shots/a ascii=1; open a.dat; size 800x768;"},
    {"-noascii -o shots/a", "done noascii; basename shots/a ascii=0;"},
    {"-f a.dat -f b.dat", "done open b.dat;"},
    {"-o -f", "done basename -f ascii=1;"},
    // Background mode
    {"-bf run.dat", "done batch run.dat out=- 1024x768 max=0 pbuffer=0 ascii=1 d=-;"},
    {"-b -f run.dat -o out/run -x 1280 -y 960 -maxframes 10 -pbuffer -noascii -d s.xml -tex t.bmp",
     "done noascii; texture t.bmp; batch run.dat out=out/run 1280x960 max=10 pbuffer=1 ascii=0 d=s.xml;"},
    {"-bf run.dat -shader phong -points",
     "done batch run.dat out=- 1024x768 max=0 pbuffer=0 ascii=1 d=- shader=0 points;"},
    {"-bf run.dat -shader velocity-glyph -shader velocity-motion-blur",
     "done batch run.dat out=- 1024x768 max=0 pbuffer=0 ascii=1 d=- shader=8;"},
    {"-f run.dat -shader cartoon -points", "done open run.dat;"},
    {"-bf run.dat -shader Phong", "stopped: -shader: \"Phong\" is not a shader name"},
    {"-bf run.dat -shader -points", "stopped: -shader: \"-points\" is not a shader name"},
    {"-bf run.dat -shader", "stopped: -shader: missing value"},
    {"-bf run.dat -video out/film.MP4 -fps 30 -nopng",
     "done batch run.dat out=- 1024x768 max=0 pbuffer=0 ascii=1 d=- video=out/film.MP4@30 nopng;"},
    {"-bf run.dat -video film.avi", "done batch run.dat out=- 1024x768 max=0 pbuffer=0 ascii=1 d=- video=film.avi@25;"},
    {"-bf run.dat -video film.mov", "stopped: -video: \"film.mov\" does not end in .avi, .mp4 or .mkv"},
    {"-bf run.dat -video", "stopped: -video: missing value"},
    {"-bf run.dat -fps 0", "stopped: -fps: 0 is out of range (1 to 1000)"},
    {"-bf run.dat -fps -5", "stopped: -fps: -5 is out of range (1 to 1000)"},
    // A part of the run
    {"-bf run.dat -frames 3:9 -shard 2/4",
     "done batch run.dat out=- 1024x768 max=0 pbuffer=0 ascii=1 d=- frames=3:9 shard=2/4;"},
    {"-bf run.dat -frames 7", "done batch run.dat out=- 1024x768 max=0 pbuffer=0 ascii=1 d=- frames=7:7;"},
    {"-bf run.dat -frames :5", "done batch run.dat out=- 1024x768 max=0 pbuffer=0 ascii=1 d=- frames=:5;"},
    {"-bf run.dat -frames 5:", "done batch run.dat out=- 1024x768 max=0 pbuffer=0 ascii=1 d=- frames=5:;"},
    {"-bf run.dat -frames :", "done batch run.dat out=- 1024x768 max=0 pbuffer=0 ascii=1 d=- frames=:;"},
    {"-bf run.dat -shard 4/4", "done batch run.dat out=- 1024x768 max=0 pbuffer=0 ascii=1 d=- shard=4/4;"},
    {"-bf run.dat -frames 9:3", "stopped: -frames: \"9:3\" starts after it ends"},
    {"-bf run.dat -frames 0:3", "stopped: -frames: \"0:3\" is not FIRST:LAST with frame numbers from 1"},
    {"-bf run.dat -frames 2-5", "stopped: -frames: \"2-5\" is not FIRST:LAST with frame numbers from 1"},
    {"-bf run.dat -frames 1:2:3", "stopped: -frames: \"1:2:3\" is not FIRST:LAST with frame numbers from 1"},
    {"-bf run.dat -frames", "stopped: -frames: missing value"},
    {"-bf run.dat -shard 0/4", "stopped: -shard: \"0/4\": K must be 1 to N, and N at least 1"},
    {"-bf run.dat -shard 5/4", "stopped: -shard: \"5/4\": K must be 1 to N, and N at least 1"},
    {"-bf run.dat -shard 1/0", "stopped: -shard: \"1/0\": K must be 1 to N, and N at least 1"},
    {"-bf run.dat -shard 2", "stopped: -shard: \"2\" is not K/N"},
    {"-bf run.dat -shard a/4", "stopped: -shard: \"a/4\" is not K/N"},
    // Seconds per timestep of a dump
    {"-f post/dump*.liggghts -dt 1e-5", "done open post/dump*.liggghts dt=1e-05;"},
    {"-dt 0.5 -bf run.dump", "done batch run.dump out=- 1024x768 max=0 pbuffer=0 ascii=1 d=- dt=0.5;"},
    {"-f run.dump -dt 0", "stopped: -dt: 0 is not above 0"},
    {"-f run.dump -dt fast", "stopped: -dt: \"fast\" is not a finite number"},
    {"-b -x 640", "done size 640x768;"},
    // The memory budget in MB of 2^20 bytes, fractions allowed
    {"-bf run.dat -membudget 2048",
     "done budget 2147483648; batch run.dat out=- 1024x768 max=0 pbuffer=0 ascii=1 d=-;"},
    {"-membudget 0.5 -f run.dat", "done budget 524288; open run.dat;"},
    {"-membudget 0", "stopped: -membudget: \"0\" is not a size in MB above 0"},
    {"-membudget 2GB", "stopped: -membudget: \"2GB\" is not a size in MB above 0"},
    {"-bf run.dat -keepindex -shard 2/4",
     "done keep index; batch run.dat out=- 1024x768 max=0 pbuffer=0 ascii=1 d=- shard=2/4;"},
    {"-b -d s.xml", "done descriptor s.xml;"},
    // Applied at once
    {"-cam 1 2 3 4 5.5 -6", "done cam 1,2,3>4,5.5,-6;"},
    {"-cone 0 0 1 0 0 0 30 0.5", "done cone 0,0,1>0,0,0 a=30 d=0.5;"},
    {"-color 1", "done color velocity;"},
    {"-color 2", "done color rotational;"},
    {"-color 1 -color 7", "stopped: -color: 7 is out of range (1 to 2) color velocity;"},
    {"-color 0", "stopped: -color: 0 is out of range (1 to 2)"},
    {"-vector 1", "done vectors t;"},
    {"-vector 1 -vector 1", "done"},
    {"-vector 1 -vector 2 -vector 3 -vector 2", "done vectors t n;"},
    {"-vector 1 -vector 0 -vector 2", "done no vectors; vectors r;"},
    {"-vector 9", "stopped: -vector: 9 is out of range (0 to 3)"},
    {"-up z -settings s.ini -notex -quality 2 -legend -time",
     "done up z; settings s.ini; no textures; quality 2; legend; time;"},
    {"-up Z", "stopped: -up: \"Z\" is not x, y or z"},
    {"-quality 5", "stopped: -quality: 5 is out of range (0 to 4)"},
    {"-nolights -stereo -?", "done lights off; stereo; help box;"},
    // A missing value stops processing: earlier options hold, no final action
    {"-f", "stopped: -f: missing value"},
    {"-f run.dat -cam 1 2 3", "stopped: -cam: needs 6 values"},
    {"-cone 1 2 3 4 5 6 7", "stopped: -cone: needs 8 values"},
    {"-nolights -cam 1 2 3 4 5 6 -f a.dat -x", "stopped: -x: missing value cam 1,2,3>4,5,6; lights off;"},
    // Malformed numbers and limits stop processing the same way
    {"-f a.dat -x abc", "stopped: -x: \"abc\" is not a whole number"},
    {"-x 640px", "stopped: -x: \"640px\" is not a whole number"},
    {"-x 64.5", "stopped: -x: \"64.5\" is not a whole number"},
    {"-x -y 600", "stopped: -x: \"-y\" is not a whole number"},
    {"-x 99999999999", "stopped: -x: \"99999999999\" is not a whole number"},
    {"-x 0", "stopped: -x: 0 is out of range (1 to 16384)"},
    {"-x 100000", "stopped: -x: 100000 is out of range (1 to 16384)"},
    {"-y -5", "stopped: -y: -5 is out of range (1 to 16384)"},
    {"-x 1 -y 16384", "done size 1x16384;"},
    {"-x +640", "done size 640x768;"},
    {"-x ++640", "stopped: -x: \"++640\" is not a whole number"},
    {"-maxframes -1", "stopped: -maxframes: -1 is out of range (0 to 2147483647)"},
    {"-cam 1 2 3 4 5 x", "stopped: -cam: \"x\" is not a finite number"},
    {"-cam 1 2 3 4 5 nan", "stopped: -cam: \"nan\" is not a finite number"},
    {"-cone 0 0 1 0 0 0 inf 0.5", "stopped: -cone: \"inf\" is not a finite number"},
    {"-cam 1e400 0 0 0 0 0", "stopped: -cam: \"1e400\" is not a finite number"},
    {"-color blue", "stopped: -color: \"blue\" is not a whole number"},
    {"-vector", "stopped: -vector: missing value"},
    // GNU conventions end the run after printing
    {"--help", "print help"},
    {"-f a.dat --version -x 640", "print version"},
    {"-stereo --help -x 0", "print help stereo;"},
};

TEST(CommandLine, CasesAsText)
{
    // EXPECT lets the loop go on after a mismatch, and the appended command line tells which case
    // failed.
    for (const Case& c : kCases)
        EXPECT_EQ(describe(parseCommandLine(std::string_view(c.text))), c.expected) << "command line: " << c.text;
}

// Uses the overload that takes separate arguments, where a blank inside an element belongs to the
// name. Only an empty list counts as not processed here: the lone argument "x" gives "done",
// although the one-character string "x" in the table does not.
TEST(CommandLine, ArgumentsKeepBlanksInNames)
{
    const std::vector<std::string> args = {"-f", "my run.dat", "-o", "out dir/run"};
    EXPECT_EQ(describe(parseCommandLine(args)), "done basename out dir/run ascii=1; open my run.dat;");
    EXPECT_EQ(describe(parseCommandLine(std::vector<std::string>{})), "not processed");
    EXPECT_EQ(describe(parseCommandLine(std::vector<std::string>{"x"})), "done");
}

TEST(CommandLine, TokensSplitAtBlanksAndTabsOnly)
{
    // Quotes do not group words, so the quoted name becomes two tokens that keep their quote
    // marks. The newline is not a separator and stays attached to the second token. Runs of blanks
    // and tabs, also at either end, yield no empty tokens.
    EXPECT_EQ(tokenizeCommandLine("  -f \t\"my run.dat\"\n "), (std::vector<std::string>{"-f", "\"my", "run.dat\"\n"}));
    EXPECT_TRUE(tokenizeCommandLine(" \t ").empty());
}

TEST(CommandLine, StartupSwitches)
{
    // Each expected value pairs the stereo switch with the number of samples, 0 meaning no
    // multisampling. When both "-4x" and "-8x" occur, 4 is expected in either order, so neither
    // the first nor the last one given decides.
    const struct {
        const char* text;
        StartupSwitches expected;
    } cases[] = {
        {"", {false, 0}},
        {"-stereo", {true, 0}},
        {"-8x", {false, 8}},
        {"-4x -8x", {false, 4}},
        {"-8x -stereo -4x", {true, 4}},
        // Whole arguments only: names and look-alikes switch nothing on.
        {"-f drum-4x.dat -o run-stereo", {false, 0}},
        {"-stereo2 -8X", {false, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scanStartupSwitches(std::string_view(c.text)), c.expected) << c.text;
}

TEST(CommandLine, HelpTextLines)
{
    std::string help = commandLineHelp();
    // Must stop the test on failure, because calling back() on an empty string is undefined.
    ASSERT_FALSE(help.empty());
    EXPECT_EQ(help.back(), '\n');
    // Every option a user can give has its line ("-b" and "-map" are old
    // spellings that the help never listed).
    for (const CommandLineOption& option : commandLineOptions()) {
        const std::string name(option.name);
        if (name == "-b" || name == "-map" || name.starts_with("--"))
            continue;
        // Searching for a newline and a blank before the name ties the match to the start of a
        // line, so a mention inside another option's description does not count. The heading comes
        // first, so even the first option has a newline before it.
        EXPECT_NE(help.find("\n " + name), std::string::npos) << name;
    }
    // These two checks fix the heading, the first and the last lines down to their tabs and
    // padding, so any edit there has to be repeated here.
    EXPECT_TRUE(help.starts_with(" Command-line arguments for Granulux:\n -f filename: \tspecify input filename\n"));
    EXPECT_TRUE(help.ends_with(" -8x          \tenable 8x multisampling\n -?:             \tdisplay this dialog\n"));
}

TEST(CommandLine, VersionLine)
{
    std::string line = commandLineVersion();
    // Has to hold before the cut below: it ensures at least ten characters, so the length passed
    // to substr cannot wrap around.
    ASSERT_TRUE(line.starts_with("granulux ") && line.ends_with("\n")) << line;
    // Drops the nine characters of "granulux " and the final newline. For "granulux 1.2.3\n", 15
    // characters long, it takes 15 - 10 = 5 characters and leaves "1.2.3".
    std::string version = line.substr(9, line.size() - 10);
    // Together with the count of dots this checks the form of the version, not its value, so a new
    // release number needs no change here.
    EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << line;
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << line;
}

}  // namespace
