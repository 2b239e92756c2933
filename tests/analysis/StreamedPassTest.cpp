// What needs many frames of a run streamed from disk is gathered by one pass
// over them, with the results of the same run held in memory.

#include "MemoryBudgetOf.h"
#include "analysis/Graph.h"
#include "analysis/ParticleHistory.h"
#include "analysis/PathFrames.h"
#include "analysis/VolumeData.h"
#include "data/FrameCache.h"
#include "data/FramePass.h"
#include "data/MemoryBudget.h"
#include "data/TestFiles.h"

#include <cmath>
#include <numeric>

namespace {

// The run has to be much longer than the three frames the budget keeps, so that a pass must read
// frames back from disk. The particle numbers picked below go up to 39, the last index that 40
// particles allow.
constexpr int kParticles = 40, kFrames = 23;

// Particles circling at radii of their own, each velocity and spin
// different from frame to frame.
std::string circlingRun()
{
    std::ostringstream text;
    text.precision(7);
    for (int f = 0; f < kFrames; ++f) {
        text << "* " << 0.25 * f << "\n";
        for (int i = 0; i < kParticles; ++i) {
            // The radii repeat every five particles, from 1 to 2.2, and the heights every seven.
            // Particle 7 in frame 0 has r = 1 + 2 * 0.3 = 1.6, angle 2.1 and height 0 * 0.2 - 0.6
            // = -0.6.
            const double a = 0.3 * i + 0.2 * f, r = 1 + (i % 5) * 0.3;
            text << r * std::cos(a) << ' ' << r * std::sin(a) << ' ' << (i % 7) * 0.2 - 0.6 + 0.01 * f << " 1 0 0 0 "
                 << -std::sin(a) << ' ' << std::cos(a) << ' ' << 0.1 * f << " 0 0 " << i % 3 << "\n";
        }
    }
    return text.str();
}

std::vector<int> allFrames()
{
    std::vector<int> frames(kFrames);
    std::iota(frames.begin(), frames.end(), 0);
    return frames;
}

// Runs the pass on its worker, as the view does, or here.
void walk(FramePass& pass, bool onWorker)
{
    if (!onWorker)
        return pass.run();
    // The visitors capture locals of the caller by reference, so this may return only once the
    // worker is done with them. A pass that never reports itself finished would keep the loop
    // going forever.
    pass.start();
    while (!pass.finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Holds copies rather than views into a system, so the results of one run outlive it and can be
// compared with those of another.
struct Results {
    std::vector<std::vector<Vec3>> graphs;
    std::vector<float> voxels;
    double maxVoxel = 0;
    std::vector<float> paths;
    std::string report;
};

// Feeds each consumer by a pass of its own and reads its result only after the walk has ended. The
// order of the loops fixes what each graph index means: graph 5 is particle 17, quantity 8.
Results gather(const ParticleSystem& system, bool onWorker)
{
    Results r;
    for (int particle : {0, 17, 39})
        for (int quantity : {1, 4, 8}) {
            ParticleHistory history(system, particle, quantity);
            FramePass pass(system, history.frames(), [&](int f, const FrameArrays& a) { history.visit(f, a); });
            walk(pass, onWorker);
            EXPECT_TRUE(pass.complete()) << pass.failure();
            Graph graph;
            history.show(graph);
            r.graphs.push_back(graph.points);
        }
    DensityVolume density = densityVolumeOf(system, 6);
    FramePass volumePass(system, allFrames(), [&](int, const FrameArrays& a) { density.visit(a); });
    walk(volumePass, onWorker);
    VolumeData volume;
    // The visits only accumulate; the voxels and their maximum exist after this call, which
    // therefore has to follow the walk.
    density.fill(volume);
    r.voxels = volume.voxels;
    r.maxVoxel = volume.maxValue;
    // Newest first, as the paths ask for their frames.
    std::vector<int> backwards = allFrames();
    std::reverse(backwards.begin(), backwards.end());
    PathFrames paths;
    paths.follow({2, 11, 30});
    FramePass pathPass(system, backwards,
                       [&](int f, const FrameArrays& a) { paths.add(f, PathFrames::pointsOf(paths.particles(), a)); });
    walk(pathPass, onWorker);
    for (int f = 0; f < kFrames; ++f)
        for (int particle : paths.particles()) {
            // EXPECT_TRUE does not stop the function, so a missing point still reaches the check
            // for null below. Such a point also leaves the list shorter, and the comparison of the
            // paths fails too.
            const PathFrames::Point* p = paths.point(particle, f);
            EXPECT_TRUE(p && p->present) << "particle " << particle << ", frame " << f;
            if (p)
                r.paths.insert(r.paths.end(), {p->position.x, p->position.y, p->position.z});
        }
    r.report = system.buildDataReport();
    return r;
}

void expectSame(const Results& got, const Results& expected)
{
    // The sizes are asserted first because the loops index both sides, and a shorter list would be
    // read past its end.
    ASSERT_EQ(got.graphs.size(), expected.graphs.size());
    for (std::size_t k = 0; k < got.graphs.size(); ++k) {
        ASSERT_EQ(got.graphs[k].size(), std::size_t(kFrames)) << "graph " << k;
        for (int f = 0; f < kFrames; ++f) {
            EXPECT_EQ(got.graphs[k][f].x, expected.graphs[k][f].x) << "graph " << k << ", frame " << f;
            EXPECT_EQ(got.graphs[k][f].y, expected.graphs[k][f].y) << "graph " << k << ", frame " << f;
        }
    }
    // Compared without a tolerance: streaming may change where a frame comes from, but not one bit
    // of what is computed from it.
    EXPECT_EQ(got.voxels, expected.voxels);
    EXPECT_EQ(got.maxVoxel, expected.maxVoxel);
    EXPECT_EQ(got.paths, expected.paths);
    // The maxima the colour scales and the volume's box are taken from.
    EXPECT_EQ(got.report, expected.report);
}

// The members are built in the order they are declared: the folder before the file written into
// it, and the budget before any load. The cache pointer is borrowed from the frame store of the
// streamed run and is valid only as long as that run.
class StreamedPassTest : public ::testing::Test {
protected:
    // Loaded with a budget of three resident frames.
    void loadStreamed()
    {
        ASSERT_TRUE(runLoad(streamed, name)) << streamed.failure;
        cache = streamed.system.frameStore()->streaming();
        ASSERT_NE(cache, nullptr);
        ASSERT_EQ(cache->capacity(), 3);
    }

    TempDir dir;
    std::string name = dir.write("run.dat", circlingRun());
    BudgetOf budget{kParticles, 4};
    Loaded streamed;
    FrameCache* cache = nullptr;
};

}  // namespace

TEST_F(StreamedPassTest, SameResultsAsTheRunInMemory)
{
    Results expected;
    {
        // The budget has to be set before the load; with 0 the frame store has no streaming cache,
        // which is asserted below.
        MemoryBudget::setBytes(0);
        Loaded l;
        ASSERT_TRUE(runLoad(l, name)) << l.failure;
        ASSERT_EQ(l.system.frameStore()->streaming(), nullptr);
        expected = gather(l.system, false);
        // Two empty volumes would compare equal, so the reference must hold some density.
        ASSERT_GT(expected.maxVoxel, 0);
    }
    // The 0 set above replaced the fixture's budget, so it is set again before the streamed load.
    BudgetOf again{kParticles, 4};
    loadStreamed();
    for (bool onWorker : {true, false}) {
        SCOPED_TRACE(onWorker ? "on a worker" : "on the asking thread");
        expectSame(gather(streamed.system, onWorker), expected);
    }
    EXPECT_EQ(cache->failure(), "");
}

TEST_F(StreamedPassTest, CancelStopsTheWalkBetweenFrames)
{
    loadStreamed();
    struct Case {
        const char* what;
        int cancelAt;  // visits before the cancel; -1: cancelled before it starts
    };
    for (const Case c : {Case{"before the start", -1}, Case{"after five frames", 5}}) {
        SCOPED_TRACE(c.what);
        int visits = 0;
        std::unique_ptr<FramePass> pass;
        // The pointer is declared before the pass is made because the visitor uses it to cancel
        // the pass it runs in. No visit happens until walk starts it, when the pointer is set.
        pass = std::make_unique<FramePass>(streamed.system, allFrames(), [&](int, const FrameArrays&) {
            if (++visits == c.cancelAt)
                pass->requestCancel();
        });
        // A pass cancelled this early must still become finished once started, or walk would wait
        // forever.
        if (c.cancelAt < 0)
            pass->requestCancel();
        walk(*pass, true);
        EXPECT_TRUE(pass->cancelled());
        EXPECT_FALSE(pass->complete());
        EXPECT_EQ(pass->failure(), "");
        // The visit that asks for the cancel is completed and counted, which gives 5; with -1 the
        // count never matches and max(-1, 0) expects no visits.
        EXPECT_EQ(visits, std::max(c.cancelAt, 0));
        EXPECT_EQ(pass->framesDone(), visits);
    }
}

// The frames read after the change could lie anywhere now: the walk stops
// and says why rather than visit them.
TEST_F(StreamedPassTest, FileChangedDuringThePassStopsIt)
{
    loadStreamed();
    int visits = 0;
    // The temporary stream closes at the end of its statement, so the added line is in the file
    // before the first visit returns.
    FramePass pass(streamed.system, allFrames(), [&](int, const FrameArrays&) {
        if (++visits == 1)
            std::ofstream(name, std::ios::app) << "* 99\n";
    });
    walk(pass, true);
    // Neither complete nor cancelled is the third way a pass can end, and the reason is then in
    // failure().
    EXPECT_FALSE(pass.complete());
    EXPECT_FALSE(pass.cancelled());
    EXPECT_NE(pass.failure().find("changed on disk"), std::string::npos) << pass.failure();
    // At most the resident frames besides the first.
    EXPECT_LE(visits, 1 + cache->capacity());
}
