// Test helper: the pointer moved and its first button pressed through the X
// server's XTest extension, as a real mouse would: SDL follows such moves
// while the button is held (it reads the pointer again on the raw input
// events they bring), which xdotool's warps do not bring.
#pragma once
#include <string>

// The pointer to (x, y) of `window`; false with why.
bool movePointer(const std::string& display, unsigned long window, int x, int y, std::string* error);
// The first button down or up where the pointer is.
bool pressPointer(const std::string& display, bool down, std::string* error);
