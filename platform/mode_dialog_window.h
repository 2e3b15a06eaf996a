// The display-mode dialog drawn by the program itself, in an SDL window
// with an OpenGL context of its own (legacy pipeline, the outline font):
// for machines without GTK 3. The same choice as platform/mode_dialog (the
// title, the hint, the list, "Go!" and "Argh."), laid out and driven by
// platform/mode_choice; the window's close cancels. Main thread only; SDL's
// video system must be up (VideoSession), and the window is gone when it
// returns.
#pragma once
#include <string>
#include <vector>

#include "platform/mode_dialog.h"

ModeDialogResult runModeDialogInWindow(const std::vector<std::string>& labels, int preselected, int* chosen,
                                       std::string* error, const std::string& title);
