/*
 * Tests the view controller that builds a screen's windows from a table of control descriptors. It
 * covers where the layout rules place each control, scaling on a 240×400 screen, radio groups and
 * toggles, command routing, list rows, and the input panel with edits. It also checks how
 * headings, buttons, drawn text and animations look when rendered. TableScreen accepts any table
 * and records list choices, and box builds a filled rectangle with only its position, size and
 * layout fields set. Tests build a screen, call show(false), then read back the descriptors (whose
 * x and y then hold the placed position), windows, posted commands and rendered pixels.
 */
#include "UIFixture.h"

#include "platform/window/Button.h"
#include "platform/window/Desktop.h"
#include "platform/window/Keys.h"
#include "platform/window/ListView.h"
#include "platform/window/MenuBar.h"
#include "ui/OVControlDescriptor.h"
#include "ui/OVViewController.h"

#include <vector>

namespace {

// Red sits in the low byte here: 231 + 189 × 256 + 24 × 65536 = 1621479. Rendered pixels put red
// in the high byte, which is why the tests look for 0xE7BD18.
constexpr uint32_t kGoldRef = 1621479; // red 231, green 189, blue 24
// 0xFFFFFF, the same value in either byte order.
constexpr uint32_t kWhiteRef = 16777215;

// A screen over any table, with a list of 5 rows of 75 pixels and a record of choices.
class TableScreen : public OVViewController {
public:
    // The table is passed as a pointer and a count; menuBar picks the soft-key bar.
    TableScreen(const std::vector<OVControlDescriptor>& table, int menuBar = 0)
        : OVViewController(table.data(), table.size(), menuBar) {}
    int rowCount(int) override { return 5; }
    int rowHeight(int) override { return 75; }
    void rowText(int, int row, int line, OVAutoPtr<OVString>& text) override {
        text = OVString::format("row %d line %d", row, line);
    }
    void rowSelected(int listId, int row) override { chosen.push_back({listId, row}); }
    struct Choice {
        int list;
        int row;
        bool operator==(const Choice&) const = default;
    };
    std::vector<Choice> chosen;
    // margins_ belongs to the base class. Index 0 is the horizontal margin and index 1 the
    // vertical one: 24 and 13 at full scale, per the layout case for 1001.
    int margin(int i) const { return margins_[i]; }
};

// Align 0 centres, 1 places from the left/top (or after/below an anchor), and 2 from the
// right/bottom (or before/above it). An anchor of 0 means the screen itself.
OVControlDescriptor box(int id, int w, int h, int x, int y, int hAlign, int hAnchor, int vAlign,
                        int vAnchor, bool margins) {
    return {.id = id,
            .kind = OVControlFilledRect,
            .x = x,
            .y = y,
            .width = w,
            .height = h,
            .hAlign = hAlign,
            .hAnchor = hAnchor,
            .vAlign = vAlign,
            .vAnchor = vAnchor,
            .useMargins = margins};
}

class ViewControllerTest : public UIFixture {};
// A 240×400 screen, half of the 480-pixel width.
class SmallScreenTest : public UIFixture {
protected:
    SmallScreenTest() : UIFixture(240, 400) {}
};

} // namespace

TEST_F(ViewControllerTest, LayoutRulesPlaceEachControl) {
    // The client area is 480 x (800 - soft-key bar) since the screen has bar 132.
    const int W = 480;
    std::vector<OVControlDescriptor> table = {
        box(1000, 100, 50, 0, 0, 0, 0, 0, 0, false),      // centred both ways
        box(1001, 100, 50, 10, 20, 1, 0, 1, 0, true),     // from the left/top, margins
        box(1002, 100, 50, 10, 20, 1, 0, 1, 0, false),    // from the left/top, none
        box(1003, 100, 50, 10, 20, 2, 0, 2, 0, true),     // from the right/bottom, margins
        box(1004, 40, 20, 0, 0, 0, 1001, 0, 1001, false), // centred on the anchor
        box(1005, 40, 20, 5, 6, 1, 1001, 1, 1001, false), // after / below the anchor
        box(1006, 40, 20, 5, 6, 2, 1001, 2, 1001, false), // right edges aligned / above
        box(1007, 40, 20, 5, 6, 1, 1008, 1, 1008, false), // anchor later in the table
        box(1008, 60, 30, 100, 200, 1, 0, 1, 0, false),
        box(1009, 10, 10, 7, 7, 9, 0, 9, 0, true), // unknown modes keep x and y
    };
    auto screen = OVMake<TableScreen>(table, 132);
    screen->show(false);
    const int H = screen->window()->rect().height;
    ASSERT_EQ(H, 800 - platform::MenuBar::heightFor(480));
    // 1001 lands at (34, 33). Centring 1004 on it gives 34 + 30 = 64 and 33 + 15 = 48, and 1006
    // gives 34 + 100 − 40 − 5 = 89 and 33 − 20 − 6 = 7. 1007 is placed from where 1008 ends up, at
    // (165, 236), even though 1008 comes later in the table, and 1009's unknown mode 9 ignores the
    // margins.
    struct Case {
        int id, x, y;
    } cases[] = {
        {1000, (W - 100) / 2, (H - 50) / 2},
        {1001, 10 + 24, 20 + 13},
        {1002, 10, 20},
        {1003, W - 100 - 10 - 24, H - 50 - 20 - 13},
        {1004, 34 + (100 - 40) / 2, 33 + (50 - 20) / 2},
        {1005, 34 + 100 + 5, 33 + 50 + 6},
        {1006, 34 + 100 - 40 - 5, 33 - 20 - 6},
        {1007, 100 + 60 + 5, 200 + 30 + 6},
        {1008, 100, 200},
        {1009, 7, 7},
    };
    for (const Case& c : cases) {
        const OVControlDescriptor& d = screen->descriptorForId(c.id);
        EXPECT_EQ(d.x, c.x) << c.id;
        EXPECT_EQ(d.y, c.y) << c.id;
    }
    // Full scale at a width of 480.
    EXPECT_DOUBLE_EQ(screen->scale(), 1.0);
}

TEST_F(SmallScreenTest, QuarterVgaHalvesMarginsAndEditInset) {
    std::vector<OVControlDescriptor> table = {
        box(1000, 50, 20, 0, 0, 1, 0, 1, 0, true),
        {.id = 1001,
         .kind = OVControlEdit,
         .fontSize = 9,
         .fontWeight = 400,
         .textColor = kWhiteRef,
         .x = 0,
         .y = 40,
         .width = 200,
         .height = 40,
         .hAlign = 1,
         .vAlign = 1},
    };
    auto screen = OVMake<TableScreen>(table);
    screen->show(false);
    // At half scale the margins are 24 × 0.5 = 12 and 13 × 0.5 = 6.5, truncated to 6.
    EXPECT_DOUBLE_EQ(screen->scale(), 0.5);
    EXPECT_EQ(screen->margin(0), 12);
    EXPECT_EQ(screen->margin(1), 6);
    EXPECT_EQ(screen->descriptorForId(1000).x, 12);
    EXPECT_EQ(screen->descriptorForId(1000).y, 6);
    platform::Window* edit = screen->descriptorForId(1001).window;
    ASSERT_NE(edit, nullptr);
    // The edit window sits inside its frame by the inset, 8 x 0.5 = 4.
    EXPECT_EQ(edit->rect().x, 4);
    // The inset applies at the top as well (40 + 4), and the width loses it on both sides (200 −
    // 8).
    EXPECT_EQ(edit->rect().y, 44);
    EXPECT_EQ(edit->rect().width, 192);
}

TEST_F(ViewControllerTest, RadioGroupTurnsTheOthersOffAndSendsOwnCommands) {
    // Style 4 with kOVStyleGroup starts a new group, so 1000–1002 form one group and 1003 starts
    // another. Each button sits 150 pixels to the right of the one before.
    auto radio = [](int id, int command, bool first) {
        return OVControlDescriptor{.id = id,
                                   .kind = OVControlButton,
                                   .text = OVStr(u"Tab"),
                                   .style = 4 | (first ? kOVStyleGroup : 0),
                                   .fontSize = 8,
                                   .fontWeight = 400,
                                   .textColor = kWhiteRef,
                                   .imageId = 149,
                                   .commandId = command,
                                   .x = (id - 1000) * 150,
                                   .y = 100,
                                   .width = 140,
                                   .hAlign = 1,
                                   .vAlign = 1};
    };
    std::vector<OVControlDescriptor> table = {radio(1000, 40030, true), radio(1001, 40031, false),
                                              radio(1002, 40032, false), radio(1003, 40033, true)};
    table[0].on = true;
    table[3].on = true; // another group, untouched
    auto screen = OVMake<TableScreen>(table);
    screen->show(false);
    auto click = [&](int id) {
        auto* b = dynamic_cast<platform::Button*>(screen->descriptorForId(id).window);
        ASSERT_NE(b, nullptr);
        b->click();
    };
    // Turning 1001 on turns off the rest of its own group only.
    click(1001);
    EXPECT_FALSE(screen->descriptorForId(1000).on);
    EXPECT_TRUE(screen->descriptorForId(1001).on);
    EXPECT_FALSE(screen->descriptorForId(1002).on);
    EXPECT_TRUE(screen->descriptorForId(1003).on);
    // Clicking a radio button that is already on keeps it on and sends its command again.
    click(1001);
    EXPECT_TRUE(screen->descriptorForId(1001).on);
    EXPECT_EQ(recorder.drainCommands(), (std::vector<int>{40031, 40031}));
    // The looks: a middle button of a group has separators on both sides, so its look
    // differs from the first button's at the left edge.
    EXPECT_EQ(screen->descriptorForId(1001).style & 9, 9);
}

TEST_F(ViewControllerTest, ToggleSendsItsCommandPlusOneWhenTurnedOn) {
    std::vector<OVControlDescriptor> table = {{.id = 1000,
                                               .kind = OVControlButton,
                                               .style = 2,
                                               .fontFace = -1,
                                               .imageId = 179,
                                               .commandId = 40017,
                                               .width = 96,
                                               .height = 72,
                                               .hAlign = 0,
                                               .vAlign = 0}};
    auto screen = OVMake<TableScreen>(table);
    screen->show(false);
    auto* b = dynamic_cast<platform::Button*>(screen->descriptorForId(1000).window);
    ASSERT_NE(b, nullptr);
    b->click();
    // Turning the toggle on posts commandId + 1 (40018); turning it off posts 40017.
    EXPECT_TRUE(screen->descriptorForId(1000).on);
    b->click();
    EXPECT_FALSE(screen->descriptorForId(1000).on);
    // Setting the state from code posts nothing, so only two commands are recorded.
    screen->setToggleState(1000, true);
    EXPECT_TRUE(screen->descriptorForId(1000).on);
    EXPECT_EQ(recorder.drainCommands(), (std::vector<int>{40018, 40017}));
}

TEST_F(ViewControllerTest, CommandRoutingCases) {
    std::vector<OVControlDescriptor> table = {
        {.id = 1000,
         .kind = OVControlButton,
         .text = OVStr(u"Go"),
         .fontSize = 8,
         .fontWeight = 700,
         .textColor = kWhiteRef,
         .imageId = 149,
         .commandId = 40005,
         .hAlign = 0,
         .vAlign = 0},
        {.id = 1001,
         .kind = OVControlLabel,
         .text = OVStr(u"label"),
         .fontSize = 8,
         .fontWeight = 400,
         .textColor = kWhiteRef,
         .commandId = 40006,
         .hAlign = 1,
         .vAlign = 1},
        {.id = 1002,
         .kind = OVControlButton,
         .text = OVStr(u"Low"),
         .fontSize = 8,
         .fontWeight = 700,
         .textColor = kWhiteRef,
         .imageId = 149,
         .commandId = 12,
         .y = 300,
         .hAlign = 1,
         .vAlign = 1},
    };
    auto screen = OVMake<TableScreen>(table, 135);
    screen->show(false);
    // The first button takes the focus when the screen is shown.
    EXPECT_EQ(host.desktop().focus(), screen->descriptorForId(1000).window);
    struct Case {
        int id;
        int code;
        std::vector<int> posted;
    } cases[] = {
        {1000, 0, {40005}},            // a button's own command
        {1000, 0x100, {}},             // not a click
        {1001, 0, {}},                 // a label is not a button
        {1002, 0, {}},                 // commands below 40000 are dropped
        {40007, 0, {40007}},           // soft keys and menu commands go through as they are
        {5000, 0, {}},                 // outside the table
        {platform::kIdOk, 0, {40005}}, // the action key clicks the focused button
    };
    // Each case starts from an empty record, so it sees only its own posts.
    for (const Case& c : cases) {
        recorder.commands.clear();
        screen->routeCommand(c.id, c.code, nullptr);
        EXPECT_EQ(recorder.drainCommands(), c.posted) << c.id;
    }
    // Soft keys of bar 135 reach the screen: "Back" 40001 on F1, "Settings" 40007 on F2.
    recorder.commands.clear();
    host.pressKey(platform::KeyF1);
    host.pressKey(platform::KeyF2);
    EXPECT_EQ(recorder.drainCommands(), (std::vector<int>{40001, 40007}));
    // An unknown id gives a descriptor with id 0, and the calls on it below change nothing.
    EXPECT_EQ(screen->descriptorForId(99999).id, 0);
    screen->setLabelText(99999, OVStr(u"nothing"));
    // A label is not a toggle, so its state stays off.
    screen->setToggleState(1001, true);
    EXPECT_FALSE(screen->descriptorForId(1001).on);
}

TEST_F(ViewControllerTest, ListRowsAreChosenByTapAndActionKey) {
    std::vector<OVControlDescriptor> table = {{.id = 1000,
                                               .kind = OVControlList,
                                               .fontSize = 9,
                                               .fontWeight = 700,
                                               .textColor = kGoldRef,
                                               .y = 100,
                                               .hAlign = 1,
                                               .vAlign = 1}};
    auto screen = OVMake<TableScreen>(table, 132);
    screen->show(false);
    auto* list = dynamic_cast<platform::ListView*>(screen->descriptorForId(1000).window);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rowCount(), 5);
    EXPECT_EQ(list->selected(), 0);
    platform::Rect r = list->desktopRect();
    // With 75-pixel rows, y = 2 × 75 + 30 falls in row 2. Down then moves to row 3 and Return
    // chooses it.
    host.tap({r.x + 100, r.y + 75 * 2 + 30});
    host.pressKey(platform::KeyDown);
    host.pressKey(platform::KeyReturn);
    EXPECT_EQ(screen->chosen, (std::vector<TableScreen::Choice>{{1000, 2}, {1000, 3}}));
    // The selected row is drawn on the gold selected background, the others are not.
    const platform::Canvas& c = host.render();
    // Row 3 is selected and row 1 is not; only the red channel is compared.
    platform::Rgb selected = c.pixel(r.x + 5, r.y + 75 * 3 + 30);
    platform::Rgb plain = c.pixel(r.x + 5, r.y + 75 * 1 + 30);
    EXPECT_GT((selected >> 16) & 0xff, 0x50u);
    EXPECT_LT((plain >> 16) & 0xff, 0x30u);
    // The text of visible rows shows up in the text description.
    EXPECT_NE(host.desktop().describeText().find("row 3 line 0"), std::string::npos);
}

TEST_F(ViewControllerTest, EditFocusRaisesAndLowersTheInputPanel) {
    std::vector<OVControlDescriptor> table = {
        {.id = 1000,
         .kind = OVControlButton,
         .text = OVStr(u"Go"),
         .fontSize = 8,
         .fontWeight = 700,
         .textColor = kWhiteRef,
         .imageId = 149,
         .commandId = 40005,
         .y = 20,
         .hAlign = 0,
         .vAlign = 1},
        {.id = 1001,
         .kind = OVControlEdit,
         .text = OVStr(u"name"),
         .style = 0x20,
         .fontSize = 9,
         .fontWeight = 400,
         .textColor = kWhiteRef,
         .y = 200,
         .hAlign = 1,
         .vAlign = 1,
         .useMargins = true},
    };
    auto screen = OVMake<TableScreen>(table);
    screen->show(false);
    screen->focusInitialControl();
    EXPECT_FALSE(host.desktop().inputPanelUp());
    platform::Window* edit = screen->descriptorForId(1001).window;
    ASSERT_NE(edit, nullptr);
    // Style 0x20 shows each of the four characters of "name" as '*'.
    EXPECT_EQ(edit->text(), "****");
    host.tap(centreOf(edit));
    // The panel is up only while the edit has the focus; Tab takes the focus back to the button
    // and lowers it.
    EXPECT_TRUE(host.desktop().inputPanelUp());
    EXPECT_EQ(screen->focusedDescriptor().id, 1001);
    host.pressKey(platform::KeyTab);
    EXPECT_FALSE(host.desktop().inputPanelUp());
    EXPECT_EQ(screen->focusedDescriptor().id, 1000);
}

TEST_F(ViewControllerTest, HeadingIsGoldAndPressedButtonShowsItsPressedLook) {
    std::vector<OVControlDescriptor> table = {
        {.id = 1000,
         .kind = OVControlLabel,
         .text = OVStr(u"HEADING WWW"),
         .fontSize = 12,
         .fontWeight = 700,
         .textColor = kGoldRef,
         .y = 40,
         .hAlign = 0,
         .vAlign = 1},
        {.id = 1001,
         .kind = OVControlButton,
         .text = OVStr(u"Press"),
         .fontSize = 8,
         .fontWeight = 700,
         .textColor = kWhiteRef,
         .imageId = 149,
         .commandId = 40005,
         .y = 300,
         .width = 200,
         .hAlign = 0,
         .vAlign = 1},
        {.id = 1002,
         .kind = OVControlImage,
         .imageId = 4242,
         .x = 10,
         .y = 500,
         .width = 50,
         .height = 50,
         .hAlign = 1,
         .vAlign = 1},
        {.id = 1003,
         .kind = OVControlLabel,
         .text = OVStr(u"no font"),
         .fontFace = -1,
         .fontSize = 12,
         .textColor = kWhiteRef,
         .x = 10,
         .y = 600,
         .width = 200,
         .height = 40,
         .hAlign = 1,
         .vAlign = 1},
    };
    auto screen = OVMake<TableScreen>(table);
    screen->show(false);
    const OVControlDescriptor& heading = screen->descriptorForId(1000);
    const platform::Canvas& c = host.render();
    int gold = 0;
    // Counts exact gold pixels inside the heading's placed rectangle.
    for (int y = heading.y; y < heading.y + heading.height; ++y) {
        for (int x = heading.x; x < heading.x + heading.width; ++x) {
            gold += c.pixel(x, y) == 0xE7BD18u;
        }
    }
    EXPECT_GT(gold, 50);
    // Nothing but background where the missing picture and the fontless label are.
    EXPECT_EQ(c.pixel(35, 525), 0x000000u);
    // Row 620 is halfway down the label; fontFace −1 leaves it without any drawn text. (35, 525)
    // is the centre of the 50×50 box at (10, 500), where image 4242 is not found.
    for (int x = 10; x < 210; x += 3) {
        EXPECT_EQ(c.pixel(x, 620), 0x000000u);
    }

    platform::Window* button = screen->descriptorForId(1001).window;
    ASSERT_NE(button, nullptr);
    platform::Rect r = button->desktopRect();
    // 60 pixels right of centre, inside the 200-pixel button, to the side of the "Press" text.
    platform::Point probe{r.x + r.width / 2 + 60, r.y + r.height / 2};
    platform::Rgb normal = host.render().pixel(probe.x, probe.y);
    // Pressing redraws the button in its pressed look. Releasing over the button completes a
    // click, which posts 40005.
    host.desktop().pointerDown(centreOf(button));
    platform::Rgb pressed = host.render().pixel(probe.x, probe.y);
    host.desktop().pointerUp(centreOf(button));
    // The normal look is dark grey, the pressed look gold.
    EXPECT_LT((normal >> 16) & 0xff, 0x60u);
    EXPECT_GT((pressed >> 16) & 0xff, 0xB0u);
    EXPECT_GT((pressed >> 8) & 0xff, 0x80u);
    EXPECT_EQ(recorder.drainCommands(), (std::vector<int>{40005}));
}

TEST_F(ViewControllerTest, DrawnTextRedrawsOverItsSavedBackground) {
    std::vector<OVControlDescriptor> table = {{.id = 1000,
                                               .kind = OVControlDrawnText,
                                               .text = OVStr(u"WWWWWWWW"),
                                               .fontSize = 10,
                                               .fontWeight = 700,
                                               .textColor = kWhiteRef,
                                               .x = 10,
                                               .y = 200,
                                               .hAlign = 1,
                                               .vAlign = 1}};
    auto screen = OVMake<TableScreen>(table);
    screen->show(false);
    const OVControlDescriptor& d = screen->descriptorForId(1000);
    // With no width given, the text runs from x = 10 to the right edge: 480 − 10.
    EXPECT_EQ(d.width, 470);
    auto whiteIn = [&](int x0, int x1) {
        int n = 0;
        const platform::Canvas& c = host.render();
        for (int y = d.y; y < d.y + d.height; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += c.pixel(x, y) == 0xFFFFFFu;
            }
        }
        return n;
    };
    // Replacing eight W's with "i" must drop the white count below a quarter. That can happen only
    // if the saved background is restored before the new text is drawn.
    int before = whiteIn(10, 480);
    screen->setLabelText(1000, OVStr(u"i"));
    EXPECT_LT(whiteIn(10, 480), before / 4);
}

TEST_F(ViewControllerTest, AnimatedImageAdvancesOnItsTimer) {
    std::vector<OVControlDescriptor> table = {{.id = 1000,
                                               .kind = OVControlAnimation,
                                               .fontFace = -1,
                                               .imageId = 192,
                                               .hAlign = 0,
                                               .vAlign = 0}};
    auto screen = OVMake<TableScreen>(table);
    screen->show(false);
    const OVControlDescriptor& d = screen->descriptorForId(1000);
    // The width comes from picture 192.
    EXPECT_EQ(d.width, 48);
    // Showing the screen starts timer 2 for the animation.
    EXPECT_TRUE(screen->window()->hasTimer(2));
    auto snapshot = [&] {
        std::vector<platform::Rgb> px;
        const platform::Canvas& c = host.render();
        for (int y = d.y; y < d.y + d.height; y += 2) {
            for (int x = d.x; x < d.x + d.width; x += 2) {
                px.push_back(c.pixel(x, y));
            }
        }
        return px;
    };
    auto first = snapshot();
    // One tick moves to the next frame, so the sampled pixels change.
    screen->animationTick();
    EXPECT_NE(snapshot(), first);
    screen->destroyWindow();
    EXPECT_EQ(screen->window(), nullptr);
}
