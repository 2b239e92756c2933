// A run streamed from disk: the density volume and the paths, which need many
// frames, are gathered by passes the message line follows and Esc cancels.

#include "analysis/VolumeData.h"
#include "viewer/KeyCodes.h"
#include "viewer/SceneViewSupport.h"

namespace {

constexpr int kCreateDensityVolume = 32910;
constexpr int kParticles = 30, kFrames = 20;

class StreamedPassesTest : public SceneViewTest {
protected:
    // particleRun: particle i at (i, frame, 0). Three frames resident.
    void loadStreamed()
    {
        BudgetOf budget(kParticles, 4);
        loadToEnd(run);
        ASSERT_TRUE(FramePass::streamed(view.particleSystem));
    }

    void densityVolume(int n)
    {
        platform.numberAnswers = {double(n)};
        ASSERT_TRUE(view.OnCommand(kCreateDensityVolume));
    }

    // A picture of frame `frame`, as the view prepares it.
    void showFrame(int frame)
    {
        view.SetFrame(frame);
        view.RequestRedraw();
        ASSERT_TRUE(view.PrepareScene(std::chrono::steady_clock::now(), 10, 10));
    }

    // The frames of [first, last] the paths have, each checked against the run.
    std::vector<int> pathFrames(int first, int last)
    {
        std::vector<int> frames;
        for (int f = first; f <= last; ++f) {
            const PathFrames::Point* p = view.pathFrames.point(3, f);
            if (!p)
                continue;
            frames.push_back(f);
            EXPECT_TRUE(p->present && p->position == (Vec3{3, float(f), 0})) << "frame " << f;
        }
        return frames;
    }

    std::string run = dir.write("run.dat", particleRun(kFrames, kParticles));
    VolumeData& volume = currentVolume();
    VolumeData saved = currentVolume();
    ~StreamedPassesTest() override { volume = saved; }
};

std::vector<int> range(int first, int last)
{
    std::vector<int> frames;
    for (int f = first; f <= last; ++f)
        frames.push_back(f);
    return frames;
}

}  // namespace

TEST_F(StreamedPassesTest, DensityVolumeIsMadeByAPassWithTheVolumeOfTheRunInMemory)
{
    loadToEnd(run);
    densityVolume(4);
    const std::vector<float> inMemory = volume.voxels;
    ASSERT_GT(volume.maxValue, 0);
    volume = VolumeData{};
    loadStreamed();
    densityVolume(4);
    EXPECT_EQ(view.status.text, "Density volume: reading 20 frames from disk; Esc cancels.");
    waitForPasses();
    EXPECT_EQ(view.status.text, "Density volume: done, 20 frames read.");
    EXPECT_TRUE(view.jobs.passes.empty());
    EXPECT_EQ(volume.voxels, inMemory);
}

TEST_F(StreamedPassesTest, EscCancelsAPassAndTheViewStaysAsItWas)
{
    loadStreamed();
    volume.resize(2, 2, 2);
    volume.voxels[0] = 7;
    {
        // The pass waits for the lock at its first frame, so the cancel
        // comes before it is done.
        std::lock_guard<DataLock> hold(view.dataLock);
        densityVolume(4);
        ASSERT_EQ(view.jobs.passes.size(), 1u);
        view.KeyDown(Key::Escape);
    }
    waitForPasses();
    EXPECT_EQ(view.status.text, "Density volume cancelled; the view is as it was.");
    EXPECT_EQ(volume.voxels, (std::vector<float>{7, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(StreamedPassesTest, PathsAreGatheredOnceThenExtendedAsPlaybackMoves)
{
    loadStreamed();
    renderSettings.pathLength = 5;
    view.particleSystem.setMarkState(3, kMarked);
    showFrame(12);
    // The shown frame at once, the older ones by a pass.
    ASSERT_EQ(view.jobs.passes.size(), 1u);
    EXPECT_EQ(view.jobs.passes[0]->pass->frameCount(), 5);
    waitForPasses();
    EXPECT_EQ(pathFrames(0, kFrames - 1), range(7, 12));
    // Forward, the new frame is the one shown: no pass.
    showFrame(13);
    EXPECT_TRUE(view.jobs.passes.empty());
    EXPECT_EQ(pathFrames(0, kFrames - 1), range(8, 13));
    // Back, one older frame to read.
    showFrame(12);
    ASSERT_EQ(view.jobs.passes.size(), 1u);
    EXPECT_EQ(view.jobs.passes[0]->pass->frameCount(), 1);
    waitForPasses();
    EXPECT_EQ(pathFrames(0, kFrames - 1), range(7, 12));
    showFrame(11);
    waitForPasses();
    EXPECT_EQ(pathFrames(0, kFrames - 1), range(6, 11));
    // Another particle marked: gathered anew.
    view.particleSystem.setMarkState(5, kMarked);
    showFrame(11);
    waitForPasses();
    EXPECT_EQ(pathFrames(0, kFrames - 1), range(6, 11));
    ASSERT_NE(view.pathFrames.point(5, 6), nullptr);
    EXPECT_EQ(view.pathFrames.point(5, 6)->position, (Vec3{5, 6, 0}));
}

// A pass that failed is not started again picture after picture: the file
// must be loaded again.
TEST_F(StreamedPassesTest, FileChangedDuringViewingStopsThePathsPass)
{
    loadStreamed();
    renderSettings.pathLength = 4;
    view.particleSystem.setMarkState(3, kMarked);
    std::filesystem::last_write_time(run, std::filesystem::last_write_time(run) + std::chrono::seconds(5));
    showFrame(19);
    waitForPasses();
    EXPECT_NE(view.status.text.find("Path lines stopped: "), std::string::npos) << view.status.text;
    EXPECT_NE(view.status.text.find("changed on disk"), std::string::npos) << view.status.text;
    showFrame(10);
    EXPECT_TRUE(view.jobs.passes.empty());
}
