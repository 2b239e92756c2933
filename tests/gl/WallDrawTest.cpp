#include "SceneTest.h"

#include "data/TestFiles.h"
#include "scene/Walls.h"

#include <algorithm>
#include <string_view>

namespace {

// One white sphere at the origin seen from +z, and a square wall across
// the whole view at height z: in front of the sphere (z > 0) or behind it.
class WallDrawTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        install({{{{0, 0, 0}, {0, 0, 0}}}}, 0.5);
        renderer->walls = &walls;
        walls.style.opacity = 1;
    }

    void wallAt(float z)
    {
        const std::string h = std::to_string(z);
        std::string square = "solid w\n";
        for (const char* corners : {"-3 -3|3 -3|3 3", "-3 -3|3 3|-3 3"}) {
            square += "facet normal 0 0 1\nouter loop\n";
            std::string_view rest = corners;
            for (int k = 0; k < 3; ++k) {
                const std::size_t bar = std::min(rest.find('|'), rest.size());
                square.append("vertex ").append(rest.substr(0, bar)).append(" ").append(h).append("\n");
                rest.remove_prefix(std::min(bar + 1, rest.size()));
            }
            square += "endloop\nendfacet\n";
        }
        square += "endsolid w\n";
        std::string error;
        walls.series.clear();
        ASSERT_TRUE(walls.open(dir.write("wall.stl", square), error)) << error;
    }

    Rgb draw()
    {
        renderer->drawFrame(0, true, camera.PrepareView());
        surface->swapBuffers();
        grab();
        return at(kSize / 2, kSize / 2);
    }

    TempDir dir;
    Walls walls;
};

const Vec3 kRed{1, 0, 0};

}  // namespace

// An opaque wall hides what is behind it and is hidden by what is in front;
// a translucent one lets the sphere show through; a hidden one is not drawn.
TEST_F(WallDrawTest, WallsHideAndShowAsTheyShould)
{
    walls.style.colour = kRed;
    const Rgb bare = draw();
    EXPECT_GT(bare[1], 100) << "the sphere alone is white";

    wallAt(1);
    const Rgb hidden = draw();
    EXPECT_GT(hidden[0], 40);
    EXPECT_EQ(hidden[1], 0);
    EXPECT_EQ(hidden[2], 0);

    wallAt(-1);
    const Rgb behind = draw();
    EXPECT_EQ(behind, bare);
    EXPECT_EQ(at(10, 10)[1], 0);
    EXPECT_GT(at(10, 10)[0], 40) << "the wall fills the view round the sphere";

    wallAt(1);
    walls.style.opacity = 0.4f;
    const Rgb through = draw();
    EXPECT_GT(through[1], 20) << "the sphere shows through";
    EXPECT_GT(through[0], through[1]);

    // The square's diagonal edge runs through the middle of the view.
    walls.style.opacity = 1;
    walls.style.edges = true;
    draw();
    int darkest = 255;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            darkest = std::min(darkest, at(kSize / 2 + dx, kSize / 2 + dy)[0]);
    EXPECT_LT(darkest, hidden[0] / 2);
    EXPECT_EQ(at(16, 48), hidden) << "away from the edges the face is as before";
    walls.style.edges = false;

    walls.style.hidden = true;
    EXPECT_EQ(draw(), bare);
}

// A click goes through a wall to the particle behind it.
TEST_F(WallDrawTest, PicksGoThroughWalls)
{
    wallAt(1);
    draw();
    EXPECT_EQ(renderer->PickParticle(0, camera.PrepareView(), kSize / 2, kSize / 2, kSize, kSize, 0), 0);
}

// A wall that cannot be read is said once and the particles are drawn.
TEST_F(WallDrawTest, AnUnreadableWallIsSaidAndLeftOut)
{
    std::string error;
    ASSERT_TRUE(walls.open(dir.write("cut.stl", "solid s\nfacet normal 0 0 1\nouter loop\n"), error));
    const Rgb shown = draw();
    EXPECT_GT(shown[1], 100);
    EXPECT_NE(renderer->takeWallFailure().find("the file ends inside a facet"), std::string::npos);
    draw();
    EXPECT_EQ(renderer->takeWallFailure(), "");
}
