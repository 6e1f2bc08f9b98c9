/*
 * Tests the settings screen over the process-wide account state and the preferences credential
 * cache. The fixture resets credentials, tier and the explicit flag on construction, and clears
 * credentials again on destruction, because both objects outlive each test. Each test builds a
 * screen with `showScreen`, drives it with taps and keys, reads the sent commands through
 * `recorder.drainCommands()`, and empties the default screen stack before a loop builds the next
 * screen. Controls are addressed by their numeric ids.
 */
#include "tests/ui/UIFixture.h"
#include "tests/ui/screens/ControlLayoutChecks.h"

#include "foundation/OVPreferencesImpl.h"
#include "model/OVAccountState.h"
#include "platform/window/Keys.h"
#include "resources/OVCommand.h"
#include "ui/screens/OVSettingsViewController.h"

#include <string>
#include <vector>

namespace {

// "<null>" tells a control with no text apart from one with empty text; the account field is
// expected to be null when no credentials are cached.
std::string textOf(const OVControlDescriptor& d) {
    return d.text ? d.text->utf8() : "<null>";
}

// The screen over the process's account state and credential cache, as the controller
// builds it.
class SettingsTest : public UIFixture {
protected:
    // The account state is shared, so values set by an earlier test would leak in without this
    // reset.
    SettingsTest() : state(OVAccountState::sharedState()) {
        OVPreferencesImpl::instance()->clearCredentials();
        state->setTier(0);
        state->setExplicit(false);
    }
    ~SettingsTest() override { OVPreferencesImpl::instance()->clearCredentials(); }

    OVAutoPtr<OVSettingsViewController> showScreen() {
        auto screen = OVMake<OVSettingsViewController>();
        OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
        return screen;
    }
    void press(OVViewController& screen, int id) {
        // Taps at the centre of the control's window, so the press goes through the host's hit
        // testing.
        host.tap(centreOf(screen.descriptorForId(id).window));
    }

    OVAutoPtr<OVAccountState> state;
};

} // namespace

// The cases pair each boundary: tiers 0 to 4 read BASIC and offer Upgrade, 5 to 9 read PLUS, and
// 10 and above read PREMIUM; both higher groups offer SubscriptionInfo.
TEST_F(SettingsTest, TierDecidesTheAccountTypeAndItsButton) {
    struct Case {
        int32_t tier;
        const char* name;
        const char* button;
        int command;
    } cases[] = {
        {0, "BASIC", "Try Orvella Radio Plus", OVCommand::Upgrade},
        {4, "BASIC", "Try Orvella Radio Plus", OVCommand::Upgrade},
        {5, "PLUS", "Subscription Information", OVCommand::SubscriptionInfo},
        {9, "PLUS", "Subscription Information", OVCommand::SubscriptionInfo},
        {10, "PREMIUM", "Subscription Information", OVCommand::SubscriptionInfo},
        {11, "PREMIUM", "Subscription Information", OVCommand::SubscriptionInfo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tier);
        state->setTier(c.tier);
        // Cleared so the drained list holds only this iteration's press.
        recorder.commands.clear();
        auto screen = showScreen();
        EXPECT_EQ(textOf(screen->descriptorForId(1005)), c.name);
        EXPECT_EQ(screen->descriptorForId(1006).window->text(), c.button);
        press(*screen, 1006);
        EXPECT_EQ(recorder.drainCommands(), std::vector<int>{c.command});
        layoutchecks::expectTidyLayout(*screen);
        if (c.tier == 4 || c.tier == 10) {
            EXPECT_TRUE(
                host.writePng(outputPath("settings-tier-" + std::to_string(c.tier) + ".png")));
        }
        // Emptying the stack keeps the next iteration's screen the only one shown.
        OVScreenStack::defaultStack()->removeAll();
    }
}

TEST_F(SettingsTest, ExplicitPairStartsFromTheAccountAndSendsItsCommands) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        state->setExplicit(on);
        recorder.commands.clear();
        auto screen = showScreen();
        // The two explicit controls always show opposite states, starting from the account's flag.
        EXPECT_EQ(screen->descriptorForId(1016).on, on);
        EXPECT_EQ(screen->descriptorForId(1017).on, !on);
        // Choosing the other one turns it on and tells the controller.
        press(*screen, on ? 1017 : 1016);
        EXPECT_EQ(screen->descriptorForId(1016).on, !on);
        EXPECT_EQ(screen->descriptorForId(1017).on, on);
        EXPECT_EQ(recorder.drainCommands(),
                  std::vector<int>{on ? OVCommand::ExplicitOff : OVCommand::ExplicitOn});
        OVScreenStack::defaultStack()->removeAll();
    }
}

TEST_F(SettingsTest, ShowsVersionAccountAndContact) {
    // Credentials are saved only on the second pass, so the first pass sees none; the destructor
    // clears them afterwards.
    for (bool cached : {false, true}) {
        SCOPED_TRACE(cached);
        if (cached) {
            ASSERT_TRUE(OVPreferencesImpl::instance()->saveCredentials(
                OVStr(u"plus@orvella.localhost").get(), OVStr(u"plus1234").get()));
        }
        auto screen = showScreen();
        EXPECT_EQ(textOf(screen->descriptorForId(1001)), "v 1.0.154");
        EXPECT_EQ(textOf(screen->descriptorForId(1002)),
                  cached ? "plus@orvella.localhost" : "<null>");
        EXPECT_EQ(textOf(screen->descriptorForId(1012)),
                  OVSettingsViewController::supportEmail()->utf8());
        // Guards against an empty support address matching an empty control text.
        EXPECT_NE(textOf(screen->descriptorForId(1012)), "");
        OVScreenStack::defaultStack()->removeAll();
    }
}

TEST_F(SettingsTest, ButtonsAndSoftKeySendTheirCommands) {
    auto screen = showScreen();
    ASSERT_EQ(screen->controlCount(), 23);
    EXPECT_EQ(screen->menuBarId(), 132);
    for (int id : {1003, 1019, 1021}) {
        press(*screen, id);
    }
    host.pressKey(platform::KeyF1);
    // Commands arrive in press order, with the F1 soft key adding Back last.
    EXPECT_EQ(recorder.drainCommands(), (std::vector<int>{OVCommand::SignOut, OVCommand::Exit,
                                                          OVCommand::UploadLog, OVCommand::Back}));
}

TEST_F(SettingsTest, PairsAreCentredAndSeparatorsSpanTheScreen) {
    auto screen = showScreen();
    const int W = screen->window()->rect().width;
    for (auto [label, value] : {std::pair{1004, 1005}, std::pair{1007, 1008}, std::pair{1009, 1010},
                                std::pair{1011, 1012}}) {
        SCOPED_TRACE(label);
        const OVControlDescriptor& l = screen->descriptorForId(label);
        const OVControlDescriptor& v = screen->descriptorForId(value);
        // Each value sits 8 pixels right of its label; the pair's outer margins may differ by 1,
        // covering an odd leftover width, and their vertical centres match under integer division.
        EXPECT_EQ(v.x, l.x + l.width + 8);
        const int left = l.x;
        const int right = W - (v.x + v.width);
        EXPECT_LE(std::abs(left - right), 1);
        EXPECT_EQ(v.y + v.height / 2, l.y + l.height / 2);
    }
    // Separators span the full window width.
    for (int id : {1013, 1018, 1020, 1022}) {
        EXPECT_EQ(screen->descriptorForId(id).x, 0) << id;
        EXPECT_EQ(screen->descriptorForId(id).width, W) << id;
    }
    EXPECT_EQ(screen->descriptorForId(1013).height, 3);
    EXPECT_EQ(screen->descriptorForId(1015).width, W - 48 - 136);
    for (int id : {1003, 1006, 1019, 1021}) {
        EXPECT_EQ(screen->descriptorForId(id).width, 320) << id;
    }
    for (int id : {1016, 1017}) {
        EXPECT_EQ(screen->descriptorForId(id).width, 64) << id;
    }
}
