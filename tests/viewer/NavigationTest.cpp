/*
 * Checks how the camera's angles, distance and target place the eye, and how mouse input changes
 * them. pressButton picks the drag mode and notes the mouse position; moveMouse turns the movement
 * since that position into a rotation, pan or zoom and notes the new one. Prepare works out the
 * eye from the result, so the eye is read after it. A free camera keeps the eye it was given.
 */
#include "CameraTestSupport.h"
#include "viewer/MouseNavigation.h"

#include <string>
#include <vector>

namespace {

TEST(OrbitCamera, EyeFollowsAnglesDistanceAndTarget)
{
    // The eye is the target plus distance times (sin polar cos azimuth, cos polar, sin polar sin
    // azimuth). For azimuth pi, polar pi / 3 and distance 2 that is (-1.732, 1, 0).
    const double r3 = std::sqrt(3.0);
    struct Case {
        const char* what;
        double azimuth, polar, distance;
        Vec3d target, eye;
    } cases[] = {
        {"along +x", 0, pi / 2, 10, {0, 0, 0}, {10, 0, 0}},
        {"along +z around a target", pi / 2, pi / 2, 10, {1, 2, 3}, {1, 2, 13}},
        {"above and behind", pi, pi / 3, 2, {0, 0, 0}, {-r3, 1, 0}},
        {"below", 0, 2 * pi / 3, 2, {5, 5, 5}, {5 + r3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrbitCamera camera = viewCamera();
        camera.azimuth = c.azimuth;
        camera.polar = c.polar;
        camera.SetDistance(c.distance);
        camera.SetTarget(c.target[0], c.target[1], c.target[2]);
        camera.Prepare();
        expectNear(camera.eye, c.eye, 1e-12);
        std::array<double, 6> both = camera.GetEyeAndTarget();
        // The eye comes first and the target second, both handed over unrounded, hence the
        // tolerance of 0.
        expectNear({both[0], both[1], both[2]}, camera.eye, 0);
        expectNear({both[3], both[4], both[5]}, c.target, 0);
    }
}

TEST(OrbitCamera, MovedTargetCarriesTheEyeAlong)
{
    OrbitCamera camera = viewCamera();
    camera.Prepare();
    Vec3d before = camera.eye;
    // Angles and distance stay, so the eye must shift by exactly what the target moved from the
    // origin.
    camera.SetTarget(1, -2, 3);
    camera.Prepare();
    expectNear(camera.eye, {before[0] + 1, before[1] - 2, before[2] + 3}, 1e-12);
}

TEST(OrbitCamera, RotationDragTurnsAndStopsAtThePoles)
{
    // The polar angle stops this far from a pole, where the line of sight would run parallel to
    // world y.
    const double eps = 1e-12;
    struct Case {
        const char* what;
        // When true, dragging up raises the polar angle; when false, it lowers it. The azimuth
        // cases all use true.
        bool flipAxis;
        int x, y;
        // A pixel turns the camera by 0.01: 50 px up takes polar from 1 to 1.5, and 1000 px left
        // takes azimuth from 1 to -9. Azimuth has no limit, but 500 px up would give polar 6,
        // which is held just below pi.
        double azimuth, polar;
    } cases[] = {
        {"up 50 px", true, 100, 450, 1, 1.5},   {"up 50 px, flipped", false, 100, 450, 1, 0.5},
        {"far up", true, 100, 0, 1, pi - eps},  {"far up, flipped", false, 100, 0, 1, eps},
        {"far down", true, 100, 1000, 1, eps},  {"far down, flipped", false, 100, 1000, 1, pi - eps},
        {"right 200 px", true, 300, 500, 3, 1}, {"far left, not wrapped", true, -900, 500, -9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrbitCamera camera = viewCamera();
        camera.flipAxis = c.flipAxis;
        bool dragging = false;
        pressButton(camera, dragging, MouseButton::Left, 100, 500);
        EXPECT_TRUE(moveMouse(camera, dragging, c.x, c.y));
        EXPECT_DOUBLE_EQ(camera.azimuth, c.azimuth);
        EXPECT_DOUBLE_EQ(camera.polar, c.polar);
        // The noted position moves on with the mouse, so the next movement is measured from here
        // and not from the press.
        EXPECT_EQ(camera.lastMouseX, c.x);
        EXPECT_EQ(camera.lastMouseY, c.y);
    }
}

TEST(OrbitCamera, WheelZoomsByOneAndAHalf)
{
    struct Case {
        // The sign decides and the size does not: 1 zooms in as far as 120, from 600 to 600 / 1.5
        // = 400. A delta of 0 counts as zooming out.
        int delta;
        double distance;
    } cases[] = {{120, 400}, {1, 400}, {-120, 900}, {0, 900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        OrbitCamera camera = viewCamera();
        camera.Wheel(c.delta);
        EXPECT_DOUBLE_EQ(camera.distance, c.distance);
        EXPECT_DOUBLE_EQ(camera.panScale, c.distance / 100);
    }
}

TEST(OrbitCamera, ZoomDragScalesTheDistance)
{
    struct Case {
        const char* what;
        // The factor is 1 plus the downward movement over 100, and the size of the result is kept.
        // Moving 101 px up gives -0.01, so 600 becomes 6, and 150 px up gives -0.5, so 300. The
        // distance therefore never turns negative here.
        int y;
        double distance;
    } cases[] = {
        {"50 px up halves", 450, 300},
        {"50 px down", 550, 900},
        {"101 px up turns the factor negative", 399, 6},
        {"150 px up", 350, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrbitCamera camera = viewCamera();
        bool dragging = false;
        pressButton(camera, dragging, MouseButton::Left, 100, 500);
        // The second button, pressed while the left one is already dragging, turns the rotation
        // into a zoom.
        pressButton(camera, dragging, MouseButton::Right, 100, 500);
        ASSERT_EQ(camera.dragMode, 3);
        // The mouse also goes 60 px left; a zoom ignores that for the angles but still notes the
        // new x.
        moveMouse(camera, dragging, 40, c.y);
        EXPECT_NEAR(camera.distance, c.distance, 1e-12);
        EXPECT_DOUBLE_EQ(camera.panScale, camera.distance / 100);
        EXPECT_DOUBLE_EQ(camera.azimuth, 1);
        EXPECT_EQ(camera.lastMouseX, 40);
    }
}

TEST(OrbitCamera, PanDragsMoveTheTarget)
{
    // panScale is 6 at the view's distance of 600; the mouse starts at (100, 100).
    struct Case {
        const char* what;
        MouseButton button;
        double azimuth;
        int x, y;
        // Ten pixels times 6 move the target by 60. At azimuth 0 the eye is on the +x side, so
        // forwards is -x and the picture's left is +z; a quarter turn makes them -z and -x. The
        // polar angle is 1, yet forwards stays level and keeps its full length, so azimuth alone
        // steers the pan.
        Vec3d target;
    } cases[] = {
        {"middle, 10 px left: sideways", MouseButton::Middle, 0, 90, 100, {0, 0, 60}},
        {"middle, 10 px up: upwards", MouseButton::Middle, 0, 100, 90, {0, 60, 0}},
        {"right, 10 px left: sideways", MouseButton::Right, 0, 90, 100, {0, 0, 60}},
        {"right, 10 px up: forwards", MouseButton::Right, 0, 100, 90, {-60, 0, 0}},
        {"right, 10 px up, turned", MouseButton::Right, pi / 2, 100, 90, {0, 0, -60}},
        {"middle, 10 px left, turned", MouseButton::Middle, pi / 2, 90, 100, {-60, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrbitCamera camera = viewCamera();
        camera.azimuth = c.azimuth;
        bool dragging = false;
        pressButton(camera, dragging, c.button, 100, 100);
        moveMouse(camera, dragging, c.x, c.y);
        expectNear(camera.target, c.target, 1e-12);
        EXPECT_DOUBLE_EQ(camera.azimuth, c.azimuth);
        EXPECT_DOUBLE_EQ(camera.distance, 600);
    }
}

TEST(OrbitCamera, ButtonsChooseTheDrag)
{
    using enum MouseButton;
    struct Case {
        std::vector<MouseButton> pressed;
        // In these cases the middle button gives 1 even during another drag, while left or right
        // pressed during a drag gives 3, also when the same button comes twice. Order matters:
        // left then middle is 1, middle then left is 3.
        int dragMode;
    } cases[] = {
        {{Left}, 0},        {{Middle}, 1},       {{Right}, 2},        {{Left, Right}, 3},
        {{Right, Left}, 3}, {{Middle, Left}, 3}, {{Left, Middle}, 1}, {{Right, Right}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.pressed.size()) + " buttons, mode " + std::to_string(c.dragMode));
        OrbitCamera camera = viewCamera();
        bool dragging = false;
        int x = 0;
        for (MouseButton b : c.pressed) {
            // Each press gets its own position, so the check below shows that the latest one is
            // kept: after two presses x is 20 and y is 21.
            x += 10;
            pressButton(camera, dragging, b, x, x + 1);
        }
        EXPECT_TRUE(dragging);
        EXPECT_EQ(camera.dragMode, c.dragMode);
        EXPECT_EQ(camera.lastMouseX, x);
        EXPECT_EQ(camera.lastMouseY, x + 1);
    }
}

TEST(OrbitCamera, MovingWithoutAButtonDoesNothing)
{
    OrbitCamera camera = viewCamera();
    EXPECT_FALSE(moveMouse(camera, false, 300, 300));
    // A movement without a drag does not even note the position; that is left to the press that
    // starts the next drag.
    EXPECT_EQ(camera.lastMouseX, 0);
    EXPECT_DOUBLE_EQ(camera.azimuth, 1);
}

TEST(OrbitCamera, FreeCameraKeepsItsEyeAndIgnoresDrags)
{
    OrbitCamera camera = viewCamera();
    camera.SetFree({1, 2, 3}, {4, 5, 6});
    for (MouseButton b : {MouseButton::Left, MouseButton::Middle, MouseButton::Right}) {
        // Reset for each button, so each one starts a drag of its own instead of joining the one
        // before.
        bool dragging = false;
        pressButton(camera, dragging, b, 100, 100);
        moveMouse(camera, dragging, 0, 0);
    }
    camera.Prepare();
    expectNear(camera.eye, {1, 2, 3}, 0);
    expectNear(camera.target, {4, 5, 6}, 0);
    // Setting the camera free leaves angles and distance as they were, which the return to orbit
    // below relies on.
    EXPECT_DOUBLE_EQ(camera.azimuth, 1);
    EXPECT_DOUBLE_EQ(camera.polar, 1);
    EXPECT_DOUBLE_EQ(camera.distance, 600);

    // Back in orbit mode the eye is placed by the unchanged angles around the new target.
    camera.orbit = true;
    camera.Prepare();
    expectNear(
        camera.eye,
        {4 + 600 * std::sin(1.0) * std::cos(1.0), 5 + 600 * std::cos(1.0), 6 + 600 * std::sin(1.0) * std::sin(1.0)},
        1e-9);
}

TEST(OrbitCamera, ToggleProjectionSwitchesToPerspectiveFromAnyOther)
{
    // From 0 the toggle goes to 1, and from any of the others to 0. The way back is not
    // remembered: toggling twice from 3 passes through 0 and ends at 1.
    for (auto [from, to] : {std::pair{0, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}) {
        OrbitCamera camera;
        camera.projection = from;
        camera.ToggleProjection();
        EXPECT_EQ(camera.projection, to) << from;
    }
}

}  // namespace
