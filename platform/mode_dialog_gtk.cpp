/*
 * Asks for a display mode in a modal GTK dialog and turns the response into a ModeDialogResult.
 * Each GTK call goes through the table g, so loadGtk has to succeed before any other helper here
 * runs. runModeDialog picks between GTK and the self-drawn window, builds the widgets, connects
 * two callbacks that share its local DialogParts, and blocks in gtk_dialog_run. Meanwhile the
 * callbacks keep "Go!" in step with the list and turn Enter into a response.
 */
#include "platform/mode_dialog.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#ifdef VX_GTK_AT_RUN_TIME
#include <dlfcn.h>
#endif

#include "platform/mode_dialog_window.h"

namespace {

// The GTK calls the dialog makes, through one table: filled at link time,
// or (built with VX_GTK_AT_RUN_TIME) from GTK 3 loaded when the dialog
// opens, so the program starts where GTK is missing and shows the choice
// in a window of its own instead. The casts are plain ones: GTK's checked
// casts would call into GTK from every line.
#define VX_GTK_FUNCTIONS(X)                                                                                        \
    X(gtk_disable_setlocale)                                                                                       \
    X(gtk_init_check)                                                                                              \
    X(gtk_dialog_new)                                                                                              \
    X(gtk_window_set_title)                                                                                        \
    X(gtk_window_set_modal)                                                                                        \
    X(gtk_window_set_resizable)                                                                                    \
    X(gtk_window_set_position)                                                                                     \
    X(gtk_window_get_focus)                                                                                        \
    X(gtk_dialog_get_content_area)                                                                                 \
    X(gtk_container_set_border_width)                                                                              \
    X(gtk_box_set_spacing)                                                                                         \
    X(gtk_box_pack_start)                                                                                          \
    X(gtk_label_new)                                                                                               \
    X(gtk_label_set_justify)                                                                                       \
    X(gtk_combo_box_text_new)                                                                                      \
    X(gtk_combo_box_text_append_text)                                                                              \
    X(gtk_combo_box_set_active)                                                                                    \
    X(gtk_combo_box_get_active)                                                                                    \
    X(gtk_dialog_add_button)                                                                                       \
    X(gtk_dialog_set_default_response)                                                                             \
    X(gtk_dialog_set_response_sensitive)                                                                           \
    X(gtk_dialog_response)                                                                                         \
    X(gtk_dialog_run)                                                                                              \
    X(gtk_widget_set_can_default)                                                                                  \
    X(gtk_widget_show_all)                                                                                         \
    X(gtk_widget_grab_focus)                                                                                       \
    X(gtk_widget_destroy)                                                                                          \
    X(gtk_events_pending)                                                                                          \
    X(gtk_main_iteration_do)                                                                                       \
    X(g_signal_connect_data)

// Each slot takes its type from the GTK header through decltype, so calls through the table are
// type-checked like direct ones. decltype evaluates nothing and so needs no GTK symbol at link
// time. A new GTK call in the dialog needs its name in the list above.
struct GtkCalls {
#define VX_GTK_SLOT(name) decltype(&::name) name = nullptr;
    VX_GTK_FUNCTIONS(VX_GTK_SLOT)
#undef VX_GTK_SLOT
};

GtkCalls g;

// Fills the table once; false with `why` set when GTK 3 is not there.
bool loadGtk(std::string* why)
{
    // Both outcomes are kept: after a failure, later calls give the same reason without loading
    // again, and after a success they set `why` to the empty string.
    static bool loaded = false;
    static std::string failure;
    if (loaded || !failure.empty()) {
        *why = failure;
        return loaded;
    }
#ifdef VX_GTK_AT_RUN_TIME
    // RTLD_NOW resolves the library's functions here, so an incomplete installation fails now and
    // not in the middle of the dialog. The handle stays open because the table points into the
    // library.
    void* library = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* e = dlerror();
        failure = e ? e : "libgtk-3.so.0 cannot be loaded";
        *why = failure;
        return false;
    }
// The first name not found ends loadGtk; the slots before it stay filled, but the false return
// keeps runModeDialog from using them. dlsym on a handle also searches the libraries it depends
// on, which is how g_signal_connect_data, a GObject function, is found.
#define VX_GTK_LOAD(name)                                                                                          \
    g.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                                           \
    if (!g.name) {                                                                                                 \
        failure = "libgtk-3.so.0 lacks " #name;                                                                    \
        *why = failure;                                                                                            \
        return false;                                                                                              \
    }
#else
#define VX_GTK_LOAD(name) g.name = &::name;
#endif
    VX_GTK_FUNCTIONS(VX_GTK_LOAD)
#undef VX_GTK_LOAD
    loaded = true;
    return true;
}

// Nothing is checked at run time, so T must be a type the widget really has.
template <typename T>
T* as(void* widget)
{
    return static_cast<T*>(widget);
}

// The widgets the callbacks need. It lives on the stack of runModeDialog, which destroys the
// dialog before returning, so the pointer given to the signals stays valid. The widgets belong to
// GTK: destroying the dialog destroys its children too.
struct DialogParts {
    GtkWidget* dialog = nullptr;
    GtkWidget* combo = nullptr;
    GtkWidget* cancel = nullptr;
};

// Runs on each "changed" signal and once by hand at the start. The active index is -1 with nothing
// selected, so 0, the first entry, already enables "Go!".
void updateConfirm(GtkComboBox* combo, gpointer data)
{
    auto* parts = static_cast<DialogParts*>(data);
    g.gtk_dialog_set_response_sensitive(as<GtkDialog>(parts->dialog), GTK_RESPONSE_OK,
                                      g.gtk_combo_box_get_active(combo) >= 0);
}

// Enter confirms wherever the focus is, except on "Argh.", where it presses
// that button as in any dialog.
gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto* parts = static_cast<DialogParts*>(data);
    if (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter &&
        event->keyval != GDK_KEY_ISO_Enter)
        return FALSE;
    if (g.gtk_window_get_focus(as<GtkWindow>(parts->dialog)) == parts->cancel)
        return FALSE;
    if (g.gtk_combo_box_get_active(as<GtkComboBox>(parts->combo)) >= 0)
        g.gtk_dialog_response(as<GtkDialog>(parts->dialog), GTK_RESPONSE_OK);
    // TRUE ends the handling of the key, so the focused list does not react to Enter as well; with
    // nothing selected the key is swallowed and the dialog stays open.
    return TRUE;
}

// After gtk_dialog_run no main loop is running, so pending events are handled here by hand; FALSE
// keeps an iteration from blocking when the queue is empty.
void drainEvents()
{
    while (g.gtk_events_pending())
        g.gtk_main_iteration_do(FALSE);
}

}  // namespace

ModeDialogResult runModeDialog(const std::vector<std::string>& labels, int preselected, int* chosen,
                               std::string* error, const std::string& title)
{
    // Without GTK 3 (or told to do as if: VANTORIX_NO_GTK=1, to see what a
    // machine without it shows), the same choice in a window of our own.
    std::string why;
    // Unset, empty and "0" leave GTK in use; any other value, even "no", forces the window, and
    // then loadGtk is not called at all.
    const char* noGtk = std::getenv("VANTORIX_NO_GTK");
    if ((noGtk && *noGtk && std::string(noGtk) != "0") || !loadGtk(&why))
        return runModeDialogInWindow(labels, preselected, chosen, error, title);
    // Keeps GTK from looking for an accessibility bus that a plain X session lacks.
    setenv("NO_AT_BRIDGE", "1", 0);
    // The process keeps the C locale: number formatting elsewhere (shader
    // sources, reports) must not change with the user's language.
    g.gtk_disable_setlocale();
    // Unlike gtk_init, this returns false without a display instead of ending the process.
    // gtk_disable_setlocale has an effect only before it.
    if (!g.gtk_init_check(nullptr, nullptr)) {
        if (error)
            *error = "cannot open the display-mode dialog: no display";
        return ModeDialogResult::Failed;
    }

    DialogParts parts;
    parts.dialog = g.gtk_dialog_new();
    GtkDialog* dialog = as<GtkDialog>(parts.dialog);
    g.gtk_window_set_title(as<GtkWindow>(dialog), title.c_str());
    g.gtk_window_set_modal(as<GtkWindow>(dialog), TRUE);
    g.gtk_window_set_resizable(as<GtkWindow>(dialog), FALSE);
    g.gtk_window_set_position(as<GtkWindow>(dialog), GTK_WIN_POS_CENTER);

    GtkWidget* content = g.gtk_dialog_get_content_area(dialog);
    g.gtk_container_set_border_width(as<GtkContainer>(content), 8);
    g.gtk_box_set_spacing(as<GtkBox>(content), 6);
    GtkWidget* hint = g.gtk_label_new("FullHD reccomended(!)");
    g.gtk_label_set_justify(as<GtkLabel>(hint), GTK_JUSTIFY_CENTER);
    g.gtk_box_pack_start(as<GtkBox>(content), hint, FALSE, FALSE, 0);

    // Entries are appended in the caller's order, so a row's index in the list is also its index
    // in labels and can be returned unchanged.
    parts.combo = g.gtk_combo_box_text_new();
    for (const std::string& label : labels)
        g.gtk_combo_box_text_append_text(as<GtkComboBoxText>(parts.combo), label.c_str());
    g.gtk_box_pack_start(as<GtkBox>(content), parts.combo, FALSE, FALSE, 0);

    GtkWidget* go = g.gtk_dialog_add_button(dialog, "Go!", GTK_RESPONSE_OK);
    parts.cancel = g.gtk_dialog_add_button(dialog, "Argh.", GTK_RESPONSE_CANCEL);
    g.gtk_widget_set_can_default(go, TRUE);
    g.gtk_dialog_set_default_response(dialog, GTK_RESPONSE_OK);

    // With five labels, 0 to 4 are accepted; -1 or 5 selects nothing. No signal is connected yet,
    // so the call to updateConfirm below sets the first state of "Go!" in either case.
    if (preselected >= 0 && preselected < static_cast<int>(labels.size()))
        g.gtk_combo_box_set_active(as<GtkComboBox>(parts.combo), preselected);
    updateConfirm(as<GtkComboBox>(parts.combo), &parts);
    g.g_signal_connect_data(parts.combo, "changed", G_CALLBACK(updateConfirm), &parts, nullptr, GConnectFlags(0));
    g.g_signal_connect_data(parts.dialog, "key-press-event", G_CALLBACK(onKeyPress), &parts, nullptr, GConnectFlags(0));

    g.gtk_widget_show_all(parts.dialog);
    g.gtk_widget_grab_focus(parts.combo);
    // Escape and the close box end the run with a cancelling response.
    gint response = g.gtk_dialog_run(dialog);
    // Read before the dialog is destroyed, as the list goes with it.
    int active = g.gtk_combo_box_get_active(as<GtkComboBox>(parts.combo));
    g.gtk_widget_destroy(parts.dialog);
    drainEvents();  // let the dialog disappear before the show's window opens

    // Escape and the close box give GTK_RESPONSE_DELETE_EVENT, which counts as cancelled like
    // "Argh.".
    if (response == GTK_RESPONSE_OK && active >= 0) {
        *chosen = active;
        return ModeDialogResult::Chosen;
    }
    return ModeDialogResult::Cancelled;
}
