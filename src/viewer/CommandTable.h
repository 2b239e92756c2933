#pragma once

#include <functional>
#include <utility>
#include <vector>

class SceneView;

enum class Menu { File, Edit, View, Analysis, Help };

// One menu command. A command without a handler is shown disabled: its
// feature is not built, or it never had one.
struct Command {
    using Handler = std::function<void(SceneView&)>;
    using CheckRule = std::function<bool(const SceneView&)>;

    Command(int commandId, Menu inMenu, const char* label, Handler run = {}, CheckRule checkRule = {},
            const char* keys = "")
        : id(commandId), menu(inMenu), text(label), handler(std::move(run)), checked(std::move(checkRule)),
          accelerators(keys)
    {
    }

    int id;
    Menu menu;
    // "&" marks the mnemonic; a tab separates the shortcut shown.
    const char* text;
    Handler handler;
    // Empty: never checked.
    CheckRule checked;
    // Accelerator keys, space-separated ("Ctrl+C Ctrl+Insert").
    const char* accelerators;
    // Commands next to each other with the same submenu title sit in that
    // submenu, placed where the first of them stands; empty: in the menu.
    const char* submenu = "";

    bool available() const { return static_cast<bool>(handler); }
};

// The commands with their submenu set to `title`.
std::vector<Command> inSubmenu(const char* title, std::vector<Command> commands);

// Every command of the main menu, menu by menu in menu order.
const std::vector<Command>& commandTable();
const Command* findCommand(int id);

// The parts of the table, one per menu.
std::vector<Command> fileCommands();
std::vector<Command> editCommands();
std::vector<Command> viewCommands();
std::vector<Command> analysisCommands();
std::vector<Command> volumeCommands();
std::vector<Command> helpCommands();
