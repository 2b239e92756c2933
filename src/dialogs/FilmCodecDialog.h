#pragma once

#include "dialogs/DialogModel.h"
#include "output/FilmEncoder.h"

#include <string>
#include <vector>

// "Film Compression": which of the encoders that the film's container takes
// writes it, and at what quality where the encoder has a quality setting.
// OK stores the choice; Cancel leaves it as it was.
class FilmCodecDialog : public DialogModel {
public:
    enum Control {
        kCodec = 1,
        kQuality = 2,
    };

    FilmCodecDialog(const std::string& fileName, std::vector<FilmCodec> codecs, FilmCodecChoice& choice);

    std::string title() const override { return "Film Compression"; }
    void init() override;
    void onControl(int id) override;
    bool onOk() override;

private:
    void showQuality();

    std::vector<FilmCodec> codecs_;
    FilmCodecChoice& choice_;
};
