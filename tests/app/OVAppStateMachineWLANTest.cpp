// The controller's wireless-LAN switching around the store flows, against a fake
// NetworkManager on a private system bus.
#include "app/OVAppStateMachine.h"
#include "foundation/OVModuleLoggers.h"
#include "tests/playback/PlaybackTestSupport.h"
#include "tests/support/FakeNetworkManager.h"

#include <gtest/gtest.h>

namespace {

// Registered during static initialisation, so gtest owns the Cleanup environment and runs its
// teardown once, after every test.
const auto* const kStopFakeBus =
    ::testing::AddGlobalTestEnvironment(new FakeNetworkManager::Cleanup);

class WLANTest : public ::testing::Test {
protected:
    // Skips the test when the fake cannot be installed and fails it when the fake is installed but
    // not running. The fake is reset, and a fresh controller is made for each test, so no
    // switched-off state carries over between tests.
    void SetUp() override {
        FakeNetworkManager& fake = FakeNetworkManager::shared();
        if (!fake.installed()) {
            GTEST_SKIP() << fake.failure();
        }
        ASSERT_TRUE(fake.running()) << fake.failure();
        fake.reset();
        controller = OVMake<OVAppStateMachine>();
    }
    static FakeNetworkManager& nm() { return FakeNetworkManager::shared(); }

    OVAutoPtr<OVAppStateMachine> controller;
};

// The radio is switched off only when the flag asks for it and the radio is on. Turning it back on
// undoes only what this controller switched off.
TEST_F(WLANTest, SwitchedOffOnlyWhenAskedAndOnAndBackOnOnce) {
    struct Case {
        const char* name;
        bool radioOn;
        bool flag;
        bool switchedOff;
    } cases[] = {
        {"asked, radio on", true, true, true},
        {"not asked", true, false, false},
        {"asked, radio already off", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nm().reset();
        nm().setEnabled(c.radioOn);
        // Captures this module's log, so each case checks only its own lines.
        LogCapture log{gLogAppStateMachine.get()};
        controller->turnWLANOff(c.flag, u"IDM_UPGRADE");
        EXPECT_EQ(controller->wlanSwitchedOff(), c.switchedOff);
        EXPECT_EQ(nm().enabled(), c.radioOn && !c.switchedOff);
        EXPECT_EQ(log.has("info", "OVAppStateMachine", "Turning wifi off from IDM_UPGRADE"),
                  c.switchedOff);

        controller->turnWLANBackOn(u"handleUpgradeOffers");
        EXPECT_FALSE(controller->wlanSwitchedOff());
        EXPECT_EQ(nm().enabled(), c.radioOn);
        EXPECT_EQ(
            log.has("info", "OVAppStateMachine", "Turning wifi back on from handleUpgradeOffers"),
            c.switchedOff);
        // Two requests, one to switch off and one to switch back on, or none at all when nothing
        // was switched.
        EXPECT_EQ(nm().setRequests(), c.switchedOff ? 2 : 0);

        // Owing nothing, a second "back on" does nothing and says nothing.
        controller->turnWLANBackOn(u"IDM_EXIT");
        // The count covers the whole capture, so the second call must add no line.
        EXPECT_EQ(log.countContaining("Turning wifi back on"), c.switchedOff ? 1u : 0u);
        EXPECT_EQ(nm().setRequests(), c.switchedOff ? 2 : 0);
    }
}

} // namespace
