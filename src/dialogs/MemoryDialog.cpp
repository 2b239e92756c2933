/*
 * Edits the memory budget and the switch for keeping a streamed run's index. onOk checks the typed
 * size first, then stores both values in the view and passes them to MemoryBudget and KeptIndex.
 */
#include "dialogs/MemoryDialog.h"

#include "data/KeptIndex.h"
#include "data/MemoryBudget.h"
#include "viewer/SceneView.h"

#include <cstdio>
#include <cstdlib>

MemoryDialog::MemoryDialog(SceneView& view)
    : DialogModel({
          {.id = kBudget, .kind = ControlKind::Edit, .label = "Memory budget (MB):", .width = 60, .maxLength = 16},
          {.kind = ControlKind::Label,
           .label =
               "0 is half the physical memory: " + MemoryBudget::megabytesText(MemoryBudget::defaultBytes()) + "."},
          {.kind = ControlKind::Label,
           .label = "A run whose frames need more is streamed from disk. The budget counts from the next load."},
          {.id = kKeepIndex, .kind = ControlKind::Check, .label = "Keep the index of a run streamed from disk"},
          {.kind = ControlKind::Label,
           .label = "Kept in the cache folder, a run's index lets its next load open at once."},
      }),
      view_(view)
{
}

void MemoryDialog::init()
{
    char typed[32];
    // Ten significant digits keep large sizes readable: 1234567 stays "1234567", where plain "%g"
    // would show "1.23457e+06".
    std::snprintf(typed, sizeof typed, "%.10g", view_.memoryBudgetMB);
    setText(kBudget, typed);
    setChecked(kKeepIndex, view_.keepIndex);
}

bool MemoryDialog::onOk()
{
    const std::string typed = text(kBudget);
    std::uint64_t bytes = 0;
    char* end = nullptr;
    const double mb = std::strtod(typed.c_str(), &end);
    // Zero is recognised apart from other sizes. The whole text must be used up, so "0" and "0.0"
    // count but "0 MB" does not, and the empty test is needed because strtod also returns 0 for no
    // text.
    const bool zero = !typed.empty() && end == typed.c_str() + typed.size() && mb == 0;
    if (!zero && !MemoryBudget::parseMegabytes(typed, bytes)) {
        view_.platform.messageBox(title(), "The memory budget is a size in MB, or 0 for half the physical memory.");
        return false;
    }
    view_.memoryBudgetMB = zero ? 0 : mb;
    // For a typed zero, bytes is still 0 here, because the && above skips parseMegabytes.
    MemoryBudget::setBytes(bytes);
    view_.keepIndex = checked(kKeepIndex);
    KeptIndex::setWanted(view_.keepIndex);
    return true;
}
