#pragma once

#include "platform/desktop/SessionBus.h"
#include "tests/support/PrivateSessionBus.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A test with a private session bus of its own and our client connected to it. Skipped
// where no dbus-daemon is installed; a derived SetUp calls this one first and stops when
// it skipped or failed.
class SessionBusFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bus.installed()) {
            GTEST_SKIP() << bus.failure();
        }
        ASSERT_TRUE(bus.running()) << bus.failure();
        std::string why;
        session = platform::SessionBus::connect(&why);
        ASSERT_TRUE(session) << why;
    }

    testsupport::PrivateSessionBus bus;
    std::unique_ptr<platform::SessionBus> session;
};
