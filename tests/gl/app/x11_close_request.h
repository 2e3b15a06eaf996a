// Test helper: asks an X window to close the way a window manager does
// (WM_PROTOCOLS / WM_DELETE_WINDOW). Kept apart because Xlib's macros clash
// with GoogleTest's names.
#pragma once
#include <string>

bool sendCloseRequest(const std::string& display, unsigned long window, std::string* error);
