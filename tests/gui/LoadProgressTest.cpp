#include "platform/wx/LoadProgress.h"

#include <gtest/gtest.h>

namespace {

TEST(LoadProgress, FramesAndTheShareOfTheFileRead)
{
    const struct {
        int frames;
        std::uint64_t read;
        std::uint64_t size;
        const char* text;
    } cases[] = {
        {0, 0, 1000, "Loading: 0 frames, 0% of the file read"},
        {1, 10, 1000, "Loading: 1 frame, 1% of the file read"},
        {12, 455, 1000, "Loading: 12 frames, 45% of the file read"},
        {20, 1000, 1000, "Loading: 20 frames, 100% of the file read"},
        // A file that grew while it was read, and one of unknown size (a pipe).
        {21, 1500, 1000, "Loading: 21 frames, 100% of the file read"},
        {3, 500, 0, "Loading: 3 frames"},
        // Sizes beyond 32 bits.
        {7, 3'000'000'000, 6'000'000'000, "Loading: 7 frames, 50% of the file read"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(loadProgressText(c.frames, c.read, c.size), c.text);
}

}  // namespace
