/*
 * Turns the command table into a menu bar and translates between menu item ids and command ids.
 * The constructor builds the menus in title order, and a command's position in commandIds_ fixes
 * its item id, which commandOf and setCheck rely on. Building also collects the accelerators and
 * notes where the recent-file entry stands, so that showRecentFiles can later replace it in place.
 */
#include "platform/wx/CommandMenus.h"

#include "viewer/CommandTable.h"

#include <wx/menu.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

constexpr const char* kMenuTitles[] = {"&File", "&Edit", "&View", "&Analysis", "&Help"};

// Item ids: commands from the first on in table order, recent files from
// the other.
constexpr int kFirstCommandItem = 10000;
// Recent ids must stay below the command ids: there is room for 1000 files, 9000 to 9999, before
// the two ranges meet.
constexpr int kFirstRecentItem = 9000;

// Where a group of related commands begins.
const std::set<int> kSeparatorBefore = {
    175,   32794, 172,   57665,                            // File
    137,   153,   32788, 32805, 138,                       // Edit
    32859, 32801, 32832, 179,   32828, 32838, 145, 32785,  // View
    32855, 32837, 32858, 164,                              //
    32893, 32841, 32903, 32843, 32845,                     // Analysis
    57664,                                                 // Help
};

wxString escapeAmpersands(const std::string& path)
{
    wxString text = wxString::FromUTF8(path);
    // A single ampersand in a label marks the shortcut letter, so "R&D" has to become "R&&D" to be
    // shown as written.
    text.Replace("&", "&&");
    return text;
}

void addAccelerators(wxMenuItem* item, const Command& command, std::vector<wxAcceleratorEntry>& all)
{
    wxStringTokenizer keys(command.accelerators, " ");
    while (keys.HasMoreTokens()) {
        wxAcceleratorEntry entry;
        if (!entry.FromString(keys.GetNextToken()))
            continue;
        // The parsed entry carries no useful id yet; it keeps its key and modifiers and takes on
        // the item's id.
        entry.Set(entry.GetFlags(), entry.GetKeyCode(), item->GetId());
        all.push_back(entry);
        // The label's own shortcut is already the item's accelerator.
        wxAcceleratorEntry* shown = item->GetAccel();
        bool same = shown && shown->GetFlags() == entry.GetFlags() && shown->GetKeyCode() == entry.GetKeyCode();
        // GetAccel returns a new object that the caller owns, or null when the label has no
        // shortcut.
        delete shown;
        if (!same)
            item->AddExtraAccel(entry);
    }
}

}  // namespace

CommandMenus::CommandMenus() : bar_(new wxMenuBar)
{
    for (int menu = 0; menu < 5; ++menu)
        bar_->Append(buildMenu(menu), kMenuTitles[menu]);
}

// A separator before a submenu's first command goes before the submenu.
wxMenu* CommandMenus::buildMenu(int menu)
{
    auto* top = new wxMenu;
    wxMenu* submenu = nullptr;
    std::string submenuTitle;
    for (const Command& command : commandTable()) {
        if (static_cast<int>(command.menu) != menu)
            continue;
        // Only a change of title from the previous command opens a submenu, so the commands of one
        // submenu must be adjacent in the table; otherwise a second submenu of the same title
        // appears.
        const bool opensSubmenu = *command.submenu && command.submenu != submenuTitle;
        if (!*command.submenu || opensSubmenu) {
            if (kSeparatorBefore.contains(command.id) && top->GetMenuItemCount() > 0)
                top->AppendSeparator();
            submenu = nullptr;
        }
        if (opensSubmenu) {
            submenu = new wxMenu;
            top->AppendSubMenu(submenu, wxString::FromUTF8(command.submenu));
        }
        submenuTitle = command.submenu;
        wxMenu* items = submenu ? submenu : top;
        if (command.id == kRecentFileEntry) {
            fileMenu_ = items;
            // Taken before the append below, so it is the index that the entry itself will get.
            recentPosition_ = items->GetMenuItemCount();
        }
        wxItemKind kind = command.checked ? wxITEM_CHECK : wxITEM_NORMAL;
        // The id comes from the list's size before the push, and numbering runs on across menus:
        // the first command gets 10000, the third 10002.
        int itemId = kFirstCommandItem + static_cast<int>(commandIds_.size());
        commandIds_.push_back(command.id);
        wxMenuItem* item = items->Append(itemId, wxString::FromUTF8(command.text), "", kind);
        item->Enable(command.available());
        addAccelerators(item, command, accelerators_);
    }
    return top;
}

int CommandMenus::commandOf(int itemId) const
{
    std::size_t index = static_cast<std::size_t>(itemId - kFirstCommandItem);
    // An id below the first command wraps to a huge unsigned index, and the first test rejects it
    // before the list is read.
    return itemId >= kFirstCommandItem && index < commandIds_.size() ? commandIds_[index] : 0;
}

void CommandMenus::setCheck(int commandId, bool checked)
{
    auto found = std::find(commandIds_.begin(), commandIds_.end(), commandId);
    if (found == commandIds_.end())
        return;
    wxMenuItem* item = bar_->FindItem(kFirstCommandItem + static_cast<int>(found - commandIds_.begin()));
    // The item can be null although the command is known, since showRecentFiles destroys the
    // table's own recent-file entry.
    if (item && item->IsCheckable() && item->IsChecked() != checked)
        item->Check(checked);
}

// With no recent files the disabled "Last File..." entry stands in for them.
void CommandMenus::showRecentFiles(const std::vector<std::string>& files)
{
    if (!fileMenu_ || files == recentShown_)
        return;
    // The table's own entry counts as the placeholder, as placeholderShown_ starts out true; the
    // first non-empty list therefore removes exactly that one item.
    std::size_t shown = placeholderShown_ ? 1 : recentShown_.size();
    for (std::size_t i = 0; i < shown; ++i)
        fileMenu_->Destroy(fileMenu_->FindItemByPosition(recentPosition_));
    placeholderShown_ = files.empty();
    if (placeholderShown_)
        fileMenu_->Insert(recentPosition_, wxID_ANY, "Last File...")->Enable(false);
    for (std::size_t i = 0; i < files.size(); ++i)
        fileMenu_->Insert(recentPosition_ + i, kFirstRecentItem + static_cast<int>(i),
                          wxString::Format("&%zu ", i + 1) + escapeAmpersands(files[i]));
    recentShown_ = files;
}

int CommandMenus::recentFileIndex(int itemId) const
{
    int index = itemId - kFirstRecentItem;
    if (placeholderShown_ || index < 0 || index >= static_cast<int>(recentShown_.size()))
        return -1;
    return index;
}
