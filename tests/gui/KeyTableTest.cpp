/*
 * Checks the translation from wxWidgets key codes to Windows virtual-key codes by a table of
 * pairs. Letters of either case give the upper-case code, and keypad navigation keys give the same
 * code as their main-keyboard twins, while keypad digits have codes of their own.
 */
#include "platform/wx/KeyTable.h"

#include <wx/defs.h>

#include <gtest/gtest.h>

namespace {

// The view looks keys up by the codes of a Windows keyboard; a wrong code
// here silently runs another key's command.
TEST(KeyTable, GivesTheViewItsVirtualKeyCodes)
{
    // Punctuation must be mapped, not passed through: ASCII '-' is 45, which is the code for
    // Insert here, so it has to become 189. Equally, a result of 97 is keypad 1 and not 'a', whose
    // code is 65.
    const struct {
        int wxCode;
        int virtualKey;
        const char* key;
    } cases[] = {
        {'A', 65, "letter"},
        {'z', 90, "lower-case letter"},
        {'0', 48, "digit"},
        {'9', 57, "digit"},
        {WXK_ESCAPE, 27, "Escape"},
        {WXK_PAGEUP, 33, "Page Up"},
        {WXK_PAGEDOWN, 34, "Page Down"},
        {WXK_HOME, 36, "Home"},
        {WXK_LEFT, 37, "left"},
        {WXK_UP, 38, "up"},
        {WXK_RIGHT, 39, "right"},
        {WXK_DOWN, 40, "down"},
        {WXK_F1, 112, "F1"},
        {WXK_F5, 116, "F5"},
        {WXK_F10, 121, "F10"},
        {WXK_F12, 123, "F12"},
        {WXK_NUMPAD0, 96, "keypad 0"},
        {WXK_NUMPAD1, 97, "keypad 1, which acts as A"},
        {WXK_NUMPAD9, 105, "keypad 9"},
        {WXK_NUMPAD_MULTIPLY, 106, "keypad *"},
        {WXK_NUMPAD_ADD, 107, "keypad +"},
        {WXK_NUMPAD_SUBTRACT, 109, "keypad -"},
        {WXK_NUMPAD_DECIMAL, 110, "keypad ."},
        {WXK_NUMPAD_DIVIDE, 111, "keypad /"},
        {WXK_NUMPAD_HOME, 36, "keypad Home without Num Lock"},
        {WXK_NUMPAD_LEFT, 37, "keypad left without Num Lock"},
        {WXK_NUMPAD_PAGEUP, 33, "keypad Page Up without Num Lock"},
        {';', 186, ";"},
        {'=', 187, "="},
        {'+', 187, "shifted ="},
        {',', 188, ","},
        {'-', 189, "-"},
        {'.', 190, ". (46 would be Delete)"},
        {'/', 191, "/"},
        {WXK_DELETE, 46, "Delete (127 in wx)"},
        {WXK_INSERT, 45, "Insert"},
        {WXK_SHIFT, 16, "Shift"},
        {WXK_CONTROL, 17, "Ctrl"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyCode(c.wxCode), c.virtualKey) << c.key;
}

TEST(KeyTable, KeysWithoutACodeGiveNone)
{
    // Zero stands for no virtual key, so an unknown code such as 200 must give it rather than come
    // back unchanged.
    for (int wxCode : {0, 1, 200, static_cast<int>(WXK_NONE), static_cast<int>(WXK_SPECIAL1)})
        EXPECT_EQ(virtualKeyCode(wxCode), 0) << wxCode;
}

}  // namespace
