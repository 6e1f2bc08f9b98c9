/*
 * Tests of the terms screen against a running service. EULATest adds a headless 480x800 desktop to
 * EndpointTest, and installs a main window on it for the screen to live in. The destructor empties
 * the screen stack and delivers pending notifications before detaching that window. SetUp deletes
 * any leftover terms file, so checks on whether the file exists start from a known state.
 * showScreen constructs the controller with the shared services and pushes it; the screen's
 * download is then observed through the notifications EndpointTest receives and the requests the
 * service records. Faults injected into the service cover dropped connections, error pages and
 * slow answers.
 */
#include "tests/net/EndpointFixture.h"
#include "tests/ui/UIFixture.h"

#include "net/OVDownloader.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/loop/MainLoop.h"
#include "platform/window/Keys.h"
#include "resources/OVCommand.h"
#include "ui/OVHTMLView.h"
#include "ui/screens/OVEULAViewController.h"

#include <filesystem>
#include <string>

namespace endpointtest {
namespace {

// The terms screen on a headless desktop, downloading from a real orvella-service.
class EULATest : public EndpointTest {
protected:
    // The host desktop and the main window have the same size, so the window covers the whole
    // screen.
    EULATest() : host(480, 800), mainWindow(&host.desktop().root(), {0, 0, 480, 800}, "Orvella") {
        OVViewController::setMainWindow(&mainWindow);
    }
    ~EULATest() override {
        OVScreenStack::defaultStack()->removeAll();
        OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
        OVViewController::setMainWindow(nullptr);
    }
    void SetUp() override {
        EndpointTest::SetUp();
        // A file left behind by an earlier test would make the deletion checks pass or fail for
        // the wrong reason.
        platform::File::remove(termsFile());
    }

    // Screenshots go where the other screen tests put theirs.
    static std::filesystem::path outputPath(const std::string& name) {
        const char* dir = std::getenv("ORVELLA_TEST_OUTPUT_DIR");
        // If the variable is unset, screenshots go to the system temporary directory.
        std::filesystem::path base = dir != nullptr ? dir : std::filesystem::temp_directory_path();
        return base / "screenshots" / name;
    }
    static std::filesystem::path termsFile() {
        // Resolves the device path to the host path where the screen stores the downloaded terms.
        return platform::DeviceRoot::resolve("\\orvellaeula.html");
    }
    OVAutoPtr<OVEULAViewController> showScreen() {
        auto screen = OVMake<OVEULAViewController>(&services);
        OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
        return screen;
    }
    static std::string pageText(OVEULAViewController& screen) {
        // A missing view gives "<no view>", so a failure can tell no view apart from an empty
        // page.
        OVHTMLView* view = screen.htmlViewForId(1000);
        return view != nullptr ? view->text() : "<no view>";
    }

    platform::HeadlessHost host;
    platform::Window mainWindow;
    NotificationRecorder recorder;
};

} // namespace

TEST_F(EULATest, DownloadsTheTermsShowsThemAndDeletesTheFile) {
    auto screen = showScreen();
    EXPECT_EQ(screen->controlCount(), 1);
    EXPECT_EQ(screen->menuBarId(), 132);
    EXPECT_EQ(u8(screen->termsURL()), "http://m.orvella.localhost/company/terms/");
    // Exactly one notification is expected: the completion of the screen's own download.
    ASSERT_TRUE(waitForNotifications(1));
    EXPECT_EQ(received[0].id, DownloadComplete);
    // The argument is the screen's own downloader, which is how the screen can tell its download
    // from others.
    EXPECT_EQ(received[0].argument.get(), screen->downloader().get());
    EXPECT_NE(pageText(*screen).find("Orvella Radio is offered for personal"), std::string::npos)
        << pageText(*screen);
    // The downloaded file is removed once its text has been read into the view.
    EXPECT_FALSE(std::filesystem::exists(termsFile()));
    auto sent = requestsTo("company/terms/");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].value("scheme", ""), "http");
    EXPECT_EQ(sent[0].value("host", ""), "m.orvella.localhost");
    // The page's picture is answered with the screen's own logo: gold pixels in the view.
    const platform::Canvas& c = host.render();
    // Counts pixels in the top 400 rows, checking every second column, whose red is above 0xC0,
    // green above 0x90 and blue below 0x60.
    int gold = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 480; x += 2) {
            platform::Rgb p = c.pixel(x, y);
            gold += ((p >> 16) & 0xff) > 0xC0 && ((p >> 8) & 0xff) > 0x90 && (p & 0xff) < 0x60;
        }
    }
    // More than 50 such pixels shows the logo was actually drawn, not just loaded.
    EXPECT_GT(gold, 50);
    EXPECT_TRUE(host.writePng(outputPath("eula.png")));
}

// A dropped connection posts nothing, while a 500 answer still posts a finished download. Either
// way the page stays empty and the Back key keeps working.
TEST_F(EULATest, FailedDownloadLeavesAnEmptyUsableScreen) {
    struct Case {
        const char* name;
        nlohmann::json fault;
        bool posted; // whether the downloader reports a finished download
    } cases[] = {
        {"connection dropped", {{"path", "company/terms"}, {"host", "m"}, {"drop", true}}, false},
        {"server error page",
         {{"path", "company/terms"}, {"host", "m"}, {"status", 500}, {"body", "<p>Broken</p>"}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        recorder.commands.clear();
        // The fault is set before the screen exists, so the screen's first request meets it.
        fault(c.fault);
        auto screen = showScreen();
        settle();
        // Only the error-page case produces a completion notification.
        EXPECT_EQ(received.size(), c.posted ? 1u : 0u);
        EXPECT_EQ(pageText(*screen), "");
        EXPECT_FALSE(std::filesystem::exists(termsFile()));
        // "Back" still reaches the controller.
        host.pressKey(platform::KeyF1);
        EXPECT_EQ(recorder.drainCommands(), std::vector<int>{OVCommand::Back});
        if (!c.posted) {
            EXPECT_TRUE(host.writePng(outputPath("eula-failed.png")));
        }
        // Each case is cleaned up so the next case's screen makes its own request against only its
        // own fault.
        OVScreenStack::defaultStack()->removeAll();
        service().clearFaults();
    }
}

// The screen must act only on the completion of its own downloader.
TEST_F(EULATest, IgnoresOtherDownloads) {
    // The screen's own download never finishes; a stale terms file lies around.
    fault({{"path", "company/terms"}, {"host", "m"}, {"drop", true}});
    auto screen = showScreen();
    settle();
    // The file is written after settle, so the screen's dropped download cannot touch it.
    ASSERT_TRUE(platform::File::writeAll(termsFile(), "<p>Not from this screen</p>"));
    auto other = OVMake<OVDownloader>(&services);
    ASSERT_TRUE(other->download(str(u"http://m.orvella.localhost/company/terms/").get(),
                                str(u"\\Temp\\other-terms.html").get()));
    ASSERT_TRUE(waitForNotifications(1));
    settle();
    // The only completion belongs to the other downloader. The screen shows nothing, and it
    // neither reads nor deletes the stale terms file.
    EXPECT_EQ(received[0].argument.get(), other.get());
    EXPECT_EQ(pageText(*screen), "");
    EXPECT_TRUE(std::filesystem::exists(termsFile()));
    platform::File::remove(termsFile());
    platform::File::remove(platform::DeviceRoot::resolve("\\Temp\\other-terms.html"));
}

// The delay keeps the download running after the screen's block ends and the screen is destroyed.
TEST_F(EULATest, ScreenGoneBeforeItsDownloadEnds) {
    fault({{"path", "company/terms"}, {"host", "m"}, {"delayMs", 300}});
    {
        auto screen = showScreen();
        OVScreenStack::defaultStack()->removeAll();
    }
    // The download still ends and is reported; nobody is left to show it.
    ASSERT_TRUE(waitForNotifications(1));
    // Runs anything queued by the completion, which must not reach the destroyed screen.
    settle();
    EXPECT_EQ(received[0].id, DownloadComplete);
    // No screen was left to delete the file, so the test removes it.
    platform::File::remove(termsFile());
}

} // namespace endpointtest
