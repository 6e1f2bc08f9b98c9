#include "platform/host/ConsoleHost.h"

#include "platform/dialog/MessageBox.h"
#include "platform/host/ConsoleLayout.h"
#include "platform/window/Keys.h"

#include <glib-unix.h>
#include <glib.h>
#include <langinfo.h>
// Functions rather than macros: curses names such as erase() and clear() would otherwise
// replace the standard containers' members of the same names.
#define NCURSES_NOMACROS
#include <ncursesw/curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstring>

namespace platform {

struct ConsoleHost::Terminal {
    SCREEN* screen = nullptr;
};

namespace {

enum Colour : short { Focus = 1, SoftKey = 2, Box = 3 };

std::u16string utf16Of(unsigned c) {
    std::u16string out;
    if (c >= 0x10000 && c <= 0x10FFFF) {
        c -= 0x10000;
        out += char16_t(0xD800 + (c >> 10));
        out += char16_t(0xDC00 + (c & 0x3FF));
    } else if (c < 0xD800 || (c > 0xDFFF && c < 0x10000)) {
        out += char16_t(c);
    }
    return out;
}

} // namespace

ConsoleHost::ConsoleHost(Desktop& desktop, std::string title)
    : desktop_(desktop), title_(std::move(title)), terminal_(std::make_unique<Terminal>()) {}

std::unique_ptr<ConsoleHost> ConsoleHost::create(Desktop& desktop, const std::string& title,
                                                 std::string* error) {
    auto fail = [error](const char* why) {
        if (error != nullptr) {
            *error = why;
        }
        return nullptr;
    };
    if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
        return fail("standard input and output are not a terminal");
    }
    // Characters only (not numbers or messages): ncurses writes UTF-8 when the character
    // set says so. A terminal set up without one still gets UTF-8 where the system has it.
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) {
        std::setlocale(LC_CTYPE, "C.UTF-8");
    }
    std::unique_ptr<ConsoleHost> host(new ConsoleHost(desktop, title));
    host->terminal_->screen = newterm(nullptr, stdout, stdin);
    if (host->terminal_->screen == nullptr) {
        return fail("the terminal type (TERM) is unknown");
    }
    raw();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    curs_set(0);
    if (has_colors()) {
        start_color();
        use_default_colors();
        init_pair(Focus, COLOR_BLACK, COLOR_YELLOW);
        init_pair(SoftKey, COLOR_YELLOW, -1);
        init_pair(Box, COLOR_WHITE, COLOR_BLUE);
    }
    ConsoleHost* self = host.get();
    host->inputWatch_ = g_unix_fd_add(
        STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
        [](gint, GIOCondition condition, gpointer data) -> gboolean {
            auto* h = static_cast<ConsoleHost*>(data);
            if ((condition & (G_IO_HUP | G_IO_ERR)) != 0) {
                // The terminal has gone: nobody can use the program any more.
                h->inputWatch_ = 0;
                if (h->closeHandler_) {
                    h->closeHandler_();
                }
                return G_SOURCE_REMOVE;
            }
            h->readInput();
            return G_SOURCE_CONTINUE;
        },
        self);
    // A key can lead straight to a message box, whose own loop then waits for the key that
    // answers it: the input source must be able to run again inside its own dispatch.
    if (GSource* input = g_main_context_find_source_by_id(nullptr, host->inputWatch_)) {
        g_source_set_can_recurse(input, TRUE);
    }
    host->resizeWatch_ = g_unix_signal_add(
        SIGWINCH,
        [](gpointer data) -> gboolean {
            auto* h = static_cast<ConsoleHost*>(data);
            winsize size{};
            if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
                size.ws_col > 0) {
                resizeterm(size.ws_row, size.ws_col);
            }
            h->scheduleRedraw();
            return G_SOURCE_CONTINUE;
        },
        self);
    // Ended from outside (kill, a closed SSH session, Ctrl+C from another terminal): the
    // program closes as its window would, so the terminal is restored on the way out.
    for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
        host->endWatches_.push_back(g_unix_signal_add(
            signal,
            [](gpointer data) -> gboolean {
                auto* h = static_cast<ConsoleHost*>(data);
                if (h->closeHandler_) {
                    h->closeHandler_();
                }
                return G_SOURCE_CONTINUE;
            },
            self));
    }
    desktop.setDirtyHandler([self] { self->scheduleRedraw(); });
    MessageBox::setConsoleView([self](const std::string& caption, const std::string& text) {
        self->boxCaption_ = caption;
        self->boxText_ = text;
        // Drawn now: the box waits in its own loop, and must be seen before it is answered.
        self->redraw();
    });
    return host;
}

ConsoleHost::~ConsoleHost() {
    MessageBox::setConsoleView(nullptr);
    desktop_.setDirtyHandler(nullptr);
    for (unsigned* source : {&inputWatch_, &resizeWatch_, &redrawSource_}) {
        if (*source != 0) {
            g_source_remove(*source);
            *source = 0;
        }
    }
    for (unsigned source : endWatches_) {
        g_source_remove(source);
    }
    if (terminal_->screen != nullptr) {
        endwin();
        delscreen(terminal_->screen);
    }
}

void ConsoleHost::show() {
    redraw();
}

void ConsoleHost::scheduleRedraw() {
    if (redrawSource_ != 0) {
        return;
    }
    // After what is pending now: a burst of changes is drawn once.
    redrawSource_ = g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer data) -> gboolean {
            auto* h = static_cast<ConsoleHost*>(data);
            h->redrawSource_ = 0;
            h->redraw();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void ConsoleHost::redraw() {
    desktop_.markShown();
    const int columns = std::max(1, COLS);
    const int rows = std::max(1, LINES);
    if (columns < kMinimumColumns || rows < kMinimumRows) {
        // The screens cannot be laid out in so little room: say so plainly instead, in
        // short lines that fit even a very narrow terminal.
        const std::vector<std::string> notice = {
            "Terminal too small",
            "Orvella Radio needs",
            std::to_string(kMinimumColumns) + " x " + std::to_string(kMinimumRows) + ".",
        };
        erase();
        attrset(0);
        lines_.clear();
        for (int r = 0; r < rows && size_t(r) < notice.size(); ++r) {
            const std::string line = notice[size_t(r)].substr(0, size_t(columns));
            mvaddnstr(r, 0, line.c_str(), r == rows - 1 ? columns - 1 : columns);
            lines_.push_back(line);
        }
        refresh();
        return;
    }
    std::vector<ConsoleLayout::Piece> pieces =
        ConsoleLayout::layOut(desktop_.describe(), desktop_.size(), columns, rows);
    std::vector<std::u32string> text = ConsoleLayout::render(pieces, columns, rows);
    // Attributes per cell, the pieces' first.
    std::vector<std::vector<attr_t>> style(size_t(rows), std::vector<attr_t>(size_t(columns), 0));
    const bool colour = has_colors();
    for (const ConsoleLayout::Piece& p : pieces) {
        attr_t a = 0;
        if (p.focused) {
            a = colour ? COLOR_PAIR(Focus) : A_REVERSE;
        } else if (p.softKey) {
            a = colour ? COLOR_PAIR(SoftKey) | A_BOLD : A_BOLD;
        } else if (!p.enabled) {
            a = A_DIM;
        }
        for (size_t k = 0; k < p.text.size() && p.column + int(k) < columns; ++k) {
            style[size_t(p.row)][size_t(p.column) + k] = a;
        }
    }
    if (!boxText_.empty()) {
        // The message box, centred over the screen.
        const int width = std::min(columns, 60);
        const size_t inner = size_t(std::max(1, width - 4));
        std::vector<std::u32string> body =
            ConsoleLayout::wrap(ConsoleLayout::fromUtf8(boxText_), inner);
        body.push_back(U"");
        body.push_back(U"[ OK ]  (Return)");
        const int height = std::min(rows, int(body.size()) + 2);
        const int top = std::max(0, (rows - height) / 2);
        const int left = std::max(0, (columns - width) / 2);
        const attr_t a = colour ? COLOR_PAIR(Box) : A_REVERSE;
        for (int r = 0; r < height; ++r) {
            std::u32string line(size_t(width), U' ');
            if (r == 0 || r == height - 1) {
                line.assign(size_t(width), U'-');
                if (r == 0 && !boxCaption_.empty()) {
                    std::u32string caption = U" " + ConsoleLayout::fromUtf8(boxCaption_) + U" ";
                    caption.resize(std::min(caption.size(), size_t(std::max(0, width - 4))));
                    line.replace(2, caption.size(), caption);
                }
            } else if (size_t(r - 1) < body.size()) {
                const std::u32string& b = body[size_t(r - 1)];
                line.replace(2, std::min(b.size(), inner), b.substr(0, inner));
            }
            text[size_t(top + r)].replace(size_t(left), size_t(width), line);
            std::fill_n(style[size_t(top + r)].begin() + left, width, a);
        }
    }
    erase();
    lines_.clear();
    for (int r = 0; r < rows; ++r) {
        int c = 0;
        while (c < columns) {
            int end = c;
            while (end < columns && style[size_t(r)][size_t(end)] == style[size_t(r)][size_t(c)]) {
                ++end;
            }
            const std::string run =
                ConsoleLayout::toUtf8(text[size_t(r)].substr(size_t(c), size_t(end - c)));
            attrset(style[size_t(r)][size_t(c)]);
            // The last cell of the last row cannot be written without scrolling; it is blank.
            mvaddnstr(r, c, run.c_str(),
                      (r == rows - 1 && end == columns) ? int(run.size()) - 1 : -1);
            c = end;
        }
        std::u32string trimmed = text[size_t(r)];
        trimmed.erase(trimmed.find_last_not_of(U' ') + 1);
        lines_.push_back(ConsoleLayout::toUtf8(trimmed));
    }
    attrset(0);
    refresh();
}

std::vector<std::string> ConsoleHost::screenText() const {
    return lines_;
}

void ConsoleHost::readInput() {
    for (;;) {
        wint_t value = 0;
        const int status = get_wch(&value);
        if (status == ERR) {
            return;
        }
        handle(translate(status, unsigned(value)));
    }
}

void ConsoleHost::handle(const Input& input) {
    if (input.kind == Input::None) {
        return;
    }
    if (input.kind == Input::Resize) {
        scheduleRedraw();
        return;
    }
    if (input.kind == Input::Close) {
        if (closeHandler_) {
            closeHandler_();
        }
        return;
    }
    if (MessageBox::isOpen()) {
        // The box is modal: only its button can be pressed.
        const bool answer =
            (input.kind == Input::Key && (input.key == KeyReturn || input.key == KeyEscape)) ||
            (input.kind == Input::Text && input.text == u" ");
        if (answer) {
            MessageBox::answerOpenBox();
        }
        return;
    }
    if (input.kind == Input::Key) {
        desktop_.key(input.key, input.modifiers);
    } else if (input.text.size() != 1 || !desktop_.key(int(input.text[0]), 0)) {
        // As in the window: a typed character is a key press first (a digit chooses a grid
        // cell), and text for an edit field when no control takes the key.
        desktop_.text(input.text);
    }
    scheduleRedraw();
}

ConsoleHost::Input ConsoleHost::translate(int status, unsigned value) {
    Input in;
    auto key = [&in](int k, unsigned modifiers = 0) {
        in.kind = Input::Key;
        in.key = k;
        in.modifiers = modifiers;
        return in;
    };
    if (status == KEY_CODE_YES) {
        switch (value) {
        case KEY_UP:
            return key(KeyUp);
        case KEY_DOWN:
            return key(KeyDown);
        case KEY_LEFT:
            return key(KeyLeft);
        case KEY_RIGHT:
            return key(KeyRight);
        case KEY_HOME:
            return key(KeyHome);
        case KEY_END:
            return key(KeyEnd);
        case KEY_DC:
            return key(KeyDelete);
        case KEY_PPAGE:
            return key(KeyPageUp);
        case KEY_NPAGE:
            return key(KeyPageDown);
        case KEY_BACKSPACE:
            return key(KeyBackspace);
        case KEY_BTAB:
            return key(KeyTab, ModShift);
        case KEY_ENTER:
            return key(KeyReturn);
        case KEY_RESIZE:
            in.kind = Input::Resize;
            return in;
        default:
            if (value == unsigned(KEY_F(1))) {
                return key(KeyF1);
            }
            if (value == unsigned(KEY_F(2))) {
                return key(KeyF2);
            }
            return in;
        }
    }
    if (status != OK) {
        return in;
    }
    switch (value) {
    case '\t':
        return key(KeyTab);
    case '\r':
    case '\n':
        return key(KeyReturn);
    case 27:
        return key(KeyEscape);
    case 8:
    case 127:
        return key(KeyBackspace);
    case 17: // Ctrl+Q, the program's quit key
        return key('q', ModControl);
    case 3: // Ctrl+C: raw mode turns it into a key; it closes the program as a window would
        in.kind = Input::Close;
        return in;
    default:
        break;
    }
    if (value < 0x20 || value == 0x7F || (value >= 0x80 && value < 0xA0)) {
        return in;
    }
    in.text = utf16Of(value);
    if (!in.text.empty()) {
        in.kind = Input::Text;
    }
    return in;
}

} // namespace platform
