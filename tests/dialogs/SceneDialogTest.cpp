/*
 * Checks the scene dialog, whose fields cover the camera, lights, axes, vectors and drawing sizes.
 * init() copies the state of the view and of the global renderSettings into the controls, and
 * onOk() or onApply() writes it back, with a rule for each field on what is refused or replaced.
 * Two buttons, for default lights and automatic configuration, act on the view at once and reload
 * fields. Many tests therefore follow the same path: set a known state, init(), type, OK, then
 * compare the view.
 */
#include "dialogs/SceneDialog.h"

#include "data/DataMaxima.h"
#include "render/RenderSettings.h"
#include "viewer/SceneViewSupport.h"

#include <climits>
#include <functional>

namespace {

using S = SceneDialog;

class SceneDialogTest : public SceneViewTest {
protected:
    // The dialog opened on the view, `text` typed into `id`, then OK.
    void typeAndOk(int id, const std::string& text)
    {
        // init() comes first so that the other fields hold current values; OK writes the whole
        // dialog back, and only the typed field should then make a difference.
        dialog.init();
        dialog.setText(id, text);
        dialog.onOk();
    }

    SceneDialog dialog{view};
};

TEST_F(SceneDialogTest, OpensWithTheCurrentValues)
{
    view.camera.angle = 42.5;
    view.chosenUpAxis = 2;
    view.camera.projection = 1;
    renderSettings.pathLength = 17;
    // In order: switched on, position, brightness, and whether the light is a point light, as the
    // checks on Light 2 below show.
    view.lights[1] = {false, {1, 2, 3}, 0.25, true};
    dialog.init();
    EXPECT_EQ(dialog.text(S::kAngle), "42.5");
    EXPECT_TRUE(dialog.checked(S::kUpZ));
    EXPECT_FALSE(dialog.checked(S::kUpY));
    EXPECT_TRUE(dialog.checked(S::kOrthographic));
    EXPECT_FALSE(dialog.checked(S::kManualCamera));
    EXPECT_EQ(dialog.text(S::kPathLength), "17");
    EXPECT_FALSE(dialog.checked(S::kLight2));
    EXPECT_TRUE(dialog.checked(S::kLight2Point));
    EXPECT_EQ(dialog.text(S::kLight2Y), "2");
    EXPECT_EQ(dialog.text(S::kLight2Bright), "0.25");
    EXPECT_EQ(dialog.text(S::kAlpha), "0.15");
}

// Each field by its rule; text that is no number reads 0, and a number that
// is not finite or beyond a float's range keeps the old value.
TEST_F(SceneDialogTest, EachFieldFollowsItsRule)
{
    struct Case {
        int id;
        std::string typed;
        std::function<double(const SceneView&)> value;
        double expected;
    };
    // Each reader fetches one setting as a double so that the table can compare them all alike.
    // Those that ignore their argument read the global renderSettings.
    auto angle = [](const SceneView& v) { return v.camera.angle; };
    auto distance = [](const SceneView& v) { return v.camera.distance; };
    auto maxVelocity = [](const SceneView&) { return renderSettings.vectors.maxVelocity; };
    auto transLength = [](const SceneView&) { return double(renderSettings.vectors.transVelocityLength); };
    auto path = [](const SceneView&) { return double(renderSettings.pathLength); };
    auto lineWidth = [](const SceneView&) { return double(renderSettings.lineWidth); };
    auto pointSize = [](const SceneView&) { return double(renderSettings.pointSize); };
    auto alpha = [](const SceneView& v) { return v.particleSystem.transparencyAlpha; };
    auto ambience = [](const SceneView&) { return double(renderSettings.ambientLevel); };
    auto bright = [](const SceneView& v) { return v.lights[0].brightness; };
    // Text without a number becomes 0 first, and then the field's own rule applies: "wide" leaves
    // the angle at 65 because 0 is refused there, while "fast" sets the maximum velocity to 0.
    // 1e39 fits a double but not a float, so it is refused; 1e30 fits a float but not an int, so
    // the path length stops at INT_MAX.
    const Case cases[] = {
        {S::kAngle, "30", angle, 30},
        {S::kAngle, "0", angle, 65},
        {S::kAngle, "-5", angle, 65},
        {S::kAngle, "wide", angle, 65},
        {S::kAngle, "nan", angle, 65},
        {S::kAngle, "inf", angle, 65},
        {S::kAngle, "1e39", angle, 65},
        {S::kAngle, "1e400", angle, 65},
        {S::kDistance, "-3", distance, -3},
        {S::kDistance, "0", distance, 1},
        {S::kDistance, "", distance, 1},
        {S::kMaxVelocity, "2.5", maxVelocity, 2.5},
        {S::kMaxVelocity, "fast", maxVelocity, 0},
        {S::kMaxVelocity, "-inf", maxVelocity, 7},
        {S::kTransLength, "0", transLength, 0.01f},
        {S::kTransLength, "-2", transLength, -2},
        {S::kPathLength, "12.7", path, 12},
        {S::kPathLength, "0", path, 0},
        {S::kPathLength, "-1", path, 25},
        {S::kPathLength, "1e30", path, INT_MAX},
        {S::kLineWidth, "0", lineWidth, 0},
        {S::kLineWidth, "-1", lineWidth, 1},
        {S::kPointSize, "0", pointSize, 4},
        {S::kPointSize, "9", pointSize, 9},
        {S::kAlpha, "0", alpha, 0.15},
        {S::kAlpha, "0.5", alpha, 0.5},
        {S::kAmbience, "-0.5", ambience, -0.5},
        {S::kAmbience, "NaN", ambience, 0.05f},
        {S::kLight1Bright, "3", bright, 3},
        {S::kLight1Bright, "1e300", bright, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " \"" + c.typed + "\"");
        // Known old values are put back before each case, so a refused entry shows up as 65, 1, 7
        // or 0.15 and not as what the case before left behind.
        view.camera.angle = 65;
        view.camera.SetDistance(1);
        renderSettings = RenderSettings{};
        renderSettings.vectors.maxVelocity = 7;
        view.particleSystem.transparencyAlpha = 0.15;
        defaultLights(view.lights);
        typeAndOk(c.id, c.typed);
        // Float settings are widened to double here, which is why the table writes 0.01f and
        // 0.05f: the plain double 0.01 would differ from the widened float by more than this
        // comparison allows.
        EXPECT_DOUBLE_EQ(c.value(view), c.expected);
    }
}

// Both depths are taken together, or neither.
TEST_F(SceneDialogTest, DepthRangeOnlyWhenBothArePositiveAndOrdered)
{
    // Equal depths are refused like reversed ones, since "5" and "5" leave no range. In "2" and
    // "inf" the near value is fine by itself, yet it must not be taken without the far one.
    const struct {
        const char *min, *max;
        double minZ, maxZ;
    } cases[] = {{"1", "500", 1, 500}, {"10", "5", 0.1, 10},  {"0", "5", 0.1, 10},
                 {"5", "5", 0.1, 10},  {"2", "inf", 0.1, 10}, {"-1", "5", 0.1, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.min) + " " + c.max);
        view.camera.minZ = 0.1;
        view.camera.maxZ = 10;
        dialog.init();
        dialog.setText(S::kMinZ, c.min);
        dialog.setText(S::kMaxZ, c.max);
        dialog.onOk();
        EXPECT_EQ(view.camera.minZ, c.minZ);
        EXPECT_EQ(view.camera.maxZ, c.maxZ);
    }
}

// Unchecking leaves perspective only from orthographic: a stereo eye stays.
TEST_F(SceneDialogTest, OrthographicCheckKeepsStereoProjections)
{
    // Checking the box gives projection 1 from any of the starting values tried, 3 included.
    // Unchecked, 1 falls back to 0, while 2, 3 and 4 stay as they are.
    const struct {
        int before;
        bool checked;
        int after;
    } cases[] = {{0, true, 1}, {3, true, 1}, {1, false, 0}, {3, false, 3}, {4, false, 4}, {2, false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        view.camera.projection = c.before;
        dialog.init();
        dialog.setChecked(S::kOrthographic, c.checked);
        dialog.onOk();
        EXPECT_EQ(view.camera.projection, c.after);
    }
}

TEST_F(SceneDialogTest, UpVectorAndManualCamera)
{
    dialog.init();
    // The up vector becomes the unit vector of the chosen axis, and the manual camera turns
    // orbiting off so that the typed eye and target are used as they stand.
    dialog.setChecked(S::kUpX, true);
    dialog.setChecked(S::kManualCamera, true);
    const std::pair<int, const char*> fields[] = {{S::kEyeX, "1"},    {S::kEyeY, "2"},    {S::kEyeZ, "3"},
                                                  {S::kTargetX, "4"}, {S::kTargetY, "5"}, {S::kTargetZ, "6"}};
    for (const auto& [id, text] : fields)
        dialog.setText(id, text);
    dialog.onOk();
    EXPECT_EQ(view.camera.up, (Vec3d{1, 0, 0}));
    EXPECT_FALSE(view.camera.orbit);
    // The array holds the eye's three coordinates first, then the target's.
    EXPECT_EQ(view.camera.GetEyeAndTarget(), (std::array<double, 6>{1, 2, 3, 4, 5, 6}));

    // A coordinate that is no finite number keeps its old value.
    dialog.init();
    // Coordinates are judged one by one: the refused target y stays 5 while the eye's new x of -1
    // is still taken, unlike the depth pair.
    dialog.setText(S::kTargetY, "nan");
    dialog.setText(S::kEyeX, "-1");
    dialog.onOk();
    EXPECT_EQ(view.camera.GetEyeAndTarget(), (std::array<double, 6>{-1, 2, 3, 4, 5, 6}));

    dialog.init();
    dialog.setChecked(S::kManualCamera, false);
    dialog.onOk();
    EXPECT_TRUE(view.camera.orbit);
}

TEST_F(SceneDialogTest, LightsAndSwitchesAreWrittenBack)
{
    dialog.init();
    dialog.setChecked(S::kLight1, false);
    dialog.setChecked(S::kLight2Point, true);
    dialog.setText(S::kLight2X, "5");
    dialog.setText(S::kLight2Bright, "0.75");
    dialog.setChecked(S::kTimestamp, false);
    dialog.setChecked(S::kShowFps, true);
    dialog.setChecked(S::kFlipY, false);
    dialog.setChecked(S::kViewScaledAxes, false);
    dialog.setText(S::kAxesSize, "2");
    // The cache is marked valid by hand so that the test can see OK drop it; a frame kept from
    // before would not show the new settings.
    frameCacheValid = true;
    dialog.onOk();
    EXPECT_FALSE(view.lights[0].enabled);
    EXPECT_TRUE(view.lights[1].positional);
    EXPECT_EQ(view.lights[1].position.x, 5);
    EXPECT_EQ(view.lights[1].brightness, 0.75);
    EXPECT_FALSE(view.options.showFrameInfo);
    EXPECT_TRUE(view.options.showFps);
    EXPECT_FALSE(view.camera.flipAxis);
    EXPECT_FALSE(renderSettings.axesScaleWithView);
    EXPECT_EQ(renderSettings.axisScale, 2);
    EXPECT_FALSE(frameCacheValid);
    EXPECT_EQ(platform.redraws, 0) << "OK redraws once the dialog has gone";
    // Apply redraws by itself because the dialog stays open.
    dialog.onApply();
    EXPECT_EQ(platform.redraws, 1) << "Apply shows the result under the dialog";
}

// Load Default Lights acts at once: a Cancel afterwards keeps them.
TEST_F(SceneDialogTest, DefaultLightsActAtOnce)
{
    // Every member differs from the default, so a light that was only partly reset would be
    // noticed.
    view.lights[0] = {false, {9, 9, 9}, 4.0, true};
    dialog.init();
    // This angle is typed but not applied. It must survive the button, which reloads the light
    // fields and not the whole dialog.
    dialog.setText(S::kAngle, "20");
    dialog.onControl(S::kDefaultLights);
    EXPECT_TRUE(view.lights[0].enabled);
    EXPECT_FLOAT_EQ(view.lights[0].position.x, 0.25f);
    EXPECT_EQ(view.lights[1].brightness, 0.5);
    EXPECT_EQ(dialog.text(S::kLight1X), "0.25");
    EXPECT_EQ(dialog.text(S::kLight1Bright), "1");
    EXPECT_FALSE(dialog.checked(S::kLight1Point));
    EXPECT_EQ(dialog.text(S::kAngle), "20") << "the other fields keep what was typed";
    EXPECT_EQ(platform.redraws, 1);
}

// The up axis chosen holds for every run and is what the dialog shows; "By
// file" gives each run its own. A depth range or maximum left as shown
// keeps the program's own; one typed in holds.
TEST_F(SceneDialogTest, ChoicesTypedInHoldAndFieldsLeftAsShownDoNot)
{
    // A field of 0 means that nothing is typed. The other columns state what must hold after OK:
    // the chosen axis, or -1 for by file, whether the depth range is still automatic, and whether
    // the maxima are fixed.
    struct Case {
        const char* what;
        int radio, field;
        const char* text;
        int chosenUp;
        bool autoDepth, maximaFixed;
    } cases[] = {
        {"as opened", S::kUpByFormat, 0, "", -1, true, false},
        {"z up", S::kUpZ, 0, "", 2, true, false},
        {"x up, a near plane", S::kUpX, S::kMinZ, "0.001", 0, false, false},
        {"by file, a maximum", S::kUpByFormat, S::kMaxVelocity, "3", -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The state starts fully automatic in each round, so a choice held from the round before
        // cannot pass for one made in this one.
        view.chosenUpAxis = -1;
        view.maximaFixed = false;
        view.camera.autoDepth = true;
        view.camera.SetUpAxis(1);
        dialog.init();
        // Setting all four radios, not just the wanted one, makes the selection independent of
        // what init() checked.
        for (int radio : {S::kUpX, S::kUpY, S::kUpZ, S::kUpByFormat})
            dialog.setChecked(radio, radio == c.radio);
        // Typing 0.001 as the near plane ends the automatic depth but leaves the maxima free;
        // typing a maximum velocity of 3 does the opposite.
        if (c.field)
            dialog.setText(c.field, c.text);
        dialog.onOk();
        EXPECT_EQ(view.chosenUpAxis, c.chosenUp);
        // By file leaves the axis to the run, so there is no fixed axis to compare in that case.
        if (c.chosenUp >= 0) {
            EXPECT_EQ(view.camera.UpAxis(), c.chosenUp);
        }
        EXPECT_EQ(view.camera.autoDepth, c.autoDepth);
        EXPECT_EQ(view.maximaFixed, c.maximaFixed);
    }
}

TEST_F(SceneDialogTest, AutoConfigureActsAtOnceAndReloadsTheFields)
{
    loadToEnd(dir.write("run.dat", particleRun(2, 10)));
    dialog.init();
    // This distance is far from what framing the run gives, so a field that was not reloaded would
    // still show 1234.
    dialog.setText(S::kDistance, "1234");
    dialog.onControl(S::kAutoConfigure);
    // The run framed, and the field shows the new distance.
    EXPECT_LT(view.camera.distance, 100);
    char shown[32];
    // The distance is seldom a round number, so the expected text is made with %g, which keeps six
    // significant digits, and compared as text.
    std::snprintf(shown, sizeof shown, "%g", view.camera.distance);
    EXPECT_EQ(dialog.text(S::kDistance), shown);
}

}  // namespace
