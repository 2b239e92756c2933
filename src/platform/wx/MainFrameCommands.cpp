// Menu commands, the control panel and dropped files.
#include "platform/wx/MainFrame.h"

#include "app/ViewerApp.h"
#include "dialogs/ControlPanel.h"
#include "dialogs/DialogFactory.h"
#include "platform/wx/ViewCanvas.h"
#include "platform/wx/dialogs/ControlDialog.h"
#include "platform/wx/dialogs/ModelDialog.h"

void MainFrame::onMenu(wxCommandEvent& event)
{
    if (!started_)
        return;
    if (int recent = menus_.recentFileIndex(event.GetId()); recent >= 0) {
        app_->openDocumentFile(app_->view.recent.files.at(static_cast<std::size_t>(recent)));
        return;
    }
    int id = menus_.commandOf(event.GetId());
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
    // The view owns the model: the model works on the view and must not outlive it.
    auto model = std::make_unique<ControlPanel>(view);
    panel_ = new ControlDialog(
        this, *model, [this](wxKeyEvent& event) { canvas_->keyDown(event); },
        [this](wxKeyEvent& event) { canvas_->keyUp(event); });
    view.controlDialog = std::move(model);
    // In the picture's bottom right corner: off the middle where the
    // particles usually are, and off the marked particles' values at the
    // top right and the frame and messages at the bottom left.
    wxPoint corner = canvas_->GetScreenPosition() + wxPoint(canvas_->GetSize().x, canvas_->GetSize().y);
    panel_->Move(corner - wxPoint(panel_->GetSize().x + 16, panel_->GetSize().y + 16));
}

void MainFrame::showControlPanel(bool show)
{
    if (!panel_)
        createControlPanel();
    if (show)
        panel_->showValues();
    panel_->Show(show);
}

void MainFrame::runDialog(DialogId dialog)
{
    std::unique_ptr<DialogModel> model = makeDialogModel(dialog, app_->view);
    // Recording turned on or off changes the panel's Start into Record.
    if (runModelDialog(this, *model) && panel_) {
        app_->view.controlDialog->refresh();
        panel_->showValues();
    }
}

void MainFrame::showToolWindow(DialogId tool, bool show)
{
    ToolWindow& window = tools_[tool];
    if (!window.dialog && tool == DialogId::GradientEditor)
        window = makeGradientEditor();
    if (!window.dialog) {
        window.model = makeDialogModel(tool, app_->view);
        window.dialog = new ModelDialog(this, *window.model);
    }
    if (show) {
        window.model->init();
        window.dialog->TransferDataToWindow();
    }
    window.dialog->Show(show);
}

void MainFrame::drawNow()
{
    if (started_ && !IsIconized() && app_->drawNow(*canvas_) == ViewerApp::Pass::Failed) {
        exitCode_ = 1;
        Close(true);
    }
}

void MainFrame::openDroppedFile(const std::string& path)
{
    if (started_)
        app_->openDroppedFile(path);
}
