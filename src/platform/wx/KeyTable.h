#pragma once

// The virtual-key code that the view's key table expects for a wx key code
// (wxKeyEvent::GetKeyCode of a key-down or key-up event), as a Windows
// keyboard would send it; 0 for a key that has none.
int virtualKeyCode(int wxKeyCode);
