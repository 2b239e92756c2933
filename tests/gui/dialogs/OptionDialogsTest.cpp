// Every dialog the view asks for by id, built from its model as the window
// builds it: nothing cut off, the fields in the table's order. With
// $GUI_SHOTS set, a picture of each is saved there to be looked at.
#include "DialogWidgets.h"
#include "dialogs/DialogFactory.h"
#include "platform/wx/dialogs/ModelDialog.h"
#include "viewer/KeyCodes.h"
#include "viewer/SceneView.h"
#include "viewer/ScriptedPlatform.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <cstdlib>

namespace {

// The dialog as it is on the screen, into folder/name.png (with
// ImageMagick's import, which reads what the X server shows).
void savePicture(wxWindow& dialog, const std::string& folder, const std::string& name)
{
    wxRect at = dialog.GetScreenRect();
    std::string crop = std::to_string(at.width) + "x" + std::to_string(at.height) + "+" + std::to_string(at.x) + "+" +
        std::to_string(at.y);
    std::string command = "import -window root -crop " + crop + " '" + folder + "/" + name + ".png'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// Shows the dialog until the toolkit has laid it out and painted it.
void showSettled(wxDialog& dialog)
{
    dialog.Show();
    dialog.Raise();
    for (int i = 0; i < 50; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(20);
        dialog.Update();
    }
}

TEST(OptionDialogs, EveryDialogShowsAllItsControlsInTheTablesOrder)
{
    ScriptedPlatform platform;
    SceneView view{platform};
    const DialogId dialogs[] = {DialogId::Visibility,      DialogId::Positioner,        DialogId::ImageOptions,
                                DialogId::RandomFrame,     DialogId::SceneOptions,      DialogId::Bounds,
                                DialogId::InterfaceColors, DialogId::SurfaceMapOptions, DialogId::VectorScaler,
                                DialogId::VolumeOptions,   DialogId::AnalysisGraph,     DialogId::ColorGrid,
                                DialogId::ColorSplit,      DialogId::MemoryOptions,     DialogId::WallOptions};
    for (DialogId id : dialogs) {
        std::unique_ptr<DialogModel> model = makeDialogModel(id, view);
        ASSERT_NE(model, nullptr);
        SCOPED_TRACE(model->title());
        model->init();
        ModelDialog dialog(nullptr, *model);
        dialog.TransferDataToWindow();
        showSettled(dialog);

        std::vector<int> expected;
        const wxRect inside = dialog.GetClientRect();
        for (const DialogControl& control : model->controls()) {
            if (control.id == 0)
                continue;
            expected.push_back(control.id);
            wxWindow* widget = dialog.FindWindow(control.id);
            ASSERT_NE(widget, nullptr) << control.id;
            wxRect shown(dialog.ScreenToClient(widget->GetScreenPosition()), widget->GetSize());
            EXPECT_TRUE(inside.Contains(shown)) << control.id << " lies outside the dialog";
            // Typed text scrolls in its field; a caption must show whole.
            if (control.kind == ControlKind::Check || control.kind == ControlKind::Radio ||
                control.kind == ControlKind::Button) {
                EXPECT_GE(widget->GetSize().x, widget->GetBestSize().x) << control.id << " is cut off";
            }
        }
        std::vector<int> ids;
        std::vector<wxString> groups;
        tabOrder(dialog, ids, groups);
        EXPECT_EQ(ids, expected);
        if (const char* folder = std::getenv("GUI_SHOTS"))
            savePicture(dialog, folder, "dialog-" + std::to_string(static_cast<int>(id)));
        dialog.Hide();
    }
}

// The open Positioner shows what keys in the view changed, once the window
// is idle, and keeps what is typed in its angle field.
TEST(OptionDialogs, ThePositionerFollowsTheView)
{
    ScriptedPlatform platform;
    SceneView view{platform};
    std::unique_ptr<DialogModel> model = makeDialogModel(DialogId::Positioner, view);
    model->init();
    ModelDialog dialog(nullptr, *model);
    dialog.TransferDataToWindow();
    showSettled(dialog);
    const bool coneWas = widget<wxCheckBox>(dialog, 1016).GetValue();

    auto& conePosition = widget<wxRadioButton>(dialog, 1045);
    conePosition.SetValue(true);
    wxCommandEvent chosen(wxEVT_RADIOBUTTON, 1045);
    chosen.SetEventObject(&conePosition);
    conePosition.GetEventHandler()->ProcessEvent(chosen);
    widget<wxTextCtrl>(dialog, 1056).ChangeValue("12");

    view.KeyDown(Key::Escape);
    view.KeyDown('O');
    wxTheApp->ProcessIdle();
    EXPECT_TRUE(widget<wxRadioButton>(dialog, 1051).GetValue());
    EXPECT_FALSE(conePosition.GetValue());
    EXPECT_EQ(widget<wxCheckBox>(dialog, 1016).GetValue(), !coneWas);
    EXPECT_EQ(widget<wxTextCtrl>(dialog, 1056).GetValue(), "12");

    view.KeyDown(Key::NumpadDivide);
    wxTheApp->ProcessIdle();
    EXPECT_EQ(widget<wxCheckBox>(dialog, 1016).GetValue(), coneWas);
    dialog.Hide();
}

}  // namespace
