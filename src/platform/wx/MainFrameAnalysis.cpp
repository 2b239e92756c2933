// The analysis dialogs and graph windows.
#include "platform/wx/MainFrame.h"

#include "analysis/Gradient.h"
#include "app/ViewerApp.h"
#include "dialogs/DialogGradient.h"
#include "platform/wx/GraphFrame.h"
#include "platform/wx/ViewCanvas.h"
#include "platform/wx/dialogs/GradientControl.h"
#include "platform/wx/dialogs/ModelDialog.h"
#include "render/GraphWindow.h"

#include <memory>

// The callback gives the strip its GradientControl and every other control it is asked for a
// ColourSwatch.
MainFrame::ToolWindow MainFrame::makeGradientEditor()
{
    // The model lives on the heap, so the reference given to the dialog and the callback stays
    // good when the pointer moves into window.model.
    auto editor = std::make_unique<DialogGradient>(app_->view, currentGradient());
    DialogGradient& model = *editor;
    auto widgets = [&model](wxWindow* parent, const DialogControl& control, wxSize size) -> wxWindow* {
        if (control.id == DialogGradient::kStrip)
            return new GradientControl(parent, control.id, size, model, currentGradient());
        return new ColourSwatch(parent, control.id, size, model);
    };
    ToolWindow window;
    window.dialog = new ModelDialog(this, model, widgets);
    window.model = std::move(editor);
    return window;
}

// An opened window is owned by the app's graphWindows list. A null result from open leads to a
// message instead, and the view's context is made current again in both cases.
void MainFrame::openGraphWindow(const Graph& graph, int width, int height, double textHeight)
{
    if (auto window = GraphFrame::open(this, platform_, graph, width, height, textHeight))
        app_->graphWindows.push_back(std::move(window));
    else
        platform_.messageBox("Granulux", "No GL context for a graph window.");
    // Drawing goes on in the view's context.
    canvas_->makeCurrent();
}
