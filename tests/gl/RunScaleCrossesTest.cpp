// Marker crosses drawn at the run's own scale: a 4 x 4 sheet of particles,
// each turned 30 degrees, loaded from a file at millimetre, metre and
// kilometre spacing and seen face on from a distance to match.

#include "SceneTest.h"

#include "data/TestFiles.h"
#include "render/MarkerCrosses.h"

#include <chrono>
#include <thread>

namespace {

const Rgb kBackground{51, 51, 51};
constexpr int kSide = 4;

class RunScaleCrossesTest : public SceneTest {
protected:
    void load(double spacing)
    {
        const std::string name = dir.write("sheet.dat", latticeRun(spacing, kSide, 1, 1));
        auto reader = makeDataReader(lock, name);
        ASSERT_TRUE(reader->startFreshLoad(system, name));
        while (!reader->finished)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(system.frameCount(), 1) << reader->failure();
    }

    // The sheet fills most of the picture: about 14 pixels between particles.
    void draw(double spacing)
    {
        camera.SetDistance(3.5 * spacing);
        camera.minZ = 0.1 * spacing;
        camera.maxZ = 100 * spacing;
        renderer->drawFrame(0, true, camera.PrepareView());
        surface->swapBuffers();
        grab();
    }

    // Pixel counts of the patches of drawn pixels (touching at an edge or a
    // corner), largest first.
    std::vector<int> patches() const
    {
        const int w = surface->width(), h = surface->height();
        std::vector<char> seen(static_cast<std::size_t>(w * h), 0);
        std::vector<int> sizes;
        for (int start = 0; start < w * h; ++start) {
            if (seen[static_cast<std::size_t>(start)] || at(start % w, start / w) == kBackground)
                continue;
            int size = 0;
            std::vector<int> open{start};
            seen[static_cast<std::size_t>(start)] = 1;
            while (!open.empty()) {
                int p = open.back();
                open.pop_back();
                ++size;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int x = p % w + dx, y = p / w + dy;
                        if (x < 0 || y < 0 || x >= w || y >= h)
                            continue;
                        auto q = static_cast<std::size_t>(y * w + x);
                        if (!seen[q] && at(x, y) != kBackground) {
                            seen[q] = 1;
                            open.push_back(y * w + x);
                        }
                    }
            }
            sizes.push_back(size);
        }
        std::sort(sizes.rbegin(), sizes.rend());
        return sizes;
    }

    TempDir dir;
};

TEST_F(RunScaleCrossesTest, EveryCrossStandsApartAndIsSeenAtAnyScale)
{
    struct Case {
        const char* name;
        double spacing;
    } cases[] = {{"millimetres", 1e-3}, {"metres", 1}, {"kilometres", 1e3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.spacing);
        // Drawn from arrays when opaque, from the lists when translucent.
        for (bool translucent : {false, true}) {
            SCOPED_TRACE(translucent ? "translucent" : "opaque");
            system.setOption(kTransparency, translucent);
            draw(c.spacing);
            save(std::string("crosses-") + c.name + (translucent ? "-translucent" : ""));
            std::vector<int> sizes = patches();
            ASSERT_EQ(sizes.size(), std::size_t(kSide * kSide));
            EXPECT_GT(sizes.back(), 12);  // arms, not a dot
            EXPECT_LT(sizes.front(), 3 * sizes.back());
            if (!translucent) {
                const std::vector<CrossVertex>& arm = renderer->drawer().batches().crosses.lines();
                ASSERT_FALSE(arm.empty());
                Vec3 a = arm[0].position, b = arm[1].position;
                EXPECT_NEAR(length({a.x - b.x, a.y - b.y, a.z - b.z}), c.spacing, 1e-5 * c.spacing);
            }
        }
        system.setOption(kTransparency, 0);
    }
}

// What the fixed size did: at millimetres the crosses ran into one tangle,
// at kilometres they shrank to dots.
TEST_F(RunScaleCrossesTest, TheFixedSizeTanglesSmallRunsAndLosesLargeOnes)
{
    load(1e-3);
    draw(1e-3);
    const std::vector<int> own = patches();
    system.setParticleSpacing(0);
    draw(1e-3);
    save("crosses-millimetres-fixed");
    const std::vector<int> fixed = patches();
    EXPECT_EQ(fixed.size(), 1u);
    int ownTotal = 0;
    for (int n : own)
        ownTotal += n;
    EXPECT_GT(fixed.front(), 3 * ownTotal);

    load(1e3);
    draw(1e3);
    const std::vector<int> withArms = patches();
    system.setParticleSpacing(0);
    draw(1e3);
    save("crosses-kilometres-fixed");
    const std::vector<int> dots = patches();
    ASSERT_EQ(dots.size(), withArms.size());
    EXPECT_GT(withArms.back(), 2 * dots.front());  // the particle's point alone
}

}  // namespace
