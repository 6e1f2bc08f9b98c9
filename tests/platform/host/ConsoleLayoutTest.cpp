// The screen as terminal text: where each kind of control lands and how it looks, the soft
// keys on the last row, and what happens when pieces meet or do not fit.
#include "platform/host/ConsoleLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::ConsoleLayout;
using platform::ControlInfo;

// Every layout here maps this 480 by 800 pixel screen onto the terminal grid: with 48 columns a
// column spans 10 pixels, and with 40 columns it spans 12.
constexpr platform::Size kScreen{480, 800};

// Builds a control with only the fields these cases vary; enabled keeps its ControlInfo default
// unless a test sets it afterwards.
ControlInfo control(const char* kind, const std::string& text, platform::Rect rect,
                    const char* state = "", bool focused = false) {
    ControlInfo c;
    c.kind = kind;
    c.text = text;
    c.rect = rect;
    c.state = state;
    c.focused = focused;
    return c;
}

// The non-blank rows, right-trimmed, as "row: text".
std::vector<std::string> shown(const std::vector<ControlInfo>& controls, int columns, int rows) {
    std::vector<std::string> out;
    // Laying out and rendering in one call means each expectation checks both where a piece lands
    // and how it is drawn.
    auto lines = ConsoleLayout::render(ConsoleLayout::layOut(controls, kScreen, columns, rows),
                                       columns, rows);
    for (size_t r = 0; r < lines.size(); ++r) {
        std::string text = ConsoleLayout::toUtf8(lines[r]);
        // On a row of only spaces find_last_not_of returns npos, and npos + 1 wraps to 0, so the
        // whole row is erased and then skipped below.
        text.erase(text.find_last_not_of(' ') + 1);
        if (!text.empty()) {
            out.push_back(std::to_string(r) + ": " + text);
        }
    }
    return out;
}

// Each case lays out one control alone on a 48 by 40 grid. Worked: the empty field at x 240 is 200
// pixels wide, so it starts at column 24 and takes 20 cells, two brackets around 18 underscores.
// The progress bar's fill=240 of 480 pixels fills 23 of its 46 inner cells.
TEST(ConsoleLayoutTest, EachKindOfControlInItsPlace) {
    struct Case {
        const char* what;
        ControlInfo control;
        std::vector<std::string> rows;
    } cases[] = {
        {"a label is centred in its place",
         control("LABEL", "Email:", {0, 0, 480, 20}),
         {"0:                      Email:"}},
        {"an empty field shows its width",
         control("EDIT", "", {240, 400, 200, 30}),
         {"20:                         [__________________]"}},
        {"a field shows what is typed",
         control("EDIT", "ab", {0, 780 - 390, 100, 20}),
         {"19: [ab______]"}},
        {"a button is bracketed",
         control("BUTTON", "OK", {0, 0, 480, 20}),
         {"0:                      < OK >"}},
        {"a selected row is marked",
         control("ROW", "Rock", {0, 100, 480, 20}, "selected"),
         {"5: > Rock"}},
        {"a row that is not selected", control("ROW", "Jazz", {0, 100, 480, 20}), {"5:   Jazz"}},
        {"left soft key on the last row",
         control("SOFTKEY", "Sign In", {0, 748, 240, 52}, "left"),
         {"39: F1 Sign In"}},
        {"right soft key to the right, clear of the bottom-right cell",
         control("SOFTKEY", "Settings", {240, 748, 240, 52}, "right"),
         {"39:                                     F2 Settings"}},
        {"a covered screen slid out is not shown",
         control("LABEL", "Behind", {-480, 0, 480, 20}),
         {}},
        {"pictures and containers have no text", control("IMAGE", "", {0, 0, 100, 100}), {}},
        {"a label without text is not shown", control("LABEL", "", {0, 0, 100, 100}), {}},
        {"line breaks become spaces",
         control("LABEL", "two\nlines", {0, 0, 80, 20}),
         {"0: two lines"}},
        {"a page is wrapped at spaces, each of its lines on a new row",
         control("DISPLAYCLASS", "Lyrics of the song\nSecond line", {0, 200, 240, 100}),
         {"9: Lyrics of the song", "10: Second line"}},
        {"a page keeps to the rows it covers",
         control("OVWebView", "one two three four five six", {0, 200, 80, 20}),
         {"9: one two", "10: three four"}},
        {"a progress bar is a text bar filled as far as the bar",
         control("OVProgressBarView", "", {0, 400, 480, 10}, "fill=240"),
         {"19: [#######################-----------------------]"}},
        {"an empty progress bar",
         control("OVProgressBarView", "", {0, 400, 480, 10}, "fill=0"),
         {"19: [----------------------------------------------]"}},
        {"bytes that are not UTF-8 are replaced",
         control("LABEL", std::string("a\xff"), {0, 0, 20, 20}),
         {"0: a\xef\xbf\xbd"}},
    };
    // A fresh layout for each case keeps one control from pushing another onto a different row.
    for (const Case& c : cases) {
        EXPECT_EQ(shown({c.control}, 48, 40), c.rows) << c.what;
    }
}

// With 40 columns a column is 12 pixels. The label at x 240 therefore starts at column 20. The
// caption at x 360 starts at column 30, which leaves room for only the ten letters "a very lon".
TEST(ConsoleLayoutTest, PiecesNeverOverlapOrLeaveTheTerminal) {
    // Two labels at the same place: the second moves to the next free row.
    EXPECT_EQ(shown({control("LABEL", "first", {0, 0, 100, 20}),
                     control("LABEL", "second", {0, 0, 100, 20})},
                    40, 10),
              (std::vector<std::string>{"0:  first", "1:  second"}));
    // Side by side on one row is fine.
    EXPECT_EQ(shown({control("LABEL", "left", {0, 0, 40, 20}),
                     control("LABEL", "right", {240, 0, 40, 20})},
                    40, 10),
              (std::vector<std::string>{"0: left                right"}));
    // Text wider than the terminal is cut at its edge.
    EXPECT_EQ(shown({control("LABEL", "a very long caption indeed", {360, 0, 120, 20})}, 40, 10),
              (std::vector<std::string>{"0:                               a very lon"}));
    // With every body row taken the last piece is left out rather than drawn over the keys.
    std::vector<ControlInfo> many;
    // Six labels are stacked on one spot in a 5-row grid. The soft key takes row 4 and x0 to x3
    // fill rows 0 to 3, so x4 and x5 find no free row and are dropped.
    for (int i = 0; i < 6; ++i) {
        many.push_back(control("LABEL", "x" + std::to_string(i), {0, 0, 20, 20}));
    }
    many.push_back(control("SOFTKEY", "Back", {0, 748, 240, 52}, "left"));
    EXPECT_EQ(shown(many, 20, 5),
              (std::vector<std::string>{"0: x0", "1: x1", "2: x2", "3: x3", "4: F1 Back"}));
    // Nothing at all for a terminal without room.
    EXPECT_TRUE(ConsoleLayout::layOut(many, kScreen, 0, 0).empty());
}

// layOut must copy focus and the enabled flag onto the pieces it returns, in the order the
// controls were given, and must leave softKey false for a field.
TEST(ConsoleLayoutTest, FocusAndStateTravelWithThePiece) {
    ControlInfo field = control("EDIT", "me", {0, 0, 480, 20}, "", true);
    ControlInfo off = control("BUTTON", "Later", {0, 400, 480, 20});
    off.enabled = false;
    auto pieces = ConsoleLayout::layOut({field, off}, kScreen, 40, 20);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(pieces[0].focused);
    EXPECT_FALSE(pieces[1].focused);
    EXPECT_FALSE(pieces[1].enabled);
    EXPECT_FALSE(pieces[0].softKey);
}

TEST(ConsoleLayoutTest, Utf8RoundTrip) {
    const std::string text = "Caf\xc3\xa9 \xe2\x99\xaa \xf0\x9f\x8e\xb5";
    // The sample mixes one-, two-, three- and four-byte sequences and must decode to eight code
    // points.
    EXPECT_EQ(ConsoleLayout::fromUtf8(text).size(), 8u);
    // Encoding the decoded text must give back the same bytes. The check after it feeds a sequence
    // cut short and expects one U+FFFD for each of its two leftover bytes.
    EXPECT_EQ(ConsoleLayout::toUtf8(ConsoleLayout::fromUtf8(text)), text);
    // Cut short at the end.
    EXPECT_EQ(ConsoleLayout::fromUtf8("ab\xe2\x99"), U"ab\uFFFD\uFFFD");
}

} // namespace
