/*
 * Opens wall files and puts the outcome on the message line. A failed open returns before the
 * frame cache is invalidated.
 */
#include "viewer/SceneView.h"

#include "data/Concat.h"

void SceneView::sayWallFailure(const std::string& failure)
{
    if (failure.empty())
        return;
    ShowMessage(failure);
    // Kept after showing; an empty failure returns earlier and leaves the last one in place.
    wallFailure = failure;
}

bool SceneView::OpenWalls(const std::string& fileOrPattern)
{
    std::string error;
    if (!walls.open(fileOrPattern, error)) {
        ShowMessage(error);
        return false;
    }
    const WallSeries& added = walls.series.back();
    // A series named like its first file is reported as one wall.
    if (added.name() == added.file(0))
        ShowMessage(concat("Wall \"", fileOrPattern, "\" opened."));
    else
        ShowMessage(concat("Walls \"", fileOrPattern, "\" opened: ", std::to_string(added.fileCount()),
                           " files, each drawn from its step on."));
    frameCacheValid = false;
    RequestRedraw();
    return true;
}
