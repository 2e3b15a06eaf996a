// The release's choice of display mode while it has no dialog of its own
// (GTK is not linked into a release): the mode the list preselects, as if
// "Go!" were pressed at once; --mode chooses another.
#include "platform/mode_dialog.h"

ModeDialogResult runModeDialog(const std::vector<std::string>& labels, int preselected, int* chosen,
                               std::string* error, const std::string&)
{
    if (labels.empty()) {
        *error = "no display mode to choose from";
        return ModeDialogResult::Failed;
    }
    *chosen = preselected >= 0 && preselected < static_cast<int>(labels.size()) ? preselected : 0;
    return ModeDialogResult::Chosen;
}
