#include "dialogs/DialogGradient.h"

#include "analysis/Gradient.h"
#include "viewer/SceneViewSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using D = DialogGradient;

// An editor on a gradient of its own with a strip 200 pixels wide, so that
// a stop at position p sits at pixel 200 p.
class DialogGradientTest : public SceneViewTest {
protected:
    DialogGradientTest() { gradient.setPreset(GradientPreset::Spectrum); }

    D& open()
    {
        editor.emplace(view, gradient);
        editor->init();
        editor->setStripSize(200, 40);
        return *editor;
    }

    std::vector<double> positions() const
    {
        std::vector<double> p;
        for (const GradientStop& s : gradient.stops())
            p.push_back(s.position);
        return p;
    }

    Gradient gradient;
    std::optional<D> editor;
};

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST_F(DialogGradientTest, OpensOnTheGradientsTableAndStops)
{
    D& e = open();
    EXPECT_EQ(e.text(D::kCount), "2048");
    EXPECT_EQ(e.stopPositions(), (std::vector<double>{0, 0.33, 0.66, 1}));
    EXPECT_EQ(e.stopIds(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(e.currentColour(), (Vec3{0, 0, 0}));
    Gradient fresh;
    fresh.addStop(0, 1, 1, 1);
    D untabled(view, fresh);
    EXPECT_EQ(fresh.colourCount(), 1024);
    EXPECT_EQ(untabled.colourCount(), 1024);
}

// An editor kept open follows stops replaced elsewhere (a preset chosen
// from the View menu): a drag where Spectrum had a stop but Greyscale has
// none moves nothing, and Remove removes the stop under the pointer.
TEST_F(DialogGradientTest, AKeptEditorFollowsAPresetChosenElsewhere)
{
    D& e = open();
    gradient.setPreset(GradientPreset::Greyscale);
    EXPECT_FALSE(e.mouseDown(66, 20));  // Spectrum's 0.33 stop, not Greyscale's
    EXPECT_EQ(e.stopPositions(), (std::vector<double>{0, 1}));
    EXPECT_EQ(positions(), (std::vector<double>{0, 1}));
    e.setChecked(D::kRemove, true);
    e.onControl(D::kRemove);
    EXPECT_FALSE(e.mouseDown(200, 20));
    EXPECT_EQ(positions(), (std::vector<double>{0}));
    gradient.setPreset(GradientPreset::Thermal);
    e.init();  // opened again
    EXPECT_EQ(e.stopPositions(), positions());

    // The open window's strip shows a preset as soon as it is chosen.
    EXPECT_FALSE(e.follow());
    gradient.setPreset(GradientPreset::Greyscale);
    EXPECT_TRUE(e.follow());
    EXPECT_EQ(e.stopPositions(), (std::vector<double>{0, 1}));
}

// The program's gradient is Spectrum from the start, whatever opens it first.
TEST_F(DialogGradientTest, TheProgramsGradientStartsAsSpectrum)
{
    const Vec3 low = currentGradient().lookup(0), high = currentGradient().lookup(1);
    EXPECT_EQ(low, (Vec3{0, 0, 1}));
    EXPECT_EQ(high.x, 1.0f);
    EXPECT_EQ(high.y, 0.0f);
    EXPECT_LT(high.z, 0.01f);
}

// Within 8 pixels, the first stop in the arrays' order wins, and a drag
// keeps the dragged stop's place in the arrays though it passes others.
TEST_F(DialogGradientTest, DragMovesTheFirstStopWithinReach)
{
    D& e = open();
    EXPECT_FALSE(e.mouseDown(100, 20));  // no stop near 100
    EXPECT_EQ(e.editMode(), D::EditMode::Idle);
    EXPECT_TRUE(e.mouseDown(74, 20));  // 0.33 is at 66
    EXPECT_EQ(e.editMode(), D::EditMode::Dragging);
    frameCacheValid = true;
    e.mouseMove(150, 20);
    EXPECT_FALSE(frameCacheValid);
    EXPECT_EQ(e.stopPositions()[1], 0.75);
    EXPECT_EQ(e.stopIds()[1], 4);
    EXPECT_EQ(positions(), (std::vector<double>{0, 0.66, 0.75, 1}));
    EXPECT_EQ(e.text(D::kPositionReadout), "Index: 0.7500");
    EXPECT_EQ(e.text(D::kColourReadout), "Color: R 000 G 255 B 000");  // the dragged stop's
    // Left of the strip: nothing; beyond its right end: stays inside.
    e.mouseMove(-30, 20);
    e.mouseMove(260, 20);
    EXPECT_EQ(e.stopPositions()[1], 0.75);
    e.mouseMove(200, 20);
    e.mouseMove(230, 20);
    EXPECT_EQ(e.stopPositions()[1], 1);
    e.mouseUp();
    EXPECT_EQ(e.editMode(), D::EditMode::Idle);
    EXPECT_EQ(e.text(D::kPositionReadout), "");
    // Two stops now at 200: the one first in the arrays is taken, here the
    // moved one (index 1), not the one last in position order.
    EXPECT_TRUE(e.mouseDown(196, 20));
    e.mouseMove(20, 20);
    EXPECT_EQ(e.stopPositions(), (std::vector<double>{0, 0.1, 0.66, 1}));
}

TEST_F(DialogGradientTest, HoverShowsTheColourUnderThePointer)
{
    D& e = open();
    e.mouseMove(0, 5);
    EXPECT_EQ(e.text(D::kPositionReadout), "Index: 0.000");
    EXPECT_EQ(e.text(D::kColourReadout), "Color: R 000 G 000 B 255");
    e.mouseMove(200, 5);
    EXPECT_EQ(e.text(D::kColourReadout), "Color: R 255 G 000 B 000");
    e.mouseMove(201, 5);  // outside: the readouts stay
    EXPECT_EQ(e.text(D::kPositionReadout), "Index: 1.000");
}

TEST_F(DialogGradientTest, AddAndRemoveAreArmedByTheirButtons)
{
    D& e = open();
    platform.colourAnswers = {{1, 1, 1}};
    e.onControl(D::kPickColor);
    EXPECT_EQ(e.currentColour(), (Vec3{1, 1, 1}));

    e.setChecked(D::kAdd, true);
    e.onControl(D::kAdd);
    EXPECT_EQ(e.editMode(), D::EditMode::AddPending);
    e.setChecked(D::kRemove, true);
    e.onControl(D::kRemove);  // Remove takes over
    EXPECT_EQ(e.editMode(), D::EditMode::RemovePending);
    EXPECT_FALSE(e.checked(D::kAdd));
    EXPECT_FALSE(e.mouseDown(100, 20));  // no stop there: stays armed
    EXPECT_EQ(e.editMode(), D::EditMode::RemovePending);
    EXPECT_FALSE(e.mouseDown(5, 39));
    EXPECT_EQ(e.editMode(), D::EditMode::Idle);
    EXPECT_FALSE(e.checked(D::kRemove));
    EXPECT_EQ(positions(), (std::vector<double>{0.33, 0.66, 1}));
    EXPECT_EQ(e.stopIds(), (std::vector<int>{1, 2, 3}));

    e.setChecked(D::kAdd, true);
    e.onControl(D::kAdd);
    EXPECT_FALSE(e.mouseDown(0, 41));  // below the strip: nothing
    EXPECT_EQ(e.editMode(), D::EditMode::AddPending);
    EXPECT_FALSE(e.mouseDown(0, 0));
    EXPECT_EQ(positions(), (std::vector<double>{0, 0.33, 0.66, 1}));
    EXPECT_EQ(e.stopPositions().back(), 0);
    EXPECT_EQ(gradient.lookup(0), (Vec3{1, 1, 1}));
    EXPECT_FALSE(e.checked(D::kAdd));
}

TEST_F(DialogGradientTest, EveryStopCanBeRemoved)
{
    D& e = open();
    for (int i = 0; i < 4; ++i) {
        e.onControl(D::kRemove);
        e.setChecked(D::kRemove, true);
        e.onControl(D::kRemove);
        e.mouseDown(static_cast<int>(200 * e.stopPositions()[0]), 20);
    }
    EXPECT_TRUE(gradient.stops().empty());
    EXPECT_EQ(gradient.colourCount(), 2048);
    EXPECT_EQ(gradient.lookup(0.5), (Vec3{1, 1, 1}));
}

TEST_F(DialogGradientTest, CountIsTakenOnEveryUsableKeystroke)
{
    D& e = open();
    const std::pair<const char*, int> typed[] = {{"5", 5},  {"50", 50},       {"", 50},   {"-3", 50}, {"0", 50},
                                                 {"x", 50}, {"16777217", 50}, {"7.9", 7}, {"1", 1}};
    for (const auto& [text, count] : typed) {
        SCOPED_TRACE(text);
        e.setText(D::kCount, text);
        e.onControl(D::kCount);
        EXPECT_EQ(gradient.colourCount(), count);
        EXPECT_EQ(e.colourCount(), count);
    }
}

TEST_F(DialogGradientTest, LoadAndSaveRoundTrip)
{
    D& e = open();
    e.setText(D::kCount, "5");
    e.onControl(D::kCount);
    platform.fileAnswers = {dir.file("mine")};
    e.onControl(D::kSave);
    EXPECT_EQ(platform.filePrompts.back().title, "Save Gradient to File");
    EXPECT_EQ(platform.filePrompts.back().folder, D::gradientsFolder());
    EXPECT_EQ(platform.filePrompts.back().filters[0].description, "Gradient Files");
    EXPECT_EQ(readAll(dir.file("mine.rgb")), "4 0 0 0 1 0.33 0 1 0 0.66 1 1 0 1 1 0 0 ");

    gradient.setPreset(GradientPreset::Greyscale);
    platform.fileAnswers = {dir.file("mine.rgb")};
    e.onControl(D::kLoad);
    EXPECT_EQ(platform.filePrompts.back().title, "Load Gradient from File");
    EXPECT_EQ(gradient.toText(), "4 0 0 0 1 0.33 0 1 0 0.66 1 1 0 1 1 0 0 ");
    EXPECT_EQ(gradient.colourCount(), 5);  // the count in the edit
    EXPECT_EQ(e.stopIds(), (std::vector<int>{0, 1, 2, 3}));
}

// The Part's rules for what files hold; a file that cannot be opened at
// all keeps the gradient and says so.
TEST_F(DialogGradientTest, LoadBadFiles)
{
    D& e = open();
    struct Case {
        const char* name;
        const char* text;
        std::size_t stops;
    };
    const Case cases[] = {
        {"no stops", "0 ", 0},
        {"count beyond the stops", "3 0 1 0 0 1 0 1 0 ", 2},
        {"positions outside [0, 1]", "2 -1 1 0 0 2 0 0 1 ", 2},
        {"NaN colour", "2 0 1 0 0 1 nan 0 0 ", 1},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.fileAnswers = {dir.write("g.rgb", c.text)};
        e.onControl(D::kLoad);
        EXPECT_EQ(gradient.stops().size(), c.stops);
        EXPECT_EQ(e.stopIds().size(), c.stops);
        ASSERT_EQ(gradient.colourCount(), 2048);
        for (double v : {0.0, 0.5, 1.0}) {
            Vec3 colour = gradient.lookup(v);
            for (float component : {colour.x, colour.y, colour.z})
                EXPECT_TRUE(component >= 0 && component <= 1);
        }
    }
    gradient.setPreset(GradientPreset::Thermal);
    platform.fileAnswers = {dir.file("missing.rgb")};
    e.onControl(D::kLoad);
    EXPECT_EQ(gradient.stops().size(), 4u);
    ASSERT_EQ(platform.messageBoxes.size(), 1u);
    EXPECT_NE(platform.messageBoxes[0].second.find("cannot be opened"), std::string::npos);
}
