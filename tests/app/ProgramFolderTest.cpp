/*
 * Checks where resourcePath looks for a file that belongs to the program. The first test builds a
 * small installation in a temporary folder and passes its bin folder in, so the result depends
 * only on the files placed there. The second uses the form without a folder and the real files
 * next to the test executable.
 */
#include "platform/ProgramFolder.h"
#include "SettingsTestSupport.h"

#include <fstream>

namespace {

// A program in <folder>/bin with its file beside it, in the installation's
// data folder, in both or in neither.
TEST(ProgramFolder, FilesAreLookedForBesideTheProgramThenInTheInstallation)
{
    enum Where { Beside, Installed };
    // The file beside the program wins when both exist. With neither, the path beside the program
    // is still returned, though nothing is there.
    const struct {
        const char* name;
        bool beside, installed;
        Where found;
    } cases[] = {
        {"band.bmp", true, false, Beside},
        {"band.bmp", false, true, Installed},
        {"band.bmp", true, true, Beside},
        {"band.bmp", false, false, Beside},
        {"help/ShortcutKeys.html", false, true, Installed},
        {"help/ShortcutKeys.html", true, true, Beside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.beside ? " beside" : "") + (c.installed ? " installed" : ""));
        TempFolder root;
        const std::filesystem::path bin = root.path() / "bin";
        const std::filesystem::path beside = bin / c.name;
        const std::filesystem::path installed = installedFilesFolder(bin) / c.name;
        // The folders are made for both places in each case, so only the presence of the file
        // itself can decide the result.
        for (const auto& [wanted, path] : {std::pair{c.beside, beside}, std::pair{c.installed, installed}}) {
            std::filesystem::create_directories(path.parent_path());
            if (wanted)
                std::ofstream(path) << "x";
        }
        EXPECT_EQ(resourcePath(bin, c.name), c.found == Beside ? beside : installed);
    }
}

// The build tree keeps everything beside the executables.
TEST(ProgramFolder, TheBuildTreeHasItsFilesBesideTheProgram)
{
    EXPECT_EQ(resourcePath("band.bmp"), programFolder() / "band.bmp");
    EXPECT_TRUE(std::filesystem::exists(resourcePath("band.bmp")));
    EXPECT_TRUE(std::filesystem::exists(resourcePath("help/GranuluxHelp.html")));
}

}  // namespace
