/*
 * Drives ModelDialog, which builds wxWidgets controls from a DialogModel's table, with models that
 * record what they were told. Values go from the model to the widgets when the dialog is
 * initialised or shown, and back before a model's rule runs, so the rule sees what was typed;
 * after a button's or a list's rule the widgets show the model again. The tests send events by
 * hand instead of running an event loop, and the main function here brings wxWidgets up before a
 * test makes a window.
 */
#include "platform/wx/dialogs/ModelDialog.h"
#include "DialogWidgets.h"
#include "dialogs/DialogModel.h"
#include "dialogs/NumberPrompt.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

constexpr int kName = 1011, kNote = 1084, kLightOn = 1038, kBright = 1037, kDefaults = 1127, kLinear = 1051,
              kLog = 1090, kScale = 1108;

// Every kind of control, a group box, lines of several controls, and a
// button that acts at once; it records what its rules saw.
class Sample : public DialogModel {
public:
    // The order of this table is what the layout test expects as tab order, so a control added
    // here must be added there too. The "Mapping Type:" label has no id and is left out of that
    // list.
    Sample()
        : DialogModel({
              {.id = kName, .kind = ControlKind::Edit, .label = "Name:"},
              {.id = kNote, .kind = ControlKind::ReadOnly},
              {.id = kLightOn, .kind = ControlKind::Check, .label = "Light 1", .group = "Lighting Parameters"},
              {.id = kBright,
               .kind = ControlKind::Edit,
               .label = "Bright",
               .group = "Lighting Parameters",
               .sameRow = true},
              {.id = kDefaults,
               .kind = ControlKind::Button,
               .label = "Load Default Lights",
               .group = "Lighting Parameters"},
              {.kind = ControlKind::Label, .label = "Mapping Type:"},
              {.id = kLinear, .kind = ControlKind::Radio, .label = "Linear"},
              {.id = kLog, .kind = ControlKind::Radio, .label = "Logarithmic", .sameRow = true},
              {.id = kScale, .kind = ControlKind::Slider, .label = "Scale", .minimum = 1, .maximum = 500},
          })
    {
    }

    std::string title() const override { return "Sample Options"; }
    bool hasApply() const override { return true; }
    void onControl(int id) override
    {
        pressed.push_back(id);
        seenName = text(kName);
        // Changes the model, not the widgets: a test that finds "1.0" in the field has shown that
        // the dialog refreshes itself after the rule.
        setText(kBright, "1.0");
        setChecked(kLightOn, true);
    }
    bool onApply() override
    {
        ++applied;
        seenName = text(kName);
        return true;
    }
    bool onOk() override
    {
        seenName = text(kName);
        // Returning false refuses the values, which must keep the dialog open.
        return acceptOk;
    }

    std::vector<int> pressed;
    std::string seenName;
    int applied = 0;
    bool acceptOk = true;
};

TEST(ModelDialog, LaysTheTableOutInReadingOrderAndGroups)
{
    Sample model;
    ModelDialog dialog(nullptr, model);
    EXPECT_EQ(dialog.GetTitle(), "Sample Options");
    std::vector<int> ids;
    std::vector<wxString> groups;
    tabOrder(dialog, ids, groups);
    EXPECT_EQ(ids, (std::vector<int>{kName, kNote, kLightOn, kBright, kDefaults, kLinear, kLog, kScale}));
    const wxString lighting = "Lighting Parameters";
    // One entry for each id above, at the same index; an empty string means the control sits
    // outside a group box.
    EXPECT_EQ(groups, (std::vector<wxString>{"", "", lighting, lighting, lighting, "", "", ""}));

    EXPECT_TRUE(widget<wxTextCtrl>(dialog, kName).IsEditable());
    EXPECT_FALSE(widget<wxTextCtrl>(dialog, kNote).IsEditable());
    EXPECT_EQ(widget<wxSlider>(dialog, kScale).GetMin(), 1);
    EXPECT_EQ(widget<wxSlider>(dialog, kScale).GetMax(), 500);
    // Enter presses OK; Escape is Cancel.
    EXPECT_EQ(dialog.GetDefaultItem(), dialog.FindWindow(wxID_OK));
    EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
    EXPECT_NE(dialog.FindWindow(wxID_APPLY), nullptr);
}

TEST(ModelDialog, ShowsTheValuesAndApplyReadsWhatWasChanged)
{
    Sample model;
    model.setText(kName, "drum");
    model.setText(kNote, "No current file");
    model.setChecked(kLog, true);
    model.setPosition(kScale, 250);
    ModelDialog dialog(nullptr, model);
    // Fills the widgets from the model without putting the window on the screen.
    dialog.InitDialog();
    EXPECT_EQ(widget<wxTextCtrl>(dialog, kName).GetValue(), "drum");
    EXPECT_EQ(widget<wxTextCtrl>(dialog, kNote).GetValue(), "No current file");
    EXPECT_TRUE(widget<wxRadioButton>(dialog, kLog).GetValue());
    EXPECT_FALSE(widget<wxRadioButton>(dialog, kLinear).GetValue());
    EXPECT_EQ(widget<wxSlider>(dialog, kScale).GetValue(), 250);

    // These setters send no events, unlike a user's typing or clicking, so the model still holds
    // "drum" and 250 until Apply makes the dialog read all the widgets.
    widget<wxTextCtrl>(dialog, kName).ChangeValue("hopper");
    widget<wxRadioButton>(dialog, kLinear).SetValue(true);
    widget<wxSlider>(dialog, kScale).SetValue(300);
    widget<wxCheckBox>(dialog, kLightOn).SetValue(true);
    press(dialog, wxID_APPLY);
    EXPECT_EQ(model.applied, 1);
    EXPECT_EQ(model.seenName, "hopper");
    EXPECT_TRUE(model.checked(kLinear));
    // Choosing one radio button clears the other in the widgets, and both states must reach the
    // model, not just the newly set one.
    EXPECT_FALSE(model.checked(kLog));
    EXPECT_EQ(model.position(kScale), 300);
    EXPECT_TRUE(model.checked(kLightOn));
    EXPECT_TRUE(model.pressed.empty()) << "only buttons and controls marked so act at once";
}

TEST(ModelDialog, ButtonActsAtOnceOnTheTypedValues)
{
    Sample model;
    ModelDialog dialog(nullptr, model);
    dialog.InitDialog();
    widget<wxTextCtrl>(dialog, kName).ChangeValue("chute");
    press(dialog, kDefaults);
    // The vector also proves that the rule ran exactly once for the press.
    EXPECT_EQ(model.pressed, std::vector<int>{kDefaults});
    EXPECT_EQ(model.seenName, "chute");
    EXPECT_EQ(widget<wxTextCtrl>(dialog, kBright).GetValue(), "1.0") << "shown again after the button";
    EXPECT_TRUE(widget<wxCheckBox>(dialog, kLightOn).GetValue());
    EXPECT_EQ(model.applied, 0);
}

TEST(ModelDialog, OkEndsTheDialogOnlyWhenTheModelTakesTheValues)
{
    Sample model;
    model.setText(kName, "drum");
    ModelDialog dialog(nullptr, model);
    dialog.Show();
    EXPECT_EQ(widget<wxTextCtrl>(dialog, kName).GetValue(), "drum") << "filled as it opens";
    widget<wxTextCtrl>(dialog, kName).ChangeValue("run");
    // First OK is refused: the rule has seen "run" but the window stays. The second, with the same
    // text, is accepted and hides it.
    model.acceptOk = false;
    press(dialog, wxID_OK);
    EXPECT_EQ(model.seenName, "run");
    EXPECT_TRUE(dialog.IsShown());
    model.acceptOk = true;
    press(dialog, wxID_OK);
    EXPECT_FALSE(dialog.IsShown());
}

// A tool window: Close instead of OK and Cancel, and closing hides it so
// that it opens again as it was.
TEST(ModelDialog, AModelessModelHasCloseAndHidesOnIt)
{
    // Differs from Sample only in being modeless, so whatever changes in the buttons comes from
    // that one answer.
    struct Tool : Sample {
        bool modeless() const override { return true; }
    } model;
    ModelDialog dialog(nullptr, model);
    dialog.Show();
    EXPECT_EQ(dialog.FindWindow(wxID_OK), nullptr);
    EXPECT_EQ(dialog.FindWindow(wxID_CANCEL), nullptr);
    press(dialog, wxID_CLOSE);
    EXPECT_FALSE(dialog.IsShown());
    // Shown again after the Close button, so that the window's own close request is tried from the
    // same state.
    dialog.Show();
    dialog.Close();
    EXPECT_FALSE(dialog.IsShown());
    // The dialog lives on the stack, so closing must only hide it; wxWidgets' Destroy would have
    // it deleted a second time.
    EXPECT_FALSE(dialog.IsBeingDeleted());
}

TEST(ModelDialog, NumberPrompt)
{
    double value = 3;
    // The prompt writes its result through to this variable, so the variable must outlive the
    // prompt.
    NumberPrompt prompt("Particle ID", value);
    prompt.init();
    ModelDialog dialog(nullptr, prompt);
    dialog.InitDialog();
    EXPECT_EQ(dialog.GetTitle(), "Particle ID");
    EXPECT_EQ(widget<wxTextCtrl>(dialog, NumberPrompt::kPromptLine).GetValue(), "Input Particle ID:");
    auto& field = widget<wxTextCtrl>(dialog, NumberPrompt::kNumberField);
    // The field opens empty; the starting value 3 is not offered.
    EXPECT_EQ(field.GetValue(), "");
    field.ChangeValue("12abc");
    press(dialog, wxID_OK);
    // Only the leading number counts: "12abc" gives 12 and is not refused.
    EXPECT_EQ(value, 12);
}

}  // namespace

// GoogleTest takes its own flags out of argv before wxWidgets reads the rest. The application
// object must be set before wxEntryStart, which fails for instance without a display, and
// wxEntryCleanup deletes it, so windows may exist only between the two. Tests defined below this
// function run as well, since they register themselves before main is entered.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 1;
    int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}

// A list that acts at once enables a button by what it shows.
TEST(ModelDialog, ListActsAtOnceAndControlsFollowTheirEnabledState)
{
    constexpr int kSize = 1083, kCompression = 1085;
    class Sizes : public DialogModel {
    public:
        Sizes()
            : DialogModel({
                  {.id = kSize,
                   .kind = ControlKind::Choice,
                   .label = "Dimensions:",
                   .atOnce = true,
                   .entries = {"320 x 240", "640 x 480"}},
                  {.id = kCompression, .kind = ControlKind::Button, .label = "Set Compression"},
              })
        {
        }
        std::string title() const override { return "Sizes"; }
        void init() override
        {
            // -1 selects nothing, which the list later reports as wxNOT_FOUND.
            setSelection(kSize, -1);
            setEnabled(kCompression, false);
        }
        void onControl(int id) override
        {
            seen = selection(id);
            // Index 1 is the second entry, "640 x 480"; another choice turns the button off again.
            setEnabled(kCompression, seen == 1);
        }
        // Neither an index nor -1, so it shows that the rule has not yet run.
        int seen = -2;
    } model;
    model.init();
    ModelDialog dialog(nullptr, model);
    dialog.InitDialog();
    auto& list = widget<wxChoice>(dialog, kSize);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetString(1), "640 x 480");
    EXPECT_EQ(list.GetSelection(), wxNOT_FOUND);
    EXPECT_FALSE(widget<wxButton>(dialog, kCompression).IsEnabled());

    // SetSelection sends no event, so the one a user's choice would cause is built and sent by
    // hand.
    list.SetSelection(1);
    wxCommandEvent event(wxEVT_CHOICE, kSize);
    event.SetEventObject(&list);
    list.GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(model.seen, 1);
    EXPECT_TRUE(widget<wxButton>(dialog, kCompression).IsEnabled());
}
