/*
 * Tests a desktop window system driven entirely by calls to Desktop: the tests send keys, text and
 * stylus events, then check focus, capture, control state and the commands that reach a recording
 * dialog. The fixture makes a 480x800 desktop and a dialog 748 pixels tall under its root, leaving
 * the bottom rows free. Other tests cover the soft-key menu bar, the text description of the
 * screen, rendering order and window timers driven by MainLoop.
 */
#include "platform/window/Desktop.h"
#include "platform/window/Button.h"
#include "platform/window/Edit.h"
#include "platform/window/Keys.h"
#include "platform/window/ListView.h"
#include "platform/window/MenuBar.h"

#include "platform/loop/MainLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;

namespace {

// A dialog that records what its children and the tree send it.
class RecordingDialog : public Window {
public:
    // Created with the class name "DIALOG" and marked as a dialog, the kind of window that
    // setCurrentDialog is given in these tests.
    RecordingDialog(Window* parent, const Rect& r) : Window(parent, r, "DIALOG") {
        setDialog(true);
    }
    struct Event {
        int id;
        int code;
        bool operator==(const Event&) const = default;
    };
    // Returning true marks the command as handled; only the id and the code are kept.
    bool command(int id, int code, Window*) override {
        commands.push_back({id, code});
        return true;
    }
    // The item goes into its own list so that Event comparisons ignore it.
    bool notify(int id, int code, int item) override {
        notifications.push_back({id, code});
        items.push_back(item);
        return true;
    }
    bool pointerDown(Point p) override {
        taps.push_back(p);
        return true;
    }
    void timer(int id) override { ticks.push_back(id); }
    std::vector<Event> commands;
    std::vector<Event> notifications;
    std::vector<int> items;
    std::vector<Point> taps;
    std::vector<int> ticks;
};

class DesktopTest : public ::testing::Test {
protected:
    Desktop desktop{480, 800};
    RecordingDialog dialog{&desktop.root(), {0, 0, 480, 748}};
};

} // namespace

// Only a and b take part in the focus walk: the STATIC label, the hidden button and the disabled
// button are skipped. Starting with no focus, Tab reaches a first and the order wraps. Shift+Tab,
// Up and Left step back, while Down and Right step forward.
TEST_F(DesktopTest, TabAndArrowsWalkTheFocusableControlsInOrder) {
    Button a(&dialog, {10, 10, 100, 40}, 1001, "A");
    Window label(&dialog, {10, 60, 100, 40}, "STATIC", 1002);
    Button b(&dialog, {10, 110, 100, 40}, 1003, "B");
    Button hidden(&dialog, {10, 160, 100, 40}, 1004, "H");
    hidden.setVisible(false);
    Button disabled(&dialog, {10, 210, 100, 40}, 1005, "D");
    disabled.setEnabled(false);
    desktop.setCurrentDialog(&dialog);

    struct Case {
        int key;
        unsigned mods;
        Window* expected;
    } cases[] = {
        {KeyTab, 0, &a}, {KeyTab, 0, &b},  {KeyTab, 0, &a},   {KeyTab, ModShift, &b},
        {KeyUp, 0, &a},  {KeyDown, 0, &b}, {KeyRight, 0, &a}, {KeyLeft, 0, &b},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(desktop.key(c.key, c.mods));
        EXPECT_EQ(desktop.focus(), c.expected);
    }
}

// Return while an edit has focus sends the dialog kIdOk with code 0. A Control+q accelerator also
// matches 'Q' and goes to its own target, not the current dialog.
TEST_F(DesktopTest, ActionKeyIsTheDialogsOkAndAcceleratorsComeFirst) {
    Edit edit(&dialog, {10, 10, 200, 40}, 1000, u"", 0);
    desktop.setCurrentDialog(&dialog);
    edit.setFocus();
    dialog.commands.clear();
    desktop.key(KeyReturn, 0);
    ASSERT_EQ(dialog.commands.size(), 1u);
    EXPECT_EQ(dialog.commands[0], (RecordingDialog::Event{kIdOk, 0}));

    RecordingDialog mainWindow(&desktop.root(), {0, 0, 1, 1});
    desktop.addAccelerator('q', ModControl, 40000, &mainWindow);
    EXPECT_TRUE(desktop.key('Q', ModControl));
    ASSERT_EQ(mainWindow.commands.size(), 1u);
    EXPECT_EQ(mainWindow.commands[0].id, 40000);
    // Plain q is not the accelerator.
    desktop.key('q', 0);
    EXPECT_EQ(mainWindow.commands.size(), 1u);
}

// Pressing a button focuses and captures it. Dragging off clears the pressed state, and releasing
// there sends nothing. Releasing anywhere inside the button after a press sends CodeClicked and
// ends the capture.
TEST_F(DesktopTest, ButtonPressTracksTheStylusAndClicksOnlyOnRelease) {
    Button b(&dialog, {100, 100, 80, 40}, 1003, "B");
    desktop.pointerDown({110, 110});
    EXPECT_TRUE(b.isPressed());
    EXPECT_EQ(desktop.focus(), &b);
    EXPECT_EQ(desktop.capture(), &b);
    desktop.pointerMove({300, 300});
    EXPECT_FALSE(b.isPressed());
    desktop.pointerUp({300, 300});
    EXPECT_TRUE(dialog.commands.empty());
    desktop.pointerDown({110, 110});
    desktop.pointerUp({120, 120});
    ASSERT_EQ(dialog.commands.size(), 1u);
    EXPECT_EQ(dialog.commands[0], (RecordingDialog::Event{1003, CodeClicked}));
    EXPECT_EQ(desktop.capture(), nullptr);
}

// A tap at 400,400 hits no child, so the dialog's own pointerDown receives it; once the dialog is
// disabled, the same tap reaches nothing.
TEST_F(DesktopTest, TapsOutsideControlsReachTheDialogAndDisabledWindowsGetNothing) {
    desktop.pointerDown({400, 400});
    ASSERT_EQ(dialog.taps.size(), 1u);
    EXPECT_EQ(dialog.taps[0].x, 400);
    dialog.setEnabled(false);
    desktop.pointerDown({400, 400});
    EXPECT_EQ(dialog.taps.size(), 1u);
}

// With limit 5, "ab" plus typed "cdefg" keeps "abcde", and the password text shows five stars.
// Left moves the caret from 5 to 4 and Backspace removes the d, leaving "abce" with the caret at
// 3; Home then Delete removes the a. Focus changes report CodeSetFocus and CodeKillFocus under the
// edit's id.
TEST_F(DesktopTest, EditTypesWithinItsLimitAndMasksPasswords) {
    Edit edit(&dialog, {10, 10, 200, 40}, 1000, u"ab", Edit::kStylePassword);
    edit.setLimit(5);
    edit.setFocus();
    EXPECT_EQ(dialog.commands.back(), (RecordingDialog::Event{1000, CodeSetFocus}));
    desktop.text(u"cdefg\n");
    EXPECT_EQ(edit.value(), u"abcde");
    EXPECT_EQ(edit.text(), "*****");
    desktop.key(KeyLeft, 0);
    desktop.key(KeyBackspace, 0);
    EXPECT_EQ(edit.value(), u"abce");
    EXPECT_EQ(edit.caret(), 3u);
    desktop.key(KeyHome, 0);
    desktop.key(KeyDelete, 0);
    EXPECT_EQ(edit.value(), u"bce");
    Button other(&dialog, {10, 100, 50, 50}, 1001, "x");
    other.setFocus();
    EXPECT_EQ(dialog.commands.back(), (RecordingDialog::Event{1000, CodeKillFocus}));
}

// A number field keeps only the digits, so "1a2-3" becomes "123" and the minus sign is refused
// too.
TEST_F(DesktopTest, NumberFieldsRefuseOtherCharacters) {
    Edit edit(&dialog, {10, 10, 200, 40}, 1000, u"", Edit::kStyleNumber);
    edit.setFocus();
    desktop.text(u"1a2-3");
    EXPECT_EQ(edit.value(), u"123");
    EXPECT_EQ(edit.text(), "123");
}

// Ten rows of 60 pixels need 600 pixels but the list shows 300, hence the scroll bar. A press at y
// 230 is 130 pixels below the top, which is row 130/60 = 2. Releasing at 235 stays on row 2, so
// item 2 is activated. A 100-pixel drag upward only scrolls, to offset 100.
TEST_F(DesktopTest, ListSelectsOnPressAndActivatesOnReleaseOnTheSameRow) {
    ListView list(&dialog, {0, 100, 480, 300}, 1004);
    list.setRowHeight(60);
    list.setRowCount(10);
    EXPECT_TRUE(list.needsScrollBar());
    desktop.pointerDown({50, 100 + 130});
    EXPECT_EQ(list.selected(), 2);
    desktop.pointerUp({50, 100 + 135});
    ASSERT_FALSE(dialog.notifications.empty());
    EXPECT_EQ(dialog.notifications.back(), (RecordingDialog::Event{1004, kListItemActivate}));
    EXPECT_EQ(dialog.items.back(), 2);

    // A drag scrolls and does not activate.
    size_t before = dialog.notifications.size();
    desktop.pointerDown({50, 350});
    desktop.pointerMove({50, 250});
    desktop.pointerUp({50, 250});
    EXPECT_EQ(list.scrollOffset(), 100);
    for (size_t i = before; i < dialog.notifications.size(); ++i) {
        EXPECT_NE(dialog.notifications[i].code, kListItemActivate);
    }

    // Keys move the selection and the action key activates.
    list.setFocus();
    desktop.key(KeyDown, 0);
    desktop.key(KeyReturn, 0);
    EXPECT_EQ(dialog.notifications.back(), (RecordingDialog::Event{1004, kListItemActivate}));
}

// The bar has a left soft key, Exit with id 40000, and no right one, so F1 is handled and F2 is
// not. The bar's desktop rectangle gives stylus coordinates; a tap there sends the same command
// again, giving two commands.
TEST_F(DesktopTest, SoftKeysSendTheirCommandsToTheOwner) {
    MenuBar bar(desktop, &dialog, {"Exit", 40000}, {});
    EXPECT_EQ(desktop.menuBar(), &bar);
    EXPECT_EQ(bar.rect().bottom(), 800);
    EXPECT_TRUE(desktop.key(KeyF1, 0));
    EXPECT_FALSE(desktop.key(KeyF2, 0));
    Rect r = bar.desktopRect();
    desktop.pointerDown({r.x + 10, r.y + 10});
    desktop.pointerUp({r.x + 10, r.y + 10});
    ASSERT_EQ(dialog.commands.size(), 2u);
    EXPECT_EQ(dialog.commands[0].id, 40000);
    EXPECT_EQ(dialog.commands[1].id, 40000);
}

// The description lists each visible window as a line with class, id, rectangle, focus and text,
// and lists soft keys by id; a hidden button drops out.
TEST_F(DesktopTest, DescribeListsWhatIsOnScreen) {
    Button b(&dialog, {10, 20, 30, 40}, 1003, "Go");
    b.setFocus();
    MenuBar bar(desktop, &dialog, {"Back", 40001}, {"Settings", 40007});
    std::string text = desktop.describeText();
    EXPECT_NE(text.find("BUTTON id=1003 rect=10,20,30,40 focused text=\"Go\""), std::string::npos)
        << text;
    EXPECT_NE(text.find("SOFTKEY id=40007"), std::string::npos) << text;
    b.setVisible(false);
    EXPECT_EQ(desktop.describeText().find("BUTTON"), std::string::npos);
}

// Destroying the pressed button clears the desktop's focus and capture, so the later pointerUp has
// no destroyed window to reach.
TEST_F(DesktopTest, DestroyedWindowsLeaveNoDanglingFocusOrCapture) {
    auto b = std::make_unique<Button>(&dialog, Rect{10, 10, 50, 50}, 1000, "x");
    desktop.pointerDown({20, 20});
    b.reset();
    EXPECT_EQ(desktop.focus(), nullptr);
    EXPECT_EQ(desktop.capture(), nullptr);
    desktop.pointerUp({20, 20});
}

// The later sibling paints over the earlier one, and a child is clipped to its parent: the red
// child spans x 90 to 130, but only up to 100 shows, so (105,5) keeps 0x000000. Rendering clears
// the dirty flag, and moving a window sets it again.
TEST_F(DesktopTest, RenderCompositesChildrenInZOrderWithinTheirParents) {
    struct Filled : Window {
        Filled(Window* p, Rect r, Rgb c) : Window(p, r, "FILL"), colour(c) {}
        void paint(Canvas& canvas, const Rect& r) override { canvas.fill(r, colour); }
        Rgb colour;
    };
    Filled back(&dialog, {0, 0, 100, 100}, 0x0000FF);
    Filled front(&dialog, {50, 50, 100, 100}, 0x00FF00);
    Filled child(&back, {90, 0, 40, 10}, 0xFF0000); // sticks out of its parent
    const Canvas& c = desktop.render();
    EXPECT_EQ(c.pixel(10, 10), 0x0000FFu);
    EXPECT_EQ(c.pixel(60, 60), 0x00FF00u);
    EXPECT_EQ(c.pixel(95, 5), 0xFF0000u);
    EXPECT_EQ(c.pixel(105, 5), 0x000000u);
    EXPECT_FALSE(desktop.dirty());
    front.moveTo(200, 200);
    EXPECT_TRUE(desktop.dirty());
}

// The timer must tick at least three times within 5000 ms. After killTimer, 20 ms of pumping adds
// no ticks and the timer is gone.
TEST_F(DesktopTest, WindowTimersTickUntilKilled) {
    dialog.setTimer(7, 1);
    ASSERT_TRUE(MainLoop::runUntil([&] { return dialog.ticks.size() >= 3; }, 5000));
    dialog.killTimer(7);
    size_t seen = dialog.ticks.size();
    MainLoop::runUntil([] { return false; }, 20);
    EXPECT_EQ(dialog.ticks.size(), seen);
    EXPECT_FALSE(dialog.hasTimer(7));
}
