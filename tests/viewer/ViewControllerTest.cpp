/*
 * Drives a ViewController through key presses, mode changes and point drags, then reads the
 * outcome back from the state it shares with the view: camera, playback, marks, status text,
 * particle records, lights and the global render settings. Many tests walk a table of cases with
 * one controller, so they restore between rows whatever the next check depends on. A drag needs
 * its mode set first, then the press, then the moves. The panel keys act only while the view holds
 * a control panel, for which a counting subclass stands in.
 */
#include "viewer/ViewController.h"
#include "SceneViewSupport.h"
#include "analysis/VolumeData.h"
#include "data/ColorMap.h"
#include "data/DataMaxima.h"
#include "render/SceneLight.h"
#include "viewer/KeyCodes.h"
#include "viewer/PlaybackPanel.h"
#include "viewer/RunBox.h"

#include <cmath>
#include <functional>
#include <numbers>

namespace {

// Two degrees in radians: the size of one azimuth or polar step that an arrow key is expected to
// set.
constexpr double kStep = std::numbers::pi / 90;

// A panel that only counts how often the view has it show its state.
class CountingPanel : public PlaybackPanel {
public:
    // The count lives with the caller, because the view takes ownership of the panel and the test
    // still has to read it. The int must stay alive for as long as refresh() can be called.
    explicit CountingPanel(int& refreshes) : refreshes_(refreshes) {}
    void refresh() override { ++refreshes_; }

private:
    int& refreshes_;
};

// Member order matters: the controller is constructed from the lights, so they have to be declared
// before it. The view comes from the base class and therefore exists earlier still.
class ViewControllerTest : public SceneViewTest {
protected:
    SceneLight lights[2];
    ViewController controller{view, lights};
};

// Compares each coordinate with an absolute tolerance, which leaves room for rounding in drags
// that move a point by up to about 140 units.
void expectPoint(const Vec3& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-3);
    EXPECT_NEAR(p.y, y, 1e-3);
    EXPECT_NEAR(p.z, z, 1e-3);
}

}  // namespace

TEST_F(ViewControllerTest, CameraKeysStartAnimationsThatKeyUpStops)
{
    struct Case {
        int code;
        double azimuthStep, polarStep, distanceFactor;
    };
    // A step of 0 and a factor of 1 mean no change, so each row also checks that a key leaves the
    // other two motions alone.
    const Case cases[] = {
        {Key::Left, -kStep, 0, 1},         {Key::Right, kStep, 0, 1},    {Key::Up, 0, kStep, 1},
        {Key::Down, 0, -kStep, 1},         {Key::NumpadAdd, 0, 0, 0.98}, {Key::Equals, 0, 0, 0.98},
        {Key::NumpadSubtract, 0, 0, 1.02}, {Key::Minus, 0, 0, 1.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The result is false although the key does take effect, so it can't be read as "nothing
        // happened".
        EXPECT_FALSE(controller.KeyDown(c.code));
        EXPECT_DOUBLE_EQ(view.camera.azimuthStep, c.azimuthStep);
        EXPECT_DOUBLE_EQ(view.camera.polarStep, c.polarStep);
        EXPECT_DOUBLE_EQ(view.camera.distanceFactor, c.distanceFactor);
        // The step count is far more than a key press needs: 1000 steps of two degrees are over
        // five full turns, so in practice the release ends the motion.
        EXPECT_EQ(view.camera.stepsLeft, 1000);
        EXPECT_FALSE(controller.KeyUp(c.code));
        EXPECT_EQ(view.camera.stepsLeft, 0);
        // Stopping also puts the increments back to their neutral values, 0 for an angle and 1 for
        // the factor, so no old motion is left in them.
        EXPECT_DOUBLE_EQ(view.camera.azimuthStep, 0);
        EXPECT_DOUBLE_EQ(view.camera.distanceFactor, 1);
    }
}

TEST_F(ViewControllerTest, OtherKeyUpsLeaveAnAnimationRunning)
{
    // The list must have a single element type to be deduced, hence int{'A'}: a bare 'A' would be
    // a char among ints.
    for (int code : {Key::PageUp, Key::Home, Key::F2, int{'A'}, Key::Escape, Key::Numpad0 + 1}) {
        SCOPED_TRACE(code);
        // Started afresh for each code, so that one key stopping the spin can't make the following
        // rows fail as well.
        view.camera.StartSpin(kStep);
        EXPECT_FALSE(controller.KeyUp(code));
        EXPECT_EQ(view.camera.stepsLeft, 1000);
    }
}

TEST_F(ViewControllerTest, PageKeysSetASpinThatOnlyHomeOrPageDownEnds)
{
    // An arrow key is pressed and released first, so the spin is set on a camera whose key
    // animation has already been stopped.
    controller.KeyDown(Key::Right);
    controller.KeyUp(Key::Right);
    controller.KeyDown(Key::PageUp);
    EXPECT_EQ(view.spinRate, 1);
    controller.KeyUp(Key::PageUp);
    // Releasing an arrow key stops an animation, but the spin rate is separate state and has to
    // survive it.
    controller.KeyUp(Key::Right);
    EXPECT_EQ(view.spinRate, 1);
    // Two presses take the rate from 1 down to -1, the opposite direction. Home must then bring a
    // negative rate back to 0 as well.
    controller.KeyDown(Key::PageDown);
    controller.KeyDown(Key::PageDown);
    EXPECT_EQ(view.spinRate, -1);
    controller.KeyDown(Key::Home);
    EXPECT_EQ(view.spinRate, 0);
}

// The fly-over takes fps / 2 pictures, at 30 per second while recording;
// unlike the menu items the keys keep the target.
TEST_F(ViewControllerTest, FunctionKeysViewAlongAnAxisKeepingTheTarget)
{
    struct Case {
        int code;
        bool recording;
        int steps;
        double polar;
    };
    // The goal for F3 is the camera's own epsilon, read from the view, and not exactly zero. The
    // F4 row is the one that records, to cover the other picture rate.
    const Case cases[] = {
        {Key::F2, false, 5, std::numbers::pi / 2},
        {Key::F3, false, 5, view.camera.epsilon},
        {Key::F4, true, 15, std::numbers::pi / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The rate is deliberately not a whole number: 10.4 / 2 = 5.2 has to give 5 steps. With
        // recording on, 30 / 2 = 15 applies whatever this value is.
        view.playback.fps = 10.4;
        view.options.recordFrames = c.recording;
        // Reset for each row, because the expected step is the distance left from here. For F2 it
        // is (pi / 2 - 1) / 5, about 0.114 radians.
        view.camera.polar = 1.0;
        view.camera.target = Vec3d{1, 2, 3};
        EXPECT_FALSE(controller.KeyDown(c.code));
        EXPECT_EQ(view.camera.stepsLeft, c.steps);
        // No step has been taken yet, so the end of the flight is computed from the start, the
        // step and the count.
        EXPECT_NEAR(view.camera.polar + c.steps * view.camera.polarStep, c.polar, 1e-9);
        EXPECT_EQ(view.camera.target[1], 2);
    }
}

TEST_F(ViewControllerTest, WhatEachKeyReturns)
{
    struct Case {
        int code;
        bool handled;
    };
    // The false rows include keys that other tests show changing the camera or the mode, so the
    // result tells which keys are reported as handled, not which ones do something.
    const Case cases[] = {
        {Key::PageUp, false},
        {Key::Home, false},
        {Key::Left, false},
        {Key::Equals, false},
        {Key::F3, false},
        {Key::Semicolon, false},
        {Key::F5, true},
        {'S', true},
        {'D', true},
        {Key::Numpad0 + 4, true},
        {Key::NumpadMultiply, true},
        {Key::NumpadDecimal, true},
        {Key::F12, true},
        {Key::Period, true},
        {'8', true},
        {'7', true},
        {'0', true},
        {'9', true},
        {'E', true},
        {Key::Numpad0 + 5, true},  // E's code
    };
    // State carries over from row to row here; only the return value is compared, and that must
    // not depend on what earlier keys did.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(controller.KeyDown(c.code), c.handled);
    }
}

// particleRun puts particle i at x = i, y = frame: 9 splits at x = 0, and
// 0's lines along z, every 0.1 of x from minus the largest position (2
// here), pass through all of them.
TEST_F(ViewControllerTest, NineSplitsAndZeroGridsTheShownFrame)
{
    loadToEnd(dir.write("run.dat", particleRun(2, 3)));
    // Sets the range of the grid that '0' draws: lines start at -2, so x = 0, 1 and 2 fall on
    // steps 20, 30 and 40.
    dataMaxPosition.store(2);
    view.playback.currentFrame = 1;
    // Marked valid by hand, so that the check after the key proves that recolouring drops the
    // cached picture.
    frameCacheValid = true;
    EXPECT_TRUE(controller.KeyDown('9'));
    EXPECT_FALSE(frameCacheValid);
    const Vec3 red{1, 0, 0}, blue{0, 0, 1};
    // Particle 0 lies exactly on the split and counts as blue; the particle at x = 1 is beyond it
    // and turns red.
    EXPECT_EQ(view.particleSystem.record(0).currentColor, blue);
    EXPECT_EQ(view.particleSystem.record(1).currentColor, red);
    EXPECT_TRUE(view.particleSystem.record(2).hasPatternColor);
    EXPECT_TRUE(controller.KeyDown('0'));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Particle 1 was red after '9', so finding it blue shows that '0' replaces an earlier
        // pattern and doesn't merely fill gaps.
        EXPECT_EQ(view.particleSystem.record(i).currentColor, blue);
        EXPECT_FALSE(view.particleSystem.record(i).allowTransparency);
    }
}

TEST_F(ViewControllerTest, EightDropsTheColourMaps)
{
    loadToEnd(dir.write("run.dat", particleRun(2, 3)));
    ASSERT_TRUE(loadColorMap(view.particleSystem, dir.write("colours.dat", "0 0 255 0 0\n2 1 0 0 255\n"), true));
    // Adds a pattern colour next to the loaded map, because the key has to clear both kinds from
    // every particle.
    view.particleSystem.record(1).setPatternColor(0, 1, 0);
    frameCacheValid = true;
    // The blend mode is read and not assumed, as the test only needs to see it flip on the first
    // press and return on the second.
    const bool additive = currentVolume().additiveBlend;
    EXPECT_TRUE(controller.KeyDown('8'));
    EXPECT_FALSE(view.particleSystem.colorMapLoaded);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(view.particleSystem.record(i).colorKeys.empty());
        EXPECT_FALSE(view.particleSystem.record(i).hasPatternColor);
    }
    EXPECT_FALSE(frameCacheValid);
    // It also switches the volume between additive and ordinary blending.
    EXPECT_NE(currentVolume().additiveBlend, additive);
    controller.KeyDown('8');
    EXPECT_EQ(currentVolume().additiveBlend, additive);
}

TEST_F(ViewControllerTest, SevenOpensTheVolumeSetup)
{
    EXPECT_TRUE(controller.KeyDown('7'));
    EXPECT_TRUE(platform.dialogs.at(DialogId::VolumeOptions));
}

// Keys whose codes equal a lower-case letter's code act like that letter.
TEST_F(ViewControllerTest, KeysChangeTheViewState)
{
    using Probe = std::function<int()>;
    // Each probe turns one setting into an int, with flags as 0 or 1, so that a single table can
    // cover settings of different types and owners.
    const Probe cone = [] { return renderSettings.drawCameraCone ? 1 : 0; };
    const Probe textures = [this] { return view.particleSystem.getOption(kUseTextures); };
    const Probe mode = [this] { return view.interactionMode; };
    struct Case {
        int code;
        Probe probe;
        int before, after;
    };
    // Several settings appear twice, once by letter and once by the key sharing its code: F5 with
    // T, keypad divide with O, keypad 8 with H.
    const Case cases[] = {
        {'1', [] { return geometryQuality; }, 1, 0},
        {'5', [] { return geometryQuality; }, 1, 4},
        {'6', [this] { return view.particleSystem.getOption(kSphereShader); }, 0, 1},
        {'T', textures, 0, 1},
        {Key::F5, textures, 0, 1},
        {'L', [this] { return view.particleSystem.getOption(kUseLighting); }, 0, 1},
        {'O', cone, 0, 1},
        {Key::NumpadDivide, cone, 0, 1},
        {'H', mode, 1, ModePickHide},
        {Key::Numpad0 + 8, mode, 1, ModePickHide},
        {'S', [this] { return view.saveFrameRequest ? 1 : 0; }, 0, 1},
        {Key::Period, [this] { return view.regionSelectionActive ? 1 : 0; }, 0, 1},
        {Key::Numpad0 + 7, [this] { return renderSettings.surfaceMapScale; }, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Starts between the two expected results, so that both '1', which lowers it to 0, and
        // '5', which raises it to 4, make a visible change.
        geometryQuality = 1;
        renderSettings.drawCameraCone = false;
        view.interactionMode = ModeNavigate;
        // Checking the value beforehand guards against a row that passes only because an earlier
        // one left the setting as expected.
        EXPECT_EQ(c.probe(), c.before);
        controller.KeyDown(c.code);
        EXPECT_EQ(c.probe(), c.after);
        // Undoes what the row switched on. Without this F5, coming after T, would find textures
        // already on and toggle them off.
        view.saveFrameRequest = false;
        view.regionSelectionActive = false;
        renderSettings.surfaceMapScale = 0;
        for (int option : {kUseTextures, kUseLighting, kSphereShader})
            view.particleSystem.setOption(option, 0);
    }
}

TEST_F(ViewControllerTest, MarkKeysClearAndInvertMarks)
{
    loadToEnd(dir.write("run.dat", particleRun(1, 3)));
    // Collects the marks of all three particles, so that one comparison also catches a key that
    // touches the wrong one.
    auto marks = [this] {
        std::vector<int> m;
        for (int i = 0; i < 3; ++i)
            m.push_back(view.particleSystem.record(i).markState);
        return m;
    };
    for (int code : {int{'U'}, Key::F6}) {
        SCOPED_TRACE(code);
        // Marked again on each pass, since the previous key has just cleared it and the next would
        // have nothing to do.
        view.particleSystem.setMarkState(1, kMarked);
        controller.KeyDown(code);
        EXPECT_EQ(marks(), (std::vector<int>{kUnmarked, kUnmarked, kUnmarked}));
    }
    // One marked particle out of three makes inverting distinct from both clearing and marking
    // everything.
    view.particleSystem.setMarkState(1, kMarked);
    controller.KeyDown(Key::Slash);
    EXPECT_EQ(marks(), (std::vector<int>{kMarked, kUnmarked, kMarked}));
}

TEST_F(ViewControllerTest, KeypadOneAutoSetsTheSceneLikeA)
{
    // Up to (2, 1, 0), moving at (0, 1, 0) and spinning at (0, 0, 1); no
    // vector file, so the field-vector settings stay as they are.
    // The first frame lies along x from 0 to 2.
    loadToEnd(dir.write("run.dat", particleRun(2, 3)));
    // The expected arrow lengths and depth limits come from this box, so they follow however its
    // extent is computed.
    std::optional<RunBox> box = firstRunBox(view.particleSystem);
    ASSERT_TRUE(box);
    for (int code : {int{'A'}, Key::Numpad0 + 1}) {
        SCOPED_TRACE(code);
        // Every value the key should set is spoiled first, in each pass, so keypad 1 can't pass on
        // what 'A' left behind.
        view.camera.SetDistance(12345);
        view.camera.target = {5, 5, 5};
        view.camera.minZ = 3;
        view.camera.maxZ = 4;
        view.camera.autoDepth = false;
        renderSettings.vectors = {7, 8, 9, 0.7f, 0.8f, 0.9f};
        controller.KeyDown(code);
        // The middle of the first frame, whose x runs from 0 to 2 at y = 0. Including the second
        // frame would have moved the target up in y.
        EXPECT_EQ(view.camera.target, (Vec3d{1, 0, 0}));
        EXPECT_LT(view.camera.distance, 10);
        EXPECT_DOUBLE_EQ(view.camera.panScale, view.camera.distance / 100);
        EXPECT_TRUE(view.camera.autoDepth);
        // The depth range must reach further than the box extent on both sides of the target, or
        // parts of the run could be cut off.
        EXPECT_LT(view.camera.minZ, view.camera.distance - box->extent());
        EXPECT_GT(view.camera.maxZ, view.camera.distance + box->extent());
        const VectorSettings& v = renderSettings.vectors;
        EXPECT_DOUBLE_EQ(v.maxVelocity, 1);
        EXPECT_FLOAT_EQ(v.transVelocityLength, static_cast<float>(box->extent() / 10));
        EXPECT_DOUBLE_EQ(v.maxRVelocity, 1);
        EXPECT_FLOAT_EQ(v.rotVelocityLength, static_cast<float>(box->extent() / 10));
        EXPECT_DOUBLE_EQ(v.maxFieldVector, 9);
        EXPECT_FLOAT_EQ(v.fieldVelocityLength, 0.9f);
    }
}

// Only what the data's magnitudes decide changes: nothing at all without
// data but the frame cache, and no rotation settings when nothing spins.
TEST_F(ViewControllerTest, AutoSetChangesOnlyWhatTheDataDecides)
{
    // All six values differ, so a setting written to the wrong field shows up in the checks below.
    const VectorSettings stored{7, 8, 9, 0.7f, 0.8f, 0.9f};
    auto setUp = [this, &stored] {
        view.camera.SetDistance(5);
        view.camera.minZ = 0.02;
        view.camera.maxZ = 40;
        renderSettings.vectors = stored;
    };
    // The maxima are global and may still hold what an earlier test loaded, so they are cleared to
    // get the case without data.
    resetDataMaxima();
    dataMaxFieldVector = 0;
    setUp();
    frameCacheValid = true;
    controller.KeyDown('A');
    EXPECT_FALSE(frameCacheValid);
    EXPECT_EQ(view.camera.distance, 5);
    // The pan scale follows from the distance alone: 5 / 100 = 0.05.
    EXPECT_EQ(view.camera.panScale, 0.05);
    EXPECT_EQ(view.camera.minZ, 0.02);
    EXPECT_EQ(view.camera.maxZ, 40);
    EXPECT_EQ(renderSettings.vectors.maxVelocity, 7);
    EXPECT_EQ(renderSettings.vectors.transVelocityLength, 0.7f);
    EXPECT_EQ(renderSettings.vectors.maxRVelocity, 8);
    EXPECT_EQ(renderSettings.vectors.rotVelocityLength, 0.8f);
    EXPECT_EQ(renderSettings.vectors.maxFieldVector, 9);
    EXPECT_EQ(renderSettings.vectors.fieldVelocityLength, 0.9f);

    // At (4, 0, 3) and (0, 0, 0), moving at (0, 2, 0), not spinning.
    loadToEnd(dir.write("still.dat", "* 0\n4 0 3 1 0 0 0 0 2 0 0 0 0\n0 0 0 1 0 0 0 0 2 0 0 0 0\n"));
    setUp();
    controller.KeyDown('A');
    // Halfway between the two particles: x from 0 to 4 gives 2, z from 0 to 3 gives 1.5.
    EXPECT_EQ(view.camera.target, (Vec3d{2, 0, 1.5}));
    std::optional<RunBox> box = firstRunBox(view.particleSystem);
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(renderSettings.vectors.maxVelocity, 2);
    // The length is per unit of speed, hence the division by the maximum of 2: the fastest
    // particle's arrow comes out at a tenth of the box extent.
    EXPECT_FLOAT_EQ(renderSettings.vectors.transVelocityLength, static_cast<float>(box->extent() / 10 / 2));
    // The largest spin is 0 here, and the same formula would divide by it, so the stored rotation
    // settings have to stay.
    EXPECT_EQ(renderSettings.vectors.maxRVelocity, 8);
    EXPECT_EQ(renderSettings.vectors.rotVelocityLength, 0.8f);
    EXPECT_EQ(renderSettings.vectors.maxFieldVector, 9);
    EXPECT_EQ(renderSettings.vectors.fieldVelocityLength, 0.9f);
}

TEST_F(ViewControllerTest, GCyclesTheSurfaceMapScaleWithMessages)
{
    // Three presses make one full cycle from linear back to linear, which is why the scale must be
    // 0 again afterwards.
    for (const char* text : {"Log Scale.", "Quadratic Scale.", "Linear Scale."}) {
        EXPECT_TRUE(controller.KeyDown('G'));
        EXPECT_EQ(view.status.text, text);
    }
    EXPECT_EQ(renderSettings.surfaceMapScale, 0);
}

TEST_F(ViewControllerTest, EscapeEndsModesAndPausesRecordedPlayback)
{
    struct Case {
        bool recording;
        bool pausedAfter;
    };
    // Both rows start unpaused, so the flag afterwards shows that Escape pauses playback only
    // while frames are being recorded.
    for (const Case& c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.recording);
        view.options.recordFrames = c.recording;
        view.playback.paused = false;
        // Orbit, the followed particle and the mode are all moved off their resting values, so
        // that each has to be restored by the key.
        view.camera.orbit = false;
        view.marks.followIndex = 2;
        controller.SetInteractionMode(ModeMoveLight1);
        EXPECT_TRUE(controller.KeyDown(Key::Escape));
        EXPECT_EQ(view.interactionMode, ModeNavigate);
        EXPECT_EQ(view.marks.followIndex, -1);
        EXPECT_TRUE(view.camera.orbit);
        EXPECT_EQ(view.playback.paused, c.pausedAfter);
    }
}

TEST_F(ViewControllerTest, SemicolonStartsARegionSelection)
{
    // A start point left from an earlier drag must not become a corner of the new region, so the
    // key has to replace both coordinates with -1.
    controller.dragStartX = 40;
    controller.dragStartY = 50;
    EXPECT_FALSE(controller.KeyDown(Key::Semicolon));
    EXPECT_EQ(view.interactionMode, ModeSelectRegion);
    EXPECT_EQ(view.status.text, "Select region for marking.");
    EXPECT_EQ(controller.dragStartX, -1);
    EXPECT_EQ(controller.dragStartY, -1);
}

TEST_F(ViewControllerTest, PositionerModesShowTheMovedPoint)
{
    renderSettings.conePosition = {1, 2, 3};
    renderSettings.coneTarget = {4, 5, 6};
    lights[0].position = {7, 8, 9};
    lights[1].position = {-1, -2, -3};
    struct Case {
        int mode;
        Vec3 start, end, colour;
    };
    // Both cone modes show the same line, from cone position to cone target, whichever end is
    // being moved. A light has no target, so its line ends at the origin.
    const Case cases[] = {
        {ModeMoveConePosition, {1, 2, 3}, {4, 5, 6}, {0, 0, 1}},
        {ModeMoveConeTarget, {1, 2, 3}, {4, 5, 6}, {0, 0, 1}},
        {ModeMoveLight1, {7, 8, 9}, {0, 0, 0}, {0.1f, 0.9f, 0}},
        {ModeMoveLight2, {-1, -2, -3}, {0, 0, 0}, {0, 0.6f, 0.2f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        controller.SetInteractionMode(c.mode);
        EXPECT_EQ(view.interactionMode, c.mode);
        expectPoint(controller.handleMarker.start, c.start.x, c.start.y, c.start.z);
        expectPoint(controller.handleMarker.end, c.end.x, c.end.y, c.end.z);
        expectPoint(controller.handleMarker.colour, c.colour.x, c.colour.y, c.colour.z);
    }
}

TEST_F(ViewControllerTest, OnlyNavigateEndsFollowing)
{
    for (int mode : {ModePickMark, ModeMoveConePosition, ModePickHide, ModeSelectRegion}) {
        // Set again for each mode, so that one mode ending the following doesn't hide what the
        // others do.
        view.marks.followIndex = 2;
        controller.SetInteractionMode(mode);
        EXPECT_EQ(view.marks.followIndex, 2) << mode;
    }
    controller.SetInteractionMode(ModeNavigate);
    EXPECT_EQ(view.marks.followIndex, -1);
}

TEST_F(ViewControllerTest, KeyOTogglesTheCone)
{
    controller.KeyDown('O');
    EXPECT_TRUE(renderSettings.drawCameraCone);
    EXPECT_TRUE(view.redrawRequested);
    controller.KeyDown('O');
    EXPECT_FALSE(renderSettings.drawCameraCone);
}

TEST_F(ViewControllerTest, SixTogglesTheSphereShaderAndItsCheck)
{
    // The option and its check mark are compared after both presses, because the key must move
    // them together; otherwise the mark would misstate the option.
    for (bool expected : {true, false}) {
        controller.KeyDown('6');
        EXPECT_EQ(view.particleSystem.getOption(kSphereShader) != 0, expected);
        EXPECT_EQ(platform.checks.at(32859), expected);
    }
}

// k = 1.5 * distance / width = 1.40625 at distance 600 in 640 pixels.
TEST_F(ViewControllerTest, DragsMoveThePointOfTheMode)
{
    const double k = 1.40625;
    const double theta = 0.3;
    // Horizontal left-button drags move a point along this direction, a quarter turn from the
    // camera's azimuth; vertical ones move it along the azimuth itself.
    const double side = theta + std::numbers::pi / 2;
    // The explicit reference return avoids a copy, so the lambda reaches the live point of a mode.
    auto point = [this](int mode) -> Vec3& {
        switch (mode) {
        case ModeMoveConePosition: return renderSettings.conePosition;
        case ModeMoveConeTarget: return renderSettings.coneTarget;
        case ModeMoveLight1: return lights[0].position;
        default: return lights[1].position;
        }
    };
    struct Case {
        int mode;
        MouseButton button;
        int moveX, moveY;
        double x, y, z;  // the displacement
    };
    // In the first row 100 pixels to the left are 140.625 units, giving about -41.6 in x and 134.3
    // in z. The third row shows that the right button moves only y: 64 pixels up are 90 units and
    // the 30 sideways are ignored.
    const Case cases[] = {
        {ModeMoveConePosition, MouseButton::Left, -100, 0, std::cos(side) * 100 * k, 0, std::sin(side) * 100 * k},
        {ModeMoveConeTarget, MouseButton::Left, 0, 64, std::cos(theta) * 64 * k, 0, std::sin(theta) * 64 * k},
        {ModeMoveLight1, MouseButton::Right, 30, -64, 0, 64 * k, 0},
        {ModeMoveLight2, MouseButton::Right, 0, 10, 0, -10 * k, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // All points are restored for each row, as the displacement is checked against known
        // starting positions.
        renderSettings.conePosition = {1, 2, 3};
        renderSettings.coneTarget = {4, 5, 6};
        lights[0].position = {7, 8, 9};
        lights[1].position = {-1, -2, -3};
        view.camera.distance = 600;
        view.camera.azimuth = theta;
        view.redrawRequested = false;
        controller.SetInteractionMode(c.mode);
        // A copy on purpose: a reference would follow the drag and always show a displacement of
        // zero.
        Vec3 start = point(c.mode);
        controller.StartPointDrag(c.button, 300, 200);
        // Each move is measured from the press, not from the last move.
        controller.DragPoint(350, 150, 640);
        controller.DragPoint(300 + c.moveX, 200 + c.moveY, 640);
        expectPoint(point(c.mode), start.x + c.x, start.y + c.y, start.z + c.z);
        // Relies on the light modes being numbered after the cone modes.
        bool light = c.mode >= ModeMoveLight1;
        const Vec3& markerStart = light ? point(c.mode) : renderSettings.conePosition;
        const Vec3 markerEnd = light ? Vec3{} : renderSettings.coneTarget;
        expectPoint(controller.handleMarker.start, markerStart.x, markerStart.y, markerStart.z);
        expectPoint(controller.handleMarker.end, markerEnd.x, markerEnd.y, markerEnd.z);
        EXPECT_TRUE(view.redrawRequested);
    }
    // The last row dragged a light, so the cone target must still have the value set at the start
    // of that pass.
    expectPoint(renderSettings.coneTarget, 4, 5, 6);
}

TEST_F(ViewControllerTest, DragsOutsidePositionerModesMoveNothing)
{
    renderSettings.conePosition = {1, 2, 3};
    view.camera.distance = 600;
    // The cone point is watched because the drag is one that would move it in its own mode; here
    // press and move must have no effect.
    for (int mode : {ModeNavigate, ModePickMark, ModeSelectRegion}) {
        SCOPED_TRACE(mode);
        controller.SetInteractionMode(mode);
        controller.StartPointDrag(MouseButton::Left, 300, 200);
        controller.DragPoint(100, 100, 640);
        expectPoint(renderSettings.conePosition, 1, 2, 3);
    }
    // A window with no width yet.
    controller.SetInteractionMode(ModeMoveConePosition);
    controller.StartPointDrag(MouseButton::Left, 300, 200);
    // The units per pixel are the distance divided by the width, so a width of 0 has to be caught
    // before it reaches the position.
    controller.DragPoint(100, 100, 0);
    expectPoint(renderSettings.conePosition, 1, 2, 3);
}

// F7, F9, F11 and keypad 2 and 3 share their codes with v, x, z, b and c.
TEST_F(ViewControllerTest, PanelKeysPlayPauseStepAndJump)
{
    // Five frames, numbered 0 to 4, with playback put on frame 2, so that first, previous, same,
    // next and last are all different.
    loadToEnd(dir.write("run.dat", particleRun(5, 1)));
    struct Case {
        int code;
        int frame;
        bool paused;
    };
    // Jumping to either end leaves playback running, while stepping and 'C' pause it.
    const Case cases[] = {
        {'Z', 0, false}, {Key::F11, 0, false},         {'X', 1, true}, {Key::F9, 1, true},
        {'C', 2, true},  {Key::Numpad0 + 3, 2, true},  {'V', 3, true}, {Key::F7, 3, true},
        {'B', 4, false}, {Key::Numpad0 + 2, 4, false},
    };
    int refreshes = 0;
    view.controlDialog = std::make_unique<CountingPanel>(refreshes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        view.playback.currentFrame = 2;
        view.playback.paused = false;
        int before = refreshes;
        EXPECT_TRUE(controller.KeyDown(c.code));
        EXPECT_EQ(view.playback.currentFrame, c.frame);
        EXPECT_EQ(view.playback.paused, c.paused);
        // Only an increase is required, so a key may refresh the panel more than once.
        EXPECT_GT(refreshes, before) << "the panel still shows the old state";
    }
    // Without a panel the same keys still count as handled but must leave frame and pause state
    // alone.
    view.controlDialog.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        view.playback.currentFrame = 2;
        view.playback.paused = false;
        EXPECT_TRUE(controller.KeyDown(c.code));
        EXPECT_EQ(view.playback.currentFrame, 2);
        EXPECT_FALSE(view.playback.paused);
    }
}

TEST_F(ViewControllerTest, CWhileRecordingSaysHowToHalt)
{
    int refreshes = 0;
    view.controlDialog = std::make_unique<CountingPanel>(refreshes);
    view.options.recordFrames = true;
    // Outside recording this key pauses playback; while recording, this press only shows the hint
    // and playback goes on.
    controller.KeyDown('C');
    EXPECT_FALSE(view.playback.paused);
    EXPECT_EQ(view.status.text, "Press 'ESC' or 'C' to halt recording.");
}
