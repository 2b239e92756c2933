/*
 * Writes settings through the typed helpers and reads them back, to pin down what is stored and
 * what is accepted. Values are written as text that restores the exact number, while reads also
 * take binary values of exactly the right size. A read that fails must leave the caller's variable
 * as it was.
 */
#include "SettingsTestSupport.h"
#include "viewer/Settings.h"

#include <cmath>
#include <limits>

namespace {

TEST(SettingsValues, ValuesComeBackBitForBit)
{
    RecordingStore store;
    const int ints[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    // 0.1 has no exact binary form, -0.0 differs from zero only in its sign, and 1e-310 lies below
    // the normal range, so too few digits or a dropped sign would show up here.
    const double doubles[] = {0.1, -0.0, 1e-310, std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::infinity()};
    for (int value : ints) {
        int back = 7;
        ASSERT_TRUE(writeInt(store, "i", value));
        ASSERT_TRUE(readInt(store, "i", back));
        EXPECT_EQ(back, value);
    }
    for (double value : doubles) {
        double back = 7;
        ASSERT_TRUE(writeDouble(store, "d", value));
        ASSERT_TRUE(readDouble(store, "d", back));
        // -0.0 == 0.0 is true, so the comparison below would not notice a lost sign.
        EXPECT_EQ(std::signbit(back), std::signbit(value));
        EXPECT_EQ(back, value);
    }
    for (bool value : {true, false}) {
        bool back = !value;
        ASSERT_TRUE(writeBool(store, "b", value));
        ASSERT_TRUE(readBool(store, "b", back));
        EXPECT_EQ(back, value);
    }
    Vec3 color;
    ASSERT_TRUE(writeColor(store, "c", {0.1f, -2.5f, 1e-40f}));
    ASSERT_TRUE(readColor(store, "c", color));
    EXPECT_EQ(color.x, 0.1f);
    EXPECT_EQ(color.y, -2.5f);
    EXPECT_EQ(color.z, 1e-40f);
}

TEST(SettingsValues, StoredFormsAreTextInTheLastConfigSection)
{
    RecordingStore store;
    writeBool(store, "b", true);
    writeInt(store, "i", -7);
    writeDouble(store, "d", 0.1);
    writeColor(store, "c", {0.5f, 0, 1});
    const std::string texts[] = {"1", "-7", "0.1", "0.5 0 1"};
    ASSERT_EQ(store.writes.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(store.writes[i].section, "Last Config");
        EXPECT_FALSE(store.writes[i].binary);
        EXPECT_EQ(std::string(store.writes[i].bytes.begin(), store.writes[i].bytes.end()), texts[i]);
    }
}

// Any stored size but the form's own, text, or another section leaves the
// value alone.
TEST(SettingsValues, WrongSizeTextOrMissingKeyIsIgnored)
{
    RecordingStore store;
    // 1, 4, 8 and 12 are the binary sizes of a bool, an int, a double and a colour; the others lie
    // just beside them or are empty.
    for (std::size_t size : {0, 1, 3, 4, 7, 8, 9, 11, 12, 13}) {
        std::string key = "k";
        key += std::to_string(size);
        store.writeBinary("Last Config", key, SettingsStore::Bytes(size, 0));
    }
    // As long as a double, but stored as text, and the text is no number.
    store.writeText("Last Config", "text", std::string(8, 'x'));
    store.writeBinary("Other", "other", SettingsStore::Bytes(8, 0x11));

    const std::string keys[] = {"k0",  "k1",  "k3",  "k4",   "k7",    "k8",     "k9",
                                "k11", "k12", "k13", "text", "other", "missing"};
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        bool b = true;
        int i = 5;
        double d = 6.5;
        Vec3 c{1, 2, 3};
        // Each reader tries every key. For k4, four zero bytes, only readInt succeeds: i goes from
        // 5 to 0 while b, d and c keep their values.
        EXPECT_EQ(readBool(store, key, b), key == "k1");
        EXPECT_EQ(readInt(store, key, i), key == "k4");
        EXPECT_EQ(readDouble(store, key, d), key == "k8");
        EXPECT_EQ(readColor(store, key, c), key == "k12");
        EXPECT_EQ(b, key != "k1");
        EXPECT_EQ(i, key == "k4" ? 0 : 5);
        EXPECT_EQ(d, key == "k8" ? 0.0 : 6.5);
        EXPECT_EQ(c.x, key == "k12" ? 0.0f : 1.0f);
    }
}

}  // namespace
