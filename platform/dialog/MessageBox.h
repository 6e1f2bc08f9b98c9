#pragma once

#include <functional>
#include <string>

namespace platform {

// The platform's modal message box: a text, a caption and one OK button, with no owner
// window. On the GTK host it is a real modal dialog and show() returns once the user has
// dismissed it; on the console host the host draws it and show() waits the same way; on
// the headless host the box is reported and answered OK at once.
class MessageBox {
public:
    enum Form { Headless, Gtk, Console };
    // The answer show() gives (the only button).
    static constexpr int kOk = 1;

    // Which form boxes take; the program sets it once it knows its host.
    static void setForm(Form form);
    static Form form();

    // Where the headless form reports a box (caption, text); by default nowhere.
    using Reporter = std::function<void(const std::string& caption, const std::string& text)>;
    static void setReporter(Reporter reporter);

    // What draws the console form: called with the box when it opens and with two empty
    // texts when it has been answered. The host answers it through answerOpenBox().
    using ConsoleView = std::function<void(const std::string& caption, const std::string& text)>;
    static void setConsoleView(ConsoleView view);

    // Shows the box (UTF-8 texts) and returns the button that dismissed it.
    static int show(const std::string& text, const std::string& caption);

    // Whether a box is waiting for its answer now (GTK and console forms).
    static bool isOpen();
    // Answers the open box with OK, as its button would; false when none is open. For test
    // hooks that cannot reach the dialog's own window.
    static bool answerOpenBox();
};

} // namespace platform
