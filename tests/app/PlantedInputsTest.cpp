// Every input of the program refuses, at once, a name that is no regular
// file: a named pipe with no writer would hang it, a device would feed it
// without end.

#include "SettingsTestSupport.h"
#include "analysis/Graph.h"
#include "analysis/VolumeData.h"
#include "app/FileSettingsStore.h"
#include "data/DataLock.h"
#include "data/ParticleSystem.h"
#include "data/TestFiles.h"
#include "data/VectorFile.h"
#include "scene/DescriptorReader.h"
#include "scene/ObjMesh.h"
#include "scene/SceneControls.h"
#include "viewer/Settings.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// SceneControls cannot be passed to the parser without an implementation of its methods. These do
// nothing, so the parser can be called without a viewer.
struct NoControls : SceneControls {
    void viewAlongAxis(int, int) override {}
    void setProjection(int) override {}
    void setDrawAxes(bool) override {}
    void addMarkedParticle(int) override {}
};

TEST(PlantedInputs, NoReaderWaitsOnWhatIsNotARegularFile)
{
    TempDir dir;
    const std::string pipe = dir.file("pipe");
    // The test stops here if the pipe cannot be made: with no such file, readers could refuse the
    // name merely because it is missing.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Brings the different loaders to one form, a name in and a bool out, so that a single loop
    // can try them all.
    struct Reader {
        const char* what;
        std::function<bool(const std::string&)> read;  // true when it took the file
    } readers[] = {
        {"descriptor",
         [](const std::string& name) {
             Loaded l;
             NoControls controls;
             DescriptorReader reader(l.lock);
             return reader.parseDescriptor(l.system, controls, nullptr, name);
         }},
        {"OBJ mesh", [](const std::string& name) { return ObjMesh().loadObj(name); }},
        {"graph file",
         [](const std::string& name) {
             std::string why;
             return Graph().loadFile(name, why);
         }},
        {"volume",
         [](const std::string& name) {
             VolumeData volume;
             std::string error;
             return loadRawVolume(name, volume, error);
         }},
        {"vector file",
         [](const std::string& name) {
             VectorField field;
             return loadVectorFile(field, name);
         }},
        {"settings",
         [&](const std::string& name) {
             // The store takes a folder and not a file name, so the name is reached through a link
             // called settings.ini. The link must be there while the store is constructed and gone
             // before the next name, since creating it twice would throw.
             std::filesystem::create_symlink(name, dir.file("settings.ini"));
             const FileSettingsStore store(dir.file(""));
             std::filesystem::remove(dir.file("settings.ini"));
             double angle = 0;
             return readDouble(store, "angle", angle);
         }},
    };
    for (const Reader& r : readers)
        for (const std::string& name : {pipe, std::string("/dev/zero")}) {
            SCOPED_TRACE(r.what);
            SCOPED_TRACE(name);
            const auto started = std::chrono::steady_clock::now();
            EXPECT_FALSE(r.read(name));
            // This catches a reader that returns late. One that never returns does not reach this
            // line and shows as a test that does not end.
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        }
}

}  // namespace
