/*
 * Tests the private "ovua" links in two layers. First the protocol handler alone: tables check
 * which addresses are recognised, how command and key=value parameters are split, which addresses
 * handle() consumes and what it posts. Then the embedded store screen runs against the endpoint
 * fixture's service, loading pages through an OVWebViewURLFetcher over the fixture's connection.
 * Links are tapped with pointer events on a headless desktop. An Outcomes observer turns posted
 * notifications into strings that are compared in order, and these become visible only after
 * drain() dispatches the pending queue.
 */
#include "tests/net/EndpointFixture.h"

#include "app/OVWebViewURLFetcher.h"
#include "foundation/OVInteger.h"
#include "foundation/OVKeyValuePair.h"
#include "platform/graphics/Canvas.h"
#include "platform/host/HeadlessHost.h"
#include "platform/html/HtmlView.h"
#include "platform/loop/MainLoop.h"
#include "platform/window/Desktop.h"
#include "platform/window/Window.h"
#include "resources/OVCommand.h"
#include "ui/OVOVUAProtocolHandler.h"
#include "ui/OVScreenStack.h"
#include "ui/OVUpgradeParams.h"
#include "ui/OVWebView.h"
#include "ui/screens/OVUpgradeEmbeddedWebViewController.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace endpointtest {
namespace {

using Screen = OVUpgradeEmbeddedWebViewController;

// What the controller would receive: commands (39) and upgrade requests (79), in order.
class Outcomes : public OVNotificationDelegate {
public:
    // One record function serves both ids. As a fixture member it is registered before SetUp runs
    // and before any screen exists.
    Outcomes() {
        OVNotificationCenter::defaultCenter()->addObserver(UICommand, this, &Outcomes::record);
        OVNotificationCenter::defaultCenter()->addObserver(DoUpgrade, this, &Outcomes::record);
    }
    // Unregistering stops notifications posted after the test from reaching a destroyed object.
    ~Outcomes() {
        OVNotificationCenter::defaultCenter()->removeObserver(UICommand, this, &Outcomes::record);
        OVNotificationCenter::defaultCenter()->removeObserver(DoUpgrade, this, &Outcomes::record);
    }
    void record(uint32_t id, OVObject* argument) {
        // Both the id and the argument's type must match. Anything else is logged as "unexpected"
        // with its id, so stray posts fail the comparison instead of vanishing.
        if (auto* command = dynamic_cast<OVInteger*>(argument); id == UICommand && command) {
            seen.push_back("command " + std::to_string(command->intValue()));
        } else if (auto* p = dynamic_cast<OVUpgradeParams*>(argument); id == DoUpgrade && p) {
            // Produces, for example, "upgrade [offer=3] otaOnly=0 useHttps=1", with the parameters
            // string shown exactly as posted.
            seen.push_back(std::string(p->isCancel ? "cancel" : "upgrade") + " [" +
                           u8(p->parameters) + "] otaOnly=" + (p->otaOnly ? "1" : "0") +
                           " useHttps=" + (p->useHttps ? "1" : "0"));
        } else {
            seen.push_back("unexpected " + std::to_string(id));
        }
    }
    std::vector<std::string> drain() {
        // Posted notifications are queued, so they are dispatched first. The exchange then empties
        // seen, so each drain returns only what arrived since the last one.
        OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
        return std::exchange(seen, {});
    }
    std::vector<std::string> seen;
};

// --- the private links ---

struct LinkCase {
    const char* url;
    bool recognised;
    const char* command;    // when recognised
    const char* parameters; // key=value pairs as split, joined by " | "
};

// Checks, case by case, that the static parse and the shared handler's canHandle agree on every
// address.
TEST(OVOVUAProtocolHandler, RecognisesAndSplitsPrivateLinksExactly) {
    const LinkCase cases[] = {
        {"http://ovua/doClose", true, "doClose", ""},
        {"http://ovua/doUpgrade?offer=3&useHttps=1&otaOnly=0", true, "doUpgrade",
         "offer=3 | useHttps=1 | otaOnly=0"},
        {"http://ovua/doSomething?x=1", true, "doSomething", "x=1"},
        {"http://ovua/", true, "", ""},
        {"http://ovua/doUpgrade?a=", true, "doUpgrade", "a="},
        // Taken as written: no decoding, the first "=" splits, later "?" and "=" are text.
        {"http://ovua/doUpgrade?offer=a%20b&x==y", true, "doUpgrade", "offer=a%20b | x==y"},
        {"http://ovua/doClose?x=1?y=2", true, "doClose", "x=1?y=2"},
        {"http://ovua/doUpgrade?=v", true, "doUpgrade", "=v"},
        {"http://ovua/a/b?k=v", true, "a/b", "k=v"},
        // Not ours.
        {"http://ovua/doCancel?a=1&b", false},
        {"http://ovua/doCancel?b&a=1", false},
        {"http://ovua/doUpgrade?", false},
        {"http://ovua/doUpgrade?a=1&", false},
        {"https://ovua/doClose", false},
        {"HTTP://ovua/doClose", false},
        {"http://OVUA/doClose", false},
        {"http://ovua", false},
        {"http://ovuax/doClose", false},
        {"http:/ovua/doClose", false},
        {"http://store.orvella.localhost/store/offers.html", false},
        {"", false},
    };
    OVOVUAProtocolHandler* handler = OVOVUAProtocolHandler::sharedHandler();
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.url);
        OVAutoPtr<OVString> url = OVString::fromNarrow(c.url);
        OVAutoPtr<OVString> command;
        OVAutoPtr<OVArguments> parameters;
        // parse fills command and parameters through its reference arguments.
        EXPECT_EQ(OVOVUAProtocolHandler::parse(url.get(), command, parameters), c.recognised);
        EXPECT_EQ(handler->canHandle(url.get()), c.recognised);
        // Outputs are not looked at for unrecognised addresses.
        if (!c.recognised) {
            continue;
        }
        EXPECT_EQ(u8(command), c.command);
        std::string joined;
        // Pairs come back in the order they appear in the link, so the joined string also pins
        // that order.
        for (const auto& pair : *parameters) {
            joined += (joined.empty() ? "" : " | ") + u8(pair->key.dynamicCast<OVString>()) + "=" +
                      u8(pair->value.dynamicCast<OVString>());
        }
        EXPECT_EQ(joined, c.parameters);
    }
    // A null address is never claimed.
    EXPECT_FALSE(handler->canHandle(nullptr));
    // sharedHandler returns the same object on each call.
    EXPECT_EQ(handler, OVOVUAProtocolHandler::sharedHandler());
}

struct HandleCase {
    const char* url;
    bool consumed;
    std::vector<std::string> outcomes;
};

// Recognising is not enough to be consumed. Only doClose, doUpgrade and doCancel are consumed,
// matched case-sensitively, so doSomething and doclose return false and post nothing. doClose
// posts command 40001 whatever its parameters. The other two post one params object whose
// parameters string rejoins the remaining pairs with "&", after otaOnly and useHttps are taken
// out.
TEST(OVOVUAProtocolHandler, CommandsBecomeNotificationsForTheController) {
    const HandleCase cases[] = {
        {"http://ovua/doClose", true, {"command 40001"}},
        {"http://ovua/doClose?ignored=1", true, {"command 40001"}},
        {"http://ovua/doUpgrade?offer=3&useHttps=1&otaOnly=0",
         true,
         {"upgrade [offer=3] otaOnly=0 useHttps=1"}},
        {"http://ovua/doCancel?otaOnly=1&sub=7&plan=basic%20x",
         true,
         {"cancel [sub=7&plan=basic%20x] otaOnly=1 useHttps=0"}},
        {"http://ovua/doUpgrade", true, {"upgrade [] otaOnly=0 useHttps=0"}},
        // Integer readings: leading blanks and signs count, words read as 0; the last
        // switch given wins.
        {"http://ovua/doUpgrade?otaOnly=abc&useHttps=-2&a=b",
         true,
         {"upgrade [a=b] otaOnly=0 useHttps=1"}},
        {"http://ovua/doCancel?useHttps=1&useHttps=0&otaOnly=%201",
         true,
         {"cancel [] otaOnly=0 useHttps=0"}},
        {"http://ovua/doUpgrade?x=1&x=2", true, {"upgrade [x=1&x=2] otaOnly=0 useHttps=0"}},
        {"http://ovua/doSomething?x=1", false, {}},
        {"http://ovua/doclose", false, {}},
        {"http://ovua/doCancel?a=1&b", false, {}},
        {"https://ovua/doClose", false, {}},
    };
    // One observer serves all cases, and draining after each case keeps them apart.
    Outcomes outcomes;
    for (const HandleCase& c : cases) {
        SCOPED_TRACE(c.url);
        OVAutoPtr<OVString> url = OVString::fromNarrow(c.url);
        EXPECT_EQ(OVOVUAProtocolHandler::sharedHandler()->handle(url.get()), c.consumed);
        // For unconsumed addresses the expected list is empty: nothing may be posted.
        EXPECT_EQ(outcomes.drain(), c.outcomes);
    }
}

// --- the screen, with the service's store pages ---

class StoreScreenTest : public EndpointTest {
protected:
    // The main window and the default fetcher must be set before any screen is made, so its web
    // view is placed in that window and loads through the fixture's connection.
    void SetUp() override {
        EndpointTest::SetUp();
        OVViewController::setMainWindow(&mainWindow);
        fetcher = OVMake<OVWebViewURLFetcher>(&connection);
        OVWebView::setDefaultFetcher(fetcher.get());
    }
    // Order matters. The screen is dropped and the stack emptied first, then queued notifications
    // are dispatched while Outcomes still observes. The globals are cleared before the base
    // fixture shuts its connection.
    void TearDown() override {
        screen = nullptr;
        OVScreenStack::defaultStack()->removeAll();
        OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
        OVViewController::setMainWindow(nullptr);
        OVWebView::setDefaultFetcher(nullptr);
        EndpointTest::TearDown();
    }
    void show(const char16_t* url) {
        // show(nullptr) is used to make a screen with no address at all.
        screen = OVMake<Screen>(str(url).get());
        OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
    }
    // The web view can be null until the screen has built it, which waitForPage allows for.
    OVWebView* view() { return screen->webViewForId(Screen::kWebViewId); }
    // Runs the main loop until the page has finished loading, with a limit of 20000. It returns
    // false if the limit is reached first.
    bool waitForPage() {
        return platform::MainLoop::runUntil(
            [this] { return view() != nullptr && !view()->loading(); }, 20000);
    }
    // Taps the link whose text starts with text; false when the page has none.
    bool tapLink(const std::string& text) {
        platform::HtmlView* html = view()->view();
        const auto& links = html->document().links();
        for (size_t i = 0; i < links.size(); ++i) {
            // rfind with position 0 is a prefix test, so "Plus monthly" matches any link text
            // starting with it.
            if (links[i].text.rfind(text, 0) != 0) {
                continue;
            }
            // The link is scrolled into view first, and its bounds are read after the scroll.
            html->scrollTo(links[i].bounds().y);
            platform::Rect b = links[i].bounds();
            platform::Rect w = html->desktopRect();
            // Bounds are in page coordinates, so the scroll offset is subtracted. For example,
            // with the view at y=40, a link at y=900 and 20 high, and the scroll landing at 900:
            // 40+900+10-900 = 50.
            platform::Point p{w.x + b.x + b.width / 2,
                              w.y + b.y + b.height / 2 - html->scrollOffset()};
            // A pointer down and up at the same point makes one tap.
            host.desktop().pointerDown(p);
            host.desktop().pointerUp(p);
            return true;
        }
        return false;
    }
    void screenshot(const std::string& name) {
        const platform::Canvas& picture = host.desktop().render();
        // Pictures go under ORVELLA_TEST_OUTPUT_DIR, or /tmp when that is unset, and the
        // screenshots folder is created if missing.
        const char* dir = std::getenv("ORVELLA_TEST_OUTPUT_DIR");
        std::filesystem::path path =
            std::filesystem::path(dir != nullptr ? dir : "/tmp") / "screenshots" / name;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(picture.writePng(path));
    }

    // The main window fills the whole 480 by 800 headless desktop.
    platform::HeadlessHost host{480, 800};
    platform::Window mainWindow{&host.desktop().root(), {0, 0, 480, 800}, "Orvella"};
    OVAutoPtr<OVWebViewURLFetcher> fetcher;
    OVAutoPtr<Screen> screen;
    Outcomes outcomes;
};

// Both Plus links post an upgrade carrying the offer and account, differing only in otaOnly. "No
// thanks" and the Back soft key both post command 40001. Afterwards no request to the service
// names a private command, the offers page was fetched once, and the view is still on it, so the
// taps did not navigate.
TEST_F(StoreScreenTest, OffersPageLinksReachTheControllerAndAreNeverFetched) {
    show(u"http://store.orvella.localhost/store/offers.html?account=1001");
    ASSERT_TRUE(waitForPage());
    EXPECT_EQ(u8(screen->url()), "http://store.orvella.localhost/store/offers.html?account=1001");
    EXPECT_NE(view()->text().find("Orvella Radio Plus"), std::string::npos);
    screenshot("store-offers.png");

    ASSERT_TRUE(tapLink("Plus monthly"));
    EXPECT_EQ(
        outcomes.drain(),
        std::vector<std::string>{"upgrade [offer=plus-monthly&account=1001] otaOnly=0 useHttps=1"});
    ASSERT_TRUE(tapLink("Plus yearly"));
    EXPECT_EQ(
        outcomes.drain(),
        std::vector<std::string>{"upgrade [offer=plus-yearly&account=1001] otaOnly=1 useHttps=1"});
    ASSERT_TRUE(tapLink("No thanks"));
    EXPECT_EQ(outcomes.drain(), std::vector<std::string>{"command 40001"});
    // The "Back" soft key does the same.
    screen->routeCommand(OVCommand::Back, 0, nullptr);
    EXPECT_EQ(outcomes.drain(), std::vector<std::string>{"command 40001"});

    // Lets outstanding work finish before the service's request log is read.
    settle();
    // Only the page itself went out; the private host is nobody's.
    for (const auto& request : service().requests()) {
        EXPECT_EQ(request.value("target", std::string()).find("doUpgrade"), std::string::npos);
        EXPECT_EQ(request.value("target", std::string()).find("doClose"), std::string::npos);
    }
    EXPECT_EQ(requestsTo("store/offers.html").size(), 1u);
    EXPECT_EQ(OVString::viewOf(view()->currentURL()),
              u"http://store.orvella.localhost/store/offers.html?account=1001");
}

TEST_F(StoreScreenTest, ANewAddressNavigatesAgainAndItsCancelLinkWorks) {
    signInPlus();
    show(u"http://store.orvella.localhost/store/offers.html?account=1002");
    ASSERT_TRUE(waitForPage());
    // Changing the address of a shown screen loads the new page, and url() reports it at once,
    // before the load completes.
    screen->setURL(
        str(u"http://store.orvella.localhost/store/subscription.html?account=1002").get());
    EXPECT_EQ(u8(screen->url()),
              "http://store.orvella.localhost/store/subscription.html?account=1002");
    ASSERT_TRUE(waitForPage());
    EXPECT_NE(view()->text().find("Your subscription"), std::string::npos);
    EXPECT_EQ(requestsTo("store/subscription.html").size(), 1u);
    screenshot("store-subscription.png");
    ASSERT_TRUE(tapLink("Cancel my subscription"));
    EXPECT_EQ(
        outcomes.drain(),
        std::vector<std::string>{"cancel [subscription=plus&account=1002] otaOnly=0 useHttps=1"});
}

// With no address the view has no current URL, and setPageText shows the given markup directly.
// The "&amp;" in the last link decodes to "&", giving "a=1&b", which has a piece without "=" and
// is not recognised.
TEST_F(StoreScreenTest, AnEmbeddedPageTextShowsWithWorkingLinks) {
    show(nullptr);
    settle();
    EXPECT_EQ(view()->currentURL(), nullptr);
    screen->setPageText(
        str(u"<html><body><h1>Carrier offer</h1><p><a href=\"http://ovua/doClose\">Close</a></p>"
            u"<p><a href=\"http://ovua/doSomething?x=1\">Odd</a></p>"
            u"<p><a href=\"http://ovua/doCancel?a=1&amp;b\">Broken</a></p></body></html>")
            .get());
    EXPECT_EQ(view()->text(), "Carrier offer\nClose\nOdd\nBroken");
    ASSERT_TRUE(tapLink("Close"));
    EXPECT_EQ(outcomes.drain(), std::vector<std::string>{"command 40001"});
    // Private links that are not handled go nowhere: nothing is posted and nothing loaded.
    service().clearRequests();
    ASSERT_TRUE(tapLink("Odd"));
    ASSERT_TRUE(tapLink("Broken"));
    settle();
    // "Odd" is recognised but not consumed and "Broken" is not recognised. Both must leave the
    // view, its text and the service untouched.
    EXPECT_TRUE(outcomes.drain().empty());
    EXPECT_EQ(view()->currentURL(), nullptr);
    EXPECT_FALSE(view()->loading());
    EXPECT_EQ(view()->text(), "Carrier offer\nClose\nOdd\nBroken");
    EXPECT_TRUE(service().requests().empty());
}

// An address set before the screen is pushed replaces the constructor's, so the first address is
// never requested.
TEST_F(StoreScreenTest, AnAddressGivenBeforeTheScreenIsUpIsShownWhenItComesUp) {
    screen = OVMake<Screen>(str(u"http://store.orvella.localhost/nothing-here").get());
    screen->setURL(str(u"http://store.orvella.localhost/store/offers.html?account=7").get());
    OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
    ASSERT_TRUE(waitForPage());
    EXPECT_NE(view()->text().find("Orvella Radio Plus"), std::string::npos);
    EXPECT_EQ(requestsTo("nothing-here").size(), 0u);
}

} // namespace
} // namespace endpointtest
