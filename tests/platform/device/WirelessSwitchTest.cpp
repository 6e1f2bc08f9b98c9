#include "platform/device/WirelessSwitch.h"
#include "tests/support/FakeNetworkManager.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using Mode = FakeNetworkManager::Mode;

const auto* const kStopFakeBus =
    ::testing::AddGlobalTestEnvironment(new FakeNetworkManager::Cleanup);

// The test program runs with no reachable system bus (see its environment) until a test
// below starts the private one.
TEST(WirelessSwitchTest, WithoutASystemBusThereIsNoSwitch) {
    if (FakeNetworkManager::sharedStarted()) {
        GTEST_SKIP() << "this process's system bus is already the private one";
    }
    std::string reason;
    auto sw = platform::WirelessSwitch::load(&reason);
    EXPECT_EQ(sw, nullptr);
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(platform::WirelessSwitch::load(nullptr), nullptr);
}

// The switch over a private system bus on which a fake NetworkManager answers.
class WirelessSwitchOverBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeNetworkManager& fake = FakeNetworkManager::shared();
        if (!fake.installed()) {
            GTEST_SKIP() << fake.failure();
        }
        ASSERT_TRUE(fake.running()) << fake.failure();
        fake.reset();
    }

    static FakeNetworkManager& nm() { return FakeNetworkManager::shared(); }

    static std::unique_ptr<platform::WirelessSwitch> loadSwitch() {
        std::string reason;
        auto sw = platform::WirelessSwitch::load(&reason);
        EXPECT_NE(sw, nullptr) << reason;
        return sw;
    }
};

// What each kind of NetworkManager makes of the switch, with the radio on: what load()
// finds, what a read gives and what an attempt to switch the radio off does.
struct ModeCase {
    const char* name;
    Mode mode;
    bool loads;
    bool canRead;
    bool canWrite;
    std::optional<bool> reads;
    bool switchesOff;
    int setRequestsSent;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

const ModeCase kModeCases[] = {
    {"ReadWrite", Mode::ReadWrite, true, true, true, true, true, 1},
    // The description promises a writable property; NetworkManager then refuses the caller.
    {"RefusesSet", Mode::RefusesSet, true, true, true, true, false, 1},
    // Nothing is sent for a property that cannot be written.
    {"DeclaredReadOnly", Mode::DeclaredReadOnly, true, true, false, true, false, 0},
    // A property that is not a boolean is neither read nor written.
    {"WrongType", Mode::WrongType, true, false, false, std::nullopt, false, 0},
    // NetworkManager without the property: the switch is there with neither operation.
    {"PropertyMissing", Mode::PropertyMissing, true, false, false, std::nullopt, false, 0},
    {"NotRunning", Mode::NotRunning, false, false, false, std::nullopt, false, 0},
};

class WirelessSwitchModeTest : public WirelessSwitchOverBusTest,
                               public ::testing::WithParamInterface<ModeCase> {};

TEST_P(WirelessSwitchModeTest, FindsWhatNetworkManagerOffers) {
    const ModeCase& c = GetParam();
    nm().setMode(c.mode);

    std::string reason;
    auto sw = platform::WirelessSwitch::load(&reason);
    if (!c.loads) {
        EXPECT_EQ(sw, nullptr);
        EXPECT_EQ(reason, "NetworkManager is not running");
        return;
    }
    ASSERT_NE(sw, nullptr) << reason;
    EXPECT_EQ(sw->canRead(), c.canRead);
    EXPECT_EQ(sw->canWrite(), c.canWrite);
    EXPECT_EQ(sw->wirelessEnabled(), c.reads);

    EXPECT_EQ(sw->setWirelessEnabled(false), c.switchesOff);
    EXPECT_EQ(nm().enabled(), !c.switchesOff);
    EXPECT_EQ(nm().setRequests(), c.setRequestsSent);
}

INSTANTIATE_TEST_SUITE_P(Modes, WirelessSwitchModeTest, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<ModeCase>& mode) {
                             return std::string(mode.param.name);
                         });

TEST_F(WirelessSwitchOverBusTest, ReadsTheRadioStateAnewEachTime) {
    auto sw = loadSwitch();
    ASSERT_NE(sw, nullptr);
    EXPECT_EQ(sw->wirelessEnabled(), std::optional<bool>(true));
    nm().setEnabled(false);
    EXPECT_EQ(sw->wirelessEnabled(), std::optional<bool>(false));
    nm().setEnabled(true);
    EXPECT_EQ(sw->wirelessEnabled(), std::optional<bool>(true));
}

TEST_F(WirelessSwitchOverBusTest, SwitchesTheRadioEitherWay) {
    struct Case {
        bool from;
        bool to;
    };
    const Case cases[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    auto sw = loadSwitch();
    ASSERT_NE(sw, nullptr);
    int requests = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from ? "on" : "off") + " to " + (c.to ? "on" : "off"));
        nm().setEnabled(c.from);
        EXPECT_TRUE(sw->setWirelessEnabled(c.to));
        EXPECT_EQ(nm().enabled(), c.to);
        EXPECT_EQ(nm().setRequests(), ++requests);
        EXPECT_EQ(sw->wirelessEnabled(), std::optional<bool>(c.to));
    }
}

TEST_F(WirelessSwitchOverBusTest, ARefusedSwitchLeavesTheRadioAsItWas) {
    nm().setMode(Mode::RefusesSet);
    auto sw = loadSwitch();
    ASSERT_NE(sw, nullptr);
    for (const bool state : {false, true}) {
        SCOPED_TRACE(state ? "radio on" : "radio off");
        nm().setEnabled(state);
        EXPECT_FALSE(sw->setWirelessEnabled(!state));
        EXPECT_EQ(nm().enabled(), state);
        EXPECT_EQ(sw->wirelessEnabled(), std::optional<bool>(state));
    }
    EXPECT_EQ(nm().setRequests(), 2);
}

TEST_F(WirelessSwitchOverBusTest, NetworkManagerLeavingAfterLoadTurnsTheSwitchInert) {
    auto sw = loadSwitch();
    ASSERT_NE(sw, nullptr);
    nm().setMode(Mode::NotRunning);
    EXPECT_EQ(sw->wirelessEnabled(), std::nullopt);
    EXPECT_FALSE(sw->setWirelessEnabled(false));
    EXPECT_TRUE(nm().enabled());
    EXPECT_EQ(nm().setRequests(), 0);
}

} // namespace
