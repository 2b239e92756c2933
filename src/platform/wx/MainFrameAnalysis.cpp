// The analysis dialogs and graph windows.
#include "platform/wx/MainFrame.h"

#include "app/ViewerApp.h"
#include "dialogs/DialogAnalyze.h"
#include "dialogs/DialogSplit.h"
#include "platform/wx/dialogs/ModelDialog.h"

#include <memory>

void MainFrame::showAnalysisDialog(DialogId dialog)
{
    SceneView& view = app_->view;
    std::unique_ptr<DialogModel> model;
    if (dialog == DialogId::AnalysisGraph)
        model = std::make_unique<DialogAnalyze>(view);
    else
        model = std::make_unique<DialogSplit>(
            view, dialog == DialogId::ColorGrid ? DialogSplit::Pattern::Grid : DialogSplit::Pattern::Split);
    runModelDialog(this, *model);
}
