/*
 * Checks the dialog that sets how a view saves images and films, against a scripted platform that
 * answers its prompts and records them. init() fills the fields from the view; Browse, Set
 * Compression and the size list change the view's film writer or image saver at once, while the
 * check boxes and typed fields wait for onOk(). The last test covers parseWholeNumber, which needs
 * no view.
 */
#include "dialogs/ImageDialog.h"

#include "app/SettingsTestSupport.h"
#include "viewer/SceneViewSupport.h"

#include <filesystem>

namespace {

// The dialog on a view whose film is small and goes to a fresh folder.
class ImageDialogTest : public SceneViewTest {
protected:
    // The dialog member is built before this body runs, so it cannot have seen these values at
    // construction; the tests call init() to bring them into the fields.
    ImageDialogTest()
    {
        view.settingsStore = &store;
        view.aviWriter.setSize(320, 240);
        view.aviWriter.setFileName(dir.file("film.avi"));
    }

    // Opens the film as Browse does, with `name` chosen.
    void browseFilm(const std::string& name)
    {
        // Assigning the list, not appending to it, leaves just this one answer for the next file
        // prompt.
        platform.fileAnswers = {dir.file(name)};
        dialog.onControl(ImageDialog::kBrowseFilm);
    }

    RecordingStore store;
    ImageDialog dialog{view};
};

}  // namespace

TEST_F(ImageDialogTest, ShowsTheViewsValues)
{
    view.imageSaver.setFileNumber(7);
    view.imageSaver.setAsciiDump(true);
    view.options.recordFrames = true;
    view.aviWriter.setFrameRate(24);
    dialog.init();
    EXPECT_EQ(dialog.text(ImageDialog::kBaseName), "temp");
    EXPECT_EQ(dialog.text(ImageDialog::kFileNumber), "7");
    EXPECT_TRUE(dialog.checked(ImageDialog::kAsciiDump));
    EXPECT_EQ(dialog.text(ImageDialog::kFrameRate), "24");
    // The writer already has a file name from the fixture, but no film is open, so the dialog
    // names none and keeps Set Compression disabled.
    EXPECT_EQ(dialog.text(ImageDialog::kFilmName), "No current file");
    EXPECT_FALSE(dialog.enabled(ImageDialog::kSetCompression));
    EXPECT_EQ(dialog.selection(ImageDialog::kFilmSize), 0);
    EXPECT_TRUE(dialog.checked(ImageDialog::kRecordFrames));
    EXPECT_TRUE(dialog.checked(ImageDialog::kSaveImageFiles));
    EXPECT_FALSE(dialog.checked(ImageDialog::kSaveAviFrames));
}

TEST_F(ImageDialogTest, SizeListShowsOnlyItsOwnSizes)
{
    // Width and height must both match in that order: 320x480 is entry 1, while the same numbers
    // swapped, 480x320, match nothing and give -1.
    const struct {
        int width, height, entry;
    } cases[] = {{1024, 768, 4}, {320, 480, 1}, {512, 512, -1}, {480, 320, -1}};
    for (const auto& c : cases) {
        view.aviWriter.setSize(c.width, c.height);
        dialog.init();
        EXPECT_EQ(dialog.selection(ImageDialog::kFilmSize), c.entry) << c.width << "x" << c.height;
    }
}

// Browse makes the film at once: the name with a film's ending, the rate
// typed so far, the codec asked for.
TEST_F(ImageDialogTest, BrowseForAFilmOpensItAtOnce)
{
    dialog.init();
    // The rate is typed but never confirmed with OK; Browse uses it all the same, and 0 is raised
    // to 1, the rate expected below.
    dialog.setText(ImageDialog::kFrameRate, "0");
    browseFilm("run");
    ASSERT_EQ(platform.filePrompts.size(), 1u);
    EXPECT_EQ(platform.filePrompts[0].title, "Save to AVI File");
    ASSERT_EQ(platform.filePrompts[0].filters.size(), 3u);
    EXPECT_EQ(platform.filePrompts[0].filters[0].pattern, "*.avi");
    EXPECT_EQ(platform.filePrompts[0].filters[1].pattern, "*.mp4");
    EXPECT_EQ(platform.filePrompts[0].filters[2].pattern, "*.mkv");
    EXPECT_TRUE(view.aviWriter.isOpen());
    EXPECT_EQ(view.aviWriter.fileName(), dir.file("run.avi"));
    EXPECT_EQ(view.aviWriter.frameRate(), 1);
    EXPECT_EQ(dialog.text(ImageDialog::kFilmName), dir.file("run.avi"));
    EXPECT_TRUE(dialog.enabled(ImageDialog::kSetCompression));
    EXPECT_EQ(platform.codecPrompts, std::vector<std::string>{dir.file("run.avi")});

    // A name that already has a film's ending is kept as it is, and the new film takes the place
    // of the one still open.
    browseFilm("run.mkv");
    EXPECT_EQ(view.aviWriter.fileName(), dir.file("run.mkv"));
    EXPECT_TRUE(view.aviWriter.isOpen());
}

// The prompt checked the name as typed: a film that takes the ending and
// would replace a file asks first. No chooses again; Yes replaces it.
TEST_F(ImageDialogTest, AFilmNamedWithoutItsEndingAsksBeforeReplacing)
{
    dialog.init();
    // The text is nine bytes long; the size check below uses that to show that answering No left
    // the file untouched.
    dir.write("clip.avi", "57 frames");
    // The first answer becomes clip.avi, which exists, so a question follows. No yes is queued,
    // which counts as No, and the second file prompt takes "other", giving other.avi without a
    // further question.
    platform.fileAnswers = {dir.file("clip"), dir.file("other")};
    dialog.onControl(ImageDialog::kBrowseFilm);
    std::string question = "\"";
    question.append(dir.file("clip.avi")).append("\" already exists. Do you want to replace it?");
    EXPECT_EQ(platform.questions, std::vector<std::string>{question});
    EXPECT_EQ(platform.filePrompts.size(), 2u);
    EXPECT_EQ(std::filesystem::file_size(dir.file("clip.avi")), 9u);
    EXPECT_EQ(view.aviWriter.fileName(), dir.file("other.avi"));

    // With a yes queued, the same name brings the second question and then opens the film over the
    // old file.
    platform.yesNoAnswers = {true};
    browseFilm("clip");
    EXPECT_EQ(platform.questions.size(), 2u);
    EXPECT_EQ(view.aviWriter.fileName(), dir.file("clip.avi"));
    EXPECT_TRUE(view.aviWriter.isOpen());

    browseFilm("clip.avi");  // the prompt itself asked about this name
    EXPECT_EQ(platform.questions.size(), 2u);
}

TEST_F(ImageDialogTest, CancelledCodecLeavesNoFilmAndSaysSo)
{
    dialog.init();
    // The platform now turns the codec prompt down. The film must not open, and no empty file may
    // stay behind; the status line carries the reason.
    platform.chooseCodec = false;
    browseFilm("run.avi");
    EXPECT_FALSE(view.aviWriter.isOpen());
    EXPECT_EQ(dialog.text(ImageDialog::kFilmName), "No current file");
    EXPECT_FALSE(dialog.enabled(ImageDialog::kSetCompression));
    EXPECT_NE(view.status.text.find("No codec chosen"), std::string::npos) << view.status.text;
    EXPECT_FALSE(std::filesystem::exists(dir.file("run.avi")));
}

TEST_F(ImageDialogTest, SetCompressionAndSizeActAtOnce)
{
    dialog.init();
    browseFilm("run.avi");
    dialog.onControl(ImageDialog::kSetCompression);
    // One prompt came from Browse and one from the button; the film is open again after the
    // second.
    EXPECT_EQ(platform.codecPrompts.size(), 2u);
    EXPECT_TRUE(view.aviWriter.isOpen());

    // Entry 3 is 800x600. Taking a new size closes the open film, so its name goes and Set
    // Compression is disabled again.
    dialog.setSelection(ImageDialog::kFilmSize, 3);
    dialog.onControl(ImageDialog::kFilmSize);
    EXPECT_FALSE(view.aviWriter.isOpen());
    EXPECT_EQ(view.aviWriter.width(), 800);
    EXPECT_EQ(view.aviWriter.height(), 600);
    EXPECT_EQ(dialog.text(ImageDialog::kFilmName), "No current file");
    EXPECT_FALSE(dialog.enabled(ImageDialog::kSetCompression));
}

// Browse for the images' name acts at once; Cancel does not take it back.
TEST_F(ImageDialogTest, ImagesBrowseActsAtOnce)
{
    dialog.init();
    platform.fileAnswers = {dir.file("shots/run")};
    dialog.onControl(ImageDialog::kBrowseImages);
    EXPECT_EQ(platform.filePrompts.at(0).title, "Select Save Path/Filename");
    // The chosen path is taken as it is, with no ending added, unlike a film's name.
    EXPECT_EQ(view.imageSaver.baseName(), dir.file("shots/run"));
    EXPECT_EQ(dialog.text(ImageDialog::kBaseName), dir.file("shots/run"));
}

TEST_F(ImageDialogTest, OkAppliesEveryField)
{
    dialog.init();
    dialog.setChecked(ImageDialog::kRecordFrames, true);
    dialog.setChecked(ImageDialog::kSaveImageFiles, false);
    dialog.setChecked(ImageDialog::kSaveAviFrames, true);
    dialog.setChecked(ImageDialog::kAsciiDump, true);
    // Text without a number at its start reads as 0, so the file number ends at 0 instead of OK
    // being refused.
    dialog.setText(ImageDialog::kFileNumber, "abc");
    dialog.setText(ImageDialog::kBaseName, "frames/run");
    EXPECT_TRUE(dialog.onOk());
    EXPECT_TRUE(view.options.recordFrames);
    EXPECT_FALSE(view.options.saveImageFiles);
    EXPECT_TRUE(view.options.saveAviFrames);
    EXPECT_TRUE(view.imageSaver.asciiDump());
    EXPECT_EQ(view.imageSaver.fileNumber(), 0);
    EXPECT_EQ(view.imageSaver.baseName(), "frames/run");
    // OK also writes the base name to the settings store, from which readLastSave gets it back.
    EXPECT_EQ(readLastSave(store), "frames/run");
    // Without an open film the window keeps its size.
    EXPECT_TRUE(platform.resizes.empty());
}

// A new rate typed with the film open starts the film anew (asking for the
// codec again), and the view is sized to the film.
TEST_F(ImageDialogTest, OkWithAnOpenFilmAppliesItsRateAndSizesTheView)
{
    dialog.init();
    browseFilm("run.avi");
    // The rate differs from the one the film was opened with, so OK has to reopen it: the second
    // codec prompt is the sign of that.
    dialog.setText(ImageDialog::kFrameRate, "30");
    EXPECT_TRUE(dialog.onOk());
    EXPECT_TRUE(view.aviWriter.isOpen());
    EXPECT_EQ(view.aviWriter.frameRate(), 30);
    EXPECT_EQ(platform.codecPrompts.size(), 2u);
    EXPECT_EQ(platform.resizes, (std::vector<std::pair<int, int>>{{320, 240}}));

    // Nothing changed: the film stays as it is.
    ImageDialog again(view);
    // A second dialog on the same view loads the rate 30 that is now in force. OK then finds no
    // difference, so the count of codec prompts stays at 2.
    again.init();
    EXPECT_TRUE(again.onOk());
    EXPECT_EQ(platform.codecPrompts.size(), 2u);
}

TEST(ParseWholeNumber, TakesTheNumberAtTheStart)
{
    // Leading blanks and a sign are accepted and trailing text is ignored, so " 7 fps" gives 7. A
    // number too large for an int gives 0, not the nearest int.
    const struct {
        const char* text;
        int value;
    } cases[] = {{"42", 42}, {" 7 fps", 7}, {"+3", 3}, {"-5", -5}, {"abc", 0}, {"", 0}, {"99999999999", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(parseWholeNumber(c.text), c.value) << c.text;
}
