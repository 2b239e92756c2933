#pragma once

#include "dialogs/DialogModel.h"

class SceneView;

// "Memory Options": how much memory a run's frames may take before the run
// is streamed from disk, and whether a streamed run's index is kept for its
// next load. Both count from the next load and are stored with the other
// settings.
class MemoryDialog : public DialogModel {
public:
    static constexpr int kBudget = 1301, kKeepIndex = 1302;

    explicit MemoryDialog(SceneView& view);

    std::string title() const override { return "Memory Options"; }
    void init() override;
    // Refuses what is not a size in MB, 0 or more, with a message.
    bool onOk() override;

private:
    SceneView& view_;
};
