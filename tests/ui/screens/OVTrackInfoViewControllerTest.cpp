/*
 * Tests the track info screen. The screen shows the current track's lyrics, album review or artist
 * biography in an HTML view, and three tabs choose between them. A page is built by inserting
 * texts before markers in a template with fillTemplate. The screen rebuilds its page only when an
 * answer notification names the current track and matches the selected tab. Some tests use local
 * tracks without ids, whose requests fail at once, so the screen builds pages from what the track
 * carries. Others play a service track to exercise the loading page, the requests and the
 * pictures. The fixture gives a 480 by 800 headless host and main window, and TearDown empties the
 * screen stack and pending notifications before it unsets that window.
 */
#include "tests/net/EndpointFixture.h"

#include "platform/graphics/Canvas.h"
#include "platform/host/HeadlessHost.h"
#include "platform/html/HtmlView.h"
#include "platform/loop/MainLoop.h"
#include "platform/window/Desktop.h"
#include "platform/window/Keys.h"
#include "platform/window/Window.h"
#include "resources/OVResourceId.h"
#include "resources/OVResources.h"
#include "ui/OVHTMLView.h"
#include "ui/OVImage.h"
#include "ui/OVScreenStack.h"
#include "ui/screens/OVTrackInfoViewController.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace endpointtest {
namespace {

using Screen = OVTrackInfoViewController;

// New tracks start with the cover placeholder, as in the program.
const bool kPlaceholderInstalled = [] {
    // The lambda runs during static initialisation, before any test body. TearDown does not reset
    // this loader, so it stays in place for each test here.
    OVWebServices::setPlaceholderImageLoader(
        [] { return OVAutoPtr<OVObject>(OVImage::fromResource(OVResourceId::CoverPlaceholder)); });
    return true;
}();

// Converts to UTF-8 so that failures print readable text.
std::string utf8(std::u16string_view text) {
    return OVString::copy(text)->utf8();
}

// Small templates with every marker, so that expected pages can be written out in full.
constexpr char16_t kLyricsTemplate[] =
    u"<html><style>x</style><h1>T:</h1><h2>W:</h2><h2>P:</h2><p id=\"text\"></p><div></div>";
// The album markers are </style>, </h1>, </span> twice and </div>. The image source name is the
// one that inlineImage maps to the album art.
constexpr char16_t kAlbumTemplate[] = u"<style></style><img src=\"albumImage.png\"><h1></h1>"
                                      u"<span></span><span></span><div></div>";
constexpr char16_t kArtistTemplate[] =
    u"<style></style><img src=\"artistImage.png\"><h1></h1><div></div>";
// Inserted before </style>. In the lyrics template, whose style element already holds "x", the
// result reads "xh1{color:gold}".
constexpr char16_t kStyle[] = u"h1{color:gold}";

// The expected pages put this block in the lyrics div for tiers 1 and 4, and leave the div empty
// for tiers 5 and 6.
const char kNotice[] = "<h1>Only partial lyrics are available<br>in Orvella Basic Radio</h1>"
                       "<h2>Powered by Orvella Lyrics</h2>";

class TrackInfoTest : public EndpointTest {
protected:
    void SetUp() override {
        EndpointTest::SetUp();
        // The main window is set before any screen is made, because screens are pushed into it.
        OVViewController::setMainWindow(&mainWindow);
        OVWebServices::setImageFactory([](const uint8_t* data, size_t length) {
            OVAutoPtr<OVImage> image = OVImage::fromBuffer(data, length);
            // A buffer that does not decode still yields an object, an empty OVObject, instead of
            // null.
            return image ? OVAutoPtr<OVObject>(image) : OVMake<OVObject>();
        });
    }
    // The order matters here. The screen reference and the stack go first; then pending
    // notifications are delivered while the main window still exists; only then are the window and
    // the image factory unset.
    void TearDown() override {
        screen = nullptr;
        OVScreenStack::defaultStack()->removeAll();
        OVNotificationCenter::defaultCenter()->dispatchPendingNotifications();
        OVViewController::setMainWindow(nullptr);
        OVWebServices::setImageFactory(nullptr);
        EndpointTest::TearDown();
    }

    // A track of our own that the service knows nothing of (no ids): asking for its pages
    // fails at once, and the screen builds them from what the track already carries.
    OVAutoPtr<OVTrack> localTrack() {
        auto track = OVMake<OVTrack>();
        track->setTitle(str(u"Harbour Lights"));
        track->setArtist(str(u"The Tides"));
        track->setAlbum(str(u"Low Water"));
        return track;
    }

    // Templates are replaced before the push, because the Lyrics tab asks for its page while the
    // screen comes up.
    void showScreen(bool smallTemplates) {
        screen = OVMake<Screen>(&services);
        if (smallTemplates) {
            screen->replaceTextResource(OVResourceId::LyricsTemplate, kLyricsTemplate);
            screen->replaceTextResource(OVResourceId::AlbumTemplate, kAlbumTemplate);
            screen->replaceTextResource(OVResourceId::ArtistTemplate, kArtistTemplate);
            screen->replaceTextResource(OVResourceId::StyleSheet, kStyle);
        }
        OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
    }
    void dispatch() { OVNotificationCenter::defaultCenter()->dispatchPendingNotifications(); }
    void tap(int id) {
        platform::Rect r = screen->descriptorForId(id).window->desktopRect();
        // Tap point at the centre of the control, in desktop coordinates, as a press followed by a
        // release.
        platform::Point p{r.x + r.width / 2, r.y + r.height / 2};
        host.desktop().pointerDown(p);
        host.desktop().pointerUp(p);
    }
    std::string page() const {
        OVAutoPtr<OVString> shown = screen->shownPage();
        return shown ? shown->utf8() : "<none>";
    }
    std::string visibleText() { return screen->htmlViewForId(Screen::kPageId)->text(); }
    // A track the service plays, made the current one.
    OVAutoPtr<OVTrack> playTrack() {
        auto station = OVMake<OVStation>();
        station->setSid(str(u"5101"));
        received.clear();
        services.fetchNextTrack(station.get(), nullptr);
        EXPECT_TRUE(waitForNotifications(1));
        auto result = received.at(0).argument.dynamicCast<OVDictionary>();
        OVAutoPtr<OVTrack> track =
            result ? result->valueForKey(u"nextTrack").dynamicCast<OVTrack>() : nullptr;
        received.clear();
        state->setCurrentTrack(track);
        return track;
    }
    // Returns true as soon as any received notification has this id. received is not cleared here,
    // so callers clear it first when an older notification with the same id must not count.
    bool waitFor(uint32_t id) {
        return platform::MainLoop::runUntil(
            [&] {
                for (const Received& r : received) {
                    if (r.id == id) {
                        return true;
                    }
                }
                return false;
            },
            20000);
    }
    void screenshot(const std::string& name) {
        const platform::Canvas& picture = host.desktop().render();
        const char* dir = std::getenv("ORVELLA_TEST_OUTPUT_DIR");
        // Screenshots go under a screenshots folder in the output directory from the environment,
        // or in /tmp when that is unset.
        std::filesystem::path path =
            std::filesystem::path(dir != nullptr ? dir : "/tmp") / "screenshots" / name;
        std::filesystem::create_directories(path.parent_path());
        EXPECT_TRUE(picture.writePng(path));
    }

    // Members are built in declaration order. host must come before mainWindow, whose parent is
    // the host desktop's root.
    platform::HeadlessHost host{480, 800};
    platform::Window mainWindow{&host.desktop().root(), {0, 0, 480, 800}, "Orvella"};
    OVAutoPtr<Screen> screen;
};

// --- pages built from the templates ---

enum class Page { Lyrics, Album, Artist };

struct PageCase {
    const char* name;
    Page page;
    int32_t tier;
    // Besides the text, the tier decides whether the basic notice appears under the lyrics.
    const char16_t* text; // lyrics, review or biography; null: no info at all
    std::string expected;
};

TEST_F(TrackInfoTest, PagesAreTheTemplatesWithTheTextsInserted) {
    const PageCase cases[] = {
        {"lyrics, one line, basic tier", Page::Lyrics, 1, u"Only the sea",
         "<html><style>xh1{color:gold}</style><h1>T:Harbour Lights</h1><h2>W:Ann Writer</h2>"
         "<h2>P:Tide Music</h2><p id=\"text\">Only the sea</p><div>" +
             std::string(kNotice) + "</div>"},
        {"lyrics, two lines, basic tier", Page::Lyrics, 4, u"First line\nSecond line",
         "<html><style>xh1{color:gold}</style><h1>T:Harbour Lights</h1><h2>W:Ann Writer</h2>"
         "<h2>P:Tide Music</h2><p id=\"text\">First line<br>Second line</p><div>" +
             std::string(kNotice) + "</div>"},
        {"lyrics, two lines, plus tier", Page::Lyrics, 5, u"First line\nSecond line",
         "<html><style>xh1{color:gold}</style><h1>T:Harbour Lights</h1><h2>W:Ann Writer</h2>"
         "<h2>P:Tide Music</h2><p id=\"text\">First line<br>Second line</p><div></div>"},
        {"lyrics empty, plus tier", Page::Lyrics, 6, u"",
         "<html><style>xh1{color:gold}</style><h1>T:Harbour Lights</h1><h2>W:Ann Writer</h2>"
         "<h2>P:Tide Music</h2><p id=\"text\">No lyrics available.</p><div></div>"},
        {"no track info, plus tier", Page::Lyrics, 5, nullptr,
         "<html><style>xh1{color:gold}</style><h1>T:Harbour Lights</h1><h2>W:</h2><h2>P:</h2>"
         "<p id=\"text\">No lyrics available.</p><div></div>"},
        {"review, one line", Page::Album, 1, u"A fine record.",
         "<style>h1{color:gold}</style><img src=\"albumImage.png\"><h1>Low Water</h1>"
         "<span>Sam Critic</span><span>(c) 2001 Tide</span><div>A fine record.</div>"},
        {"review, two lines", Page::Album, 5, u"A fine record.\nBuy it.",
         "<style>h1{color:gold}</style><img src=\"albumImage.png\"><h1>Low Water</h1>"
         "<span>Sam Critic</span><span>(c) 2001 Tide</span><div>A fine record.<p>Buy it.</div>"},
        {"no album info", Page::Album, 5, nullptr,
         "<style>h1{color:gold}</style><img src=\"albumImage.png\"><h1>Low Water</h1>"
         "<span></span><span></span><div>No review available.</div>"},
        {"biography, one line", Page::Artist, 1, u"Formed by the sea.",
         "<style>h1{color:gold}</style><img src=\"artistImage.png\"><h1>The Tides</h1>"
         "<div>Formed by the sea.</div>"},
        {"biography, two lines", Page::Artist, 5, u"Formed by the sea.\nStill there.",
         "<style>h1{color:gold}</style><img src=\"artistImage.png\"><h1>The Tides</h1>"
         "<div>Formed by the sea.<p>Still there.</div>"},
        {"biography empty", Page::Artist, 5, u"",
         "<style>h1{color:gold}</style><img src=\"artistImage.png\"><h1>The Tides</h1>"
         "<div>No biography available.</div>"},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The tier is set before the screen exists, so the page built on the first answer already
        // reflects it.
        state->setTier(c.tier);
        OVAutoPtr<OVTrack> track = localTrack();
        if (c.text != nullptr && c.page == Page::Lyrics) {
            auto info = OVMake<OVTrackInfo>();
            info->setLyrics(str(c.text));
            info->setWriters(str(u"Ann Writer"));
            info->setPublishers(str(u"Tide Music"));
            track->setTrackInfo(info);
        } else if (c.text != nullptr && c.page == Page::Album) {
            auto info = OVMake<OVAlbumInfo>();
            info->setAlbumReview(str(c.text));
            info->setAuthor(str(u"Sam Critic"));
            info->setCopyright(str(u"(c) 2001 Tide"));
            track->setAlbumInfo(info);
        } else if (c.text != nullptr) {
            auto info = OVMake<OVArtistInfo>();
            info->setArtistBio(str(c.text));
            track->setArtistInfo(info);
        }
        state->setCurrentTrack(track);
        showScreen(true);
        int tab = c.page == Page::Lyrics  ? Screen::kLyricsTabId
                  : c.page == Page::Album ? Screen::kReviewTabId
                                          : Screen::kBiographyTabId;
        // This answer is delivered before any tap, so it is handled while the Lyrics tab is still
        // selected. The page checked afterwards then comes from the tapped tab's own answer.
        dispatch(); // what the Lyrics tab asked for when the screen came up
        if (tab != Screen::kLyricsTabId) {
            tap(tab);
            dispatch();
        }
        EXPECT_EQ(page(), c.expected);
        OVScreenStack::defaultStack()->removeAll();
        // Dispatching after the removal consumes any notification still pending, so it cannot
        // reach the next case's screen.
        dispatch();
    }
}

// Each shipped template must accept one insertion per marker in the listed order, or fillTemplate
// fails. The two image sources must be present. The style sheet must hold no "</", so it cannot
// close the style element it is inserted into. An id with no text resource gives empty text.
TEST_F(TrackInfoTest, ShippedTemplatesHoldEveryMarkerInOrder) {
    struct Case {
        int id;
        std::vector<std::u16string_view> markers;
    } cases[] = {
        {OVResourceId::LyricsTemplate,
         {u"</style>", u"</h1>", u"</h2>", u"</h2>", u"</p>", u"</div>"}},
        {OVResourceId::AlbumTemplate, {u"</style>", u"</h1>", u"</span>", u"</span>", u"</div>"}},
        {OVResourceId::ArtistTemplate, {u"</style>", u"</h1>", u"</div>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::u16string text = OVResources::text(c.id);
        std::vector<Screen::Insertion> insertions;
        for (auto marker : c.markers) {
            insertions.push_back({marker, u"@"});
        }
        std::u16string page;
        EXPECT_TRUE(Screen::fillTemplate(text, insertions, page));
    }
    std::u16string album = OVResources::text(OVResourceId::AlbumTemplate);
    EXPECT_NE(album.find(u"src=\"albumImage.png\""), std::u16string::npos);
    std::u16string artist = OVResources::text(OVResourceId::ArtistTemplate);
    EXPECT_NE(artist.find(u"src=\"artistImage.png\""), std::u16string::npos);
    // The style sheet goes inside the style element: it must not end it early.
    EXPECT_EQ(OVResources::text(OVResourceId::StyleSheet).find(u"</"), std::u16string::npos);
    EXPECT_TRUE(OVResources::text(999).empty());
}

TEST_F(TrackInfoTest, FillingStopsAtAMissingMarker) {
    std::u16string page = u"untouched";
    // The template holds only one </h1>, so the second insertion finds no marker and the output
    // string keeps "untouched".
    EXPECT_FALSE(Screen::fillTemplate(u"<h1></h1>", {{u"</h1>", u"a"}, {u"</h1>", u"b"}}, page));
    EXPECT_EQ(page, u"untouched");
    EXPECT_TRUE(
        Screen::fillTemplate(u"<h2></h2><h2></h2>!", {{u"</h2>", u"a"}, {u"</h2>", u"b"}}, page));
    EXPECT_EQ(utf8(page), "<h2>a</h2><h2>b</h2>!");
    // Texts are never searched for markers, however they look.
    EXPECT_TRUE(Screen::fillTemplate(u"<p></p><div></div>",
                                     {{u"</p>", u"</div>x"}, {u"</div>", u"y"}}, page));
    // The search runs in the template only. The "</div>" inside the inserted text does not satisfy
    // the next marker, which is found in the template after </p>.
    EXPECT_EQ(utf8(page), "<p></div>x</p><div>y</div>");
}

// A template missing any marker must build no page. The count of shown pages and the shown page
// stay as they were before the answer was delivered.
TEST_F(TrackInfoTest, ATemplateWithoutAMarkerShowsNoPage) {
    struct Case {
        const char* name;
        int templateId;
        int tab;
        const char16_t* brokenTemplate;
    } cases[] = {
        {"lyrics without </p>", OVResourceId::LyricsTemplate, Screen::kLyricsTabId,
         u"<style></style><h1></h1><h2></h2><h2></h2><div></div>"},
        {"lyrics with one </h2>", OVResourceId::LyricsTemplate, Screen::kLyricsTabId,
         u"<style></style><h1></h1><h2></h2><p></p><div></div>"},
        {"album without </span>", OVResourceId::AlbumTemplate, Screen::kReviewTabId,
         u"<style></style><h1></h1><div></div>"},
        {"artist without </style>", OVResourceId::ArtistTemplate, Screen::kBiographyTabId,
         u"<h1></h1><div></div>"},
        {"empty template", OVResourceId::ArtistTemplate, Screen::kBiographyTabId, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state->setTier(1);
        OVAutoPtr<OVTrack> track = localTrack();
        state->setCurrentTrack(track);
        screen = OVMake<Screen>(&services);
        screen->replaceTextResource(c.templateId, c.brokenTemplate);
        OVScreenStack::defaultStack()->push(screen.get(), 0, false, 0);
        // For the other tabs, the Lyrics answer is consumed first and the tab is then tapped. Its
        // answer is left pending for the measured dispatch below.
        if (c.tab != Screen::kLyricsTabId) {
            dispatch();
            tap(c.tab);
        }
        // The counts are taken before the answer is delivered, so only what that answer causes is
        // compared.
        int before = screen->pagesShown();
        std::string shownBefore = page();
        dispatch();
        EXPECT_EQ(screen->pagesShown(), before);
        EXPECT_EQ(page(), shownBefore);
        OVScreenStack::defaultStack()->removeAll();
        dispatch();
    }
}

// --- the tabs, the loading page and the requests ---

TEST_F(TrackInfoTest, LyricsTabShowsTheLoadingPageThenTheServicesLyrics) {
    signInBasic();
    OVAutoPtr<OVTrack> track = playTrack();
    ASSERT_TRUE(track);
    showScreen(false);
    // Until the answer arrives, the page is the built-in loading page, whatever the templates say.
    EXPECT_EQ(
        page(),
        "<html><head><style type=\"text/css\">*{font-family:Arial, Helvetica, Geneva, "
        "sans-serif;}body{background:black; margin:0; padding:0 0 50px 0;}#text{color:white; "
        "padding:0 10px; font-size:15px; line-height:20px; white-space:normal; "
        "clear:both;}</style></head><body><p id=\"text\">Loading lyrics...</p></body></html>");
    EXPECT_EQ(visibleText(), "Loading lyrics...");
    ASSERT_TRUE(waitFor(TrackInfoSuccess));
    ASSERT_TRUE(track->trackInfo());
    std::string lyrics = u8(track->trackInfo()->lyrics());
    ASSERT_NE(lyrics.find('\n'), std::string::npos);
    std::string withBreaks = lyrics;
    // Replaces each newline with "<br>" and jumps 4 characters past the insertion, so the search
    // never meets its own output. For example, "a\nb" becomes "a<br>b".
    for (size_t at = 0; (at = withBreaks.find('\n', at)) != std::string::npos; at += 4) {
        withBreaks.replace(at, 1, "<br>");
    }
    EXPECT_NE(page().find("<p id=\"text\">" + withBreaks + "</p>"), std::string::npos);
    EXPECT_NE(page().find(kNotice), std::string::npos); // basic tier
    EXPECT_NE(page().find("<h1 class=\"title\">" + u8(track->title()) + "</h1>"),
              std::string::npos);
    // A single lyrics request, sent when the screen came up.
    EXPECT_EQ(requestsTo("search/showTrackInfo.do").size(), 1u);

    // Biography: its loading page, then the page.
    tap(Screen::kBiographyTabId);
    EXPECT_NE(page().find("<p id=\"text\">Loading biography...</p>"), std::string::npos);
    ASSERT_TRUE(waitFor(ArtistInfoSuccess));
    EXPECT_NE(page().find("<h1 class=\"title\">" + u8(track->artist()) + "</h1>"),
              std::string::npos);
    settle();

    // Back to the lyrics, which are there already: no loading page; the page comes with
    // the answer of the new request, which the client gives from what the track holds.
    int before = screen->pagesShown();
    tap(Screen::kLyricsTabId);
    EXPECT_EQ(screen->pagesShown(), before);
    settle();
    EXPECT_EQ(screen->pagesShown(), before + 1);
    EXPECT_NE(page().find(withBreaks), std::string::npos);
    EXPECT_EQ(requestsTo("search/showTrackInfo.do").size(), 1u);
}

TEST_F(TrackInfoTest, ReviewWithTheInfoPresentShowsNoLoadingPage) {
    OVAutoPtr<OVTrack> track = localTrack();
    auto info = OVMake<OVAlbumInfo>();
    info->setAlbumReview(str(u"Good."));
    track->setAlbumInfo(info);
    state->setCurrentTrack(track);
    showScreen(true);
    dispatch();
    int before = screen->pagesShown();
    tap(Screen::kReviewTabId);
    // The track already holds its review, so no loading page is shown either.
    EXPECT_EQ(screen->pagesShown(), before); // nothing until the answer arrives
    dispatch();
    EXPECT_EQ(screen->pagesShown(), before + 1);
    EXPECT_NE(page().find("<div>Good.</div>"), std::string::npos);
}

// Lyrics for a different track, album and artist answers while the Lyrics tab is selected, and an
// answer with a null track must all leave the shown page and the count unchanged.
TEST_F(TrackInfoTest, AnswersForAnotherTrackOrAnotherTabChangeNothing) {
    OVAutoPtr<OVTrack> track = localTrack();
    state->setCurrentTrack(track);
    showScreen(true);
    dispatch();
    std::string shown = page();
    int before = screen->pagesShown();
    OVAutoPtr<OVTrack> other = localTrack();
    auto info = OVMake<OVTrackInfo>();
    info->setLyrics(str(u"not these"));
    other->setTrackInfo(info);
    OVNotificationCenter* centre = OVNotificationCenter::defaultCenter();
    centre->postNotification(TrackInfoSuccess, other.get());
    // The Lyrics tab is selected: album and artist answers for the current track are not
    // for it either.
    centre->postNotification(AlbumInfoSuccess, track.get());
    centre->postNotification(ArtistInfoSuccess, track.get());
    centre->postNotification(AlbumArtSuccess, track.get());
    centre->postNotification(TrackInfoSuccess, nullptr);
    dispatch();
    EXPECT_EQ(screen->pagesShown(), before);
    EXPECT_EQ(page(), shown);
}

// With no current track, a tab tap only moves the selection. No page is built and no request is
// sent.
TEST_F(TrackInfoTest, WithoutACurrentTrackTabsDoNothing) {
    showScreen(true);
    dispatch();
    EXPECT_EQ(screen->pagesShown(), 0);
    tap(Screen::kReviewTabId);
    dispatch();
    EXPECT_EQ(screen->pagesShown(), 0);
    EXPECT_TRUE(screen->descriptorForId(Screen::kReviewTabId).on);
    EXPECT_FALSE(screen->descriptorForId(Screen::kLyricsTabId).on);
    EXPECT_TRUE(received.empty());
}

// --- pictures ---

struct PictureCase {
    const char* name;
    int tab;
    uint32_t infoId;
    uint32_t pictureId;
};

// A page built while the track still holds the placeholder must be rebuilt exactly once when the
// real picture arrives. Repeating that picture or that info must not rebuild it again.
TEST_F(TrackInfoTest, APageBuiltWithThePlaceholderIsRebuiltOnceWhenThePictureArrives) {
    const PictureCase cases[] = {
        {"review", Screen::kReviewTabId, AlbumInfoSuccess, AlbumArtSuccess},
        {"biography", Screen::kBiographyTabId, ArtistInfoSuccess, ArtistImageSuccess},
    };
    signInPlus();
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        OVAutoPtr<OVTrack> track = playTrack();
        ASSERT_TRUE(track);
        // A new track starts with the placeholder picture installed at the top of the file.
        ASSERT_EQ(track->albumArtImage(), services.placeholderImage());
        showScreen(false);
        // Waits for the Lyrics answer, so it is consumed before received is cleared and the tab is
        // tapped.
        waitFor(TrackInfoSuccess);
        received.clear();
        if (c.tab == Screen::kBiographyTabId) {
            // The portrait is asked for with the biography: hold it back until the page
            // has been built with the placeholder.
            fault({{"path", "portraits/"}, {"delayMs", 1500}});
        }
        tap(c.tab);
        ASSERT_TRUE(waitFor(c.infoId));
        EXPECT_FALSE(screen->renderedWithPicture());
        int afterInfo = screen->pagesShown();
        if (c.tab == Screen::kReviewTabId) {
            // For the review, the album art is asked for only now, after the page has been built
            // with the placeholder.
            services.fetchAlbumArt(track.get());
        }
        ASSERT_TRUE(waitFor(c.pictureId));
        EXPECT_EQ(screen->pagesShown(), afterInfo + 1);
        EXPECT_EQ(screen->renderedWithPicture(), track);

        // The picture announced again, or the page's info again: no further rebuild.
        OVNotificationCenter::defaultCenter()->postNotification(c.pictureId, track.get());
        OVNotificationCenter::defaultCenter()->postNotification(c.infoId, track.get());
        dispatch();
        EXPECT_EQ(screen->pagesShown(), afterInfo + 1);

        // What the page shows for its picture is the track's picture.
        OVAutoPtr<OVImage> image;
        // The page's "albumImage.png" resolves to the album art, and any other name, including
        // "anything.png", resolves to the artist image.
        screen->inlineImage(Screen::kPageId, str(u"albumImage.png").get(), image);
        EXPECT_EQ(image.get(), track->albumArtImage().get());
        screen->inlineImage(Screen::kPageId, str(u"artistImage.png").get(), image);
        EXPECT_EQ(image.get(), track->artistImage().get());
        screen->inlineImage(Screen::kPageId, str(u"anything.png").get(), image);
        EXPECT_EQ(image.get(), track->artistImage().get());
        settle();
        OVScreenStack::defaultStack()->removeAll();
        dispatch();
    }
}

// --- how the pages look, with the service's texts and pictures ---

TEST_F(TrackInfoTest, ScreenshotsOfTheThreeTabs) {
    signInBasic();
    OVAutoPtr<OVTrack> track = playTrack();
    ASSERT_TRUE(track);
    // The album art is fetched before the screen is shown, so the review page is built with the
    // real picture and renderedWithPicture matches the track at the end.
    services.fetchAlbumArt(track.get());
    ASSERT_TRUE(waitFor(AlbumArtSuccess));
    received.clear();
    showScreen(false);
    ASSERT_TRUE(waitFor(TrackInfoSuccess));
    settle();
    screenshot("track-info-lyrics.png");
    EXPECT_NE(visibleText().find("Powered by Orvella Lyrics"), std::string::npos);

    received.clear();
    tap(Screen::kBiographyTabId);
    ASSERT_TRUE(waitFor(ArtistInfoSuccess));
    // The biography tab brings both the artist info and the portrait, and the screenshot waits for
    // both.
    ASSERT_TRUE(waitFor(ArtistImageSuccess));
    settle();
    screenshot("track-info-biography.png");
    EXPECT_NE(visibleText().find(u8(track->artist())), std::string::npos);

    received.clear();
    tap(Screen::kReviewTabId);
    ASSERT_TRUE(waitFor(AlbumInfoSuccess));
    settle();
    screenshot("track-info-review.png");
    EXPECT_NE(visibleText().find(u8(track->album())), std::string::npos);
    EXPECT_EQ(screen->renderedWithPicture(), track);
    // The HTML view fills the screen below the tabs and has the focus.
    platform::Window* view = screen->htmlViewForId(Screen::kPageId)->window();
    EXPECT_TRUE(view->hasFocus());
}

} // namespace
} // namespace endpointtest
