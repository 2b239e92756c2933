// Every dialog the view asks for by id, built from its model as the window
// builds it: nothing cut off, the fields in the table's order. With
// $GUI_SHOTS set, a picture of each is saved there to be looked at.
#include "DialogWidgets.h"
#include "dialogs/DialogFactory.h"
#include "platform/wx/dialogs/ModelDialog.h"
#include "viewer/SceneView.h"
#include "viewer/ScriptedPlatform.h"

#include <wx/app.h>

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
                                DialogId::ColorSplit,      DialogId::MemoryOptions};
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

}  // namespace
