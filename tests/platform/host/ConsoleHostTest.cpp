// Keys from the terminal as the window tree takes them.
#define NCURSES_NOMACROS
#include "platform/host/ConsoleHost.h"

#include "platform/window/Keys.h"

#include <gtest/gtest.h>
#include <ncursesw/curses.h>

namespace {

using platform::ConsoleHost;
using Kind = ConsoleHost::Input::Kind;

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
    for (const Case& c : cases) {
        ConsoleHost::Input in = ConsoleHost::translate(c.status, c.value);
        EXPECT_EQ(in.kind, c.kind) << c.what;
        EXPECT_EQ(in.key, c.key) << c.what;
        EXPECT_EQ(in.modifiers, c.modifiers) << c.what;
        EXPECT_EQ(in.text, c.text) << c.what;
    }
}

} // namespace
