/*
 * Feeds the picture counter made-up times, so the rates it writes are exact and nothing waits.
 */
#include "platform/wx/PictureRate.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace std::chrono_literals;

TEST(PictureRate, ALineOnceASecondOverTheTimeThatWentBy)
{
    std::ostringstream out;
    PictureRate::Clock::time_point start{};
    PictureRate rate(out, start);
    for (int i = 1; i <= 9; ++i)
        rate.pictureDrawn(start + i * 100ms);
    // Nine pictures in 0.9 s write nothing; the tenth completes the second: 10 / 1.0.
    EXPECT_EQ(out.str(), "");
    rate.pictureDrawn(start + 1000ms);
    EXPECT_EQ(out.str(), "granulux: 10.0 pictures/s\n");
    // Slow pictures: two in 1.5 s, counted from the last line on.
    rate.pictureDrawn(start + 1500ms);
    rate.pictureDrawn(start + 2500ms);
    // 2 / 1.5 is 1.33, written as 1.3.
    EXPECT_EQ(out.str(), "granulux: 10.0 pictures/s\ngranulux: 1.3 pictures/s\n");
}

}  // namespace
