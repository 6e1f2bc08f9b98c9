#include "platform/dialog/MessageBox.h"

#include <gtk/gtk.h>

#include <utility>

namespace platform {

namespace {

MessageBox::Form gForm = MessageBox::Headless;

MessageBox::Reporter& reporter() {
    static MessageBox::Reporter value;
    return value;
}

struct Pending {
    bool done = false;
};

// The box waiting for its answer (one at a time: the box is modal).
GtkWidget* gOpenDialog = nullptr;

void onResponse(GtkDialog*, int, gpointer data) {
    static_cast<Pending*>(data)->done = true;
}

// A GTK message dialog, run modally: the main context keeps turning (timers, posted
// work) while the box waits, as the handset's modal loop did.
int showGtk(const std::string& text, const std::string& caption) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER,
                                               GTK_BUTTONS_OK, "%s", text.c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (dialog == nullptr) {
        return MessageBox::kOk;
    }
    gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    Pending pending;
    gulong handler = g_signal_connect(dialog, "response", G_CALLBACK(onResponse), &pending);
    gtk_window_present(GTK_WINDOW(dialog));
    gOpenDialog = dialog;
    while (!pending.done) {
        g_main_context_iteration(nullptr, TRUE);
    }
    gOpenDialog = nullptr;
    g_signal_handler_disconnect(dialog, handler);
    gtk_window_destroy(GTK_WINDOW(dialog));
    return MessageBox::kOk;
}

MessageBox::ConsoleView& consoleView() {
    static MessageBox::ConsoleView value;
    return value;
}

// The console box waiting for its answer.
Pending* gConsolePending = nullptr;

// The console host draws the box; the main context keeps turning (its key input among
// the rest) until the host answers it.
int showConsole(const std::string& text, const std::string& caption) {
    Pending pending;
    gConsolePending = &pending;
    if (consoleView()) {
        consoleView()(caption, text);
    }
    while (!pending.done) {
        g_main_context_iteration(nullptr, TRUE);
    }
    gConsolePending = nullptr;
    if (consoleView()) {
        consoleView()(std::string(), std::string());
    }
    return MessageBox::kOk;
}

} // namespace

void MessageBox::setConsoleView(ConsoleView view) {
    consoleView() = std::move(view);
}

void MessageBox::setForm(Form form) {
    gForm = form;
}

MessageBox::Form MessageBox::form() {
    return gForm;
}

void MessageBox::setReporter(Reporter value) {
    reporter() = std::move(value);
}

int MessageBox::show(const std::string& text, const std::string& caption) {
    if (gForm == Gtk) {
        return showGtk(text, caption);
    }
    if (gForm == Console) {
        return showConsole(text, caption);
    }
    if (reporter()) {
        reporter()(caption, text);
    }
    return kOk;
}

bool MessageBox::isOpen() {
    return gOpenDialog != nullptr || gConsolePending != nullptr;
}

bool MessageBox::answerOpenBox() {
    if (gConsolePending != nullptr) {
        gConsolePending->done = true;
        return true;
    }
    if (gOpenDialog == nullptr) {
        return false;
    }
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_dialog_response(GTK_DIALOG(gOpenDialog), GTK_RESPONSE_OK);
    G_GNUC_END_IGNORE_DEPRECATIONS
    return true;
}

} // namespace platform
