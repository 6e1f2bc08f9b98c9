#include "playback/CommManagerWrapper.h"
#include "foundation/OVModuleLoggers.h"
#include "tests/playback/PlaybackTestSupport.h"
#include "tests/support/FakeNetworkManager.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using Mode = FakeNetworkManager::Mode;

const auto* const kStopFakeBus =
    ::testing::AddGlobalTestEnvironment(new FakeNetworkManager::Cleanup);

// The test program runs with no reachable system bus (see its environment) until a test
// below starts the private one; that is the case of a handset without the wireless-LAN
// library.
TEST(CommManagerWrapperTest, WithoutNetworkManagerTheSwitchDoesNothing) {
    if (FakeNetworkManager::sharedStarted()) {
        GTEST_SKIP() << "this process's system bus is already the private one";
    }
    LogCapture log{gLogPhone.get()};
    CommManagerWrapper wrapper;
    EXPECT_FALSE(wrapper.isLoaded());
    EXPECT_TRUE(log.has("error", "OVPhone", "Failed to initialize CommManagerDll.dll"));
    EXPECT_EQ(log.countContaining("Initialized CommManagerDll.dll"), 0u);
    EXPECT_FALSE(wrapper.getWLAN());
    wrapper.setWLAN(false);
    wrapper.setWLAN(true);
    EXPECT_FALSE(wrapper.getWLAN());
}

TEST(CommManagerWrapperTest, IsOneObjectForTheProcess) {
    if (FakeNetworkManager::sharedStarted()) {
        GTEST_SKIP() << "this process's system bus is already the private one";
    }
    EXPECT_EQ(CommManagerWrapper::instance(), CommManagerWrapper::instance());
    EXPECT_FALSE(CommManagerWrapper::instance()->getWLAN());
}

// The wrapper over a private system bus on which a fake NetworkManager answers.
class CommManagerWrapperOverBusTest : public ::testing::Test {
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
};

// What the wrapper makes of each kind of NetworkManager, with the radio on.
struct ModeCase {
    const char* name;
    Mode mode;
    bool loaded;
    const char* missingFunction; // the error logged after loading, if any
    bool getWLAN;
    bool switchesOff;
    int setRequestsSent;
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

const ModeCase kModeCases[] = {
    {"ReadWrite", Mode::ReadWrite, true, nullptr, true, true, 1},
    // The request goes out and is refused; the wrapper has nothing to report.
    {"RefusesSet", Mode::RefusesSet, true, nullptr, true, false, 1},
    // A switch that cannot be turned back on is not used at all, not even to read.
    {"DeclaredReadOnly", Mode::DeclaredReadOnly, true, "Unable to find SetWLAN function.", false,
     false, 0},
    {"WrongType", Mode::WrongType, true, "Unable to find GetWLAN function.", false, false, 0},
    {"PropertyMissing", Mode::PropertyMissing, true, "Unable to find GetWLAN function.", false,
     false, 0},
    {"NotRunning", Mode::NotRunning, false, nullptr, false, false, 0},
};

class CommManagerWrapperModeTest : public CommManagerWrapperOverBusTest,
                                   public ::testing::WithParamInterface<ModeCase> {};

TEST_P(CommManagerWrapperModeTest, LogsAndSwitchesAsNetworkManagerAllows) {
    const ModeCase& c = GetParam();
    nm().setMode(c.mode);
    LogCapture log{gLogPhone.get()};
    CommManagerWrapper wrapper;

    EXPECT_EQ(wrapper.isLoaded(), c.loaded);
    if (c.loaded) {
        EXPECT_TRUE(log.has("info", "OVPhone", "Initialized CommManagerDll.dll"));
        EXPECT_EQ(log.countContaining("Failed to initialize CommManagerDll.dll"), 0u);
    } else {
        EXPECT_TRUE(log.has("error", "OVPhone", "Failed to initialize CommManagerDll.dll"));
        EXPECT_EQ(log.countContaining("Initialized CommManagerDll.dll"), 0u);
    }
    if (c.missingFunction != nullptr) {
        EXPECT_TRUE(log.has("error", "OVPhone", c.missingFunction));
    } else {
        EXPECT_EQ(log.countContaining("Unable to find"), 0u);
    }

    EXPECT_EQ(wrapper.getWLAN(), c.getWLAN);
    wrapper.setWLAN(false);
    EXPECT_EQ(nm().enabled(), !c.switchesOff);
    EXPECT_EQ(nm().setRequests(), c.setRequestsSent);
    EXPECT_EQ(wrapper.getWLAN(), c.getWLAN && !c.switchesOff);
}

INSTANTIATE_TEST_SUITE_P(Modes, CommManagerWrapperModeTest, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<ModeCase>& mode) {
                             return std::string(mode.param.name);
                         });

TEST_F(CommManagerWrapperOverBusTest, GetWLANIsTrueOnlyWhileTheRadioIsOn) {
    CommManagerWrapper wrapper;
    ASSERT_TRUE(wrapper.isLoaded());
    for (const bool state : {true, false, true}) {
        nm().setEnabled(state);
        EXPECT_EQ(wrapper.getWLAN(), state);
    }
}

// The store flows' round trip: off for the purchase, on again afterwards.
TEST_F(CommManagerWrapperOverBusTest, SetWLANTurnsTheRadioOffAndOnAgain) {
    CommManagerWrapper wrapper;
    ASSERT_TRUE(wrapper.isLoaded());
    wrapper.setWLAN(false);
    EXPECT_FALSE(nm().enabled());
    EXPECT_FALSE(wrapper.getWLAN());
    wrapper.setWLAN(true);
    EXPECT_TRUE(nm().enabled());
    EXPECT_TRUE(wrapper.getWLAN());
    EXPECT_EQ(nm().setRequests(), 2);
}

} // namespace
