/*
 * Joins the menu parts into one table, built once on first use, and finds commands in it by id.
 */
#include "viewer/CommandTable.h"

const std::vector<Command>& commandTable()
{
    static const std::vector<Command> table = [] {
        std::vector<Command> all;
        for (auto part :
             {fileCommands(), editCommands(), viewCommands(), analysisCommands(), volumeCommands(), helpCommands()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return table;
}

std::vector<Command> inSubmenu(const char* title, std::vector<Command> commands)
{
    for (Command& command : commands)
        command.submenu = title;
    return commands;
}

// Null for an unknown id; otherwise the pointer stays valid, since the table never changes once
// built.
const Command* findCommand(int id)
{
    for (const Command& command : commandTable())
        if (command.id == id)
            return &command;
    return nullptr;
}
