/*
 * Translates wx key codes into virtual-key codes. Letters, digits and the function keys F1 to F24
 * are computed from their ranges; other keys are looked up in a table that is built on the first
 * call and then kept.
 */
#include "platform/wx/KeyTable.h"

#include <wx/defs.h>

#include <unordered_map>

namespace {

// Keys whose code is not their character. Punctuation must be listed: its
// character code means another key to the view ("." is 46, Delete's code).
const std::unordered_map<int, int>& keyTable()
{
    // clang-format off
    static const std::unordered_map<int, int> table = {
        {WXK_BACK, 8}, {WXK_TAB, 9}, {WXK_RETURN, 13}, {WXK_NUMPAD_ENTER, 13},
        {WXK_SHIFT, 16}, {WXK_CONTROL, 17}, {WXK_ALT, 18}, {WXK_PAUSE, 19},
        {WXK_CAPITAL, 20}, {WXK_ESCAPE, 27}, {WXK_SPACE, 32}, {WXK_NUMPAD_SPACE, 32},
        {WXK_PAGEUP, 33}, {WXK_PAGEDOWN, 34}, {WXK_END, 35}, {WXK_HOME, 36},
        {WXK_LEFT, 37}, {WXK_UP, 38}, {WXK_RIGHT, 39}, {WXK_DOWN, 40},
        {WXK_SELECT, 41}, {WXK_PRINT, 42}, {WXK_EXECUTE, 43}, {WXK_SNAPSHOT, 44},
        {WXK_INSERT, 45}, {WXK_DELETE, 46}, {WXK_HELP, 47}, {WXK_CLEAR, 12},
        {WXK_WINDOWS_LEFT, 91}, {WXK_WINDOWS_RIGHT, 92}, {WXK_WINDOWS_MENU, 93},
        {WXK_MENU, 93}, {WXK_NUMLOCK, 144}, {WXK_SCROLL, 145},
        // The keypad with Num Lock on, then its other meanings with it off.
        {WXK_NUMPAD0, 96}, {WXK_NUMPAD1, 97}, {WXK_NUMPAD2, 98}, {WXK_NUMPAD3, 99},
        {WXK_NUMPAD4, 100}, {WXK_NUMPAD5, 101}, {WXK_NUMPAD6, 102}, {WXK_NUMPAD7, 103},
        {WXK_NUMPAD8, 104}, {WXK_NUMPAD9, 105}, {WXK_NUMPAD_MULTIPLY, 106}, {WXK_MULTIPLY, 106},
        {WXK_NUMPAD_ADD, 107}, {WXK_ADD, 107}, {WXK_NUMPAD_SEPARATOR, 108}, {WXK_SEPARATOR, 108},
        {WXK_NUMPAD_SUBTRACT, 109}, {WXK_SUBTRACT, 109}, {WXK_NUMPAD_DECIMAL, 110},
        {WXK_DECIMAL, 110}, {WXK_NUMPAD_DIVIDE, 111}, {WXK_DIVIDE, 111},
        {WXK_NUMPAD_INSERT, 45}, {WXK_NUMPAD_DELETE, 46}, {WXK_NUMPAD_END, 35},
        {WXK_NUMPAD_DOWN, 40}, {WXK_NUMPAD_PAGEDOWN, 34}, {WXK_NUMPAD_LEFT, 37},
        {WXK_NUMPAD_BEGIN, 12}, {WXK_NUMPAD_RIGHT, 39}, {WXK_NUMPAD_HOME, 36},
        {WXK_NUMPAD_UP, 38}, {WXK_NUMPAD_PAGEUP, 33}, {WXK_NUMPAD_TAB, 9},
        {WXK_NUMPAD_F1, 112}, {WXK_NUMPAD_F2, 113}, {WXK_NUMPAD_F3, 114}, {WXK_NUMPAD_F4, 115},
        // Punctuation of a US layout, shifted or not.
        {';', 186}, {':', 186}, {'=', 187}, {'+', 187}, {',', 188}, {'<', 188},
        {'-', 189}, {'_', 189}, {'.', 190}, {'>', 190}, {'/', 191}, {'?', 191},
        {'`', 192}, {'~', 192}, {'[', 219}, {'{', 219}, {'\\', 220}, {'|', 220},
        {']', 221}, {'}', 221}, {'\'', 222}, {'"', 222},
    };
    // clang-format on
    return table;
}

}  // namespace

// The ranges are tried before the table, and a code found in neither gives 0. That includes
// shifted digits such as '!', which the table does not list.
int virtualKeyCode(int code)
{
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return code;
    // Small letters share the code of their capitals: 'a', 97, becomes 65. Passed through
    // unchanged, 97 would be taken for keypad 1.
    if (code >= 'a' && code <= 'z')
        return code - 'a' + 'A';
    if (code >= WXK_F1 && code <= WXK_F24)
        return 112 + (code - WXK_F1);
    auto found = keyTable().find(code);
    // 0 serves as the mark for no key, which works because no table entry maps to 0.
    return found == keyTable().end() ? 0 : found->second;
}
