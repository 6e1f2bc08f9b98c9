/*
 * Drives a real web view through OVWebViewURLFetcher over an OVURLConnection. The fixture installs
 * the fetcher as the web view default, pushes a one-control screen, and navigates that screen's
 * view, waiting on the main loop until loading ends. ORVELLA_CONNECT_TO routes the test host name
 * to a loopback port, a refusing port or the service process, so each test must set it before its
 * first load.
 */
#include "app/OVWebViewURLFetcher.h"

#include "net/OVURLConnection.h"
#include "platform/html/HtmlView.h"
#include "platform/loop/MainLoop.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/RefusingPort.h"
#include "tests/support/ServiceProcess.h"
#include "tests/ui/UIFixture.h"
#include "tests/ui/WebViewDoubles.h"
#include "ui/OVControlDescriptor.h"
#include "ui/OVWebView.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The longest wait for a page to finish loading, in milliseconds.
constexpr int kWaitMs = 10000;

class WebScreen : public OVViewController {
public:
    // A screen holding a single web view control, id 1000, which the fixture later fetches with
    // webViewForId.
    WebScreen() : OVViewController(table().data(), 1, 132) {}
    static const std::vector<OVControlDescriptor>& table() {
        static const std::vector<OVControlDescriptor> t = {
            {.id = 1000, .kind = OVControlWebView, .hAlign = 1, .vAlign = 1}};
        return t;
    }
};

class WebViewURLFetcherTest : public UIFixture {
protected:
    // The default fetcher is set before the screen and its web view are made.
    WebViewURLFetcherTest() {
        fetcher = OVMake<OVWebViewURLFetcher>(&connection);
        OVWebView::setDefaultFetcher(fetcher.get());
        screen = OVMake<WebScreen>();
        OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
        view = screen->webViewForId(1000);
    }
    // The fetcher is owned by the fixture and dies with it, so the default is cleared. The route
    // is also removed so it does not reach other tests.
    ~WebViewURLFetcherTest() override {
        OVWebView::setDefaultFetcher(nullptr);
        unsetenv("ORVELLA_CONNECT_TO");
    }
    // Returns false when loading has not ended within kWaitMs.
    bool load(const std::string& url) {
        view->navigate(OVString::fromNarrow(url).get());
        return platform::MainLoop::runUntil([this] { return !view->loading(); }, kWaitMs);
    }
    // Taps the centre of a link in desktop coordinates: window origin plus the link box centre,
    // less the scroll offset. For example, w.x 10, b.x 20 and width 40 give x = 50.
    void tapLink(size_t index) {
        platform::HtmlView* html = view->view();
        platform::Rect b = html->document().links().at(index).bounds();
        platform::Rect w = html->desktopRect();
        platform::Point p{w.x + b.x + b.width / 2, w.y + b.y + b.height / 2 - html->scrollOffset()};
        host.desktop().pointerDown(p);
        host.desktop().pointerUp(p);
    }

    OVURLConnection connection;
    OVAutoPtr<OVWebViewURLFetcher> fetcher;
    OVAutoPtr<WebScreen> screen;
    OVWebView* view = nullptr;
};

} // namespace

// The page's relative link 'second?x=1' resolves against /first, so the tap must land on /second
// with x=1.
TEST_F(WebViewURLFetcherTest, LoadsPagesAndFollowsLinksOverLoopback) {
    LoopbackServer server;
    server.server().Get("/first", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<h1>First</h1><p><a href='second?x=1'>On</a></p>", "text/html");
    });
    server.server().Get("/second", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("<p>Second " + req.get_param_value("x") + "</p>", "text/html");
    });
    ASSERT_TRUE(server.start());
    // The connection layer reaches loopback ports through its connect-to routes.
    std::string route = "www.orvella.localhost:80:127.0.0.1:" + std::to_string(server.port());
    setenv("ORVELLA_CONNECT_TO", route.c_str(), 1);
    std::string base = "http://www.orvella.localhost";
    ASSERT_TRUE(load(base + "/first"));
    EXPECT_EQ(view->text(), "First\nOn");
    tapLink(0);
    ASSERT_TRUE(platform::MainLoop::runUntil([this] { return !view->loading(); }, kWaitMs));
    EXPECT_EQ(view->text(), "Second 1");
    EXPECT_EQ(narrow(view->currentURL()), base + "/second?x=1");
}

TEST_F(WebViewURLFetcherTest, ARefusedConnectionShowsTheFailurePage) {
    RefusingPort port;
    // Port 0 means no port could be reserved.
    ASSERT_NE(port.port(), 0);
    std::string route = "www.orvella.localhost:80:127.0.0.1:" + std::to_string(port.port());
    setenv("ORVELLA_CONNECT_TO", route.c_str(), 1);
    // Loading still ends, and load returns true, because the failure page is shown in place of the
    // page.
    ASSERT_TRUE(load("http://www.orvella.localhost/page"));
    EXPECT_EQ(view->text(), "The page could not be loaded.");
}

TEST_F(WebViewURLFetcherTest, ServiceTermsPageWithItsPicture) {
    testsupport::ServiceProcess service;
    setenv("ORVELLA_CONNECT_TO", service.connectTo().c_str(), 1);
    ASSERT_TRUE(load("http://m." + service.domain() + "/company/terms/"));
    std::string text = view->text();
    EXPECT_NE(text.find("Orvella Radio terms of use"), std::string::npos) << text;
    EXPECT_NE(text.find("Subscriptions renew until cancelled"), std::string::npos) << text;
    // Renders the desktop and saves it as a PNG under the test output path.
    const platform::Canvas& picture = host.desktop().render();
    std::filesystem::path path = outputPath("web-view-terms.png");
    std::filesystem::create_directories(path.parent_path());
    EXPECT_TRUE(picture.writePng(path));
}
