// The display-mode dialog on GTK 3: a modal dialog "Choose!" with the hint
// "FullHD reccomended(!)", a drop-down list of the given labels, and the
// buttons "Go!" (the default; insensitive while nothing is selected) and
// "Argh.". Enter confirms, Escape and the close box cancel. The list's
// content and order come from the caller (app/display_modes); this module
// only shows it. Where GTK 3 is missing (a build that loads it at run time,
// VANTORIX_GTK_AT_RUN_TIME) or VANTORIX_NO_GTK=1 is set, the same choice
// comes in a window the program draws itself (platform/mode_dialog_window).
// Windows has its own dialog (mode_dialog_win32). Main thread only; call
// before the show's window exists.
#pragma once
#include <string>
#include <vector>

enum class ModeDialogResult { Chosen, Cancelled, Failed };

// `preselected` is the index selected at start, or -1 for none. On Chosen,
// `*chosen` is the selected index; on Failed, `error` says why (no display).
// Cancelled, the run is to end: the dialog may stay on screen until the
// process does (Windows), which is at once.
// `title` (UTF-8) replaces "Choose!" in the title bar, for a show of its own.
ModeDialogResult runModeDialog(const std::vector<std::string>& labels, int preselected, int* chosen,
                               std::string* error, const std::string& title = "Choose!");
