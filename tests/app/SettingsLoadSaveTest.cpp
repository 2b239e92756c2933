/*
 * Checks how settings travel between the objects that own them and a store, in both directions.
 * TestOwners holds a full set of owners at their defaults; a test changes some, saves them or
 * writes single keys to a store, loads that store into a fresh set and compares the two.
 * RecordingStore is used where the writes or single keys matter, and FileSettingsStore where the
 * real file does. The later tests feed in missing, partial, wrongly sized and out-of-range values
 * and expect the affected settings to stay at their defaults.
 */
#include "SettingsTestSupport.h"
#include "app/FileSettingsStore.h"
#include "viewer/Settings.h"

#include <functional>
#include <limits>
#include <variant>

namespace {

// Every key in the order it is saved, with its stored size.
const std::pair<const char*, std::size_t> savedKeys[] = {
    {"angle", 8},
    {"minZ", 8},
    {"maxZ", 8},
    {"distance", 8},
    {"maxVelocity", 8},
    {"maxRVelocity", 8},
    {"maxFieldVector", 8},
    {"transVelocityLength", 8},
    {"rotVelocityLength", 8},
    {"fieldVelocityLength", 8},
    {"pathLength", 4},
    {"flipAxis", 1},
    {"showFPS", 1},
    {"projection", 4},
    {"light1", 1},
    {"light1X", 8},
    {"light1Y", 8},
    {"light1Z", 8},
    {"light1_bright", 8},
    {"light1_point", 1},
    {"light2", 1},
    {"light2X", 8},
    {"light2Y", 8},
    {"light2Z", 8},
    {"light2_bright", 8},
    {"light2_point", 1},
    {"lineWidth", 8},
    {"pointSize", 8},
    {"useMarkColor", 1},
    {"markColor", 12},
    {"pathColor1", 12},
    {"pathColor2", 12},
    {"keepIndex", 1},
    {"upAxis", 4},
    {"autoDepth", 1},
    {"maximaFixed", 1},
    {"drawLegend", 1},
    {"drawTimeLabel", 1},
};

// Compares one field at a time, so that a failure names the field that differs.
void expectLight(const SceneLight& light, const SceneLight& expected)
{
    EXPECT_EQ(light.enabled, expected.enabled);
    EXPECT_EQ(light.position.x, expected.position.x);
    EXPECT_EQ(light.position.y, expected.position.y);
    EXPECT_EQ(light.position.z, expected.position.z);
    EXPECT_EQ(light.brightness, expected.brightness);
    EXPECT_EQ(light.positional, expected.positional);
}

void expectVec(const Vec3& v, const Vec3& expected)
{
    EXPECT_EQ(v.x, expected.x);
    EXPECT_EQ(v.y, expected.y);
    EXPECT_EQ(v.z, expected.z);
}

// Every owner equal, field by field.
void expectSame(const TestOwners& a, const TestOwners& b)
{
    EXPECT_EQ(a.camera.angle, b.camera.angle);
    EXPECT_EQ(a.camera.minZ, b.camera.minZ);
    EXPECT_EQ(a.camera.maxZ, b.camera.maxZ);
    EXPECT_EQ(a.camera.distance, b.camera.distance);
    // Not a stored key: it follows from the distance, so a difference here means the distance was
    // set without its side effect.
    EXPECT_EQ(a.camera.panScale, b.camera.panScale);
    EXPECT_EQ(a.camera.flipAxis, b.camera.flipAxis);
    EXPECT_EQ(a.camera.projection, b.camera.projection);
    EXPECT_EQ(a.render.vectors.maxVelocity, b.render.vectors.maxVelocity);
    EXPECT_EQ(a.render.vectors.maxRVelocity, b.render.vectors.maxRVelocity);
    EXPECT_EQ(a.render.vectors.maxFieldVector, b.render.vectors.maxFieldVector);
    EXPECT_EQ(a.render.vectors.transVelocityLength, b.render.vectors.transVelocityLength);
    EXPECT_EQ(a.render.vectors.rotVelocityLength, b.render.vectors.rotVelocityLength);
    EXPECT_EQ(a.render.vectors.fieldVelocityLength, b.render.vectors.fieldVelocityLength);
    EXPECT_EQ(a.render.pathLength, b.render.pathLength);
    EXPECT_EQ(a.render.lineWidth, b.render.lineWidth);
    EXPECT_EQ(a.render.pointSize, b.render.pointSize);
    EXPECT_EQ(a.render.useMarkColor, b.render.useMarkColor);
    expectVec(a.render.markColor, b.render.markColor);
    expectVec(a.render.pathColor1, b.render.pathColor1);
    expectVec(a.render.pathColor2, b.render.pathColor2);
    EXPECT_EQ(a.showFps, b.showFps);
    EXPECT_EQ(a.memoryBudgetMB, b.memoryBudgetMB);
    EXPECT_EQ(a.keepIndex, b.keepIndex);
    EXPECT_EQ(a.chosenUpAxis, b.chosenUpAxis);
    // The up direction is compared as well as the chosen axis, so a load that only remembers the
    // choice without turning the camera fails.
    EXPECT_EQ(a.camera.up, b.camera.up);
    EXPECT_EQ(a.camera.autoDepth, b.camera.autoDepth);
    EXPECT_EQ(a.maximaFixed, b.maximaFixed);
    EXPECT_EQ(a.render.drawLegend, b.render.drawLegend);
    EXPECT_EQ(a.render.drawTimeLabel, b.render.drawTimeLabel);
    expectLight(a.light1, b.light1);
    expectLight(a.light2, b.light2);
}

// Every setting moved off its default.
void changeAll(TestOwners& o)
{
    o.camera.angle = 45.5;
    o.camera.minZ = 0.01;
    o.camera.maxZ = 1234.5;
    // Set through the method and not the field, so that panScale changes with it, as it does on
    // loading.
    o.camera.SetDistance(77.25);
    o.camera.flipAxis = false;
    o.camera.projection = 3;
    o.render.vectors = {1.5, 2.5, 3.5, 0.3f, 0.7f, 1.1f};
    o.render.pathLength = 60;
    o.render.lineWidth = 2.5f;
    o.render.pointSize = 1.1f;
    o.render.useMarkColor = false;
    // Fractions such as 0.1f have no exact binary form, so they show whether the saved text has
    // enough digits to give back the same float.
    o.render.markColor = {0.1f, 0.2f, 0.3f};
    o.render.pathColor1 = {0.4f, 0.5f, 0.6f};
    o.render.pathColor2 = {0.7f, 0.8f, 0.9f};
    o.showFps = true;
    // A budget that is set is saved under a key of its own, which the table of first-run keys does
    // not list.
    o.memoryBudgetMB = 4096.5;
    o.keepIndex = true;
    o.chosenUpAxis = 2;
    // The camera has to be turned along with the choice above, since a load does both and the
    // comparison looks at both.
    o.camera.SetUpAxis(2);
    o.camera.autoDepth = true;
    o.maximaFixed = true;
    o.render.drawLegend = true;
    o.render.drawTimeLabel = true;
    o.light1 = {false, {1.1f, -2.2f, 3.3f}, 0.9, true};
    o.light2 = {true, {-4.4f, 5.5f, -6.6f}, 0.125, true};
}

TEST(Settings, FirstRunKeepsEveryDefaultAndSavesEveryKeyInOrder)
{
    RecordingStore store;
    TestOwners loaded;
    // The store is empty here, so each key is missing and nothing may move.
    loadSettings(store, loaded.owners);
    const TestOwners defaults;
    expectSame(loaded, defaults);

    saveSettings(store, loaded.owners);
    // The test stops on a different count, because the loop below uses the same index for both
    // lists. A newly saved key must therefore be added to savedKeys at its place in the order.
    ASSERT_EQ(store.writes.size(), std::size(savedKeys));
    for (std::size_t i = 0; i < store.writes.size(); ++i) {
        SCOPED_TRACE(savedKeys[i].first);
        EXPECT_EQ(store.writes[i].section, "Last Config");
        EXPECT_EQ(store.writes[i].key, savedKeys[i].first);
        // Text a user can edit, not bytes.
        EXPECT_FALSE(store.writes[i].binary);
        EXPECT_FALSE(store.writes[i].bytes.empty());
    }
}

TEST(Settings, RoundTripThroughTheFileRestoresEveryValue)
{
    TempFolder folder;
    TestOwners saved;
    changeAll(saved);
    FileSettingsStore out(folder.path());
    // All values go through text on disk and into a second set of owners that starts from the
    // defaults, so a key that is saved but not loaded, or loaded but not saved, shows as a
    // difference.
    saveSettings(out, saved.owners);
    ASSERT_TRUE(out.save());

    TestOwners loaded;
    loadSettings(FileSettingsStore(folder.path()), loaded.owners);
    expectSame(loaded, saved);
}

// Values held as floats are stored widened and come back narrowed.
TEST(Settings, StoredDoublesAreNarrowedForFloatOwners)
{
    RecordingStore store;
    // As a double this is 0.1, which is not the same number as 0.1f; the owner keeps the nearest
    // float.
    writeDouble(store, "lineWidth", 0.1);
    writeDouble(store, "light1", 1);
    writeBool(store, "light1", true);
    writeDouble(store, "light1X", 0.3);
    TestOwners o;
    loadSettings(store, o.owners);
    EXPECT_EQ(o.render.lineWidth, 0.1f);
    EXPECT_EQ(o.light1.position.x, 0.3f);

    saveSettings(store, o.owners);
    double widened = 0;
    ASSERT_TRUE(readDouble(store, "lineWidth", widened));
    // After the save the store holds the float's own value, about 0.1000000015, and no longer the
    // 0.1 written at first.
    EXPECT_EQ(widened, static_cast<double>(0.1f));
}

TEST(Settings, NearAndFarPlanesChangeOnlyTogether)
{
    struct Case {
        const char* what;
        // Which of the two keys the case writes. With only one of them, both planes stay at 0.1
        // and 750, so a new near plane is not paired with an old far one.
        bool minZ, maxZ;
        double expectedMin, expectedMax;
    } cases[] = {
        {"both", true, true, 0.5, 50},
        {"minZ only", true, false, 0.1, 750},
        {"maxZ only", false, true, 0.1, 750},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingStore store;
        if (c.minZ)
            writeDouble(store, "minZ", 0.5);
        if (c.maxZ)
            writeDouble(store, "maxZ", 50);
        TestOwners o;
        loadSettings(store, o.owners);
        EXPECT_EQ(o.camera.minZ, c.expectedMin);
        EXPECT_EQ(o.camera.maxZ, c.expectedMax);
    }
}

TEST(Settings, DistanceGoesThroughTheCamera)
{
    RecordingStore store;
    writeDouble(store, "distance", 250);
    TestOwners o;
    loadSettings(store, o.owners);
    EXPECT_EQ(o.camera.distance, 250);
    // Proves that the distance was not just assigned: at 250 the pan scale must have followed to
    // 2.5.
    EXPECT_EQ(o.camera.panScale, 2.5);
}

TEST(Settings, DisabledLightKeepsItsStoredPositionAndBrightness)
{
    RecordingStore store;
    TestOwners saved;
    // A light that is off still has its position, brightness and kind saved and loaded, so
    // switching it on again brings back what the user had.
    saved.light1 = {false, {9, 8, 7}, 0.25, true};
    saveSettings(store, saved.owners);

    TestOwners o;
    loadSettings(store, o.owners);
    expectLight(o.light1, saved.light1);
}

TEST(Settings, LightComponentsApplyOnlyWithTheEnabledFlag)
{
    struct Case {
        const char* what;
        // The keys copied into the store for this case; the others stay missing.
        std::vector<const char*> keys;
        // Starts from the default light, with just the copied keys changed. With "light1" and
        // "light1Y", for example, the light goes off and y becomes 2 while x and z stay.
        SceneLight expected;
    } cases[] = {
        {"no flag: nothing changes",
         {"light1X", "light1Y", "light1Z", "light1_bright", "light1_point"},
         {true, {0.25f, 0.25f, 0.1f}, 1.0, false}},
        {"flag alone", {"light1"}, {false, {0.25f, 0.25f, 0.1f}, 1.0, false}},
        {"flag and y", {"light1", "light1Y"}, {false, {0.25f, 2, 0.1f}, 1.0, false}},
        {"flag, brightness, point",
         {"light1", "light1_bright", "light1_point"},
         {false, {0.25f, 0.25f, 0.1f}, 4, true}},
    };
    // Holds a complete save of the changed light, from which each case takes its few keys in the
    // form the program writes them.
    RecordingStore full;
    TestOwners stored;
    stored.light1 = {false, {1, 2, 3}, 4, true};
    saveSettings(full, stored.owners);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingStore store;
        // The dereference relies on each key being present in the full save; a misspelled key in
        // the table would make it invalid.
        for (const char* key : c.keys)
            store.writeText("Last Config", key, *full.readText("Last Config", key));
        TestOwners o;
        loadSettings(store, o.owners);
        expectLight(o.light1, c.expected);
        // Only light1 was changed in the stored set, so its light2 is still the default, and
        // loading light1's keys must not touch it.
        expectLight(o.light2, stored.light2);
    }
}

// A key of the wrong size must not move anything, even with others intact.
TEST(Settings, KeysOfTheWrongSizeAreIgnored)
{
    RecordingStore store;
    TestOwners saved;
    changeAll(saved);
    saveSettings(store, saved.owners);
    for (const auto& [key, size] : savedKeys) {
        // Differs from the right size for each key: 8 becomes 4, and 1, 4 and 12 become 8.
        const std::size_t wrong = size == 8 ? 4 : 8;
        // Written as bytes because only those have a size to be wrong; they replace the good text
        // saved just before.
        store.writeBinary("Last Config", key, SettingsStore::Bytes(wrong, 0x42));
    }
    // Saved only when set, so not among the keys of a first run.
    store.writeBinary("Last Config", "memoryBudgetMB", SettingsStore::Bytes(4, 0x42));
    // Valid flags, so that the lights' other keys are read too.
    writeBool(store, "light1", true);
    // On is the default for both lights, so these two flags do not upset the comparison with
    // untouched owners below.
    writeBool(store, "light2", true);
    TestOwners o;
    loadSettings(store, o.owners);
    expectSame(o, TestOwners());
}

// A file edited by hand: each unusable value keeps the setting at what the
// program had before the load, and the keys are named in one line.
TEST(Settings, UnusableStoredValuesFallBackToTheDefaults)
{
    using Stored = std::variant<double, int, Vec3>;
    using Probe = std::function<double(const TestOwners&)>;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each probe picks the one field a case looks at and returns it as a double, so that one table
    // can check doubles, floats and ints.
    const Probe angle = [](const TestOwners& o) { return o.camera.angle; };
    const Probe minZ = [](const TestOwners& o) { return o.camera.minZ; };
    const Probe maxZ = [](const TestOwners& o) { return o.camera.maxZ; };
    const Probe distance = [](const TestOwners& o) { return o.camera.distance; };
    const Probe projection = [](const TestOwners& o) { return o.camera.projection; };
    const Probe pathLength = [](const TestOwners& o) { return o.render.pathLength; };
    const Probe lineWidth = [](const TestOwners& o) { return o.render.lineWidth; };
    const Probe pointSize = [](const TestOwners& o) { return o.render.pointSize; };
    const Probe maxVelocity = [](const TestOwners& o) { return o.render.vectors.maxVelocity; };
    const Probe transLength = [](const TestOwners& o) { return o.render.vectors.transVelocityLength; };
    const Probe rotLength = [](const TestOwners& o) { return o.render.vectors.rotVelocityLength; };
    const Probe light1X = [](const TestOwners& o) { return o.light1.position.x; };
    const Probe light2Z = [](const TestOwners& o) { return o.light2.position.z; };
    const Probe brightness = [](const TestOwners& o) { return o.light1.brightness; };
    const Probe markRed = [](const TestOwners& o) { return o.render.markColor.x; };
    const Probe pathGreen = [](const TestOwners& o) { return o.render.pathColor1.y; };
    const Probe budget = [](const TestOwners& o) { return o.memoryBudgetMB; };
    struct Case {
        // The type of the literal chooses how the value is written: 180.0 goes through
        // writeDouble, 7 through writeInt and a Vec3 through writeColor. Writing 0 for 0.0 would
        // change what is tested.
        std::vector<std::pair<const char*, Stored>> stored;
        Probe probe;
        // For a float setting this is given as a float literal, such as 0.01f, because the probe
        // widens the float and the result is not equal to the double 0.01.
        double expected;
        const char* named;  // the keys the message names; none when usable
    };
    // Limits are tried from both sides: angles 0 and 180 are refused and 170 is kept, path length
    // -3 is refused and 0 is kept. One bad plane holds back both, but only the bad one is named;
    // with minZ 10 above maxZ 5 both are. Values such as 1e39 are finite doubles but exceed the
    // largest float, about 3.4e38. A maximum velocity of -2 is usable, while minus infinity is
    // not.
    const Case cases[] = {
        {{{"angle", nan}}, angle, 60, "angle"},
        {{{"angle", 0.0}}, angle, 60, "angle"},
        {{{"angle", 180.0}}, angle, 60, "angle"},
        {{{"angle", 170.0}}, angle, 170, ""},
        {{{"minZ", -1.0}, {"maxZ", 50.0}}, minZ, 0.1, "minZ"},
        {{{"minZ", -1.0}, {"maxZ", 50.0}}, maxZ, 750, "minZ"},
        {{{"minZ", 10.0}, {"maxZ", 5.0}}, minZ, 0.1, "minZ, maxZ"},
        {{{"minZ", 0.5}, {"maxZ", 1e300}}, maxZ, 750, "maxZ"},
        {{{"minZ", 1e-6}, {"maxZ", 1e9}}, maxZ, 1e9, ""},
        {{{"distance", -5.0}}, distance, 600, "distance"},
        {{{"distance", 0.0}}, distance, 600, "distance"},
        {{{"distance", inf}}, distance, 600, "distance"},
        {{{"projection", 7}}, projection, 0, "projection"},
        {{{"projection", -1}}, projection, 0, "projection"},
        {{{"projection", 4}}, projection, 4, ""},
        {{{"pathLength", 1000000000}}, pathLength, 25, "pathLength"},
        {{{"pathLength", -3}}, pathLength, 25, "pathLength"},
        {{{"pathLength", 0}}, pathLength, 0, ""},
        {{{"lineWidth", -3.0}}, lineWidth, 1, "lineWidth"},
        {{{"lineWidth", 0.0}}, lineWidth, 1, "lineWidth"},
        {{{"lineWidth", 1e300}}, lineWidth, 1, "lineWidth"},
        {{{"pointSize", nan}}, pointSize, 4, "pointSize"},
        {{{"memoryBudgetMB", -512.0}}, budget, 0, "memoryBudgetMB"},
        {{{"memoryBudgetMB", 0.0}}, budget, 0, "memoryBudgetMB"},
        {{{"memoryBudgetMB", 512.0}}, budget, 512, ""},
        {{{"maxVelocity", -inf}}, maxVelocity, 0, "maxVelocity"},
        {{{"maxVelocity", -2.0}}, maxVelocity, -2, ""},
        {{{"transVelocityLength", 1e39}}, transLength, 0.01f, "transVelocityLength"},
        {{{"rotVelocityLength", nan}}, rotLength, 1, "rotVelocityLength"},
        {{{"light1X", nan}}, light1X, 0.25f, "light1X"},
        {{{"light2Z", -1e40}}, light2Z, 0.075f, "light2Z"},
        {{{"light1_bright", inf}}, brightness, 1, "light1_bright"},
        {{{"markColor", Vec3{std::numeric_limits<float>::quiet_NaN(), 0, 0}}}, markRed, 1, "markColor"},
        {{{"pathColor1", Vec3{0, 2, 0}}}, pathGreen, 1, "pathColor1"},
        {{{"pathColor1", Vec3{0, 0.5f, 0}}}, pathGreen, 0.5f, ""},
        // Named in the order read, in one line.
        {{{"projection", 7}, {"distance", nan}}, distance, 600, "distance, projection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored[0].first) + " " + c.named);
        TempFolder folder;
        FileSettingsStore out(folder.path());
        // The lights' own keys are read only with their enabled flags.
        writeBool(out, "light1", true);
        writeBool(out, "light2", true);
        for (const auto& [key, value] : c.stored) {
            if (const double* d = std::get_if<double>(&value))
                writeDouble(out, key, *d);
            else if (const int* i = std::get_if<int>(&value))
                writeInt(out, key, *i);
            else
                writeColor(out, key, std::get<Vec3>(value));
        }
        // Without a saved file the load would find only defaults, and the cases that expect a
        // fallback could not tell why.
        ASSERT_TRUE(out.save());

        TestOwners o;
        // The load goes through a new store on the same folder, so the values are judged after a
        // trip through the file's text, including "not a number" and infinity.
        const std::vector<std::string> named = loadSettings(FileSettingsStore(folder.path()), o.owners);
        // A NaN that got into a setting fails here in any case, since it compares unequal to each
        // number.
        EXPECT_EQ(c.probe(o), c.expected);
        // An empty list of names must give an empty message, so nothing is reported when each
        // value was usable. Otherwise the names are joined by a comma and a space, and the line
        // ends in a line break.
        const std::string line =
            *c.named ? "granulux: settings: ignored unusable values for " + std::string(c.named) + "\n" : "";
        EXPECT_EQ(unusableSettingsMessage(named), line);
    }
}

}  // namespace
