// Keys from the terminal as the window tree takes them.
#define NCURSES_NOMACROS
#include "platform/host/ConsoleHost.h"

#include "platform/dialog/MessageBox.h"
#include "platform/window/Desktop.h"
#include "platform/window/Keys.h"
#include "platform/window/Window.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <ncursesw/curses.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

using platform::ConsoleHost;
using Kind = ConsoleHost::Input::Kind;

// translate() takes a status and value as curses' wide-character read gives them: OK carries a
// character, KEY_CODE_YES a key code, and ERR means nothing was read. For example, character 17
// (Ctrl+Q) becomes key 'q' with ModControl, while 3 (Ctrl+C) becomes a Close request rather than a
// key; 0x1F3B5 becomes a two-unit UTF-16 string, and a lone surrogate gives nothing.
TEST(ConsoleHostTest, TerminalKeysBecomeTheWindowTreesKeys) {
    struct Case {
        const char* what;
        int status;
        unsigned value;
        Kind kind;
        int key;
        unsigned modifiers;
        std::u16string text;
    } cases[] = {
        {"tab moves the focus", OK, '\t', Kind::Key, platform::KeyTab, 0, u""},
        {"back-tab moves it back", KEY_CODE_YES, KEY_BTAB, Kind::Key, platform::KeyTab,
         platform::ModShift, u""},
        {"return is the action key", OK, '\r', Kind::Key, platform::KeyReturn, 0, u""},
        {"so is a line feed", OK, '\n', Kind::Key, platform::KeyReturn, 0, u""},
        {"keypad enter", KEY_CODE_YES, KEY_ENTER, Kind::Key, platform::KeyReturn, 0, u""},
        {"escape", OK, 27, Kind::Key, platform::KeyEscape, 0, u""},
        {"backspace as DEL", OK, 127, Kind::Key, platform::KeyBackspace, 0, u""},
        {"backspace as ^H", OK, 8, Kind::Key, platform::KeyBackspace, 0, u""},
        {"backspace from the key table", KEY_CODE_YES, KEY_BACKSPACE, Kind::Key,
         platform::KeyBackspace, 0, u""},
        {"up", KEY_CODE_YES, KEY_UP, Kind::Key, platform::KeyUp, 0, u""},
        {"down", KEY_CODE_YES, KEY_DOWN, Kind::Key, platform::KeyDown, 0, u""},
        {"left", KEY_CODE_YES, KEY_LEFT, Kind::Key, platform::KeyLeft, 0, u""},
        {"right", KEY_CODE_YES, KEY_RIGHT, Kind::Key, platform::KeyRight, 0, u""},
        {"delete", KEY_CODE_YES, KEY_DC, Kind::Key, platform::KeyDelete, 0, u""},
        {"page down", KEY_CODE_YES, KEY_NPAGE, Kind::Key, platform::KeyPageDown, 0, u""},
        {"F1 is the left soft key", KEY_CODE_YES, unsigned(KEY_F(1)), Kind::Key, platform::KeyF1, 0,
         u""},
        {"F2 is the right soft key", KEY_CODE_YES, unsigned(KEY_F(2)), Kind::Key, platform::KeyF2,
         0, u""},
        {"Ctrl+Q quits as in the window", OK, 17, Kind::Key, 'q', platform::ModControl, u""},
        {"Ctrl+C closes", OK, 3, Kind::Close, 0, 0, u""},
        {"a resized terminal", KEY_CODE_YES, KEY_RESIZE, Kind::Resize, 0, 0, u""},
        {"a letter is typed text", OK, 'a', Kind::Text, 0, 0, u"a"},
        {"a space too", OK, ' ', Kind::Text, 0, 0, u" "},
        {"a letter outside ASCII", OK, 0xE9, Kind::Text, 0, 0, u"\u00e9"},
        {"a character beyond 16 bits", OK, 0x1F3B5, Kind::Text, 0, 0, u"\U0001F3B5"},
        {"other control characters do nothing", OK, 1, Kind::None, 0, 0, u""},
        {"C1 controls do nothing", OK, 0x85, Kind::None, 0, 0, u""},
        {"a lone surrogate does nothing", OK, 0xD800, Kind::None, 0, 0, u""},
        {"F9 has no use", KEY_CODE_YES, unsigned(KEY_F(9)), Kind::None, 0, 0, u""},
        {"an error reads nothing", ERR, 0, Kind::None, 0, 0, u""},
    };
    // Each field is checked on its own, so a failure names both the case and the field that
    // differs.
    for (const Case& c : cases) {
        ConsoleHost::Input in = ConsoleHost::translate(c.status, c.value);
        EXPECT_EQ(in.kind, c.kind) << c.what;
        EXPECT_EQ(in.key, c.key) << c.what;
        EXPECT_EQ(in.modifiers, c.modifiers) << c.what;
        EXPECT_EQ(in.text, c.text) << c.what;
    }
}

// A field whose typing opens the platform's box at once, from inside the key handling.
class BoxOnTyping : public platform::Window {
public:
    explicit BoxOnTyping(platform::Window* parent)
        : platform::Window(parent, {0, 0, 480, 100}, "FIELD") {}
    // Accepting focus lets desktop.setFocus() send the typed text here.
    bool acceptsFocus() const override { return true; }
    bool textInput(const std::u16string&) override {
        // The box opens from inside the key handling; its result is stored in answer, which the
        // test waits on.
        answer = platform::MessageBox::show("Typed", "Box");
        return true;
    }
    int answer = 0;
};

// The program's terminal is a pseudo-terminal for the length of a test; the test's own
// output goes back where it was afterwards.
class ConsoleTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        winsize size{};
        size.ws_row = 24;
        size.ws_col = 80;
        // A 24 by 80 pseudo-terminal: curses on the worker side, the test on the master side.
        ASSERT_EQ(openpty(&master, &worker, nullptr, nullptr, &size), 0);
        // Non-blocking, so drain() ends when nothing is waiting instead of stopping the test.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        savedIn = dup(STDIN_FILENO);
        savedOut = dup(STDOUT_FILENO);
        // Both standard input and output go to the worker side, so keys written to master reach
        // curses and its drawing comes back out of master.
        dup2(worker, STDIN_FILENO);
        dup2(worker, STDOUT_FILENO);
        const char* term = std::getenv("TERM");
        // A fixed terminal type, so curses finds the same description whatever the environment
        // holds.
        savedTerm = term != nullptr ? term : "";
        ::setenv("TERM", "xterm-256color", 1);
    }
    void TearDown() override {
        // savedIn stays -1 when openpty failed, and then there is nothing to restore.
        if (savedIn >= 0) {
            dup2(savedIn, STDIN_FILENO);
            dup2(savedOut, STDOUT_FILENO);
            close(savedIn);
            close(savedOut);
        }
        // An empty saved value stands for a variable that was unset before the test.
        if (savedTerm.empty()) {
            ::unsetenv("TERM");
        } else {
            ::setenv("TERM", savedTerm.c_str(), 1);
        }
        close(worker);
        close(master);
    }
    // Reads what the program drew (kept in written), so that the terminal never fills up.
    void drain() {
        char buffer[4096];
        ssize_t n = 0;
        // read returns -1 once the pipe is empty, since the descriptor is non-blocking, and that
        // ends the loop.
        while ((n = read(master, buffer, sizeof buffer)) > 0) {
            written.append(buffer, size_t(n));
        }
    }
    // Polls for up to 20 seconds. Each pass drains the output, runs one glib main-loop iteration
    // without blocking and sleeps a millisecond. The final check of done() gives the result.
    bool runUntil(const std::function<bool()>& done) {
        const gint64 end = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
        while (!done() && g_get_monotonic_time() < end) {
            drain();
            g_main_context_iteration(nullptr, FALSE);
            g_usleep(1000);
        }
        return done();
    }

    int master = -1;
    int worker = -1;
    int savedIn = -1;
    int savedOut = -1;
    std::string savedTerm;
    std::string written;
};

TEST_F(ConsoleTerminal, ABoxOpenedByAKeyIsAnsweredByTheNextKey) {
    platform::Desktop desktop(480, 800);
    BoxOnTyping field(&desktop.root());
    desktop.setFocus(&field);
    std::string why;
    auto host = platform::ConsoleHost::create(desktop, "test", &why);
    ASSERT_TRUE(host) << why;
    // The console form draws the box into the terminal, so its text can be found in written; the
    // Headless form is restored at the end.
    platform::MessageBox::setForm(platform::MessageBox::Console);
    host->show();
    // A guard against the fault this test is about: a box nobody can answer would hold the
    // test for ever, so after a generous while the guard answers it and says so.
    struct Guard {
        bool fired = false;
        bool rescued = false;
    } guard;
    // The same 20 seconds as runUntil's limit.
    const guint guardSource = g_timeout_add_seconds(
        20,
        [](gpointer data) -> gboolean {
            auto* g = static_cast<Guard*>(data);
            g->fired = true;
            // answerOpenBox() reports whether there was a box to answer, which is what rescued
            // records.
            g->rescued = platform::MessageBox::answerOpenBox();
            return G_SOURCE_REMOVE;
        },
        &guard);
    // Both keys at once: the second arrives while the first is still being handled.
    ASSERT_EQ(write(master, "a\r", 2), 2);
    // kOk can only come from the Return that followed "a" reaching the open box, or from the
    // guard.
    EXPECT_TRUE(runUntil([&] { return field.answer == platform::MessageBox::kOk; }));
    // A fired source has already removed itself by returning G_SOURCE_REMOVE, so it is removed
    // here only when it has not fired.
    if (!guard.fired) {
        g_source_remove(guardSource);
    }
    EXPECT_FALSE(guard.rescued) << "the key after the one that opened the box never reached it";
    EXPECT_FALSE(platform::MessageBox::isOpen());
    // The box was drawn before it was answered.
    drain();
    // The box's title, message and button label must all appear in what was drawn.
    EXPECT_NE(written.find(" Box "), std::string::npos);
    EXPECT_NE(written.find("Typed"), std::string::npos);
    EXPECT_NE(written.find("[ OK ]  (Return)"), std::string::npos);
    platform::MessageBox::setForm(platform::MessageBox::Headless);
    // The host goes before the last drain, so anything it writes while closing is read too.
    host.reset();
    drain();
}

} // namespace
