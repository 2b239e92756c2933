/*
 * Checks how the codec dialog turns a list of codecs and a FilmCodecChoice into its list entry and
 * quality slider, and how OK writes them back. The dialog works on the caller's choice: init()
 * reads it, onControl() adjusts the slider after the list changes, and onOk() stores the result or
 * refuses.
 */
#include "dialogs/FilmCodecDialog.h"

#include <gtest/gtest.h>

namespace {

// The flag at the end of an entry decides whether the quality slider is enabled for that codec.
const std::vector<FilmCodec> kCodecs = {
    {"mjpeg", "Motion JPEG", true},
    {"ffv1", "FFV1 (lossless)", false},
    {"rawvideo", "Uncompressed", false},
};

}  // namespace

TEST(FilmCodecDialog, StartsAtTheGivenCodecOrTheFirst)
{
    const struct {
        const char* given;
        int entry;
        bool qualityEnabled;
    } cases[] = {{"ffv1", 1, false}, {"mjpeg", 0, true}, {"libx264", 0, true}};
    for (const auto& c : cases) {
        FilmCodecChoice choice{c.given, 40};
        FilmCodecDialog dialog("/runs/drum.avi", kCodecs, choice);
        dialog.init();
        EXPECT_EQ(dialog.selection(FilmCodecDialog::kCodec), c.entry) << c.given;
        EXPECT_EQ(dialog.enabled(FilmCodecDialog::kQuality), c.qualityEnabled) << c.given;
        EXPECT_EQ(dialog.position(FilmCodecDialog::kQuality), 40) << c.given;
    }
}

TEST(FilmCodecDialog, QualityFollowsTheCodecAndOkStoresTheChoice)
{
    FilmCodecChoice choice{"mjpeg", 75};
    FilmCodecDialog dialog("drum.avi", kCodecs, choice);
    dialog.init();
    // Setting the entry stands for the user's pick and onControl() for the notice of it, which is
    // where the slider is enabled or disabled.
    dialog.setSelection(FilmCodecDialog::kCodec, 2);
    dialog.onControl(FilmCodecDialog::kCodec);
    EXPECT_FALSE(dialog.enabled(FilmCodecDialog::kQuality));
    dialog.setSelection(FilmCodecDialog::kCodec, 0);
    dialog.onControl(FilmCodecDialog::kCodec);
    EXPECT_TRUE(dialog.enabled(FilmCodecDialog::kQuality));
    dialog.setPosition(FilmCodecDialog::kQuality, 90);
    ASSERT_TRUE(dialog.onOk());
    EXPECT_EQ(choice.codec, "mjpeg");
    EXPECT_EQ(choice.quality, 90);
}

// A container this FFmpeg has no encoder for: nothing to choose, and OK
// does not pretend otherwise.
TEST(FilmCodecDialog, NoCodecsRefusesOk)
{
    FilmCodecChoice choice{"mjpeg", 75};
    FilmCodecDialog dialog("drum.avi", {}, choice);
    dialog.init();
    EXPECT_EQ(dialog.selection(FilmCodecDialog::kCodec), -1);
    EXPECT_FALSE(dialog.onOk());
    EXPECT_EQ(choice.codec, "mjpeg");
}
