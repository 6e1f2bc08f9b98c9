// Track notifications against a stand-in notification server on a private session bus.
#include "platform/desktop/DesktopNotifier.h"

#include "tests/platform/desktop/SessionBusFixture.h"
#include "tests/support/FakeNotificationServer.h"
#include "tests/support/PrivateSessionBus.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::DesktopNotifier;
using testsupport::FakeNotificationServer;
using testsupport::PrivateSessionBus;

class DesktopNotifierTest : public SessionBusFixture {
protected:
    void startServer() {
        server = std::make_unique<FakeNotificationServer>(bus.address());
        ASSERT_TRUE(server->running()) << server->failure();
    }
    bool waitForCalls(size_t n) {
        return PrivateSessionBus::iterateUntil([&] { return server->calls().size() >= n; });
    }

    std::unique_ptr<FakeNotificationServer> server;
};

TEST_F(DesktopNotifierTest, EachNotificationReplacesTheOneBefore) {
    startServer();
    DesktopNotifier notifier(*session);
    notifier.show({"Golden Hour", "The Wavelengths", "/tmp/cover-1.png"});
    ASSERT_TRUE(waitForCalls(1));
    ASSERT_TRUE(PrivateSessionBus::iterateUntil([&] { return notifier.lastId() != 0; }));
    notifier.show({"Second", "Other Artist", ""});
    ASSERT_TRUE(waitForCalls(2));

    const auto& calls = server->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].appName, "Orvella Radio");
    EXPECT_EQ(calls[0].replacesId, 0u);
    EXPECT_EQ(calls[0].summary, "Golden Hour");
    EXPECT_EQ(calls[0].body, "The Wavelengths");
    EXPECT_EQ(calls[0].appIcon, "/tmp/cover-1.png");
    EXPECT_EQ(calls[0].imagePath, "/tmp/cover-1.png");
    EXPECT_EQ(calls[1].replacesId, calls[0].id);
    EXPECT_EQ(calls[1].summary, "Second");
    // Without a cover the program's own icon stands in.
    EXPECT_EQ(calls[1].appIcon, "orvella-radio");
    EXPECT_EQ(calls[1].imagePath, "");
}

TEST_F(DesktopNotifierTest, ABurstEndsWithTheLatestReplacingTheFirst) {
    startServer();
    DesktopNotifier notifier(*session);
    // The second and third come before the first is answered: only the last is still worth
    // showing, and it must replace the first rather than stand beside it.
    notifier.show({"One", "A", ""});
    notifier.show({"Two", "B", ""});
    notifier.show({"Three", "C", ""});
    ASSERT_TRUE(waitForCalls(2));
    ASSERT_TRUE(PrivateSessionBus::iterateUntil([&] { return notifier.lastId() != 0; }));
    const auto& calls = server->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].summary, "One");
    EXPECT_EQ(calls[1].summary, "Three");
    EXPECT_EQ(calls[1].replacesId, calls[0].id);
}

TEST_F(DesktopNotifierTest, WithoutAServerNothingIsShownAndLaterOnesStillGo) {
    DesktopNotifier notifier(*session);
    notifier.show({"Nobody listens", "", ""});
    // Answered with an error by the bus; then a server turns up.
    ASSERT_TRUE(PrivateSessionBus::iterateUntil([&] { return !notifier.busy(); }));
    EXPECT_EQ(notifier.lastId(), 0u);
    startServer();
    notifier.show({"Now heard", "Artist", ""});
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_EQ(server->calls()[0].summary, "Now heard");
    EXPECT_EQ(server->calls()[0].replacesId, 0u);
}

TEST_F(DesktopNotifierTest, TextThatIsNotUtf8IsRepairedNotRefused) {
    startServer();
    DesktopNotifier notifier(*session);
    notifier.show({std::string("Caf\xe9"), std::string("\xff"), ""});
    ASSERT_TRUE(waitForCalls(1));
    EXPECT_TRUE(g_utf8_validate(server->calls()[0].summary.c_str(), -1, nullptr));
    EXPECT_EQ(server->calls()[0].summary.rfind("Caf", 0), 0u);
}

TEST_F(DesktopNotifierTest, GoingAwayWithACallUnderWayIsSafe) {
    startServer();
    {
        DesktopNotifier notifier(*session);
        notifier.show({"Short-lived", "", ""});
    }
    // The reply arrives for a notifier that is gone.
    ASSERT_TRUE(waitForCalls(1));
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
}

} // namespace
