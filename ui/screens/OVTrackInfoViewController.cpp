/*
 * Builds and shows the lyrics, biography and review pages of the playing track in one HTML view,
 * chosen by three radio tabs. Pressing a tab (createControls presses the lyrics tab) shows a
 * loading page when the track still lacks that text and asks the web-service client for it. The
 * client's success notifications reach the handlers, which rebuild a page only while its tab is on
 * and the notification concerns the current track. Pages come from the templates in resources_,
 * filled by fillTemplate through showBuilt and drawn by showPage, which records each page shown.
 * renderedWithPicture_ lets an album or artist page drawn without its real picture be rebuilt
 * once, when the picture arrives.
 */
#include "ui/screens/OVTrackInfoViewController.h"

#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "model/OVAccountState.h"
#include "net/OVWebServices.h"
#include "platform/window/Keys.h"
#include "platform/window/Window.h"
#include "resources/OVResourceId.h"
#include "resources/OVResources.h"
#include "ui/OVColour.h"
#include "ui/OVHTMLView.h"
#include "ui/OVImage.h"

namespace {

namespace R = OVResourceId;
using Self = OVTrackInfoViewController;

// Layout: the heading, then the three tabs side by side under it, each anchored to the one before,
// then the page view under the tabs. Only the lyrics tab starts on; tabOn reads these on flags to
// tell which page the handlers may rebuild.
const OVControlDescriptor kControls[] = {
    {.id = Self::kHeadingId,
     .kind = OVControlDrawnText,
     .text = OVStr(u"Song Information"),
     .style = kOVStyleCentre,
     .fontSize = 10,
     .fontWeight = 700,
     .textColor = OVColour::Gold,
     .y = 20,
     .hAlign = 0,
     .vAlign = 1},
    {.id = Self::kLyricsTabId,
     .kind = OVControlButton,
     .text = OVStr(u"Lyrics"),
     .altText = OVStr(u"Lyrics"),
     .style = kOVStyleRadioMark | kOVStyleGroup,
     .fontSize = 8,
     .fontWeight = 400,
     .textColor = OVColour::Grey,
     .imageId = R::ButtonLook,
     .y = 14,
     .width = 160,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = Self::kHeadingId,
     .on = true},
    {.id = Self::kBiographyTabId,
     .kind = OVControlButton,
     .text = OVStr(u"Biography"),
     .altText = OVStr(u"Biography"),
     .style = kOVStyleRadioMark,
     .fontSize = 8,
     .fontWeight = 400,
     .textColor = OVColour::Grey,
     .imageId = R::ButtonLook,
     .width = 160,
     .hAlign = 1,
     .hAnchor = Self::kLyricsTabId,
     .vAlign = 0,
     .vAnchor = Self::kLyricsTabId},
    {.id = Self::kReviewTabId,
     .kind = OVControlButton,
     .text = OVStr(u"Review"),
     .altText = OVStr(u"Review"),
     .style = kOVStyleRadioMark,
     .fontSize = 8,
     .fontWeight = 400,
     .textColor = OVColour::Grey,
     .imageId = R::ButtonLook,
     .width = 160,
     .hAlign = 1,
     .hAnchor = Self::kBiographyTabId,
     .vAlign = 0,
     .vAnchor = Self::kBiographyTabId},
    {.id = Self::kPageId,
     .kind = OVControlHTMLView,
     .y = 10,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = Self::kLyricsTabId},
};

// Page shown while a text is being fetched: loadingPage puts the message, as markup, between this
// prefix and kLoadingSuffix.
constexpr char16_t kLoadingPrefix[] =
    u"<html><head><style type=\"text/css\">*{font-family:Arial, Helvetica, Geneva, "
    u"sans-serif;}body{background:black; margin:0; padding:0 0 50px 0;}#text{color:white; "
    u"padding:0 10px; font-size:15px; line-height:20px; white-space:normal; "
    u"clear:both;}</style></head><body><p id=\"text\">";
constexpr char16_t kLoadingSuffix[] = u"</p></body></html>";

// Added before the lyrics template's </div> marker for accounts whose tier is below
// kFullLyricsTier.
constexpr char16_t kPartialLyricsNotice[] =
    u"<h1>Only partial lyrics are available<br>in Orvella Basic Radio</h1><h2>Powered by "
    u"Orvella Lyrics</h2>";

// The basic tiers see the partial-lyrics notice; 5 and above are the paid ones.
constexpr int32_t kFullLyricsTier = 5;

// Copy of a track text, so that an Insertion owns its text.
std::u16string textOf(const OVAutoPtr<OVString>& text) {
    return std::u16string(OVString::viewOf(text.get()));
}

// A long text with its newlines turned into markup, or the fallback when it is empty.
std::u16string withBreaks(const OVAutoPtr<OVString>& text, std::u16string_view newline,
                          std::u16string_view fallback) {
    std::u16string_view source = OVString::viewOf(text.get());
    // An empty text gives the fallback; the callers pass nullptr when the track has no info yet.
    if (source.empty()) {
        return std::u16string(fallback);
    }
    std::u16string out;
    out.reserve(source.size());
    // For example "one\ntwo" with newline "<br>" becomes "one<br>two"; the review and biography
    // pass "<p>" instead, so each line starts a paragraph.
    for (char16_t c : source) {
        if (c == u'\n') {
            out.append(newline);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

} // namespace

// The four resources from R::LyricsTemplate on are read once here; textResource finds the style
// sheet and the three templates by their distance from R::LyricsTemplate, so all four ids must lie
// in that run.
OVTrackInfoViewController::OVTrackInfoViewController(OVWebServices* services)
    : OVViewController(kControls, std::size(kControls), R::BarNowPlayingSettings),
      services_(services != nullptr ? services : OVWebServices::instance()) {
    for (int i = 0; i < 4; ++i) {
        resources_[i] = OVResources::text(R::LyricsTemplate + i);
    }
    // The destructor removes these five observers with the same arguments, so the two lists must
    // change together.
    OVNotificationCenter* centre = OVNotificationCenter::defaultCenter();
    centre->addObserver(OVNotificationId::AlbumArtSuccess, this,
                        &Self::handleAlbumImageFetchNotification, 3);
    centre->addObserver(OVNotificationId::TrackInfoSuccess, this,
                        &Self::handleTrackInfoFetchNotification, 3);
    centre->addObserver(OVNotificationId::AlbumInfoSuccess, this,
                        &Self::handleAlbumInfoFetchNotification, 3);
    centre->addObserver(OVNotificationId::ArtistInfoSuccess, this,
                        &Self::handleArtistInfoFetchNotification, 3);
    centre->addObserver(OVNotificationId::ArtistImageSuccess, this,
                        &Self::handleArtistImageFetchNotification, 3);
}

OVTrackInfoViewController::~OVTrackInfoViewController() {
    OVNotificationCenter* centre = OVNotificationCenter::defaultCenter();
    centre->removeObserver(OVNotificationId::AlbumArtSuccess, this,
                           &Self::handleAlbumImageFetchNotification, 3);
    centre->removeObserver(OVNotificationId::TrackInfoSuccess, this,
                           &Self::handleTrackInfoFetchNotification, 3);
    centre->removeObserver(OVNotificationId::AlbumInfoSuccess, this,
                           &Self::handleAlbumInfoFetchNotification, 3);
    centre->removeObserver(OVNotificationId::ArtistInfoSuccess, this,
                           &Self::handleArtistInfoFetchNotification, 3);
    centre->removeObserver(OVNotificationId::ArtistImageSuccess, this,
                           &Self::handleArtistImageFetchNotification, 3);
}

void OVTrackInfoViewController::replaceTextResource(int resourceId, std::u16string_view text) {
    // Ids outside the four resources are ignored.
    int index = resourceId - R::LyricsTemplate;
    if (index >= 0 && index < 4) {
        resources_[index] = std::u16string(text);
    }
}

const std::u16string& OVTrackInfoViewController::textResource(int resourceId) const {
    return resources_[resourceId - R::LyricsTemplate];
}

OVAutoPtr<OVString> OVTrackInfoViewController::loadingPage(std::u16string_view message) {
    std::u16string page(kLoadingPrefix);
    page.append(message);
    page.append(kLoadingSuffix);
    return OVString::copy(page);
}

// Each marker is searched for from just past the previous one, so insertions must be in template
// order and a repeated marker takes its successive occurrences. Example: template "a</h2>b</h2>c"
// with {"</h2>","X"} and {"</h2>","Y"}: the first is found at 1, giving "aX</h2>" and at 6; the
// second at 7, giving "bY</h2>"; the tail "c" ends "aX</h2>bY</h2>c". An empty or missing marker
// fails; no insertions copies the template whole.
bool OVTrackInfoViewController::fillTemplate(std::u16string_view pageTemplate,
                                             const std::vector<Insertion>& insertions,
                                             std::u16string& page) {
    std::u16string out;
    out.reserve(pageTemplate.size());
    size_t at = 0;
    for (const Insertion& insertion : insertions) {
        size_t found = pageTemplate.find(insertion.marker, at);
        if (insertion.marker.empty() || found == std::u16string_view::npos) {
            return false;
        }
        out.append(pageTemplate.substr(at, found - at));
        out.append(insertion.text);
        out.append(insertion.marker);
        at = found + insertion.marker.size();
    }
    out.append(pageTemplate.substr(at));
    // page is written only after every marker was found.
    page = std::move(out);
    return true;
}

OVAccountState* OVTrackInfoViewController::accountState() const {
    return services_->accountState();
}

OVAutoPtr<OVTrack> OVTrackInfoViewController::currentTrack() const {
    OVAccountState* state = accountState();
    return state != nullptr ? state->currentTrack() : nullptr;
}

// Notifications carry the track they concern; they count only when it is the same object as the
// current track, so answers for a track that has since changed are dropped.
bool OVTrackInfoViewController::isCurrent(OVObject* argument) const {
    OVAutoPtr<OVTrack> current = currentTrack();
    return current && argument == static_cast<OVObject*>(current.get());
}

bool OVTrackInfoViewController::tabOn(int id) {
    return descriptorForId(id).on;
}

// Null, the client's placeholder or the track class's placeholder all count as no real picture.
bool OVTrackInfoViewController::isDefaultPicture(const OVAutoPtr<OVObject>& picture) const {
    return !picture || picture == services_->placeholderImage() ||
           picture == OVTrack::placeholderImage();
}

void OVTrackInfoViewController::createControls() {
    OVViewController::createControls();
    // Pressing the lyrics tab here makes it the first page shown, matching its on flag in
    // kControls.
    command(kLyricsTabId, platform::CodeClicked, nullptr);
}

bool OVTrackInfoViewController::command(int id, int code, platform::Window* control) {
    bool tab = id == kLyricsTabId || id == kBiographyTabId || id == kReviewTabId;
    OVAutoPtr<OVTrack> track = currentTrack();
    // Other ids, or a tab pressed with no current track, go to the base controller.
    if (!tab || !track) {
        return OVViewController::command(id, code, control);
    }
    OVAutoPtr<Self> self(this);
    // Cleared so the page built after this press is drawn even for the track already rendered with
    // its picture, since the handlers skip that track.
    renderedWithPicture_ = nullptr;
    if (id == kLyricsTabId) {
        // The loading page is shown only when the text is missing; either way the text is asked
        // for, and the page is built when its notification arrives.
        if (!track->trackInfo()) {
            showLoading(u"Loading lyrics...");
        }
        services_->fetchTrackInfo(track.get());
    } else if (id == kBiographyTabId) {
        if (!track->artistInfo()) {
            showLoading(u"Loading biography...");
        }
        services_->fetchArtistInfo(track.get());
        // The biography tab asks for the artist picture as well as the text.
        services_->fetchArtistImage(track.get());
    } else {
        if (!track->albumInfo()) {
            showLoading(u"Loading review...");
        }
        services_->fetchAlbumInfo(track.get());
    }
    return true;
}

// Answers the view's image requests: "albumImage.png" gets the album art and any other name the
// artist picture; a picture that is not an OVImage leaves image null, and with no track image is
// left as it was.
void OVTrackInfoViewController::inlineImage(int, const OVString* name, OVAutoPtr<OVImage>& image) {
    OVAutoPtr<OVTrack> track = currentTrack();
    if (!track) {
        return;
    }
    OVAutoPtr<OVObject> picture =
        OVString::viewOf(name) == u"albumImage.png" ? track->albumArtImage() : track->artistImage();
    image = dynamic_cast<OVImage*>(picture.get());
}

// With no page view nothing is shown or counted; otherwise the source is kept as a copy and
// pagesShown_ counts it.
void OVTrackInfoViewController::showPage(const OVString* page) {
    OVHTMLView* view = htmlViewForId(kPageId);
    if (view == nullptr) {
        return;
    }
    view->clear();
    view->addText(page);
    view->endOfSource();
    view->window()->setFocus();
    shownPage_ = OVString::copy(OVString::viewOf(page));
    ++pagesShown_;
}

void OVTrackInfoViewController::showLoading(std::u16string_view message) {
    showPage(loadingPage(message).get());
}

bool OVTrackInfoViewController::showBuilt(int templateId, std::vector<Insertion> insertions) {
    std::u16string page;
    // On a missing marker the page on screen stays as it was, and the false result keeps the
    // callers from touching renderedWithPicture_.
    if (!fillTemplate(textResource(templateId), insertions, page)) {
        gLogTrackInfoViewController->error(
            OVString::format("template %d lacks one of its markers; page not shown", templateId));
        return false;
    }
    showPage(OVString::copy(page).get());
    return true;
}

void OVTrackInfoViewController::showLyricsPage(OVTrack* track) {
    OVAutoPtr<OVTrackInfo> info = track->trackInfo();
    // The two </h2> insertions fill the first and the second heading in turn: writers, then
    // publishers.
    std::vector<Insertion> insertions = {
        {u"</style>", textResource(R::StyleSheet)},
        {u"</h1>", textOf(track->title())},
        {u"</h2>", info ? textOf(info->writers()) : u""},
        {u"</h2>", info ? textOf(info->publishers()) : u""},
        {u"</p>", withBreaks(info ? info->lyrics() : nullptr, u"<br>", u"No lyrics available.")},
    };
    // Example: tier 3 gets the notice, tier 5 does not. Its </div> must follow the </p> in the
    // template, since markers are searched in order.
    if (accountState()->tier() < kFullLyricsTier) {
        insertions.push_back({u"</div>", kPartialLyricsNotice});
    }
    showBuilt(R::LyricsTemplate, std::move(insertions));
}

void OVTrackInfoViewController::showAlbumPage(OVTrack* track) {
    OVAutoPtr<OVAlbumInfo> info = track->albumInfo();
    bool built =
        showBuilt(R::AlbumTemplate, {
                                        {u"</style>", textResource(R::StyleSheet)},
                                        {u"</h1>", textOf(track->album())},
                                        {u"</span>", info ? textOf(info->author()) : u""},
                                        {u"</span>", info ? textOf(info->copyright()) : u""},
                                        {u"</div>", withBreaks(info ? info->albumReview() : nullptr,
                                                               u"<p>", u"No review available.")},
                                    });
    // Only a page drawn with the real album art is remembered; with a placeholder it stays null,
    // so the art's arrival rebuilds the page.
    if (built) {
        renderedWithPicture_ = isDefaultPicture(track->albumArtImage()) ? nullptr : track;
    }
}

void OVTrackInfoViewController::showArtistPage(OVTrack* track) {
    OVAutoPtr<OVArtistInfo> info = track->artistInfo();
    bool built = showBuilt(R::ArtistTemplate,
                           {
                               {u"</style>", textResource(R::StyleSheet)},
                               {u"</h1>", textOf(track->artist())},
                               {u"</div>", withBreaks(info ? info->artistBio() : nullptr, u"<p>",
                                                      u"No biography available.")},
                           });
    if (built) {
        // As for the album page: null while the artist picture is a placeholder, so its arrival
        // rebuilds the biography.
        renderedWithPicture_ = isDefaultPicture(track->artistImage()) ? nullptr : track;
    }
}

void OVTrackInfoViewController::handleTrackInfoFetchNotification(uint32_t, OVObject* argument) {
    gLogTrackInfoViewController->info(u"handleTrackInfoFetchNotification");
    OVAutoPtr<Self> self(this);
    // Lyrics pages have no picture to wait for, so each announcement for the current track
    // rebuilds them.
    if (tabOn(kLyricsTabId) && isCurrent(argument)) {
        showLyricsPage(currentTrack().get());
    }
}

void OVTrackInfoViewController::handleAlbumInfoFetchNotification(uint32_t, OVObject* argument) {
    gLogTrackInfoViewController->info(u"handleAlbumInfoFetchNotification");
    OVAutoPtr<Self> self(this);
    // A review already built with its real picture for this track is not rebuilt.
    if (tabOn(kReviewTabId) && isCurrent(argument) && argument != renderedWithPicture_.get()) {
        showAlbumPage(currentTrack().get());
    }
}

void OVTrackInfoViewController::handleArtistInfoFetchNotification(uint32_t, OVObject* argument) {
    gLogTrackInfoViewController->info(u"handleArtistInfoFetchNotification");
    OVAutoPtr<Self> self(this);
    if (tabOn(kBiographyTabId) && isCurrent(argument) && argument != renderedWithPicture_.get()) {
        showArtistPage(currentTrack().get());
    }
}

void OVTrackInfoViewController::handleAlbumImageFetchNotification(uint32_t, OVObject* argument) {
    gLogTrackInfoViewController->info(u"handleAlbumImageFetchNotification");
    OVAutoPtr<Self> self(this);
    if (!tabOn(kReviewTabId) || !isCurrent(argument)) {
        return;
    }
    OVAutoPtr<OVTrack> track = currentTrack();
    OVAutoPtr<OVAlbumInfo> info = track->albumInfo();
    // The art alone builds nothing while the review text is missing, so the loading page stays;
    // the info handler builds the page when the text arrives.
    if (info && !OVString::viewOf(info->albumReview().get()).empty() &&
        track != renderedWithPicture_) {
        showAlbumPage(track.get());
    }
}

void OVTrackInfoViewController::handleArtistImageFetchNotification(uint32_t, OVObject* argument) {
    gLogTrackInfoViewController->info(u"handleArtistImageFetchNotification");
    OVAutoPtr<Self> self(this);
    if (!tabOn(kBiographyTabId) || !isCurrent(argument)) {
        return;
    }
    OVAutoPtr<OVTrack> track = currentTrack();
    OVAutoPtr<OVArtistInfo> info = track->artistInfo();
    // Same rule as for album art: no biography text means the loading page stays until the info
    // handler builds the page.
    if (info && !OVString::viewOf(info->artistBio().get()).empty() &&
        track != renderedWithPicture_) {
        showArtistPage(track.get());
    }
}
