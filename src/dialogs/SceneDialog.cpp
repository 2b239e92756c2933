/*
 * Edits the view's camera, lights and options together with the global renderSettings through one
 * form. init() copies the present state into the controls, and apply() parses them back for both
 * OK and Apply, keeping the old value where a field does not read as a number or fails its range
 * test. opened_ and openedUp_ record what the form showed at first, which lets apply() tell a
 * user's edit from a value merely displayed, so init() has to run before it. The two buttons
 * bypass apply(): they change the view directly and then refill the controls they affect.
 */
#include "dialogs/SceneDialog.h"

#include "render/RenderSettings.h"
#include "viewer/SceneView.h"

namespace {

using S = SceneDialog;
using K = ControlKind;

const std::string kCamera = "Camera && View";
const std::string kVectors = "Particle Vector Parameters";
const std::string kLighting = "Lighting Parameters";
const std::string kMisc = "Miscellaneous Options";

// The ids come in a fixed order: the enabling box, the point box, X, Y, Z, brightness. Label i
// belongs to ids[2 + i], so "X" takes ids[2] and "Bright" takes ids[5].
void addLight(std::vector<DialogControl>& controls, const std::string& name, const int (&ids)[6])
{
    controls.push_back({.id = ids[0], .kind = K::Check, .label = name, .group = kLighting});
    controls.push_back({.id = ids[1], .kind = K::Check, .label = "Point", .group = kLighting, .sameRow = true});
    const char* labels[] = {"X", "Y", "Z", "Bright"};
    for (int i = 0; i < 4; ++i)
        controls.push_back(
            {.id = ids[2 + i], .kind = K::Edit, .label = labels[i], .group = kLighting, .sameRow = true, .width = 30});
}

std::vector<DialogControl> sceneControls()
{
    std::vector<DialogControl> c = {
        {.id = S::kAngle, .kind = K::Edit, .label = "Projection Angle", .group = kCamera, .width = 50},
        {.id = S::kMinZ, .kind = K::Edit, .label = "Min Z Distance", .group = kCamera, .width = 50},
        {.id = S::kMaxZ, .kind = K::Edit, .label = "Max Z Distance", .group = kCamera, .width = 50},
        {.id = S::kDistance, .kind = K::Edit, .label = "Target Distance (radius)", .group = kCamera, .width = 50},
        {.id = S::kOrthographic, .kind = K::Check, .label = "Use Orthogonal Projection", .group = kCamera},
        {.kind = K::Label, .label = "Up Vector", .group = kCamera},
        {.id = S::kUpX, .kind = K::Radio, .label = "X", .group = kCamera, .sameRow = true},
        {.id = S::kUpY, .kind = K::Radio, .label = "Y (default)", .group = kCamera, .sameRow = true},
        {.id = S::kUpZ, .kind = K::Radio, .label = "Z", .group = kCamera, .sameRow = true},
        {.id = S::kUpByFormat, .kind = K::Radio, .label = "By file (Z for dumps)", .group = kCamera, .sameRow = true},
        {.id = S::kManualCamera, .kind = K::Check, .label = "Manual Camera Positioning:", .group = kCamera},
    };
    // Only the first id of each row is passed, so the other two must follow from it: kEyeX is 1019
    // with Y and Z at 1020 and 1021, and kTargetX is 1022 with 1023 and 1024. Renumbering one of
    // them alone would separate the row from the fields that init() and applyManualCamera() use.
    addCoordinateRow(c, S::kEyeX, "Position:", kCamera);
    addCoordinateRow(c, S::kTargetX, "Target:", kCamera);
    c.insert(c.end(),
             {
                 {.id = S::kAutoConfigure,
                  .kind = K::Button,
                  .label = "Auto-Configure Camera and Vectors",
                  .group = kCamera},
                 {.id = S::kFlipY, .kind = K::Check, .label = "Flip Y-Axis", .group = kCamera},
                 {.id = S::kTimestamp, .kind = K::Check, .label = "Timestamp", .group = kCamera},
                 {.id = S::kShowFps, .kind = K::Check, .label = "Show FPS", .group = kCamera, .sameRow = true},
                 {.id = S::kViewScaledAxes, .kind = K::Check, .label = "View-scaled Axes", .group = kCamera},
                 {.id = S::kAxesSize,
                  .kind = K::Edit,
                  .label = "Axes Size:",
                  .group = kCamera,
                  .sameRow = true,
                  .width = 36},
             });
    const std::pair<int, const char*> vectorFields[] = {
        {S::kMaxVelocity, "Maximum Translational Velocity"},
        {S::kMaxRVelocity, "Maximum Rotational Velocity"},
        {S::kMaxFieldVector, "Maximum Field Vector"},
        {S::kTransLength, "Translational Vector Length"},
        {S::kRotLength, "Rotational Vector Length"},
        {S::kFieldLength, "Vector Field Length"},
        {S::kPathLength, "Marked Path Length"},
    };
    // The column break hangs on the id of the first entry. If another field is moved to the front
    // of the table, this test has to name that one instead.
    for (const auto& [id, label] : vectorFields)
        c.push_back({.id = id,
                     .kind = K::Edit,
                     .label = label,
                     .group = kVectors,
                     .newColumn = id == S::kMaxVelocity,
                     .width = 50});
    addLight(c, "Light 1", {S::kLight1, S::kLight1Point, S::kLight1X, S::kLight1Y, S::kLight1Z, S::kLight1Bright});
    addLight(c, "Light 2", {S::kLight2, S::kLight2Point, S::kLight2X, S::kLight2Y, S::kLight2Z, S::kLight2Bright});
    c.insert(
        c.end(),
        {
            {.id = S::kDefaultLights, .kind = K::Button, .label = "Load Default Lights", .group = kLighting},
            {.id = S::kAmbience,
             .kind = K::Edit,
             .label = "Ambience",
             .group = kLighting,
             .sameRow = true,
             .width = 36},
            {.id = S::kLineWidth, .kind = K::Edit, .label = "Default Line Width (pixels)", .group = kMisc, .width = 50},
            {.id = S::kPointSize, .kind = K::Edit, .label = "Default Point Size (pixels)", .group = kMisc, .width = 50},
            {.id = S::kAlpha,
             .kind = K::Edit,
             .label = "Default Alpha Transparency (0..1)",
             .group = kMisc,
             .width = 50},
        });
    return c;
}

// The control ids of one light, which let showLights() and applyLights() share a loop. A table is
// needed because the ids are not evenly spaced: light 1 has X at 1028 but Y at 1034.
struct LightFields {
    int enabled, point, x, y, z, bright;
};

// Entry i belongs to view_.lights[i], and its ids match those given to addLight() for the same
// light.
constexpr LightFields kLightFields[2] = {
    {S::kLight1, S::kLight1Point, S::kLight1X, S::kLight1Y, S::kLight1Z, S::kLight1Bright},
    {S::kLight2, S::kLight2Point, S::kLight2X, S::kLight2Y, S::kLight2Z, S::kLight2Bright},
};

// In the order of the array from GetEyeAndTarget(): the eye's three coordinates, then the
// target's. init() and applyManualCamera() both pair the two by index.
constexpr int kEyeAndTarget[6] = {S::kEyeX, S::kEyeY, S::kEyeZ, S::kTargetX, S::kTargetY, S::kTargetZ};

// The field's number when it reads as one; else the old value stays.
template <typename T>
void take(const DialogModel& dialog, int id, T& value)
{
    // No range is tested here, so zero and negative numbers are stored as well. Fields with a
    // limit call number() themselves and check the result first.
    if (std::optional<double> number = dialog.number(id))
        value = static_cast<T>(*number);
}

}  // namespace

SceneDialog::SceneDialog(SceneView& view) : DialogModel(sceneControls()), view_(view) {}

// Runs again after Auto-Configure, so everything it records is renewed along with the controls,
// and text typed but not yet applied gives way to the view's present values.
void SceneDialog::init()
{
    const OrbitCamera& camera = view_.camera;
    setNumber(kAngle, camera.angle);
    setNumber(kMinZ, camera.minZ);
    setNumber(kMaxZ, camera.maxZ);
    setNumber(kDistance, camera.distance);
    setChecked(kOrthographic, camera.projection == 1);
    // The axis the user chose, or the run's own.
    const int upRadios[3] = {kUpX, kUpY, kUpZ};
    // An axis set for the run goes before the user's choice. With upAxisForRun at -1 and
    // chosenUpAxis at 2, Z is checked; with both at -1 the result is negative and "By file" is
    // checked.
    const int shownUp = view_.upAxisForRun >= 0 ? view_.upAxisForRun : view_.chosenUpAxis;
    for (int i = 0; i < 3; ++i)
        setChecked(upRadios[i], shownUp == i);
    setChecked(kUpByFormat, shownUp < 0);
    openedUp_ = shownUp;
    setChecked(kManualCamera, !camera.orbit);
    // Filled in even while the camera orbits, so that checking the manual box without typing
    // anything starts from the present eye and target.
    const std::array<double, 6> points = camera.GetEyeAndTarget();
    for (int i = 0; i < 6; ++i)
        setNumber(kEyeAndTarget[i], points[static_cast<std::size_t>(i)]);
    setChecked(kFlipY, camera.flipAxis);
    setChecked(kTimestamp, view_.options.showFrameInfo);
    setChecked(kShowFps, view_.options.showFps);
    setChecked(kViewScaledAxes, renderSettings.axesScaleWithView);
    setNumber(kAxesSize, renderSettings.axisScale);
    const VectorSettings& vectors = renderSettings.vectors;
    setNumber(kMaxVelocity, vectors.maxVelocity);
    setNumber(kMaxRVelocity, vectors.maxRVelocity);
    setNumber(kMaxFieldVector, vectors.maxFieldVector);
    setNumber(kTransLength, vectors.transVelocityLength);
    setNumber(kRotLength, vectors.rotVelocityLength);
    setNumber(kFieldLength, vectors.fieldVelocityLength);
    setWhole(kPathLength, renderSettings.pathLength);
    showLights();
    setNumber(kAmbience, renderSettings.ambientLevel);
    setNumber(kLineWidth, renderSettings.lineWidth);
    setNumber(kPointSize, renderSettings.pointSize);
    setNumber(kAlpha, view_.particleSystem.transparencyAlpha);
    // Has to follow the setNumber() calls above, because it reads back the text they produced.
    // Keeping the text and not the number means that rounding in the display is not mistaken for
    // an edit.
    for (int id : {kMinZ, kMaxZ, kMaxVelocity, kMaxRVelocity, kMaxFieldVector})
        opened_[id] = text(id);
}

// Kept apart from init() so that Load Default Lights can refresh these fields alone and leave
// unapplied text elsewhere in the form untouched.
void SceneDialog::showLights()
{
    for (int i = 0; i < 2; ++i) {
        const SceneLight& light = view_.lights[i];
        const LightFields& f = kLightFields[i];
        setChecked(f.enabled, light.enabled);
        setChecked(f.point, light.positional);
        setNumber(f.x, light.position.x);
        setNumber(f.y, light.position.y);
        setNumber(f.z, light.position.z);
        setNumber(f.bright, light.brightness);
    }
}

// Auto-Configure refills the whole form, since it can alter values in several groups, while the
// default lights need only their own fields shown again. Other controls return without a redraw,
// because their values wait for OK or Apply.
void SceneDialog::onControl(int id)
{
    if (id == kAutoConfigure) {
        view_.AutoSetSceneOptions();
        init();
    } else if (id == kDefaultLights) {
        defaultLights(view_.lights);
        showLights();
    } else {
        return;
    }
    view_.RequestRedraw();
    view_.platform.redrawView();
}

bool SceneDialog::onApply()
{
    apply();
    view_.RequestRedraw();
    view_.platform.redrawView();
    return true;
}

bool SceneDialog::onOk()
{
    apply();
    view_.RequestRedraw();
    return true;
}

// Field by field in a fixed order, each by its own rule.
void SceneDialog::apply()
{
    applyCamera();
    applyVectors();
    applyDrawingDefaults();
    // Comes after applyCamera(), so that with manual positioning checked the eye and target in the
    // fields are set last and the target distance does not override them.
    applyManualCamera();
    view_.options.showFrameInfo = checked(kTimestamp);
    view_.options.showFps = checked(kShowFps);
    applyUpAxis();
    applyLights();
    take(*this, kAmbience, renderSettings.ambientLevel);
    // Zero and negative values are ignored, and the old transparency stays.
    if (std::optional<double> alpha = number(kAlpha); alpha && *alpha > 0)
        view_.particleSystem.transparencyAlpha = *alpha;
    view_.camera.flipAxis = checked(kFlipY);
    applyProjection();
    take(*this, kAxesSize, renderSettings.axisScale);
    renderSettings.axesScaleWithView = checked(kViewScaledAxes);
    // Done without comparing old and new values, so even an OK with nothing changed discards the
    // cached frame.
    frameCacheValid = false;
}

// The comparison is on text: "10" retyped as "10.0" counts as edited although the number is the
// same. An id that init() did not record also counts as edited, so a field that relies on this
// test must be in init()'s list.
bool SceneDialog::edited(int id) const
{
    auto it = opened_.find(id);
    return it == opened_.end() || it->second != text(id);
}

// A chosen axis holds for every run; "By file" gives each run its format's.
void SceneDialog::applyUpAxis()
{
    const int radios[3] = {kUpX, kUpY, kUpZ};
    // Stays -1 when none of the three axis radios is checked, which is how "By file" is expressed.
    int up = -1;
    for (int axis = 0; axis < 3; ++axis)
        if (checked(radios[axis]))
            up = axis;
    // Leaving early keeps an axis that belongs to the run from turning into the user's choice. If
    // the run's axis is 2, the form opens with Z checked, and an OK meant for another field must
    // not fix Z for all later runs.
    if (up == openedUp_)
        return;
    view_.chosenUpAxis = up;
    // The run's own axis goes before the choice in init(), so it is cleared here; otherwise the
    // form would go on showing the old axis after the user picked a new one.
    view_.upAxisForRun = -1;
    openedUp_ = up;
    // With "By file" there is no axis to hand over, and the camera is not touched here.
    if (up >= 0)
        view_.camera.SetUpAxis(up);
}

void SceneDialog::applyCamera()
{
    OrbitCamera& camera = view_.camera;
    if (std::optional<double> angle = number(kAngle); angle && *angle > 0)
        camera.angle = *angle;
    // The two ends are accepted or refused as a pair. Typing a minimum of 5 against a maximum of 3
    // changes neither, and autoDepth keeps its value too. Editing one end is enough to fix both,
    // since the other is then taken from its field as shown.
    std::optional<double> minZ = number(kMinZ), maxZ = number(kMaxZ);
    // A depth range typed in holds; one left as shown stays automatic.
    if ((edited(kMinZ) || edited(kMaxZ)) && minZ && maxZ && *minZ > 0 && *maxZ > 0 && *minZ < *maxZ) {
        camera.minZ = *minZ;
        camera.maxZ = *maxZ;
        camera.autoDepth = false;
    }
    // A distance of zero would put the eye on the target and leave no direction to look in, so it
    // is ignored.
    if (std::optional<double> distance = number(kDistance); distance && *distance != 0)
        camera.SetDistance(*distance);
}

void SceneDialog::applyVectors()
{
    // The maxima share a single flag, so editing one of them holds all three. Text that is edited
    // but does not read as a number leaves the flag alone, as no value would be taken from it.
    VectorSettings& vectors = renderSettings.vectors;
    // A maximum typed in is kept over the next runs' own, until Auto-Set.
    for (int id : {kMaxVelocity, kMaxRVelocity, kMaxFieldVector})
        if (edited(id) && number(id))
            view_.maximaFixed = true;
    take(*this, kMaxVelocity, vectors.maxVelocity);
    take(*this, kMaxRVelocity, vectors.maxRVelocity);
    take(*this, kMaxFieldVector, vectors.maxFieldVector);
    const std::pair<int, float*> lengths[] = {{kTransLength, &vectors.transVelocityLength},
                                              {kRotLength, &vectors.rotVelocityLength},
                                              {kFieldLength, &vectors.fieldVelocityLength}};
    // Zero is refused for the lengths. VectorScaler multiplies them by a factor, so a length of
    // zero could not be brought back with its sliders.
    for (const auto& [id, length] : lengths)
        if (std::optional<double> value = number(id); value && *value != 0)
            *length = static_cast<float>(*value);
    // Zero is a valid path length here, unlike the vector lengths; only negative or unreadable
    // input is ignored.
    if (std::optional<int> path = whole(kPathLength); path && *path >= 0)
        renderSettings.pathLength = *path;
}

void SceneDialog::applyDrawingDefaults()
{
    // A line width of 0 is accepted, while a point size must be above 0.
    if (std::optional<double> width = number(kLineWidth); width && *width >= 0)
        renderSettings.lineWidth = static_cast<float>(*width);
    if (std::optional<double> size = number(kPointSize); size && *size > 0)
        renderSettings.pointSize = static_cast<float>(*size);
}

void SceneDialog::applyManualCamera()
{
    OrbitCamera& camera = view_.camera;
    // With the box unchecked the six coordinate fields are ignored, whatever they hold, and the
    // camera orbits.
    if (!checked(kManualCamera)) {
        camera.orbit = true;
        return;
    }
    // Starting from the camera's present points gives each unreadable field a fallback: with
    // Target Y left blank, the other five are taken from the form and Y stays where it is.
    std::array<double, 6> points = camera.GetEyeAndTarget();
    for (int i = 0; i < 6; ++i)
        take(*this, kEyeAndTarget[i], points[static_cast<std::size_t>(i)]);
    camera.SetFree({points[0], points[1], points[2]}, {points[3], points[4], points[5]});
}

void SceneDialog::applyLights()
{
    // The two check boxes are written each time, but a coordinate or brightness only when its
    // field reads as a number, so clearing a field does not move the light to 0.
    for (int i = 0; i < 2; ++i) {
        SceneLight& light = view_.lights[i];
        const LightFields& f = kLightFields[i];
        light.enabled = checked(f.enabled);
        light.positional = checked(f.point);
        take(*this, f.x, light.position.x);
        take(*this, f.y, light.position.y);
        take(*this, f.z, light.position.z);
        take(*this, f.bright, light.brightness);
    }
}

// Unchecking goes back to perspective only from orthographic: the stereo
// projections stay.
void SceneDialog::applyProjection()
{
    OrbitCamera& camera = view_.camera;
    if (checked(kOrthographic))
        camera.projection = 1;
    else if (camera.projection == 1)
        camera.projection = 0;
}
