#include "viewer/SceneView.h"

#include "data/FrameCache.h"
#include "data/MemoryBudget.h"

#include <iostream>
#include <mutex>

std::string SceneView::frameReadFailure()
{
    std::lock_guard<DataLock> hold(dataLock);
    FrameStore* store = particleSystem.frameStore();
    FrameCache* cache = store ? store->streaming() : nullptr;
    return cache ? cache->failure() : std::string();
}

// A run streamed from disk reads ahead of the frame shown in the playing
// direction. The message line says once that the run streams, and every new
// failure to read a frame back.
void SceneView::followStreaming()
{
    std::string note;
    {
        std::lock_guard<DataLock> hold(dataLock);
        FrameStore* store = particleSystem.frameStore();
        if (!store || !store->streaming())
            return;
        store->setPlayhead(playback.currentFrame, playback.paused ? 0 : (options.reversePlay ? -1 : 1));
        if (!jobs.streamingSaid)
            note = streamingNote(store);
    }
    if (!note.empty()) {
        jobs.streamingSaid = true;
        ShowMessage(note);
    }
    const std::string failure = frameReadFailure();
    if (failure.empty() || failure == jobs.readBackFailure)
        return;
    jobs.readBackFailure = failure;
    ShowMessage(failure);
    std::cerr << "granulux: " << failure << "\n";
}
