#include "dialogs/RandomFrameDialog.h"

#include "viewer/SceneViewSupport.h"

#include <numeric>

namespace {

class RandomFrameDialogTest : public SceneViewTest {
protected:
    RandomFrameDialog dialog{view};
};

}  // namespace

// The count is the typed number's integer part; what is no number, or is
// negative or not finite, is 0 (a frame without particles).
TEST_F(RandomFrameDialogTest, OkMakesAFrameOfTheCountTyped)
{
    struct Case {
        const char* typed;
        bool normal;
        int particles;
    };
    const Case cases[] = {
        {"25.7", false, 25}, {"40", true, 40},  {"abc", false, 0}, {"-5", false, 0},
        {"", true, 0},       {"nan", false, 0}, {"inf", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        view.playback.currentFrame = 3;
        dialog.setText(RandomFrameDialog::kCount, c.typed);
        dialog.setChecked(RandomFrameDialog::kNormal, c.normal);
        ASSERT_TRUE(dialog.onOk());
        EXPECT_EQ(view.particleSystem.particleCount(), c.particles);
        EXPECT_EQ(view.particleSystem.frameCount(), c.particles > 0 ? 1 : 0);
        EXPECT_EQ(view.playback.currentFrame, 0);
    }
    // Normally spread particles gather about the origin; even ones fill the cube.
    dialog.setText(RandomFrameDialog::kCount, "2000");
    for (bool normal : {false, true}) {
        dialog.setChecked(RandomFrameDialog::kNormal, normal);
        ASSERT_TRUE(dialog.onOk());
        int inner = 0;
        for (int i = 0; i < 2000; ++i)
            inner += length(view.particleSystem.record(i).position(0)) < 0.25;
        if (normal)
            EXPECT_GT(inner, 1000);
        else
            EXPECT_LT(inner, 300);
    }
}

TEST_F(RandomFrameDialogTest, ACountBeyondMemoryIsRefusedAndTheDataKept)
{
    dialog.setText(RandomFrameDialog::kCount, "40");
    ASSERT_TRUE(dialog.onOk());
    for (const char* typed : {"1e12", "50000001"}) {
        dialog.setText(RandomFrameDialog::kCount, typed);
        EXPECT_FALSE(dialog.onOk());
        EXPECT_EQ(view.particleSystem.particleCount(), 40);
    }
    ASSERT_EQ(platform.messageBoxes.size(), 2u);
    EXPECT_EQ(platform.messageBoxes[0].second, "At most 50000000 particles can be generated.");
}

// A pass over the frames of a streamed run ends before the run is replaced,
// and what it gathered is dropped.
TEST_F(RandomFrameDialogTest, ARandomFrameEndsThePassesOverTheRunItReplaces)
{
    {
        BudgetOf budget(30, 4);
        loadToEnd(dir.write("run.dat", particleRun(20, 30)));
    }
    ASSERT_TRUE(FramePass::streamed(view.particleSystem));
    std::vector<int> frames(20);
    std::iota(frames.begin(), frames.end(), 0);
    bool ended = false;
    auto slow = [](int, const FrameArrays&) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    ASSERT_NE(view.RunPass("A slow pass", std::make_unique<FramePass>(view.particleSystem, frames, slow),
                           [&](const PassJob&) { ended = true; }),
              nullptr);
    dialog.setText(RandomFrameDialog::kCount, "12");
    EXPECT_TRUE(dialog.onOk());
    EXPECT_TRUE(view.jobs.passes.empty());
    view.PollJobs();
    EXPECT_FALSE(ended);
    EXPECT_EQ(view.particleSystem.particleCount(), 12);
}
