#pragma once

#include "dialogs/DialogModel.h"
#include "platform/PlatformServices.h"

#include <memory>

class SceneView;

// The model of a dialog that the core asks for by id, working on the view;
// none for the dialogs that are not built from a model alone (the playback
// panel, the About box, and the Gradient Creator with its own widgets).
std::unique_ptr<DialogModel> makeDialogModel(DialogId dialog, SceneView& view);
