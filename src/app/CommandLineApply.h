#pragma once

#include "app/CommandLine.h"

#include <iosfwd>

class SceneView;

// What the command line changes in the view at once, even when processing
// stopped early: camera, cone, colours, vectors, lights, help.
void applyImmediateOptions(SceneView& view, const CommandLineRequest& request);
// The walls the command line names; a wall that cannot be opened is shown
// on the message line and, given a stream, written there (the run goes on).
void openRequestedWalls(SceneView& view, const CommandLineRequest& request, std::ostream* failures);

// The final actions of a completed command line, except the batch run,
// which the program starts before any window exists.
void applyFinalActions(SceneView& view, const CommandLineRequest& request);
