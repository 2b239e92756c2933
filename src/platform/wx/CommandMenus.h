#pragma once

#include <wx/accel.h>

#include <string>
#include <vector>

class wxMenu;
class wxMenuBar;

// The main menu, built from the command table: File, Edit, View, Analysis
// and Help, with the recent files at the File menu's recent-file entry.
class CommandMenus {
public:
    // The command table's recent-file entry.
    static constexpr int kRecentFileEntry = 57616;

    // Items with no handler in the table are disabled.
    CommandMenus();

    // Handed to the frame, which then owns it.
    wxMenuBar* bar() const { return bar_; }
    // Command ids go beyond the range of menu item ids, so each item has an
    // id of its own. The command of an item, or 0 for none.
    int commandOf(int itemId) const;
    void setCheck(int commandId, bool checked);
    // Replaces the recent-file entries when the list differs from the shown one.
    void showRecentFiles(const std::vector<std::string>& files);
    // The index into the shown list, or -1 for another item.
    int recentFileIndex(int itemId) const;
    // Every accelerator key that the command table gives, as a key and its
    // modifiers; such keys go to the menu, not to the view.
    const std::vector<wxAcceleratorEntry>& accelerators() const { return accelerators_; }

private:
    wxMenu* buildMenu(int menu);

    std::vector<int> commandIds_;
    wxMenuBar* bar_ = nullptr;
    wxMenu* fileMenu_ = nullptr;
    std::size_t recentPosition_ = 0;
    std::vector<std::string> recentShown_;
    bool placeholderShown_ = true;
    std::vector<wxAcceleratorEntry> accelerators_;
};
