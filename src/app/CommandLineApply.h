#pragma once

#include "app/CommandLine.h"

class SceneView;

// What the command line changes in the view at once, even when processing
// stopped early: camera, cone, colours, vectors, lights, help.
void applyImmediateOptions(SceneView& view, const CommandLineRequest& request);

// The final actions of a completed command line, except the batch run,
// which the program starts before any window exists.
void applyFinalActions(SceneView& view, const CommandLineRequest& request);
