// Menu commands, the control panel, dropped files and the help commands.
#include "MainFrame.h"

#include "AboutBox.h"
#include "ControlDialog.h"
#include "DroppedFile.h"
#include "SceneViewControlPanel.h"
#include "ViewCanvas.h"
#include "ViewerApp.h"

#include <filesystem>

namespace {

// Help files lie in help/ beside the program.
std::string helpFile(const char* name)
{
    std::error_code failed;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    return (program.parent_path() / "help" / name).string();
}

}  // namespace

void MainFrame::onMenu(wxCommandEvent& event)
{
    if (!started_)
        return;
    if (int recent = menus_.recentFileIndex(event.GetId()); recent >= 0) {
        app_->openDocumentFile(app_->view.recentFiles.at(static_cast<std::size_t>(recent)));
        return;
    }
    int id = menus_.commandOf(event.GetId());
    if (auto shell = shellCommands_.find(id); shell != shellCommands_.end()) {
        (this->*shell->second)();
        return;
    }
    if (id != 0)
        app_->view.OnCommand(id);
}

void MainFrame::setMenuCheck(int id, bool checked)
{
    menus_.setCheck(id, checked);
}

void MainFrame::createControlPanel()
{
    SceneView& view = app_->view;
    if (!view.controlDialog)
        view.controlDialog = std::make_unique<ControlPanel>(view);
    panel_ = new ControlDialog(
        this, *view.controlDialog, [this](wxKeyEvent& event) { canvas_->keyDown(event); },
        [this](wxKeyEvent& event) { canvas_->keyUp(event); });
    // In the picture's top right corner, off the middle where the
    // particles usually are.
    wxPoint corner = canvas_->GetScreenPosition() + wxPoint(canvas_->GetSize().x, 0);
    panel_->Move(corner - wxPoint(panel_->GetSize().x + 16, -16));
}

void MainFrame::showControlPanel(bool show)
{
    if (!panel_)
        createControlPanel();
    if (show)
        panel_->showValues();
    panel_->Show(show);
}

void MainFrame::openDroppedFile(const std::string& path)
{
    if (!started_)
        return;
    SceneView& view = app_->view;
    if (!isDescriptorName(path))
        app_->openDocumentFile(path);
    else if (view.descriptorParser)
        view.ShowMessage("Already parsing an XML file.");
    else
        view.StartDescriptor(path);
    view.RequestRedraw();
}

void MainFrame::showHelpContents()
{
    platform_.openWithDesktop(helpFile("GranuluxHelp.html"));
}

void MainFrame::showShortcutKeys()
{
    platform_.openWithDesktop(helpFile("ShortcutKeys.html"));
}

void MainFrame::showAbout()
{
    showAboutBox(this);
}
