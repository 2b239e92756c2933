#include "dialogs/FilmCodecDialog.h"

#include <filesystem>
#include <utility>

namespace {

std::vector<std::string> descriptions(const std::vector<FilmCodec>& codecs)
{
    std::vector<std::string> entries;
    for (const FilmCodec& codec : codecs)
        entries.push_back(codec.description);
    return entries;
}

}  // namespace

FilmCodecDialog::FilmCodecDialog(const std::string& fileName, std::vector<FilmCodec> codecs, FilmCodecChoice& choice)
    : DialogModel({
          {.kind = ControlKind::Label,
           .label = "Compression for " + std::filesystem::path(fileName).filename().string() + ":"},
          {.id = kCodec,
           .kind = ControlKind::Choice,
           .label = "Codec:",
           .atOnce = true,
           .entries = descriptions(codecs)},
          {.id = kQuality, .kind = ControlKind::Slider, .label = "Quality:", .minimum = 1, .maximum = 100},
      }),
      codecs_(std::move(codecs)), choice_(choice)
{
}

// The codec given, or the first one offered when it is not among them.
void FilmCodecDialog::init()
{
    int selected = codecs_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < codecs_.size(); ++i) {
        if (codecs_[i].name == choice_.codec)
            selected = static_cast<int>(i);
    }
    setSelection(kCodec, selected);
    setPosition(kQuality, choice_.quality);
    showQuality();
}

// Lossless and uncompressed codecs have no quality to set.
void FilmCodecDialog::showQuality()
{
    int selected = selection(kCodec);
    setEnabled(kQuality, selected >= 0 && codecs_[selected].hasQuality);
}

void FilmCodecDialog::onControl(int id)
{
    if (id == kCodec)
        showQuality();
}

// Without a codec there is nothing to record with; Cancel is the way out.
bool FilmCodecDialog::onOk()
{
    int selected = selection(kCodec);
    if (selected < 0)
        return false;
    choice_.codec = codecs_[selected].name;
    choice_.quality = position(kQuality);
    return true;
}
