/*
 * Tests of the create-account form. The fixture constructor pushes a fresh
 * OVCreateAccountViewController onto the default screen stack, so every test starts with the form
 * on screen. typeInto and press tap the centre of a control's window, typing afterwards where
 * needed, so input goes through the headless host as a user's would. Results are read back through
 * the controller's getters. Those getters return OVString objects, and textOf turns a null into
 * "<null>" so a missing value shows up readably in a failure message. Controls are addressed by
 * numeric id, and each pair of choice buttons uses two consecutive ids.
 */
#include "tests/ui/UIFixture.h"
#include "tests/ui/screens/ControlLayoutChecks.h"

#include "platform/window/Button.h"
#include "platform/window/Edit.h"
#include "platform/window/Keys.h"
#include "resources/OVCommand.h"
#include "ui/screens/OVCreateAccountViewController.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Screen = OVCreateAccountViewController;

// A null string becomes the marker text "<null>" instead of being dereferenced.
std::u16string textOf(const OVAutoPtr<OVString>& s) {
    return s ? std::u16string(s->view()) : u"<null>";
}

class CreateAccountTest : public UIFixture {
protected:
    CreateAccountTest() : screen(OVMake<Screen>()) {
        OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
    }
    platform::Window* windowOf(int id) { return screen->descriptorForId(id).window; }
    void typeInto(int id, const std::u16string& text) {
        // The tap gives the field focus first, so the typed text lands in this field.
        host.tap(centreOf(windowOf(id)));
        host.type(text);
    }
    void press(int id) { host.tap(centreOf(windowOf(id))); }

    OVAutoPtr<Screen> screen;
};

} // namespace

TEST_F(CreateAccountTest, ChoicesStartOnTheirFirstButtonAndFollowTheUser) {
    // Checks the full control count, so any control added to or removed from the form shows up
    // here.
    ASSERT_EQ(screen->controlCount(), 25);
    EXPECT_EQ(screen->menuBarId(), 133);
    // Focus starts on control 1022, the same control that sends CreateAccount when pressed further
    // down.
    EXPECT_EQ(screen->focusedDescriptor().id, 1022);
    // Untouched, the form reports the first choice of every pair.
    EXPECT_EQ(textOf(screen->gender()), u"M");
    EXPECT_EQ(textOf(screen->explicitContent()), u"1");
    EXPECT_EQ(textOf(screen->newsletter()), u"Y");
    struct Case {
        int press;
        const char16_t* gender;
        const char16_t* explicitContent;
        const char16_t* newsletter;
    } cases[] = {
        {1014, u"F", u"1", u"Y"}, {1018, u"F", u"0", u"Y"}, {1021, u"F", u"0", u"N"},
        {1021, u"F", u"0", u"N"}, // pressing the chosen one again changes nothing
        {1013, u"M", u"0", u"N"}, {1017, u"M", u"1", u"N"}, {1020, u"M", u"1", u"Y"},
    };
    // The cases build on each other: every press changes the form left by the previous one. After
    // 1014, gender stays "F" through the next four presses until 1013 sets "M".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.press);
        press(c.press);
        EXPECT_EQ(textOf(screen->gender()), c.gender);
        EXPECT_EQ(textOf(screen->explicitContent()), c.explicitContent);
        EXPECT_EQ(textOf(screen->newsletter()), c.newsletter);
        // Exactly one button of each pair is on.
        for (int first : {1013, 1017, 1020}) {
            // first and first + 1 are the two buttons of one pair, so their on flags must always
            // differ.
            EXPECT_NE(screen->descriptorForId(first).on, screen->descriptorForId(first + 1).on);
        }
    }
    // Choosing sends nothing; the two buttons and the soft keys send their commands.
    press(1022);
    press(1024);
    host.pressKey(platform::KeyF1);
    host.pressKey(platform::KeyF2);
    // The recorder is not drained after the choice loop, so this exact list also proves the choice
    // presses sent nothing. The order is 1022, 1024, F1, F2.
    EXPECT_EQ(recorder.drainCommands(),
              (std::vector<int>{OVCommand::CreateAccount, OVCommand::ShowTerms,
                                OVCommand::CreateAccount, OVCommand::Back}));
}

// Each field keeps at most its own character limit; the confirmation field has none.
TEST_F(CreateAccountTest, FieldsKeepAtMostTheirLimit) {
    // Sixty characters is more than any of the limits, so every limited field fills up.
    const std::u16string longText(60, u'7');
    struct Case {
        int id;
        std::function<OVAutoPtr<OVString>()> read;
        size_t limit; // 0: none
    } cases[] = {
        {1002, [&] { return screen->email(); }, 50},
        {1004, [&] { return screen->password(); }, 16},
        {1007, [&] { return screen->passwordConfirmation(); }, 0},
        {1009, [&] { return screen->birthYear(); }, 4},
        {1011, [&] { return screen->postalCode(); }, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        typeInto(c.id, longText);
        // A second character is typed after the field is full. For the email field, 60 sevens are
        // cut to 50 and the "8" is dropped; the confirmation field ends with all 60 sevens and the
        // "8".
        host.type(u"8");
        // A full field takes nothing more; the confirmation takes everything.
        EXPECT_EQ(textOf(c.read()), c.limit == 0 ? longText + u"8" : longText.substr(0, c.limit));
    }
}

TEST_F(CreateAccountTest, TypedFormIsWhatTheControllerReads) {
    typeInto(1002, u"new@orvella.localhost");
    typeInto(1004, u"pass1234");
    typeInto(1007, u"pass1235");
    typeInto(1009, u"1990");
    typeInto(1011, u"k1a0b1");
    press(1014);
    press(1021);
    EXPECT_EQ(textOf(screen->email()), u"new@orvella.localhost");
    EXPECT_EQ(textOf(screen->password()), u"pass1234");
    EXPECT_EQ(textOf(screen->passwordConfirmation()), u"pass1235");
    EXPECT_EQ(textOf(screen->birthYear()), u"1990");
    EXPECT_EQ(textOf(screen->postalCode()), u"k1a0b1");
    // Both password fields show only their masks.
    EXPECT_EQ(windowOf(1004)->text(), "********");
    EXPECT_EQ(windowOf(1007)->text(), "********");
    // The controller writes the normalised postal code back into the field.
    screen->setPostalCode(OVStr(u"k1a 0b1").get());
    // value() on the Edit returns the stored text, unlike the masked text() checked above.
    EXPECT_EQ(dynamic_cast<platform::Edit*>(windowOf(1011))->value(), u"k1a 0b1");
    EXPECT_EQ(textOf(screen->postalCode()), u"k1a 0b1");
    EXPECT_TRUE(host.writePng(outputPath("create-account-filled.png")));

    // Everything stays readable once the window is gone.
    OVScreenStack::defaultStack()->removeAll();
    // After removeAll the controller has no window, so the reads below must come from values the
    // controller keeps itself.
    ASSERT_EQ(screen->window(), nullptr);
    EXPECT_EQ(textOf(screen->email()), u"new@orvella.localhost");
    EXPECT_EQ(textOf(screen->passwordConfirmation()), u"pass1235");
    EXPECT_EQ(textOf(screen->postalCode()), u"k1a 0b1");
    // "F" comes from pressing 1014 and "N" from pressing 1021. The explicit choice was never
    // touched, so it keeps its first value, "1".
    EXPECT_EQ(textOf(screen->gender()), u"F");
    EXPECT_EQ(textOf(screen->explicitContent()), u"1");
    EXPECT_EQ(textOf(screen->newsletter()), u"N");
}

// Checks fixed control widths and then the general tidiness rules from ControlLayoutChecks.
TEST_F(CreateAccountTest, FormFitsTheScreen) {
    for (int id : {1001, 1003, 1005, 1006, 1008, 1010, 1012, 1015, 1016}) {
        EXPECT_EQ(screen->descriptorForId(id).width, 120) << id;
    }
    for (int id : {1013, 1014, 1017, 1018, 1020, 1021}) {
        EXPECT_EQ(screen->descriptorForId(id).width, 116) << id;
    }
    for (int id : {1009, 1011}) {
        EXPECT_EQ(screen->descriptorForId(id).width, 120) << id;
    }
    // Shared checks applied to the whole descriptor set of the screen.
    layoutchecks::expectTidyLayout(*screen);
    EXPECT_TRUE(host.writePng(outputPath("create-account.png")));
}
