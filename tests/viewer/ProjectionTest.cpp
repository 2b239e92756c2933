/*
 * Checks the matrices that Prepare builds and the share of the picture that ShownShare reports for
 * a box. Most tests set the camera's fields, call Prepare, and send known world points through the
 * view matrix, or through view and projection, to see where they land. The projection number
 * selects perspective (0), orthographic (1), the fixed plot box (2) or a stereo eye (3 and 4).
 * Degenerate cameras, such as an eye straight above its target, must still give finite matrices.
 */
#include "CameraTestSupport.h"

namespace {

// The camera looking down -z at the target, world y up, at the view's distance.
OrbitCamera frontCamera(Vec3d target)
{
    OrbitCamera camera = viewCamera();
    // Both angles at a quarter turn put the eye at the target plus (0, 0, distance), so world x
    // runs to the right and offsets can be read as picture directions.
    camera.azimuth = pi / 2;
    camera.polar = pi / 2;
    camera.SetTarget(target[0], target[1], target[2]);
    return camera;
}

TEST(OrbitCamera, PerspectiveIsTheGluPerspectiveMatrix)
{
    struct Case {
        double angle, aspect, zNear, zFar;
    } cases[] = {{60, 4.0 / 3, 0.1, 750}, {65, 1, 1, 10}, {90, 0.5, 2, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        OrbitCamera camera = viewCamera();
        camera.angle = c.angle;
        camera.aspect = c.aspect;
        camera.minZ = c.zNear;
        camera.maxZ = c.zFar;
        CameraMatrices m = camera.Prepare();
        // The angle is the full vertical view in degrees, so pi / 360 yields half of it in
        // radians. For 90 degrees f is 1, and with aspect 0.5 the first element becomes 2.
        double f = 1 / std::tan(c.angle * pi / 360);
        // Stored column by column, as OpenGL expects: each group of four values is a column, so
        // the -1 that makes w the depth is element 11.
        GLMatrix expected{f / c.aspect,
                          0,
                          0,
                          0,
                          0,
                          f,
                          0,
                          0,
                          0,
                          0,
                          (c.zFar + c.zNear) / (c.zNear - c.zFar),
                          -1,
                          0,
                          0,
                          2 * c.zFar * c.zNear / (c.zNear - c.zFar),
                          0};
        // The tolerance grows with the element once that exceeds 1, since rounding grows with it.
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(m.projection[k], expected[k], 1e-12 * std::max(1.0, std::abs(expected[k]))) << k;
        EXPECT_FALSE(m.replacesProjection);
    }
}

TEST(OrbitCamera, ProjectionGLWouldRejectLeavesTheMatrixAlone)
{
    struct Case {
        const char* what;
        int projection;
        // Each case has one value at 0 that would make the matrix divide by zero or that glFrustum
        // refuses: no width, no extent, or no near distance.
        double aspect, distance, minZ;
    } cases[] = {
        {"perspective in a window of no width", 0, 0, 600, 0.1},
        {"orthographic at distance 0", 1, 4.0 / 3, 0, 0.1},
        {"stereo with the near plane at 0", 3, 4.0 / 3, 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrbitCamera camera = viewCamera();
        camera.projection = c.projection;
        camera.aspect = c.aspect;
        camera.SetDistance(c.distance);
        camera.minZ = c.minZ;
        CameraMatrices m = camera.Prepare();
        // Nothing is multiplied onto the starting identity, so no infinite element can reach the
        // drawing.
        EXPECT_EQ(m.projection, identityMatrix());
    }
}

TEST(OrbitCamera, OrthographicShowsDistanceAboveAndBelowTheTarget)
{
    // A target away from the origin shows that the view is centred on the target and not on the
    // world.
    OrbitCamera camera = frontCamera({10, 20, 30});
    camera.projection = 1;
    camera.aspect = 4.0 / 3;
    CameraMatrices m = camera.Prepare();
    EXPECT_FALSE(m.replacesProjection);
    struct Case {
        Vec3d offset;
        // The half-height is the distance, 600, and the half-width is 600 * 4 / 3 = 800. The
        // offset (400, 300) therefore lands at (0.5, 0.5).
        double x, y;
    } cases[] = {{{800, 0, 0}, 1, 0},   {{-800, 0, 0}, -1, 0},     {{0, 600, 0}, 0, 1},
                 {{0, -600, 0}, 0, -1}, {{400, 300, 0}, 0.5, 0.5}, {{0, 0, 0}, 0, 0}};
    for (const Case& c : cases) {
        Vec3d p = deviceSpace(m, {10 + c.offset[0], 20 + c.offset[1], 30 + c.offset[2]});
        EXPECT_NEAR(p[0], c.x, 1e-12);
        EXPECT_NEAR(p[1], c.y, 1e-12);
    }
}

TEST(OrbitCamera, PlotBoxProjectionSpansTheFixedBox)
{
    OrbitCamera camera = viewCamera();
    camera.projection = 2;
    CameraMatrices m = camera.Prepare();
    EXPECT_FALSE(m.replacesProjection);
    // The corners go through the projection alone, because the box is given in the coordinates
    // that follow the view matrix. Nothing is divided by w, which stays 1 without perspective.
    std::array<double, 4> low = times(m.projection, {0, -0.5, 0, 1});
    std::array<double, 4> high = times(m.projection, {110, 107.5, 0, 1});
    EXPECT_NEAR(low[0], -1, 1e-12);
    EXPECT_NEAR(low[1], -1, 1e-12);
    EXPECT_NEAR(high[0], 1, 1e-12);
    EXPECT_NEAR(high[1], 1, 1e-12);
    // The view transform is the same look-at as in the other projections.
    OrbitCamera perspective = viewCamera();
    EXPECT_EQ(m.modelView, perspective.Prepare().modelView);
}

TEST(OrbitCamera, LookAtPutsTheEyeAtTheOriginAndTheTargetAhead)
{
    // Directly at a pole, the line of sight and world y would be parallel and give no sideways
    // direction; this small gap keeps one.
    const double eps = 1e-12;
    struct Case {
        const char* what;
        double azimuth, polar, distance;
        Vec3d target;
    } cases[] = {
        {"view defaults", 1, 1, 600, {0, 0, 0}},
        {"around a target", 4, 2, 3, {1, -2, 5}},
        {"at the upper pole", 0.3, eps, 600, {0, 0, 0}},
        {"at the lower pole", 5, pi - eps, 50, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrbitCamera camera = viewCamera();
        camera.azimuth = c.azimuth;
        camera.polar = c.polar;
        camera.SetDistance(c.distance);
        camera.SetTarget(c.target[0], c.target[1], c.target[2]);
        CameraMatrices m = camera.Prepare();
        expectFinite(m.modelView);
        // Rounding grows with the distance, so 600 allows 6e-7 and 3 allows 3e-9.
        double tolerance = 1e-9 * c.distance;
        expectNear(eyeSpace(m, camera.eye), {0, 0, 0}, tolerance);
        expectNear(eyeSpace(m, c.target), {0, 0, -c.distance}, tolerance);
        // World y never points down the picture.
        Vec3d above = eyeSpace(m, {c.target[0], c.target[1] + 1, c.target[2]});
        // The height is the sine of the polar angle, about 1e-12 at the poles, so the sign is all
        // that can be tested.
        EXPECT_GT(above[1], 0);
    }
}

TEST(OrbitCamera, EyeStraightAboveOrBelowTheTargetStaysDefined)
{
    struct Case {
        const char* what;
        Vec3d eye, target;
        // How far the target lies in front of the eye: 5 - 2 = 3 for the first case. On the target
        // it is 0, and there is no line of sight at all.
        double ahead;
    } cases[] = {
        {"above", {1, 5, 2}, {1, 2, 2}, 3},
        {"below", {1, -1, 2}, {1, 2, 2}, 3},
        {"on the target", {1, 2, 2}, {1, 2, 2}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrbitCamera camera = viewCamera();
        // A free camera can be put exactly above its target, which the pole limit prevents while
        // orbiting, so the view matrix has to choose a sideways direction by itself.
        camera.SetFree(c.eye, c.target);
        CameraMatrices m = camera.Prepare();
        expectFinite(m.modelView);
        expectNear(eyeSpace(m, c.eye), {0, 0, 0}, 1e-12);
        expectNear(eyeSpace(m, c.target), {0, 0, -c.ahead}, 1e-12);
    }
}

TEST(OrbitCamera, OrbitAtDistanceZeroStaysDefined)
{
    OrbitCamera camera = viewCamera();
    camera.SetTarget(1, 2, 3);
    camera.SetDistance(0);
    // With no distance the eye falls on the target, and that point must land at the origin without
    // a division by zero.
    CameraMatrices m = camera.Prepare();
    expectFinite(m.modelView);
    expectNear(eyeSpace(m, {1, 2, 3}), {0, 0, 0}, 1e-12);
}

TEST(OrbitCamera, UpAxisTurnsTheWorldBeforeViewing)
{
    // The target stays a world point whatever the up axis, and the up
    // axis points up the picture.
    struct Case {
        const char* what;
        Vec3d up, centre, shownUp;
    } cases[] = {
        {"y up", {0, 1, 0}, {1, 2, 3}, {0, 1, 0}},
        {"x up", {1, 0, 0}, {1, 2, 3}, {1, 0, 0}},
        {"z up", {0, 0, 1}, {1, 2, 3}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrbitCamera camera = frontCamera({1, 2, 3});
        camera.up = c.up;
        CameraMatrices m = camera.Prepare();
        Vec3d centre = eyeSpace(m, c.centre);
        // The target has to turn together with the world; otherwise the camera would look at a
        // different point as soon as the up axis is not y.
        expectNear(centre, {0, 0, -600}, 1e-9);
        Vec3d up = eyeSpace(m, {c.centre[0] + c.shownUp[0], c.centre[1] + c.shownUp[1], c.centre[2] + c.shownUp[2]});
        // Subtracting the centre leaves the pure direction. With z up, the step from (1, 2, 3) to
        // (1, 2, 4) must show as straight up.
        expectNear({up[0] - centre[0], up[1] - centre[1], up[2] - centre[2]}, {0, 1, 0}, 1e-12);
    }
}

TEST(OrbitCamera, StereoEyesSeeTheFocalPlaneAlikeAndTheTargetShiftedOppositeWays)
{
    CameraMatrices eyes[2];
    Vec3d eye, target;
    for (int k = 0; k < 2; ++k) {
        // A new camera for each eye, so that the offset taken for one picture cannot carry over
        // into the other.
        OrbitCamera camera = viewCamera();
        camera.aspect = 4.0 / 3;
        // Each eye moves half of this sideways, which is where the 10 and -10 below come from.
        camera.eyeSeparation = 20;
        camera.projection = 3 + k;
        // The first picture: the eye is placed before the stereo offset is taken.
        eyes[k] = camera.Prepare();
        // In contrast to projections 0 to 2, which leave this flag false.
        EXPECT_TRUE(eyes[k].replacesProjection);
        expectFinite(eyes[k].projection);
        expectFinite(eyes[k].modelView);
        eye = camera.eye;
        target = camera.target;
    }
    // Frusta shifted opposite ways.
    EXPECT_GT(eyes[0].projection[8], 0);
    // Element 8 shifts x in proportion to depth, which slants the view volume sideways. The eyes
    // need equal and opposite shifts.
    EXPECT_NEAR(eyes[0].projection[8], -eyes[1].projection[8], 1e-9);
    // The left eye sits to the left: the target lies to its right.
    EXPECT_NEAR(eyeSpace(eyes[0], target)[0], 10, 1e-4);
    EXPECT_NEAR(eyeSpace(eyes[1], target)[0], -10, 1e-4);

    // A point on the line of sight at the focal distance has no parallax;
    // the target beyond it appears left in the left eye and right in the right.
    const double f = 600 * 0.85 / 600;
    // Walks from the eye towards the target by f = 0.85, so the point lies 510 ahead and 90 short
    // of the target.
    Vec3d focal{eye[0] + (target[0] - eye[0]) * f, eye[1] + (target[1] - eye[1]) * f,
                eye[2] + (target[2] - eye[2]) * f};
    EXPECT_NEAR(deviceSpace(eyes[0], focal)[0], 0, 1e-6);
    EXPECT_NEAR(deviceSpace(eyes[1], focal)[0], 0, 1e-6);
    // For the left eye the middle of the picture lies 10 to the right at depth 510, and so about
    // 11.76 at depth 600. The target is at 10 there, hence left of the middle.
    double left = deviceSpace(eyes[0], target)[0];
    double right = deviceSpace(eyes[1], target)[0];
    EXPECT_LT(left, -1e-3);
    EXPECT_NEAR(right, -left, 1e-6);
    EXPECT_NEAR(deviceSpace(eyes[0], target)[1], 0, 1e-6);
}

// Seen from z = 600 along -z with a 60 degree view, a square in the
// plane z = 0 spans its half-width over 600 tan 30 of the half-picture.
TEST(OrbitCamera, ShownShareIsTheSpanOfThePartOfTheBoxInView)
{
    OrbitCamera camera = frontCamera({0, 0, 0});
    // About 346.4, the half-height of the picture at the target's depth.
    const double h = 600 * std::tan(pi / 6);
    struct Case {
        const char* what;
        double aspect;
        Vec3d low, high;
        // The larger of the visible width and height, as a part of the whole picture. With aspect
        // 2 the half-width is 2h, so 0.5h gives 0.25, which beats the height's 0.1. A box from 0
        // to 2h is cut at h and fills half. The box beyond the far plane begins at depth 751.
        double share;
    } cases[] = {
        {"a square", 1, {-0.3 * h, -0.3 * h, 0}, {0.3 * h, 0.3 * h, 0}, 0.3},
        {"the larger of width and height", 2, {-0.5 * h, -0.1 * h, 0}, {0.5 * h, 0.1 * h, 0}, 0.25},
        {"only the part in the picture", 1, {0, 0, 0}, {2 * h, 2 * h, 0}, 0.5},
        {"a box beyond the picture on every side", 1, {-5 * h, -5 * h, -10}, {5 * h, 5 * h, 10}, 1},
        {"a single point", 1, {1, 2, 3}, {1, 2, 3}, 0},
        {"beside the picture", 1, {2 * h, 0, 0}, {3 * h, 1, 1}, 0},
        {"beyond the far plane", 1, {-1, -1, -200}, {1, 1, -151}, 0},
        {"behind the eye", 1, {-h, -h, 601}, {h, h, 700}, 0},
        {"around the eye, its sides beyond the far plane", 1, {-1e5, -1e5, -1e5}, {1e5, 1e5, 1e5}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.aspect = c.aspect;
        EXPECT_NEAR(camera.ShownShare(c.low, c.high), c.share, 1e-9);
    }
    // A millimetre-sized box at the target is a dot.
    camera.aspect = 1;
    // About 0.002 / 346.4, or 6e-6, well under the limit.
    EXPECT_LT(camera.ShownShare({-0.002, -0.002, -0.002}, {0.002, 0.002, 0.002}), 1e-4);
    // Orthographic: the distance is the half-height of the view.
    camera.projection = 1;
    // With aspect 1 both half-extents are 600, so the width gives 180 / 600 = 0.3 and the height
    // 0.1.
    EXPECT_NEAR(camera.ShownShare({-180, -60, -1}, {180, 60, 1}), 0.3, 1e-9);
}

TEST(OrbitCamera, ShownShareLeavesARunningAnimationAlone)
{
    OrbitCamera camera = frontCamera({0, 0, 0});
    camera.StartSpin(0.1);
    // Asking for the share must not count as a picture: a step of the spin would leave 999 steps
    // and turn the azimuth by 0.1.
    camera.ShownShare({-1, -1, -1}, {1, 1, 1});
    EXPECT_EQ(camera.stepsLeft, 1000);
    EXPECT_EQ(camera.azimuth, pi / 2);
}

}  // namespace
