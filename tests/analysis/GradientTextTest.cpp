/*
 * Checks the text form of a gradient, written by toText and read by fromText: a count, then
 * position, red, green and blue for each stop, with a space after every number written. Cases
 * compare exact strings one way and lists of stops the other, then send the presets through both.
 * Reading replaces the stops but builds no table, so generate must follow before colours are
 * compared. The last test holds the gradient files on disk to the same text.
 */
#include "analysis/Gradient.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct StopValues {
    double position, red, green, blue;
};

// The size check is an ASSERT because the loop indexes want by the stops of g. The exact
// comparison works because the same decimal gives the same double in the text and in the code.
void expectStops(const Gradient& g, const std::vector<StopValues>& want)
{
    ASSERT_EQ(g.stops().size(), want.size());
    int i = 0;
    for (const GradientStop& s : g.stops()) {
        SCOPED_TRACE(testing::Message() << "stop " << i);
        EXPECT_EQ(s.id, i);  // ids follow file order
        EXPECT_EQ(s.position, want[i].position);
        EXPECT_EQ(s.red, want[i].red);
        EXPECT_EQ(s.green, want[i].green);
        EXPECT_EQ(s.blue, want[i].blue);
        ++i;
    }
}

// Binary mode keeps line ends as they are, so the comparison is byte for byte. A file that does
// not open records a failure and yields an empty string.
std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GradientText, PresetsAsWritten)
{
    struct Case {
        GradientPreset preset;
        const char* text;
    } cases[] = {
        {GradientPreset::Spectrum, "4 0 0 0 1 0.33 0 1 0 0.66 1 1 0 1 1 0 0 "},
        {GradientPreset::Greyscale, "2 0 0 0 0 1 1 1 1 "},
        {GradientPreset::Thermal, "4 0 0 0 0 0.33 1 0 0 0.66 1 1 0 1 1 1 1 "},
    };
    for (const Case& c : cases) {
        Gradient g;
        g.setPreset(c.preset);
        EXPECT_EQ(g.toText(), c.text);
    }
    EXPECT_EQ(Gradient().toText(), "0 ");
}

TEST(GradientText, NumbersInGeneralFormatOfSixDigits)
{
    // The stops are written in position order, so 1e-7, added second, comes first.
    Gradient g;
    g.addStop(0.123456789, 1.5f, -0.25f, 0.1f);
    g.addStop(1e-7, 0, 0, 0);
    g.addStop(123456789.0, 1, 1, 1);
    // 0.1f widened to double still prints as 0.1 at six digits.
    EXPECT_EQ(g.toText(), "3 1e-07 0 0 0 0.123457 1.5 -0.25 0.1 1.23457e+08 1 1 1 ");
}

TEST(GradientText, ReadingTakesCompleteGroupsOfTheFirstLine)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<StopValues> stops;
    } cases[] = {
        {"greyscale", "2 0 0 0 0 1 1 1 1 ", {{0, 0, 0, 0}, {1, 1, 1, 1}}},
        {"no trailing space", "1 0.5 0.25 0.5 0.75", {{0.5, 0.25, 0.5, 0.75}}},
        {"count 0", "0 ", {}},
        {"count 0 with groups after it", "0 0 1 1 1 ", {}},
        {"negative count", "-2 0 1 1 1 1 0 0 0 ", {}},
        {"empty", "", {}},
        {"count not a number", "x 0 1 1 1 ", {}},
        {"two of three, then a partial group", "3 0 0 0 0 0.5 1 0 0 1 1 ", {{0, 0, 0, 0}, {0.5, 1, 0, 0}}},
        {"more groups than the count", "1 0 1 0 0 1 0 1 0 ", {{0, 1, 0, 0}}},
        {"a group that is not numbers", "2 0 1 0 0 0.5 red 0 0 ", {{0, 1, 0, 0}}},
        {"only the first line", "2 0 1 1 1\n1 0 0 0 ", {{0, 1, 1, 1}}},
        {"Windows line end", "1 0 1 1 1 \r\n", {{0, 1, 1, 1}}},
        {"file order kept, not sorted", "2 0.75 1 0 0 0.25 0 1 0 ", {{0.75, 1, 0, 0}, {0.25, 0, 1, 0}}},
        {"components kept outside [0, 1]", "1 0.5 2 -1 300 ", {{0.5, 2, -1, 300}}},
        {"positions kept outside [0, 1]", "2 -0.5 0 0 0 1.5 1 1 1 ", {{-0.5, 0, 0, 0}, {1.5, 1, 1, 1}}},
        {"a NaN colour ends the reading", "2 0 1 0 0 0.5 nan 0 0 ", {{0, 1, 0, 0}}},
    };
    // The count is an upper limit, and reading ends at the first incomplete or unreadable group. A
    // count of 3 followed by ten numbers gives two stops of four numbers, and the two left over
    // are dropped. None of this makes fromText return false.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gradient g;
        g.setPreset(GradientPreset::Thermal);  // replaced whatever the text holds
        EXPECT_TRUE(g.fromText(c.text));
        expectStops(g, c.stops);
        EXPECT_EQ(g.nextId(), static_cast<int>(c.stops.size()));
        EXPECT_EQ(g.colourCount(), 0);  // reading does not generate
    }
}

TEST(GradientText, RoundTripKeepsStopsAndText)
{
    // Six digits are enough for the presets' positions, such as 0.33, so equal stops come back;
    // 0.123456789 would return as 0.123457.
    for (GradientPreset preset : {GradientPreset::Spectrum, GradientPreset::Greyscale, GradientPreset::Thermal}) {
        Gradient written;
        written.setPreset(preset);
        Gradient read;
        read.fromText(written.toText());
        std::vector<StopValues> want;
        for (const GradientStop& s : written.stops())
            want.push_back({s.position, s.red, s.green, s.blue});
        expectStops(read, want);
        EXPECT_EQ(read.toText(), written.toText());
        read.generate(2048);
        EXPECT_EQ(read.blue(), written.blue());
    }
}

TEST(GradientText, ShippedFilesAreThePresetsAndAreCopiedBesideTheProgram)
{
    const std::filesystem::path source = std::filesystem::path(GRANULUX_SOURCE_DIR) / "resources" / "gradients";
    // /proc/self/exe is Linux's link to the running program, so this is the gradients folder
    // beside the test binary, which has to be there before the test runs.
    const std::filesystem::path installed = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gradients";
    struct Case {
        GradientPreset preset;
        const char* file;
    } cases[] = {
        {GradientPreset::Spectrum, "Spectrum.rgb"},
        {GradientPreset::Greyscale, "Greyscale.rgb"},
        {GradientPreset::Thermal, "Thermal.rgb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Gradient g;
        g.setPreset(c.preset);
        EXPECT_EQ(readFile(source / c.file), g.toText());
        EXPECT_EQ(readFile(installed / c.file), g.toText());
    }
}

}  // namespace
