/*
 * Maps a dialog id to a newly built model, which the caller then owns. The models work on the view
 * they are given, except the volume dialog's, which gets the current volume instead. A null result
 * is a regular answer for some ids, so a caller has to test for it.
 */
#include "dialogs/DialogFactory.h"

#include "analysis/VolumeData.h"

#include "dialogs/BoundsDialog.h"
#include "dialogs/DialogAnalyze.h"
#include "dialogs/DialogSplit.h"
#include "dialogs/ImageDialog.h"
#include "dialogs/InterfaceColorDialog.h"
#include "dialogs/MemoryDialog.h"
#include "dialogs/Positioner.h"
#include "dialogs/RandomFrameDialog.h"
#include "dialogs/SceneDialog.h"
#include "dialogs/SurfaceMapDialog.h"
#include "dialogs/VectorScaler.h"
#include "dialogs/VisibilitySelector.h"
#include "dialogs/VolumeDialog.h"
#include "dialogs/WallOptionsDialog.h"

// The view must outlive the model: BoundsDialog and DialogAnalyze, for example, keep a reference
// to it.
std::unique_ptr<DialogModel> makeDialogModel(DialogId dialog, SceneView& view)
{
    // There is no default case, so that a compiler that warns about unhandled enumerators can
    // point out an id added without a model.
    switch (dialog) {
    case DialogId::Visibility: return std::make_unique<VisibilitySelector>(view);
    case DialogId::Positioner: return std::make_unique<Positioner>(view);
    case DialogId::ImageOptions: return std::make_unique<ImageDialog>(view);
    case DialogId::RandomFrame: return std::make_unique<RandomFrameDialog>(view);
    case DialogId::MemoryOptions: return std::make_unique<MemoryDialog>(view);
    case DialogId::WallOptions: return std::make_unique<WallOptionsDialog>(view);
    case DialogId::SceneOptions: return std::make_unique<SceneDialog>(view);
    case DialogId::Bounds: return std::make_unique<BoundsDialog>(view);
    case DialogId::InterfaceColors: return std::make_unique<InterfaceColorDialog>(view);
    case DialogId::SurfaceMapOptions: return std::make_unique<SurfaceMapDialog>(view);
    case DialogId::VectorScaler: return std::make_unique<VectorScaler>(view);
    // The volume is looked up at this moment, when the dialog is made.
    case DialogId::VolumeOptions: return std::make_unique<VolumeDialog>(currentVolume());
    case DialogId::AnalysisGraph: return std::make_unique<DialogAnalyze>(view);
    // One class serves this id and the next; the pattern passed is what tells them apart.
    case DialogId::ColorGrid: return std::make_unique<DialogSplit>(view, DialogSplit::Pattern::Grid);
    case DialogId::ColorSplit: return std::make_unique<DialogSplit>(view, DialogSplit::Pattern::Split);
    case DialogId::Control:
    case DialogId::About:
    case DialogId::GradientEditor: return nullptr;
    }
    // Reached only by a value that matches no case; running off the end would be undefined.
    return nullptr;
}
