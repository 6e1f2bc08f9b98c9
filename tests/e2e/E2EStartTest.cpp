// The program's first moments: the update check and what it leads to, and commands that
// only leave a log line.
#include "tests/e2e/E2EDriver.h"

#include "foundation/OVInteger.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "platform/fs/DeviceRoot.h"
#include "resources/OVCommand.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Same fixture layout as the other e2e tests, with service declared before driver.
class E2EStartTest : public ::testing::Test {
protected:
    testsupport::ServiceProcess service;
    E2EDriver driver{service};
};

// launch alone sends nothing and logs no command. Once the loop runs, the progress message over
// the intro appears first and the update check is the first request. The delay holds that check so
// the progress screen can be observed.
TEST_F(E2EStartTest, NothingIsRequestedBeforeTheLoopRunsThenTheUpdateCheckComesFirst) {
    service.setFault({{"path", "wsv1/player/simplesettings"}, {"delayMs", 1500}});
    driver.launch();
    // Checked immediately after launch, before any wait gives the loop a chance to run.
    EXPECT_TRUE(driver.requests().empty());
    EXPECT_FALSE(driver.logHas("handleUICommand (40026)"));
    ASSERT_TRUE(driver.waitForText("Checking for updates...")) << driver.describe();
    EXPECT_EQ(driver.stackText(), "OVIntroViewController < OVMessageViewController");
    ASSERT_TRUE(driver.waitUntil([&] { return driver.requested("simplesettings"); }));
    std::vector<std::string> lines = driver.logLines();
    // Index of the first exact match, or lines.size() when the line is absent. Two absent lines
    // compare equal, so the EXPECT_LT below fails rather than passing by accident.
    auto at = [&](const std::string& message) {
        return std::find(lines.begin(), lines.end(), message) - lines.begin();
    };
    // Start first, then that command, then the navigation completion.
    EXPECT_LT(at("OVAppStateMachine: OVAppStateMachine::start"),
              at("OVAppStateMachine: handleUICommand (40026)"));
    EXPECT_LT(at("OVAppStateMachine: handleUICommand (40026)"),
              at("OVAppStateMachine: handleNavigationAnimationComplete"));
    EXPECT_TRUE(driver.logHas(
        "OVAppStateMachine: ---------------------------------------------------------------"));
    driver.screenshot("checking-for-updates");
}

// Counts the observers on every notification id once start-up has reached the progress screen. The
// controller registers 26 runs of consecutive ids, 57 ids in all, and two other components add one
// each.
TEST_F(E2EStartTest, TheControllerObservesItsFiftySevenIdsInTwentySixRuns) {
    service.setFault({{"path", "wsv1/player/simplesettings"}, {"delayMs", 1500}});
    driver.launch();
    ASSERT_TRUE(driver.waitForText("Checking for updates..."));
    // (first id, count) of each registration.
    const std::vector<std::pair<uint32_t, uint32_t>> runs = {
        {80, 3}, {79, 1}, {76, 3}, {73, 3}, {70, 3}, {64, 3}, {60, 1}, {61, 3}, {59, 1},
        {56, 3}, {54, 2}, {48, 3}, {51, 3}, {2, 3},  {5, 4},  {9, 3},  {12, 3}, {18, 2},
        {20, 3}, {38, 1}, {39, 1}, {40, 1}, {41, 1}, {42, 1}, {45, 1}, {47, 1}};
    // Indexed by id, so every id in runs must stay below OVNotificationCount.
    std::vector<int> expected(OVNotificationCount, 0);
    uint32_t ids = 0;
    // A run such as {5, 4} adds one to ids 5, 6, 7 and 8. Runs need not be sorted: {60, 1} comes
    // before {61, 3}.
    for (auto [first, count] : runs) {
        for (uint32_t id = first; id < first + count; ++id) {
            ++expected[id];
            ++ids;
        }
    }
    // These totals guard the table itself, so a run edited by mistake fails here as well as below.
    EXPECT_EQ(runs.size(), 26u);
    EXPECT_EQ(ids, 57u);
    // Besides the controller: the updater watches downloads, the connection layer its own
    // hand-over; the intro and progress screens watch nothing.
    ++expected[OVNotificationId::DownloadComplete];
    ++expected[OVNotificationId::ConnectionComplete];
    OVNotificationCenter* centre = OVNotificationCenter::defaultCenter();
    // Every id is compared, so an extra or missing observer on any id fails with that id named.
    for (uint32_t id = 0; id < OVNotificationCount; ++id) {
        EXPECT_EQ(centre->observerCount(id), size_t(expected[id])) << "id " << id;
    }
}

// A properties file in the device root, written before launch, adds a line to the progress screen.
TEST_F(E2EStartTest, AProgressScreenSaysWhenThePropertiesFileIsInUse) {
    // The file names the same domain, so the service is still the one reached.
    std::filesystem::path file = platform::DeviceRoot::path() / "orvella.properties";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // launch reads it.
    std::ofstream(file) << "domain = orvella.localhost\n";
    // Deletes the file on every exit from the test, including a failed ASSERT, so later tests
    // start without it.
    struct Remove {
        std::filesystem::path path;
        ~Remove() { std::filesystem::remove(path); }
    } remove{file};
    service.setFault({{"path", "wsv1/player/simplesettings"}, {"delayMs", 1500}});
    driver.launch();
    ASSERT_TRUE(driver.waitForText("Checking for updates..."));
    EXPECT_TRUE(driver.showsText("Using orvella.properties file")) << driver.describe();
    driver.screenshot("checking-for-updates-properties");
}

// With the update check unreachable on every try, the app shows a message box and exits. Only one
// request was ever made, so there is no retry.
TEST_F(E2EStartTest, UnreachableServiceBeforeSignInShowsTheBoxAndExitsWithZero) {
    service.setFault({{"path", "wsv1/player/simplesettings"}, {"drop", true}, {"sticky", true}});
    driver.launch();
    ASSERT_TRUE(driver.waitForExit()) << driver.stackText();
    for (const char* line : {
             "OVAppStateMachine: handleCheckUpdateNotification: FailureNetwork",
             "OVAppStateMachine: sending IDM_EXIT from CheckUpdateNotification",
             "OrvellaApp: MessageBox (Orvella): Unable to connect to network.  Please check your "
             "connectivity and try again.",
             "OVAppStateMachine: handleUICommand (40000)",
         }) {
        EXPECT_TRUE(driver.logHas(line)) << line;
    }
    EXPECT_EQ(driver.requests().size(), 1u);
}

// Commands just outside the table's range, and the empty command, each write only their log line.
// The screen and the stack stay as they were.
TEST_F(E2EStartTest, CommandsOutsideTheTableTheEmptyCommandAndCode12OnlyLog) {
    // Hold the update check so the progress screen stays while the commands arrive.
    service.setFault({{"path", "wsv1/player/simplesettings"}, {"delayMs", 3000}});
    driver.launch();
    ASSERT_TRUE(driver.waitForText("Checking for updates..."));
    // Snapshot of the screen, compared after all the posts.
    std::string before = driver.describe();
    for (int command : {OVCommand::First - 1, OVCommand::Last + 1, OVCommand::Nothing}) {
        driver.postCommand(command);
        std::string line = "handleUICommand (" + std::to_string(command) + ")";
        ASSERT_TRUE(driver.waitForLog(line)) << line;
    }
    // A completion code outside 1 to 11 is only logged.
    size_t completions = driver.logCount("OVAppStateMachine: handleNavigationAnimationComplete");
    OVNotificationCenter::defaultCenter()->postNotification(
        OVNotificationId::NavigationAnimationComplete, OVMake<OVInteger>(12).get());
    ASSERT_TRUE(driver.waitUntil([&] {
        return driver.logCount("OVAppStateMachine: handleNavigationAnimationComplete") >
               completions;
    }));
    driver.settle();
    EXPECT_EQ(driver.describe(), before);
    EXPECT_EQ(driver.stackText(), "OVIntroViewController < OVMessageViewController");
    // The held update check is the only request.
    for (const std::string& request : driver.requests()) {
        EXPECT_NE(request.find("simplesettings"), std::string::npos) << request;
    }
    std::vector<std::string> lines = driver.logLines();
    // Everything from the first line logged for command 39999 onward is checked below.
    auto last = std::find(lines.begin(), lines.end(), "OVAppStateMachine: handleUICommand (39999)");
    ASSERT_NE(last, lines.end());
    // Nothing but the three command lines, the completion's line (and the worker's own
    // lines) follow.
    for (auto it = last; it != lines.end(); ++it) {
        EXPECT_TRUE(it->rfind("OVAppStateMachine: handleUICommand (", 0) == 0 ||
                    *it == "OVAppStateMachine: handleNavigationAnimationComplete" ||
                    it->rfind("OVURLConnection: ", 0) == 0)
            << *it;
    }
}

} // namespace
