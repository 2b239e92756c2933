#pragma once

// The virtual-key codes that key events carry. Letters arrive as their
// upper-case character codes and main-keyboard digits as their characters.
namespace Key {

constexpr int Escape = 27;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Numpad0 = 96;
constexpr int NumpadMultiply = 106;
constexpr int NumpadAdd = 107;
constexpr int NumpadSubtract = 109;
constexpr int NumpadDecimal = 110;
constexpr int NumpadDivide = 111;
constexpr int F2 = 113;
constexpr int F3 = 114;
constexpr int F4 = 115;
constexpr int F5 = 116;
constexpr int F6 = 117;
constexpr int F7 = 118;
constexpr int F9 = 120;
constexpr int F11 = 122;
constexpr int F12 = 123;
constexpr int Semicolon = 186;
constexpr int Equals = 187;
constexpr int Comma = 188;
constexpr int Minus = 189;
constexpr int Period = 190;
constexpr int Slash = 191;

}  // namespace Key
