/*
 * Tests OVWebView inside a one-control screen, using a stub fetcher that holds each request until
 * the test delivers it and recording handlers that log every address they are offered. Each test
 * navigates, taps links or presses keys through the headless desktop. It then checks the handler
 * log, the list of fetched addresses and the visible text. The fixture installs the stub as the
 * default fetcher before the screen is built and pushed, and clears it on teardown.
 */
#include "UIFixture.h"
#include "WebViewDoubles.h"

#include "platform/html/HtmlView.h"
#include "platform/window/Desktop.h"
#include "platform/window/Keys.h"
#include "ui/OVControlDescriptor.h"
#include "ui/OVWebView.h"

#include <vector>

namespace {

const char kStore[] = "http://store.orvella.localhost/store/offers";

class WebScreen : public OVViewController {
public:
    // The table is a function-local static, so the descriptor pointer handed to the base stays
    // valid for the whole run.
    WebScreen() : OVViewController(table().data(), 1, 132) {}
    static const std::vector<OVControlDescriptor>& table() {
        static const std::vector<OVControlDescriptor> t = {
            {.id = 1000, .kind = OVControlWebView, .hAlign = 1, .vAlign = 1}};
        return t;
    }
};

class WebViewTest : public UIFixture {
protected:
    WebViewTest() {
        fetcher = OVMake<StubFetcher>();
        fetcher->pages[kStore] =
            "<html><body><h1>Offers</h1><p><a href='http://ovua/doUpgrade?offer=3'>Buy</a></p>"
            "<p><a href='details'>Details</a></p><p><a href='http://ovua/doSomething?x=1'>Odd</a>"
            "</p></body></html>";
        fetcher->pages["http://store.orvella.localhost/store/details"] = "<p>All about it</p>";
        // The default fetcher is static state; the destructor resets it so it never points at a
        // destroyed fetcher.
        OVWebView::setDefaultFetcher(fetcher.get());
        screen = OVMake<WebScreen>();
        OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
        view = screen->webViewForId(1000);
        first = OVMake<RecordingHandler>(log, "first", "http://nothing/");
        second = OVMake<RecordingHandler>(log, "second", "http://ovua/do");
    }
    ~WebViewTest() override { OVWebView::setDefaultFetcher(nullptr); }

    void registerBoth() {
        view->registerProtocolHandler(first.get());
        view->registerProtocolHandler(second.get());
    }
    void openStore() {
        view->navigate(OVStr(u"http://store.orvella.localhost/store/offers").get());
        fetcher->deliver();
    }
    platform::HtmlView* html() { return view->view(); }
    // Finds the centre of the link's box in desktop coordinates and taps it there. For example,
    // with the view at (0,100), a link box of (10,40,30,20) and a scroll of 5, the tap lands at
    // (25,145).
    void tapLink(size_t index) {
        platform::Rect b = html()->document().links().at(index).bounds();
        platform::Rect w = html()->desktopRect();
        platform::Point p{w.x + b.x + b.width / 2,
                          w.y + b.y + b.height / 2 - html()->scrollOffset()};
        host.desktop().pointerDown(p);
        host.desktop().pointerUp(p);
    }

    OVAutoPtr<StubFetcher> fetcher;
    OVAutoPtr<WebScreen> screen;
    OVWebView* view = nullptr;
    std::vector<std::string> log;
    OVAutoPtr<RecordingHandler> first;
    OVAutoPtr<RecordingHandler> second;
};

} // namespace

// Handlers are asked in registration order; both decline the store address, so it is fetched
// exactly once.
TEST_F(WebViewTest, NavigationIsOfferedToHandlersInOrderBeforeLoading) {
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->window()->className(), "OVWebView");
    registerBoth();
    openStore();
    EXPECT_EQ(log, (std::vector<std::string>{"first canHandle " + std::string(kStore),
                                             "second canHandle " + std::string(kStore)}));
    EXPECT_EQ(fetcher->requested, std::vector<std::string>{kStore});
    EXPECT_EQ(view->text(), "Offers\nBuy\nDetails\nOdd");
    EXPECT_EQ(narrow(view->currentURL()), kStore);
}

TEST_F(WebViewTest, AHandledLinkIsNotLoadedAndAnUnhandledOneIs) {
    registerBoth();
    openStore();
    log.clear();
    // The first handler declines and the second claims and handles the link, so no new fetch is
    // made.
    tapLink(0);
    EXPECT_EQ(log, (std::vector<std::string>{"first canHandle http://ovua/doUpgrade?offer=3",
                                             "second canHandle http://ovua/doUpgrade?offer=3",
                                             "second handle http://ovua/doUpgrade?offer=3"}));
    EXPECT_EQ(fetcher->requested.size(), 1u);

    // A relative link is resolved against the page and loaded.
    tapLink(1);
    // The relative "details" is resolved against ".../store/offers", which gives
    // ".../store/details".
    EXPECT_EQ(fetcher->requested.back(), "http://store.orvella.localhost/store/details");
    fetcher->deliver();
    EXPECT_EQ(view->text(), "All about it");
}

TEST_F(WebViewTest, PrivateHostLinksAreNeverLoadedEvenWhenNoHandlerTakesThem) {
    openStore(); // no handlers at all
    // Links 0 and 2 point at the private host and are not fetched, even though no handler is
    // registered.
    tapLink(0);
    tapLink(2);
    // An upper-case scheme and host with a trailing dot, and a host given with user info and a
    // port, still count as the private host.
    view->navigate(OVStr(u"HTTP://OVUA./doClose").get());
    view->navigate(OVStr(u"https://user@ovua:8080/doClose").get());
    EXPECT_EQ(fetcher->requested, std::vector<std::string>{kStore});
    EXPECT_TRUE(OVWebView::isPrivateHost(OVStr(u"http://ovua").get()));
    // A host that only begins with that label is not private.
    EXPECT_FALSE(OVWebView::isPrivateHost(OVStr(u"http://ovua.example.com/doClose").get()));
    // Other schemes are not loaded either.
    view->navigate(OVStr(u"file:///etc/passwd").get());
    view->navigate(OVStr(u"javascript:alert(1)").get());
    EXPECT_EQ(fetcher->requested.size(), 1u);
}

TEST_F(WebViewTest, ActionKeyFollowsTheFocusedLink) {
    registerBoth();
    openStore();
    log.clear();
    ASSERT_TRUE(html()->hasFocus());
    // After loading, the page has focus; the first KeyDown moves it onto link 0.
    host.desktop().key(platform::KeyDown, 0);
    EXPECT_EQ(html()->focusedLink(), 0);
    host.desktop().key(platform::KeyReturn, 0);
    EXPECT_EQ(log.back(), "second handle http://ovua/doUpgrade?offer=3");
    // The action key reached the link, not the dialog.
    EXPECT_TRUE(recorder.drainCommands().empty());

    host.desktop().key(platform::KeyDown, 0);
    host.desktop().key(platform::KeyReturn, 0);
    EXPECT_EQ(fetcher->requested.back(), "http://store.orvella.localhost/store/details");
}

TEST_F(WebViewTest, OnlyTheLatestNavigationIsShown) {
    view->navigate(OVStr(u"http://store.orvella.localhost/store/offers").get());
    view->navigate(OVStr(u"http://store.orvella.localhost/store/details").get());
    EXPECT_TRUE(view->loading());
    // Deliveries come out of order: the newer request, at index 1, arrives first and is shown.
    fetcher->deliver(1);
    EXPECT_EQ(view->text(), "All about it");
    fetcher->deliver(0); // the older page arrives late and is dropped
    EXPECT_EQ(view->text(), "All about it");
    // Loading ends once the latest navigation has arrived, even though the stale reply was
    // dropped.
    EXPECT_FALSE(view->loading());
}

TEST_F(WebViewTest, AFailedLoadSaysSo) {
    view->navigate(OVStr(u"http://store.orvella.localhost/missing").get());
    // The stub finds no page for this address and reports failure with no body.
    fetcher->deliver();
    EXPECT_EQ(view->text(), "The page could not be loaded.");
}

TEST_F(WebViewTest, APageArrivingAfterTheScreenIsGoneIsHarmless) {
    view->navigate(OVStr(u"http://store.orvella.localhost/store/offers").get());
    OVScreenStack::defaultStack()->removeAll();
    screen = nullptr;
    view = nullptr;
    // The completion runs after the view and screen are destroyed; the test passes if that does
    // not crash and the queue is emptied.
    fetcher->deliver();
    EXPECT_TRUE(fetcher->pending.empty());
}
