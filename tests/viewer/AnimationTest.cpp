/*
 * Checks the camera moves that run over several pictures: flights to an axis, spins, tilts and
 * zooms. A Start call sets the move up, and each Prepare then advances it by one step, so the
 * number of Prepare calls serves as the clock. Once the steps run out or StopAnimation is called,
 * further Prepare calls leave the camera where it is.
 */
#include "CameraTestSupport.h"

#include <functional>

namespace {

// Goals lie this far off the exact axis or pole, and a zoom stops at this distance instead of 0.
constexpr double eps = 1e-12;

TEST(OrbitCamera, FlyToAxisTakesTheNearerSideInHalfASecond)
{
    struct Case {
        const char* what;
        int axis;
        double azimuth, polar;
        int fps, steps;
        // The start is first brought into one turn: -1.0 becomes about 5.283, which is nearer 2 pi
        // than pi. A start at pi / 2, equally far from 0 and pi, goes to pi.
        double goalAzimuth, goalPolar;
    } cases[] = {
        {"x from 3.0", 0, 3.0, 1.0, 100, 24, pi - eps, pi / 2},
        {"x from 5.0", 0, 5.0, 1.0, 30, 15, 2 * pi + eps, pi / 2},
        {"x from 1.0, no rate yet", 0, 1.0, 2.0, 0, 1, eps, pi / 2},
        {"x from pi/2", 0, pi / 2, 1.0, 47, 23, pi - eps, pi / 2},
        {"x from -1.0 wraps to 2pi - 1", 0, -1.0, 1.0, 3, 1, 2 * pi + eps, pi / 2},
        {"x from 7.0 wraps to 7 - 2pi", 0, 7.0, 1.0, 49, 24, eps, pi / 2},
        {"y looks down", 1, 2.0, 1.0, 48, 24, pi - eps, eps},
        {"y from past the lower pole", 1, 0.5, 3.5, 10, 5, eps, eps},
        {"z from 3.0", 2, 3.0, 1.0, 20, 10, pi / 2 - eps, pi / 2},
        {"z from 3.5", 2, 3.5, 1.0, 20, 10, 3 * pi / 2 + eps, pi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrbitCamera camera = viewCamera();
        camera.azimuth = c.azimuth;
        camera.polar = c.polar;
        camera.StartViewAlongAxis(c.axis, c.fps);
        // The count is half the picture rate in whole numbers, kept between 1 and 24: 47 gives 23,
        // 100 gives 24, and 0 gives 1.
        EXPECT_EQ(camera.stepsLeft, c.steps);
        // Stops one picture early, to show that the goal is reached on the very step that brings
        // the counter to 0.
        for (int k = 1; k < c.steps; ++k)
            camera.Prepare();
        EXPECT_EQ(camera.stepsLeft, 1);
        camera.Prepare();
        EXPECT_EQ(camera.stepsLeft, 0);
        EXPECT_NEAR(camera.azimuth, c.goalAzimuth, 1e-9);
        EXPECT_NEAR(camera.polar, c.goalPolar, 1e-9);
        EXPECT_DOUBLE_EQ(camera.distance, 600);

        double azimuth = camera.azimuth;
        camera.Prepare();
        EXPECT_EQ(camera.azimuth, azimuth);
    }
}

TEST(OrbitCamera, FlyToMovesInEqualStepsPerPicture)
{
    OrbitCamera camera = viewCamera();
    camera.azimuth = 3.0;
    camera.StartViewAlongAxis(0, 100);
    // The way from 3.0 to pi is about 0.1416, so each of the 24 steps adds about 0.0059, with no
    // easing in or out.
    double step = (pi - eps - 3.0) / 24;
    for (int k = 1; k <= 3; ++k) {
        camera.Prepare();
        EXPECT_NEAR(camera.azimuth, 3.0 + k * step, 1e-12);
        EXPECT_NEAR(camera.polar, 1.0 + k * (pi / 2 - 1.0) / 24, 1e-12);
    }
}

TEST(OrbitCamera, KeyAnimationsStepPerPictureUntilStopped)
{
    struct Case {
        const char* what;
        std::function<void(OrbitCamera&)> start;
        // The tilt towards the pole needs 29 of its 100 pictures and then has to hold still. The
        // spin of 0.001 gets 1100 pictures but ends after 1000, having turned by 1.
        int pictures;
        double azimuth, polar, distance;
    } cases[] = {
        {"spin left", [](OrbitCamera& c) { c.StartSpin(-pi / 90); }, 3, 1 - 3 * pi / 90, 1, 600},
        {"tilt up", [](OrbitCamera& c) { c.StartTilt(pi / 90); }, 3, 1, 1 + 3 * pi / 90, 600},
        {"tilt stops at the pole", [](OrbitCamera& c) { c.StartTilt(-pi / 90); }, 100, 1, eps, 600},
        {"zoom in", [](OrbitCamera& c) { c.StartZoom(0.98); }, 2, 1, 1, 600 * 0.98 * 0.98},
        {"zoom to nothing stops at epsilon", [](OrbitCamera& c) { c.StartZoom(0); }, 1, 1, 1, eps},
        {"a new request replaces the running one",
         [](OrbitCamera& c) {
             // Had the spin survived the second request, the azimuth would end at 2 instead of 1.
             c.StartSpin(1);
             c.StartZoom(2);
         },
         1, 1, 1, 1200},
        {"runs out after 1000 pictures", [](OrbitCamera& c) { c.StartSpin(0.001); }, 1100, 2, 1, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrbitCamera camera = viewCamera();
        c.start(camera);
        for (int k = 0; k < c.pictures; ++k)
            camera.Prepare();
        EXPECT_NEAR(camera.azimuth, c.azimuth, 1e-12);
        EXPECT_NEAR(camera.polar, c.polar, 1e-12);
        EXPECT_NEAR(camera.distance, c.distance, 1e-9);
        // Panning keeps pace with the zoom.
        EXPECT_DOUBLE_EQ(camera.panScale, camera.distance / 100);

        // Some cases are still running here and others have already ended; stopping must be
        // harmless for both.
        camera.StopAnimation();
        camera.Prepare();
        EXPECT_NEAR(camera.azimuth, c.azimuth, 1e-12);
        EXPECT_NEAR(camera.polar, c.polar, 1e-12);
        EXPECT_NEAR(camera.distance, c.distance, 1e-9);
    }
}

}  // namespace
