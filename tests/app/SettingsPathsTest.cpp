/*
 * Checks that the paths last loaded and last saved are kept as plain text in a settings store, and
 * that a file dialog's starting folder is worked out from the path alone.
 */
#include "SettingsTestSupport.h"
#include "viewer/Settings.h"

namespace {

TEST(SettingsPaths, LastLoadAndLastSaveAreTextInTheLastConfigSection)
{
    RecordingStore store;
    EXPECT_EQ(readLastLoad(store), "");
    EXPECT_EQ(readLastSave(store), "");
    EXPECT_TRUE(writeLastLoad(store, "/data/drum.dat.gz"));
    EXPECT_TRUE(writeLastSave(store, "/pictures/run"));
    EXPECT_EQ(readLastLoad(store), "/data/drum.dat.gz");
    EXPECT_EQ(readLastSave(store), "/pictures/run");
    EXPECT_EQ(store.readText("Last Config", "lastLoad"), "/data/drum.dat.gz");
    EXPECT_EQ(store.readText("Last Config", "lastSave"), "/pictures/run");
}

TEST(SettingsPaths, DialogsStartInTheFolderOfTheStoredPath)
{
    // With a trailing slash the whole path is the folder, less the slash; a bare name such as
    // "file" has no folder, so the result is empty.
    const struct {
        const char* stored;
        const char* folder;
    } cases[] = {
        {"/data/drum.dat.gz", "/data"},
        {"/pictures/run", "/pictures"},
        {"/pictures/", "/pictures"},
        {"/file", "/"},
        {"file", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dialogFolder(c.stored), c.folder) << c.stored;
}

}  // namespace
