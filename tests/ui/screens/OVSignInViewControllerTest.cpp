/*
 * Tests the sign-in screen controller in a headless UI fixture. Each test pushes the screen onto
 * the default screen stack and drives it with taps, typing and keys. It then checks the user name
 * and password the controller reports, the commands the recorder captured, and where the controls
 * sit. The fixture empties the shared credential cache before and after each test, so values
 * cached in one test cannot make the next screen sign in by itself. The cache test writes
 * scrambled binary registry values before the push, because the screen reads the cache while it
 * comes up.
 */
#include "tests/ui/UIFixture.h"
#include "tests/ui/screens/ControlLayoutChecks.h"

#include "foundation/OVPreferencesImpl.h"
#include "platform/registry/RegistryValue.h"
#include "platform/window/Button.h"
#include "platform/window/Edit.h"
#include "platform/window/Keys.h"
#include "resources/OVCommand.h"
#include "ui/screens/OVSignInViewController.h"

#include <string>
#include <vector>

namespace {

// Returns UTF-16 so that gtest can compare and print the value. A null string becomes "<null>", so
// a missing value fails against "" instead of matching it.
std::u16string textOf(const OVAutoPtr<OVString>& s) {
    return s ? std::u16string(s->view()) : u"<null>";
}

// The screen as the controller shows it, with the process's real credential cache.
class SignInTest : public UIFixture {
protected:
    // Clearing in both the constructor and the destructor keeps the process-wide cache from
    // carrying values between tests, whatever order they run in.
    SignInTest() { prefs()->clearCredentials(); }
    ~SignInTest() override { prefs()->clearCredentials(); }

    static OVPreferencesImpl* prefs() { return OVPreferencesImpl::instance(); }

    // The push creates the window and its controls, so descriptors and edits can be looked up only
    // after this returns.
    OVAutoPtr<OVSignInViewController> showScreen() {
        auto screen = OVMake<OVSignInViewController>();
        OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
        return screen;
    }
    platform::Edit* edit(OVViewController& screen, int id) {
        // dynamic_cast gives null when the id names a control that is not an edit. Callers
        // dereference the result directly, so each id passed here must be a text field.
        return dynamic_cast<platform::Edit*>(screen.descriptorForId(id).window);
    }
    // The tap at the field's centre focuses it first, so the typed text reaches this field and not
    // whichever control held the focus.
    void typeInto(OVViewController& screen, int id, const std::u16string& text) {
        host.tap(centreOf(edit(screen, id)));
        host.type(text);
    }
};

} // namespace

// Each case writes only the cache values it has, then checks whether pushing the screen alone
// sends SignIn. Only the case with a non-empty user name and a password signs in. The other cases
// send nothing and leave both fields reading empty.
TEST_F(SignInTest, CachedCredentialsFillTheFieldsAndSignInAtOnce) {
    struct Case {
        const char* name;
        const char16_t* user;     // "cache1", or null for none
        const char16_t* password; // "cache2", or null for none
        bool signsIn;
    } cases[] = {
        {"both cached", u"basic@orvella.localhost", u"basic123", true},
        {"nothing cached", nullptr, nullptr, false},
        {"only the user name", u"basic@orvella.localhost", nullptr, false},
        {"empty user name", u"", u"basic123", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture clears the cache only around the whole test, so each case clears it again
        // before it writes.
        prefs()->clearCredentials();
        const OVAutoPtr<OVString> key = OVStr(OVPreferencesImpl::kPreferencesKey);
        for (auto [value, text] :
             {std::pair{u"cache1", c.user}, std::pair{u"cache2", c.password}}) {
            if (text == nullptr) {
                continue;
            }
            // An empty text is written as a zero-length binary value instead of being scrambled.
            // This makes "empty user name" a value that exists but holds nothing, which differs
            // from the null cases that skip the write entirely.
            std::vector<uint8_t> bytes = std::u16string_view(text).empty()
                                             ? std::vector<uint8_t>()
                                             : OVPreferencesImpl::scramble(text);
            ASSERT_EQ(prefs()->setRegistryValue(platform::RegistryRoot::CurrentUser, key.get(),
                                                OVStr(value).get(), platform::RegistryValue::Binary,
                                                bytes.data(), bytes.size()),
                      0);
        }
        // Commands recorded before the push are dropped, so the drain below sees only what the
        // screen sent while it came up.
        recorder.commands.clear();
        auto screen = showScreen();
        if (c.signsIn) {
            EXPECT_EQ(recorder.drainCommands(), std::vector<int>{OVCommand::SignIn});
            EXPECT_EQ(textOf(screen->userName()), c.user);
            EXPECT_EQ(textOf(screen->password()), c.password);
            // The password field shows only its mask.
            EXPECT_EQ(edit(*screen, 1005)->text(), std::string(8, '*'));
        } else {
            EXPECT_TRUE(recorder.drainCommands().empty());
            EXPECT_EQ(textOf(screen->userName()), u"");
            EXPECT_EQ(textOf(screen->password()), u"");
        }
        // Emptying the stack ends the case, so the next iteration pushes a fresh screen.
        OVScreenStack::defaultStack()->removeAll();
    }
}

TEST_F(SignInTest, TypedFieldsAreWhatTheControllerReads) {
    auto screen = showScreen();
    // The "Sign In" button has the focus when the screen opens.
    EXPECT_EQ(screen->focusedDescriptor().id, 1006);
    typeInto(*screen, 1003, u"plus@orvella.localhost");
    typeInto(*screen, 1005, u"plus1234");
    // The password field still has the focus, so Backspace and "5" change its last character:
    // "plus1234" becomes "plus1235", and the mask stays eight stars long.
    host.pressKey(platform::KeyBackspace);
    host.type(u"5");
    EXPECT_EQ(textOf(screen->userName()), u"plus@orvella.localhost");
    EXPECT_EQ(textOf(screen->password()), u"plus1235");
    EXPECT_EQ(edit(*screen, 1005)->text(), "********");
    host.tap(centreOf(screen->descriptorForId(1006).window));
    host.tap(centreOf(screen->descriptorForId(1007).window));
    host.pressKey(platform::KeyF1);
    host.pressKey(platform::KeyF2);
    // Tapping 1006, tapping 1007, then F1 and F2 each send exactly one command, in that order. F1
    // does what the first button does, and F2 does what the second does.
    EXPECT_EQ(recorder.drainCommands(),
              (std::vector<int>{OVCommand::SignIn, OVCommand::ShowCreateAccount, OVCommand::SignIn,
                                OVCommand::ShowCreateAccount}));
    EXPECT_TRUE(host.writePng(outputPath("sign-in-typed.png")));

    // The fields stay readable after the screen has left the stack (its window is gone).
    OVScreenStack::defaultStack()->removeAll();
    // The window is gone, yet the reads below must still return the typed values, so the
    // controller keeps them apart from its edit controls.
    ASSERT_EQ(screen->window(), nullptr);
    EXPECT_EQ(textOf(screen->userName()), u"plus@orvella.localhost");
    EXPECT_EQ(textOf(screen->password()), u"plus1235");
}

TEST_F(SignInTest, FieldsSetByTheControllerShowBeforeAndAfterTheWindowExists) {
    auto screen = OVMake<OVSignInViewController>();
    // The values are set before the push, when no window exists yet, to check that they still
    // reach the edits once the window is made.
    screen->setUserName(OVStr(u"new@orvella.localhost").get());
    screen->setPassword(OVStr(u"secret12").get());
    OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
    EXPECT_EQ(edit(*screen, 1003)->value(), u"new@orvella.localhost");
    EXPECT_EQ(edit(*screen, 1005)->value(), u"secret12");
    // A set after the push must also update the live edit, not only the value the controller
    // returns.
    screen->setUserName(OVStr(u"other@orvella.localhost").get());
    EXPECT_EQ(edit(*screen, 1003)->value(), u"other@orvella.localhost");
    EXPECT_EQ(textOf(screen->userName()), u"other@orvella.localhost");
    // Nothing is sent: only the credential cache signs in by itself.
    EXPECT_TRUE(recorder.drainCommands().empty());
}

TEST_F(SignInTest, ControlsArePlacedAsTabled) {
    auto screen = showScreen();
    ASSERT_EQ(screen->controlCount(), 10);
    EXPECT_EQ(screen->menuBarId(), 134);
    const int H = screen->window()->rect().height;
    auto at = [&](int id) -> const OVControlDescriptor& {
        return screen->descriptorForId(id);
    };
    // The logo at the top, the version tucked under its right edge.
    EXPECT_EQ(at(1000).y, 40);
    // Centres the logo in the 480-pixel width. For example, a logo 200 wide would need x = (480 -
    // 200) / 2 = 140.
    EXPECT_EQ(at(1000).x, (480 - at(1000).width) / 2);
    EXPECT_EQ(at(1001).x + at(1001).width, at(1000).x + at(1000).width);
    // The version's top is 13 pixels above the logo's bottom edge, so the version overlaps the
    // lower part of the logo.
    EXPECT_EQ(at(1001).y, at(1000).y + at(1000).height - 13);
    // Labels 120 wide at x 24; fields 8 to their right, 294 wide.
    for (auto [label, field] : {std::pair{1002, 1003}, std::pair{1004, 1005}}) {
        EXPECT_EQ(at(label).x, 24);
        EXPECT_EQ(at(label).width, 120);
        EXPECT_EQ(at(field).x, 24 + 120 + 8);
        EXPECT_EQ(at(field).width, 294);
    }
    // The user name field starts 26 pixels below the version, and the password field starts 14
    // pixels below the user name field.
    EXPECT_EQ(at(1003).y, at(1001).y + at(1001).height + 26);
    EXPECT_EQ(at(1005).y, at(1003).y + at(1003).height + 14);
    // The button's right edge sits 8 pixels past the logo's right edge.
    EXPECT_EQ(at(1006).x + at(1006).width, at(1000).x + at(1000).width + 8);
    EXPECT_EQ(at(1006).y, at(1005).y + at(1005).height + 10);
    // Controls 1007, 1008 and 1009 stack upward from 25 pixels above the bottom of the window,
    // with 8-pixel gaps between them.
    EXPECT_EQ(at(1007).y, H - at(1007).height - 25);
    EXPECT_EQ(at(1008).y, at(1007).y - at(1008).height - 8);
    EXPECT_EQ(at(1009).y, at(1008).y - at(1009).height - 8);
    layoutchecks::expectTidyLayout(*screen, {{1000, 1001}});
    EXPECT_TRUE(host.writePng(outputPath("sign-in.png")));
}
