#include "platform/mode_dialog.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <cstdlib>

namespace {

struct DialogParts {
    GtkWidget* dialog = nullptr;
    GtkWidget* combo = nullptr;
    GtkWidget* cancel = nullptr;
};

void updateConfirm(GtkComboBox* combo, gpointer data)
{
    auto* parts = static_cast<DialogParts*>(data);
    gtk_dialog_set_response_sensitive(GTK_DIALOG(parts->dialog), GTK_RESPONSE_OK,
                                      gtk_combo_box_get_active(combo) >= 0);
}

// Enter confirms wherever the focus is, except on "Argh.", where it presses
// that button as in any dialog.
gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto* parts = static_cast<DialogParts*>(data);
    if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter &&
        event->keyval != GDK_KEY_ISO_Enter)
        return FALSE;
    if (gtk_window_get_focus(GTK_WINDOW(parts->dialog)) == parts->cancel)
        return FALSE;
    if (gtk_combo_box_get_active(GTK_COMBO_BOX(parts->combo)) >= 0)
        gtk_dialog_response(GTK_DIALOG(parts->dialog), GTK_RESPONSE_OK);
    return TRUE;
}

void drainEvents()
{
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

}  // namespace

ModeDialogResult runModeDialog(const std::vector<std::string>& labels, int preselected, int* chosen,
                               std::string* error, const std::string& title)
{
    // Keeps GTK from looking for an accessibility bus that a plain X session lacks.
    setenv("NO_AT_BRIDGE", "1", 0);
    // The process keeps the C locale: number formatting elsewhere (shader
    // sources, reports) must not change with the user's language.
    gtk_disable_setlocale();
    if (!gtk_init_check(nullptr, nullptr)) {
        if (error)
            *error = "cannot open the display-mode dialog: no display";
        return ModeDialogResult::Failed;
    }

    DialogParts parts;
    parts.dialog = gtk_dialog_new();
    GtkDialog* dialog = GTK_DIALOG(parts.dialog);
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);

    GtkWidget* content = gtk_dialog_get_content_area(dialog);
    gtk_container_set_border_width(GTK_CONTAINER(content), 8);
    gtk_box_set_spacing(GTK_BOX(content), 6);
    GtkWidget* hint = gtk_label_new("FullHD reccomended(!)");
    gtk_label_set_justify(GTK_LABEL(hint), GTK_JUSTIFY_CENTER);
    gtk_box_pack_start(GTK_BOX(content), hint, FALSE, FALSE, 0);

    parts.combo = gtk_combo_box_text_new();
    for (const std::string& label : labels)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(parts.combo), label.c_str());
    gtk_box_pack_start(GTK_BOX(content), parts.combo, FALSE, FALSE, 0);

    GtkWidget* go = gtk_dialog_add_button(dialog, "Go!", GTK_RESPONSE_OK);
    parts.cancel = gtk_dialog_add_button(dialog, "Argh.", GTK_RESPONSE_CANCEL);
    gtk_widget_set_can_default(go, TRUE);
    gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);

    if (preselected >= 0 && preselected < static_cast<int>(labels.size()))
        gtk_combo_box_set_active(GTK_COMBO_BOX(parts.combo), preselected);
    updateConfirm(GTK_COMBO_BOX(parts.combo), &parts);
    g_signal_connect(parts.combo, "changed", G_CALLBACK(updateConfirm), &parts);
    g_signal_connect(parts.dialog, "key-press-event", G_CALLBACK(onKeyPress), &parts);

    gtk_widget_show_all(parts.dialog);
    gtk_widget_grab_focus(parts.combo);
    // Escape and the close box end the run with a cancelling response.
    gint response = gtk_dialog_run(dialog);
    int active = gtk_combo_box_get_active(GTK_COMBO_BOX(parts.combo));
    gtk_widget_destroy(parts.dialog);
    drainEvents();  // let the dialog disappear before the show's window opens

    if (response == GTK_RESPONSE_OK && active >= 0) {
        *chosen = active;
        return ModeDialogResult::Chosen;
    }
    return ModeDialogResult::Cancelled;
}
