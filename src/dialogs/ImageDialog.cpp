/*
 * Carries the frame saving options between the dialog's fields and the view's image saver, film
 * writer and option flags. init reads them all, and onOk writes back the flags and the image
 * fields, and the film fields while a film is open. The buttons and the size list go through
 * onControl and change the shared writers straight away. Each completed film action ends in
 * showFilm, so the name shown and the Set Compression button follow the writer's real state. Film
 * writer failures are reported through the view and do not keep the dialog open.
 */
#include "dialogs/ImageDialog.h"

#include "output/FilmEncoder.h"
#include "viewer/SceneView.h"
#include "viewer/Settings.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <utility>

namespace {

// Only display text: onOk hands the name field to the writer only while a film is open, so this is
// not taken for a file name there.
constexpr const char* kNoFile = "No current file";
// Longer names are cut, as the field takes no more.
constexpr std::size_t kPathLength = 260;

// The text is what the list shows and the numbers are what the writer gets, so the two have to be
// changed together.
struct FilmSize {
    const char* text;
    int width, height;
};

constexpr std::array<FilmSize, 5> kFilmSizes{{
    {"320 x 240", 320, 240},
    {"320 x 480", 320, 480},
    {"640 x 480", 640, 480},
    {"800 x 600", 800, 600},
    {"1024 x 768", 1024, 768},
}};

// Entries keep the order of kFilmSizes, because init and chooseSize use the list index directly as
// an index into that table.
std::vector<std::string> sizeEntries()
{
    std::vector<std::string> entries;
    for (const FilmSize& size : kFilmSizes)
        entries.emplace_back(size.text);
    return entries;
}

// A name without a film's ending is written as AVI.
std::string withFilmEnding(std::string path)
{
    // "clip" becomes "clip.avi", while a name whose ending stands for a known container is left
    // alone.
    if (filmContainerFor(path).empty())
        path += ".avi";
    return path;
}

}  // namespace

// std::from_chars accepts a minus sign but neither blanks nor a plus, so those are stepped over
// first. For " +12 fps" the start moves past the blank and the plus, 12 is read, and the rest is
// ignored.
int parseWholeNumber(const std::string& text)
{
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return 0;
    if (text[start] == '+')
        ++start;
    int value = 0;
    auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // A lone "+" leaves an empty range and fails as invalid, and "99999999999" fails as out of
    // range for an int; both give 0.
    return error == std::errc() ? value : 0;
}

ImageDialog::ImageDialog(SceneView& view)
    : DialogModel({
          {.id = kSaveImageFiles, .kind = ControlKind::Check, .label = "Save to PNG Files"},
          {.kind = ControlKind::Label, .label = "Path to save images to:", .group = "Image Options"},
          {.id = kBaseName,
           .kind = ControlKind::Edit,
           .group = "Image Options",
           .width = 180,
           .maxLength = kPathLength},
          {.id = kBrowseImages,
           .kind = ControlKind::Button,
           .label = "Browse...",
           .group = "Image Options",
           .sameRow = true},
          {.id = kFileNumber,
           .kind = ControlKind::Edit,
           .label = "Current file number:",
           .group = "Image Options",
           .width = 34,
           .maxLength = kPathLength},
          {.id = kAsciiDump, .kind = ControlKind::Check, .label = "Dump ASCII Data", .group = "Image Options"},
          {.id = kSaveAviFrames, .kind = ControlKind::Check, .label = "Save to AVI File"},
          {.kind = ControlKind::Label, .label = "AVI Filename:", .group = "AVI Options"},
          {.id = kFilmName, .kind = ControlKind::ReadOnly, .group = "AVI Options", .width = 110},
          {.id = kBrowseFilm,
           .kind = ControlKind::Button,
           .label = "Browse...",
           .group = "AVI Options",
           .sameRow = true},
          {.id = kSetCompression,
           .kind = ControlKind::Button,
           .label = "Set Compression",
           .group = "AVI Options",
           .sameRow = true},
          {.id = kFrameRate,
           .kind = ControlKind::Edit,
           .label = "Frames per second:",
           .group = "AVI Options",
           .width = 40},
          {.id = kFilmSize,
           .kind = ControlKind::Choice,
           .label = "Dimensions:",
           .group = "AVI Options",
           .sameRow = true,
           .atOnce = true,
           .entries = sizeEntries()},
          {.id = kRecordFrames, .kind = ControlKind::Check, .label = "Automatically save each frame during playback"},
      }),
      view_(view)
{
}

void ImageDialog::init()
{
    const FrameImageWriter& images = view_.imageSaver;
    setText(kFileNumber, std::to_string(images.fileNumber()));
    setText(kBaseName, images.baseName());
    setChecked(kAsciiDump, images.asciiDump());
    setText(kFrameRate, std::to_string(view_.aviWriter.frameRate()));
    showFilm();
    // Stays -1 when the writer's size is not in the table, such as 1920 x 1080. The list then
    // shows no choice, and the writer keeps its size unless the user picks an entry.
    int selected = -1;
    for (std::size_t i = 0; i < kFilmSizes.size(); ++i) {
        if (kFilmSizes[i].width == view_.aviWriter.width() && kFilmSizes[i].height == view_.aviWriter.height())
            selected = static_cast<int>(i);
    }
    setSelection(kFilmSize, selected);
    setChecked(kRecordFrames, view_.options.recordFrames);
    setChecked(kSaveImageFiles, view_.options.saveImageFiles);
    setChecked(kSaveAviFrames, view_.options.saveAviFrames);
}

// The open film's name, and Set Compression only while there is one.
void ImageDialog::showFilm()
{
    const AviWriter& film = view_.aviWriter;
    setText(kFilmName, film.isOpen() ? film.fileName() : kNoFile);
    setEnabled(kSetCompression, film.isOpen());
}

void ImageDialog::onControl(int id)
{
    switch (id) {
    case kBrowseImages: browseImages(); break;
    case kBrowseFilm: browseFilm(); break;
    case kSetCompression:
        // reopen is tried only on an open film. showFilm follows on success and on failure alike,
        // so the fields match whatever state the writer was left in.
        if (view_.aviWriter.isOpen() && !view_.aviWriter.reopen())
            view_.ShowSaveFailure(view_.aviWriter.error());
        showFilm();
        break;
    case kFilmSize: chooseSize(); break;
    default: break;
    }
}

std::string ImageDialog::lastSaveFolder() const
{
    // The starting folder for both Browse buttons comes from the base name that onOk last stored.
    // A view without a settings store gives an empty string.
    return view_.settingsStore ? dialogFolder(readLastSave(*view_.settingsStore)) : std::string();
}

void ImageDialog::browseImages()
{
    std::string path;
    if (!view_.platform.askSaveFile("Select Save Path/Filename", {{"All Files", "*.*"}}, lastSaveFolder(), path))
        return;
    // Cut before use so that the image saver and the field hold the same text. The field has to be
    // updated too, because onOk passes it to the saver again and would otherwise bring back the
    // old name.
    path = path.substr(0, kPathLength);
    view_.imageSaver.setBaseName(path);
    setText(kBaseName, path);
}

void ImageDialog::browseFilm()
{
    const std::vector<FileFilter> filters = {{"AVI Files", "*.avi"},
                                             {"MP4 Files", "*.mp4"},
                                             {"Matroska Files", "*.mkv"}};
    std::string path;
    // Asks again until a name may be written. Cancelling the prompt returns before the field or
    // the writer is touched.
    do {
        if (!view_.platform.askSaveFile("Save to AVI File", filters, lastSaveFolder(), path))
            return;
    } while (!mayWriteFilm(path));
    // The order matters: applyFilmFields reads the name from this field and gives it to the
    // writer, and only then can openFilm open the new file.
    setText(kFilmName, withFilmEnding(path));
    applyFilmFields();
    openFilm();
}

// The file prompt asked about the name as typed; a film whose ending is
// added to it would replace another file without a question. No chooses again.
bool ImageDialog::mayWriteFilm(const std::string& typed)
{
    const std::string path = withFilmEnding(typed);
    std::error_code error;
    // An unchanged name was already covered by the file prompt. Typing "clip" while "clip.avi"
    // exists brings up the question below. The error_code form of exists does not throw; a path it
    // cannot examine counts as not existing.
    if (path == typed || !std::filesystem::exists(path, error))
        return true;
    std::string question = "\"";
    question += path;
    question += "\" already exists. Do you want to replace it?";
    return view_.platform.askYesNo("Save to AVI File", question);
}

void ImageDialog::applyFilmFields()
{
    // The rate goes first, and a refused rate skips the name, so at most one message is shown.
    AviWriter& film = view_.aviWriter;
    if (!film.setFrameRate(parseWholeNumber(text(kFrameRate))) || !film.setFileName(text(kFilmName)))
        view_.ShowSaveFailure(film.error());
}

void ImageDialog::openFilm()
{
    if (!view_.aviWriter.open())
        view_.ShowSaveFailure(view_.aviWriter.error());
    // Runs after a failed open too, so that a name put in the field beforehand does not stay there
    // as if its film were open.
    showFilm();
}

void ImageDialog::chooseSize()
{
    int entry = selection(kFilmSize);
    // -1 means that no entry is chosen, and it must not be used as an index into kFilmSizes.
    if (entry < 0)
        return;
    AviWriter& film = view_.aviWriter;
    // A film still open once the size is taken is closed here. A refused size and a failed close
    // share one message, and close is not tried after a refusal.
    bool finished = film.setSize(kFilmSizes[entry].width, kFilmSizes[entry].height);
    if (!finished || (film.isOpen() && !film.close()))
        view_.ShowSaveFailure(film.error());
    showFilm();
}

bool ImageDialog::onOk()
{
    view_.options.recordFrames = checked(kRecordFrames);
    view_.options.saveImageFiles = checked(kSaveImageFiles);
    view_.options.saveAviFrames = checked(kSaveAviFrames);
    view_.imageSaver.setAsciiDump(checked(kAsciiDump));
    view_.imageSaver.setFileNumber(parseWholeNumber(text(kFileNumber)));
    view_.imageSaver.setBaseName(text(kBaseName));
    // Remembered for lastSaveFolder, so the next Browse starts from this base name's folder.
    if (view_.settingsStore)
        writeLastSave(*view_.settingsStore, text(kBaseName));
    if (view_.aviWriter.isOpen()) {
        applyFilmFields();
        // Handing over the rate and name can leave the writer closed; it is then opened again
        // before the view is resized to the film's size.
        if (!view_.aviWriter.isOpen())
            openFilm();
        view_.platform.resizeView(view_.aviWriter.width(), view_.aviWriter.height());
    }
    return true;
}
