// The pick and the visibility selection on the headless surface: 64 x 64,
// the camera on +z looking at the origin from five units.

#include "SceneTest.h"

#include "data/SurfaceMap.h"
#include "render/SelectionPass.h"
#include "render/SphereShaders.h"

namespace {

class SelectionPassTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        savedQuality = geometryQuality;
        geometryQuality = 2;
        renderer->selection().setShapeLibrary(library.get());
    }
    void TearDown() override
    {
        geometryQuality = savedQuality;
        SceneTest::TearDown();
    }

    // The picture as the user sees it, then the camera it was drawn with.
    CameraView draw(int frame = 0)
    {
        CameraView view = camera.PrepareView();
        renderer->drawFrame(frame, true, view);
        return view;
    }

    int pick(int x, int y, int markValue = kMarked, int frame = 0)
    {
        CameraView view = draw(frame);
        return renderer->PickParticle(frame, view, x, y, kSize, kSize, markValue);
    }

    int pickOnly(int x, int y, int frame = 0, int width = kSize, int height = kSize)
    {
        CameraView view = draw(frame < 0 ? 0 : frame);
        return renderer->selection().pick(system, frame, view.matrices, x, y, width, height);
    }

    VisibilityCounts select(const VisibilityOptions& options, const PixelRegion& region = {}, bool framebuffers = true)
    {
        CameraView view = draw();
        GLCapabilities capabilities = GLCapabilities::query();
        capabilities.framebufferObjects = framebuffers;
        // The selection reads ids back; it needs no occlusion queries.
        capabilities.occlusionQueries = false;
        return renderer->selection().select(system, 0, view.matrices, kSize, kSize, region, options, capabilities);
    }

    // Particle 0 at the target; particle 1 to its right and one unit
    // nearer, overlapping it on screen around x = 31..37.
    void installPair() { install({{{{0, 0, 0}, {}}, {{0.4f, 0, 1}, {}}}}, 0.5); }

    // A 3 x 3 x 3 cube of touching spheres seen straight along -z without
    // perspective: the nine of the front face (z = 0.6, indices 18..26)
    // hide the other eighteen exactly.
    void installCube()
    {
        std::vector<Particle> cube;
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    cube.push_back({{0.6f * (i - 1), 0.6f * (j - 1), 0.6f * (k - 1)}, {}});
        install({cube}, 0.3);
        camera.projection = 1;
        camera.SetDistance(2);
    }

    std::vector<int> states() const
    {
        std::vector<int> s;
        for (int i = 0; i < system.particleCount(); ++i)
            s.push_back(system.record(i).markState);
        return s;
    }

    int savedQuality = 1;
};

TEST_F(SelectionPassTest, APickAtAParticlesCentreReturnsIt)
{
    installPair();
    EXPECT_EQ(pickOnly(28, 32), 0);
    EXPECT_EQ(pickOnly(40, 32), 1);
    EXPECT_EQ(states(), (std::vector<int>{kUnmarked, kUnmarked}));
}

TEST_F(SelectionPassTest, WhereTwoOverlapTheNearerIsPicked)
{
    installPair();
    EXPECT_EQ(pickOnly(33, 32), 1);
    EXPECT_EQ(pickOnly(32, 32), 1);
}

TEST_F(SelectionPassTest, OnEqualDepthTheFirstDrawnWins)
{
    install({{{{0, 0, 0}, {}}, {{0, 0, 0}, {}}}}, 0.5);
    EXPECT_EQ(pickOnly(32, 32), 0);
}

TEST_F(SelectionPassTest, TheBackgroundIsNoHit)
{
    installPair();
    EXPECT_EQ(pickOnly(2, 2), -1);
    EXPECT_EQ(pickOnly(32, 60), -1);
}

TEST_F(SelectionPassTest, AHiddenParticleGivesTheOneBehind)
{
    installPair();
    system.setMarkState(1, kHidden);
    EXPECT_EQ(pickOnly(33, 32), 0);
    // Nothing behind it here.
    EXPECT_EQ(pickOnly(41, 32), -1);
}

TEST_F(SelectionPassTest, ABoundsCulledParticleCannotBePicked)
{
    installPair();
    system.setBound(0, -10.0);
    system.setBound(1, 0.2);
    system.setOption(kBoundX, 1);
    EXPECT_EQ(pickOnly(33, 32), 0);
    // Also when culled particles show translucent: the pick sees opaque ones.
    system.setOption(kTransparency, 1);
    system.setOption(kBoundedTransparent, 1);
    EXPECT_EQ(pickOnly(33, 32), 0);
    EXPECT_TRUE(system.getOption(kTransparency));
}

TEST_F(SelectionPassTest, SpritesAndPointsArePickedByTheirSpheres)
{
    installPair();
    chooseSphereShader(system, SphereShader::phong);
    EXPECT_EQ(pickOnly(28, 32), 0);
    EXPECT_EQ(pickOnly(33, 32), 1);
    EXPECT_TRUE(system.getOption(kSphereShader));
    system.setOption(kUsePoints, 1);
    EXPECT_EQ(pickOnly(28, 32), 0);
    EXPECT_TRUE(system.getOption(kUsePoints));
}

TEST_F(SelectionPassTest, MarkerCrossesArePickedByTheirArms)
{
    install({{{{0, 0, 0}, {}}}});
    // Shapeless: the run's cross, 0.005 to each side at this spacing.
    for (int i = 0; i < system.particleCount(); ++i)
        system.record(i).setShapeLists(markerCrossLists);
    system.setParticleSpacing(1.0);  // arms 0.5 long: +-5 pixels
    EXPECT_EQ(pickOnly(32, 32), 0);
    EXPECT_EQ(pickOnly(36, 32), 0);
    EXPECT_EQ(pickOnly(36, 36), -1);
}

TEST_F(SelectionPassTest, PicksToggleAsThePartSays)
{
    installPair();
    EXPECT_EQ(pick(28, 32, kMarked), 0);
    EXPECT_EQ(states(), (std::vector<int>{kMarked, kUnmarked}));
    // The same click again unmarks it.
    EXPECT_EQ(pick(28, 32, kMarked), 0);
    EXPECT_EQ(states(), (std::vector<int>{kUnmarked, kUnmarked}));
    // A hide pick hides; a hide pick on a marked particle unmarks it.
    EXPECT_EQ(pick(40, 32, kHidden), 1);
    EXPECT_EQ(states(), (std::vector<int>{kUnmarked, kHidden}));
    EXPECT_EQ(pick(28, 32, kMarked), 0);
    EXPECT_EQ(pick(28, 32, kHidden), 0);
    EXPECT_EQ(states(), (std::vector<int>{kUnmarked, kHidden}));
    // The hidden one cannot be picked: the press finds nothing there.
    EXPECT_EQ(pick(41, 32, kMarked), -1);
    EXPECT_EQ(states(), (std::vector<int>{kUnmarked, kHidden}));
}

TEST_F(SelectionPassTest, BadPicksFindNothing)
{
    installPair();
    EXPECT_EQ(pickOnly(-1, 32), -1);
    EXPECT_EQ(pickOnly(64, 32), -1);
    EXPECT_EQ(pickOnly(32, 64), -1);
    EXPECT_EQ(pickOnly(32, 32, 0, 0, 0), -1);
    EXPECT_EQ(pickOnly(32, 32, -1), -1);
    EXPECT_EQ(pickOnly(32, 32, 5), -1);
    DataLock lock2;
    ParticleSystem empty(lock2);
    CameraView view = camera.PrepareView();
    EXPECT_EQ(renderer->selection().pick(empty, 0, view.matrices, 32, 32, kSize, kSize), -1);
}

TEST_F(SelectionPassTest, APickLeavesThePictureAsItWas)
{
    installPair();
    draw();
    grab();
    std::vector<unsigned char> before = pixels;
    CameraView view = camera.PrepareView();
    renderer->selection().pick(system, 0, view.matrices, 33, 32, kSize, kSize);
    grab();
    EXPECT_EQ(pixels, before);
    // And the next picture is drawn as before.
    draw();
    grab();
    EXPECT_EQ(pixels, before);
}

TEST_F(SelectionPassTest, TheVisibleFaceOfACube)
{
    installCube();
    VisibilityCounts c = select({});
    EXPECT_TRUE(c.supported);
    EXPECT_EQ(c.visible, 9);
    EXPECT_EQ(c.occluded, 18);
    EXPECT_EQ(c.selected, 9);
    std::vector<int> s = states();
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(s[i], i >= 18 ? kMarked : kUnmarked) << i;
}

TEST_F(SelectionPassTest, TheOccludedRestOfACube)
{
    installCube();
    VisibilityOptions o;
    o.selectOccluded = true;
    o.hides = true;
    o.marks = false;
    o.flagsOpaque = true;
    VisibilityCounts c = select(o);
    EXPECT_EQ(c.selected, 18);
    for (int i = 0; i < 27; ++i) {
        EXPECT_EQ(system.record(i).markState, i >= 18 ? kUnmarked : kHidden) << i;
        EXPECT_EQ(system.record(i).allowTransparency, i >= 18) << i;
    }
    // Hidden ones are not drawn, so the next pass finds the middle layer.
    for (int i = 0; i < 27; ++i)
        system.setMarkState(i, i >= 18 ? kHidden : kUnmarked);
    c = select({});
    EXPECT_EQ(c.visible, 9);
    EXPECT_EQ(c.occluded, 9);
}

TEST_F(SelectionPassTest, PointsAndTransparencyGiveTheSameSelectionAndStayOn)
{
    installCube();
    system.setOption(kUsePoints, 1);
    system.setOption(kTransparency, 1);
    VisibilityCounts c = select({});
    EXPECT_EQ(c.visible, 9);
    EXPECT_EQ(c.occluded, 18);
    EXPECT_TRUE(system.getOption(kUsePoints));
    EXPECT_TRUE(system.getOption(kTransparency));
}

TEST_F(SelectionPassTest, ARegionSelectsOnlyWhatIsInIt)
{
    installCube();
    // The top-left sphere of the front face: (-0.6, 0.6) is 9.6 pixels up
    // and left of the centre at 16 pixels a unit.
    VisibilityCounts c = select({}, regionBetween(22, 22, 23, 23));
    EXPECT_EQ(c.visible, 1);
    EXPECT_EQ(c.occluded, 2);
    EXPECT_EQ(states()[24], kMarked);
    // Zero width and height: widened to one pixel.
    c = select({}, regionBetween(32, 32, 32, 32));
    EXPECT_EQ(c.visible, 1);
    // Outside the view: nothing.
    c = select({}, regionBetween(100, 100, 120, 120));
    EXPECT_EQ(c.visible + c.occluded, 0);
}

TEST_F(SelectionPassTest, WithoutFrameBufferObjectsNothingChanges)
{
    installCube();
    VisibilityCounts c = select({}, {}, false);
    EXPECT_FALSE(c.supported);
    EXPECT_EQ(c.selected, 0);
    for (int s : states())
        EXPECT_EQ(s, kUnmarked);
}

TEST_F(SelectionPassTest, OccludedWhereNothingOverlapsSelectsNothing)
{
    installPair();
    camera.SetDistance(20);
    VisibilityOptions o;
    o.selectOccluded = true;
    install({{{{-1, 0, 0}, {}}, {{1, 0, 0}, {}}}}, 0.3);
    VisibilityCounts c = select(o);
    EXPECT_EQ(c.visible, 2);
    EXPECT_EQ(c.selected, 0);
}

}  // namespace

namespace {

// Without the library the pass cannot bound or open the lists: it draws
// every drawn particle from its list, with the same answers.
TEST_F(SelectionPassTest, WithoutTheLibraryEveryParticleIsDrawnFromItsList)
{
    installPair();
    renderer->selection().setShapeLibrary(nullptr);
    EXPECT_EQ(pickOnly(28, 32), 0);
    EXPECT_EQ(pickOnly(33, 32), 1);
    EXPECT_EQ(pickOnly(2, 2), -1);
    installCube();
    VisibilityCounts c = select({});
    EXPECT_EQ(c.visible, 9);
    EXPECT_EQ(c.occluded, 18);
}

}  // namespace

// A particle with a surface map in the frame is the sphere of its radius:
// it is picked and selected there, even without a shape of its own.
TEST_F(SelectionPassTest, SurfaceMappedParticlesArePickedAsTheirSpheres)
{
    installPair();
    const int savedResolution = surfaceMapResolution.load();
    surfaceMapResolution = 2;
    for (int cell = 0; cell < 4; ++cell)
        addMapValue(system.record(0), 0, cell, 1.0f);
    system.surfaceMapLoaded = true;
    system.record(0).radius = 0.5f;
    system.record(0).setShapeLists(-1);
    EXPECT_EQ(pickOnly(28, 32), 0);
    VisibilityCounts c = select({});
    EXPECT_EQ(c.visible, 2);
    surfaceMapResolution = savedResolution;
}
