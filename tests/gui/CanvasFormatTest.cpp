/*
 * Checks how a wanted canvas format gives way to what a display offers. Each case runs
 * chooseCanvasFormat through a helper whose callback looks formats up in a fixed set instead of
 * asking a real display, and compares both the format chosen and the words written to the notes
 * stream.
 */
#include "platform/wx/CanvasFormat.h"

#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

using Supported = std::set<std::pair<int, bool>>;

// A display that offers exactly the listed formats (samples, stereo).
CanvasFormat choose(CanvasFormat wanted, const Supported& offered, std::string& notes)
{
    std::ostringstream out;
    CanvasFormat chosen = chooseCanvasFormat(
        wanted,
        [&](const CanvasFormat& f) {
            return offered.contains({f.samples, f.stereo});
        },
        out);
    notes = out.str();
    return chosen;
}

TEST(CanvasFormat, TakesWhatTheDisplayOffersAndSaysWhatWasGivenUp)
{
    // Xvfb: 4 samples but not 8, and no stereo.
    const Supported xvfb = {{0, false}, {4, false}};
    // Samples drop straight to 0, not to a lower count: 8 wanted with 4 on offer gives 0. Where
    // both cannot be had, samples go before stereo: {4, true} against {0, false} and {0, true}
    // gives {0, true}. An empty set still yields {0, false}.
    const struct {
        CanvasFormat wanted;
        Supported offered;
        CanvasFormat chosen;
        bool samplesNoted;
        bool stereoNoted;
    } cases[] = {
        {{0, false}, xvfb, {0, false}, false, false},
        {{4, false}, xvfb, {4, false}, false, false},
        {{8, false}, xvfb, {0, false}, true, false},
        {{4, true}, xvfb, {4, false}, false, true},
        {{8, true}, xvfb, {0, false}, true, true},
        {{0, true}, {{0, false}, {0, true}}, {0, true}, false, false},
        {{4, true}, {{0, false}, {0, true}}, {0, true}, true, false},
        {{4, true}, {}, {0, false}, true, true},
    };
    for (const auto& c : cases) {
        std::string notes;
        CanvasFormat chosen = choose(c.wanted, c.offered, notes);
        SCOPED_TRACE(testing::Message() << c.wanted.samples << " samples, stereo " << c.wanted.stereo);
        EXPECT_EQ(chosen, c.chosen);
        EXPECT_EQ(notes.find("samples per pixel") != std::string::npos, c.samplesNoted) << notes;
        EXPECT_EQ(notes.find("stereo") != std::string::npos, c.stereoNoted) << notes;
    }
}

}  // namespace
