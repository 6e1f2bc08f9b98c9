#include "playback/CommManagerWrapper.h"
#include "foundation/OVModuleLoggers.h"
#include "tests/playback/PlaybackTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The test runs with no reachable system bus (see the test's environment), which is the
// case of a handset without the wireless-LAN library.
TEST(CommManagerWrapperTest, WithoutNetworkManagerTheSwitchDoesNothing) {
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
    EXPECT_EQ(CommManagerWrapper::instance(), CommManagerWrapper::instance());
    EXPECT_FALSE(CommManagerWrapper::instance()->getWLAN());
}

} // namespace
