// The volume drawn on the test surface through the scene renderer.
#include "SceneTest.h"

#include "analysis/VolumeData.h"

namespace {

class VolumeDrawTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        currentVolume() = VolumeData{};
        currentVolume().resize(32, 32, 32);
        install({{{{9, 9, 9}, {0, 0, 0}}}});
    }
    void TearDown() override
    {
        currentVolume() = VolumeData{};
        SceneTest::TearDown();
    }
    void draw()
    {
        renderer->drawFrame(0, true, camera.PrepareView());
        surface->swapBuffers();
        grab();
    }
};

TEST_F(VolumeDrawTest, TheTestBallShowsWhenEnabled)
{
    draw();
    EXPECT_EQ(at(32, 32), (Rgb{51, 51, 51}));
    currentVolume().enabled = true;
    draw();
    save("volume-ball");
    EXPECT_NE(at(32, 32), (Rgb{51, 51, 51}));
    EXPECT_TRUE(currentVolume().textureValid);
    EXPECT_EQ(renderer->volume().takeFailure(), "");
}

// A grid larger than this OpenGL's 3-D textures is refused with a reason
// and the volume switched off, not drawn.
TEST_F(VolumeDrawTest, AGridBeyondTheDriversLimitIsRefused)
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    currentVolume().resize(largest + 1, 1, 1);
    currentVolume().enabled = true;
    draw();
    EXPECT_EQ(at(32, 32), (Rgb{51, 51, 51}));
    EXPECT_FALSE(currentVolume().enabled);
    EXPECT_NE(renderer->volume().takeFailure().find("larger than this OpenGL"), std::string::npos);
    EXPECT_EQ(renderer->volume().takeFailure(), "") << "said once";
}

}  // namespace
