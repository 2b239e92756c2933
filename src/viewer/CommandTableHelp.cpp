/*
 * Supplies the Help menu's commands: two open a help page through the desktop, the others show a
 * message box or dialog.
 */
#include "platform/ProgramFolder.h"
#include "viewer/CommandLineHelp.h"
#include "viewer/CommandTable.h"
#include "viewer/SceneView.h"

namespace {

// The help pages are among the program's files, in help/.
Command::Handler openHelp(const char* page)
{
    // The handler keeps the pointer, not a copy of the name, so page must outlive the command, as
    // string literals do.
    return [page](SceneView& v) { v.platform.openWithDesktop(resourcePath(std::string("help/") + page).string()); };
}

}  // namespace

std::vector<Command> helpCommands()
{
    const Menu h = Menu::Help;
    return {
        {167, h, "&Contents\tF1", openHelp("GranuluxHelp.html"), {}, "F1"},
        {32790, h, "&Keyboard Shortcuts", openHelp("ShortcutKeys.html")},
        {32799, h, "&Command Line Parameters",
         [](SceneView& v) { v.platform.messageBox("Command Line Parameters", commandLineHelp()); }},
        {57664, h, "&About Granulux...", [](SceneView& v) { v.platform.showDialog(DialogId::About, true); }},
    };
}
