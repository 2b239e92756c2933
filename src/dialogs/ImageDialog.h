#pragma once

#include "dialogs/DialogModel.h"

#include <string>

class SceneView;

// "Image Saving Options": where saved frames go. The image files' base
// name, number and text dump, the film's file, frame rate and size, and
// the view's three save flags. The two Browse buttons, Set Compression and
// the size list act at once, even when the dialog is then cancelled.
class ImageDialog : public DialogModel {
public:
    enum Control {
        kBaseName = 1011,
        kFileNumber = 1012,
        kRecordFrames = 1016,
        kAsciiDump = 1017,
        kBrowseImages = 1018,
        kBrowseFilm = 1019,
        kFilmSize = 1083,
        kFilmName = 1084,
        kSetCompression = 1085,
        kFrameRate = 1086,
        kSaveAviFrames = 1087,
        kSaveImageFiles = 1088,
    };

    explicit ImageDialog(SceneView& view);

    std::string title() const override { return "Image Saving Options"; }
    void init() override;
    void onControl(int id) override;
    bool onOk() override;

private:
    void browseImages();
    void browseFilm();
    bool mayWriteFilm(const std::string& typed);
    void chooseSize();
    void applyFilmFields();
    void openFilm();
    void showFilm();
    std::string lastSaveFolder() const;

    SceneView& view_;
};

// The whole number at the start of a field ("12 fps" is 12); 0 when the
// text does not start with one or it is out of range.
int parseWholeNumber(const std::string& text);
