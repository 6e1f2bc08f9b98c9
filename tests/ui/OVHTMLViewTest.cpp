/*
 * Tests the HTML view as a screen hosts it: PageScreen holds a single HTML view control, and
 * show() pushes it on the default screen stack. A page is fed by clear, addText and endOfSource,
 * in that order. The tests check the view's plain text, the picture requests it sends to the
 * screen, and how an activated link goes to registered protocol handlers. They also check the
 * colours of a rendered page.
 */
#include "UIFixture.h"
#include "WebViewDoubles.h"

#include "platform/graphics/Canvas.h"
#include "platform/html/HtmlView.h"
#include "platform/window/Desktop.h"
#include "platform/window/Keys.h"
#include "ui/OVControlDescriptor.h"
#include "ui/OVHTMLView.h"
#include "ui/OVImage.h"
#include "ui/OVWebView.h"

#include <filesystem>
#include <vector>

namespace {

// A page built the way the track-information screen builds its pages.
const char16_t kLyricsPage[] =
    u"<html><head><style type=\"text/css\">*{font-family:Arial, Helvetica, Geneva, sans-serif;}"
    u"body{background:black; margin:0; padding:0 0 50px 0;}"
    u"h1{color:#e7bd18; font-size:22px; padding:0 10px;}"
    u"h2{color:#808080; font-size:14px; padding:0 10px;}"
    u"#text{color:white; padding:0 10px; font-size:15px; line-height:20px; white-space:normal; "
    u"clear:both;}</style></head><body>"
    u"<img src=\"albumImage.png\" style=\"float:left; margin:10px\">"
    u"<h1>Harbour Lights</h1><h2>Written by A. Writer</h2><h2>Published by Tide Music</h2>"
    u"<p id=\"text\">First line of the song<br>Second line of the song<br>Third line</p>"
    u"<ol style=\"color:white\"><li>One</li><li>Two</li></ol>"
    u"<table style=\"color:white; border:1px solid #808080\"><tr><td>Album</td><td>Sea</td></tr>"
    u"</table><p id=\"text\"><a href=\"http://ovua/doClose\">Close</a></p></body></html>";

class PageScreen : public OVViewController {
public:
    // The descriptor table is a temporary that lasts only until the base constructor call ends.
    // Its text becomes the view's first page.
    explicit PageScreen(const char16_t* initial = u"")
        : OVViewController(table(initial).data(), 1, 137) {}
    static std::vector<OVControlDescriptor> table(const char16_t* initial) {
        return {{.id = 1000,
                 .kind = OVControlHTMLView,
                 .text = OVString::copy(initial),
                 .hAlign = 1,
                 .vAlign = 1}};
    }
    // Each request is logged as "viewId:name" and answered with resource 148, whatever the name.
    void inlineImage(int viewId, const OVString* name, OVAutoPtr<OVImage>& image) override {
        asked.push_back(std::to_string(viewId) + ":" + narrow(name));
        image = OVImage::fromResource(148);
    }
    std::vector<std::string> asked;
};

class HTMLViewTest : public UIFixture {
protected:
    OVAutoPtr<PageScreen> show(const char16_t* initial = u"") {
        auto screen = OVMake<PageScreen>(initial);
        OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
        return screen;
    }
    // clear comes first so that the new page replaces the old one instead of adding to it.
    static void feed(OVHTMLView* view, const char16_t* page) {
        view->clear();
        view->addText(OVStr(page).get());
        view->endOfSource();
    }
};

} // namespace

TEST_F(HTMLViewTest, ScreensFeedPagesAndAnswerPictureRequestsByName) {
    auto screen = show();
    OVHTMLView* view = screen->htmlViewForId(1000);
    ASSERT_NE(view, nullptr);
    // The control is an HTML view, so a web-view lookup with the same id finds nothing.
    EXPECT_EQ(screen->webViewForId(1000), nullptr);
    EXPECT_EQ(view->window()->className(), "DISPLAYCLASS");
    feed(view, kLyricsPage);
    EXPECT_EQ(screen->asked, std::vector<std::string>{"1000:albumImage.png"});
    // The expected text: each heading, paragraph, list item and <br> ends a line; table cells are
    // joined by a space; the image and the style block add no text.
    EXPECT_EQ(view->text(), "Harbour Lights\n"
                            "Written by A. Writer\n"
                            "Published by Tide Music\n"
                            "First line of the song\n"
                            "Second line of the song\n"
                            "Third line\n"
                            "One\nTwo\n"
                            "Album Sea\n"
                            "Close");
    // What a text host sees of the screen.
    EXPECT_NE(host.desktop().describeText().find("DISPLAYCLASS id=1000"), std::string::npos);

    // Clearing and feeding again replaces the page.
    feed(view, u"<p>Loading lyrics...</p>");
    EXPECT_EQ(view->text(), "Loading lyrics...");
}

TEST_F(HTMLViewTest, InitialContentIsTheDescriptorText) {
    // The descriptor's text is shown without any feed call.
    auto screen = show(u"<h1>Hello</h1><p>there</p>");
    EXPECT_EQ(screen->htmlViewForId(1000)->text(), "Hello\nthere");
    // 1001 is not in the table.
    EXPECT_EQ(screen->htmlViewForId(1001), nullptr);
}

TEST_F(HTMLViewTest, LinksGoToTheProtocolHandlersOnly) {
    auto screen = show();
    OVHTMLView* view = screen->htmlViewForId(1000);
    std::vector<std::string> log;
    // Both handlers are asked in the order they were registered, and only the one that accepts is
    // told to handle the link.
    view->registerProtocolHandler(OVMake<RecordingHandler>(log, "declines", "x:").get());
    view->registerProtocolHandler(OVMake<RecordingHandler>(log, "takes", "http://ovua/").get());
    feed(view, u"<p><a href='http://ovua/doClose'>Close</a> <a href='page2'>Next</a></p>");
    view->window()->setFocus();
    // Down moves to the first link and Return activates it.
    host.desktop().key(platform::KeyDown, 0);
    host.desktop().key(platform::KeyReturn, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"declines canHandle http://ovua/doClose",
                                             "takes canHandle http://ovua/doClose",
                                             "takes handle http://ovua/doClose"}));
    // A link no handler takes goes nowhere: the screen decides what the view shows.
    log.clear();
    // The second Down reaches "page2". Both handlers decline it (two canHandle lines), so the page
    // text stays the same.
    host.desktop().key(platform::KeyDown, 0);
    host.desktop().key(platform::KeyReturn, 0);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(view->text(), "Close Next");
}

TEST_F(HTMLViewTest, ScreenshotOfAPage) {
    auto screen = show();
    OVHTMLView* view = screen->htmlViewForId(1000);
    feed(view, kLyricsPage);
    // The whole desktop is rendered and saved for inspection under the output path.
    const platform::Canvas& picture = host.desktop().render();
    std::filesystem::path path = outputPath("html-view-lyrics.png");
    std::filesystem::create_directories(path.parent_path());
    ASSERT_TRUE(picture.writePng(path));
    // Black page, gold heading somewhere in the top part, white text.
    platform::Rect r = view->window()->desktopRect();
    // A point 10 pixels inside the view's bottom-right corner shows the black body background.
    EXPECT_EQ(picture.pixel(r.right() - 10, r.bottom() - 10), 0x000000u);
    bool gold = false, white = false;
    // Scans the top 200 rows of the view until both the heading gold (#e7bd18) and white text have
    // been seen.
    for (int y = r.y; y < r.y + 200 && !(gold && white); ++y) {
        for (int x = r.x; x < r.right(); ++x) {
            platform::Rgb p = picture.pixel(x, y);
            gold = gold || p == 0xE7BD18;
            white = white || p == 0xFFFFFF;
        }
    }
    EXPECT_TRUE(gold);
    EXPECT_TRUE(white);
}
