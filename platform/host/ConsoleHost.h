#pragma once

#include "platform/window/Desktop.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The desktop in a text terminal, through ncurses: the top screen laid out as text
// (ConsoleLayout), redrawn whenever the window tree changes; keys from the terminal go into
// the window tree as the GTK window's would (Tab and arrows move the focus, Return is the
// action key, F1 and F2 the soft keys, typed characters go to the focused field, Ctrl+Q
// quits). The platform message box is drawn over the screen and answered with Return.
// Input is read when the terminal has some, on the main loop.
class ConsoleHost {
public:
    // Null when standard input and output are not a terminal ncurses can drive; error says
    // why.
    static std::unique_ptr<ConsoleHost> create(Desktop& desktop, const std::string& title,
                                               std::string* error);
    ~ConsoleHost();
    ConsoleHost(const ConsoleHost&) = delete;
    ConsoleHost& operator=(const ConsoleHost&) = delete;

    // Less room than this shows a single "terminal too small" line instead of the screen.
    static constexpr int kMinimumColumns = 40;
    static constexpr int kMinimumRows = 12;

    void show();
    // What Ctrl+C does, and a termination, hang-up or interrupt signal (the program sends
    // its exit command).
    void setCloseHandler(std::function<void()> handler) { closeHandler_ = std::move(handler); }

    // The terminal's rows as last drawn (UTF-8), for test hooks.
    std::vector<std::string> screenText() const;

    // One key from the terminal, as the window tree takes it.
    struct Input {
        enum Kind { None, Key, Text, Close, Resize } kind = None;
        int key = 0;
        unsigned modifiers = 0;
        std::u16string text;
    };
    // status and value are what ncurses' get_wch gave: KEY_CODE_YES with a key code, or OK
    // with a character.
    static Input translate(int status, unsigned value);

private:
    ConsoleHost(Desktop& desktop, std::string title);
    struct Terminal;

    void scheduleRedraw();
    void redraw();
    void readInput();
    void handle(const Input& input);

    Desktop& desktop_;
    std::string title_;
    std::unique_ptr<Terminal> terminal_;
    std::function<void()> closeHandler_;
    unsigned inputWatch_ = 0;
    unsigned resizeWatch_ = 0;
    std::vector<unsigned> endWatches_;
    unsigned redrawSource_ = 0;
    std::string boxCaption_;
    std::string boxText_;
    std::vector<std::string> lines_;
};

} // namespace platform
