/*
 * Drives the now-playing screen from a fixed control table whose ids run 1000 to 1019 in table
 * order. The constructor registers notification handlers with the default centre, and the
 * destructor removes them. Handlers read the current and on-deck tracks from the account state
 * reached through services_, then set texts, toggles, covers and the skip badge. The account tier
 * decides whether the upgrade button takes room beside the four playback buttons. createControls
 * also saves clean copies of the skip button's looks, which drawSkipBadge restores before each new
 * count. refresh removes the upgrade button once the tier rises.
 */
#include "ui/screens/OVNowPlayingViewController.h"

#include "foundation/OVInteger.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "net/OVWebServices.h"
#include "platform/text/TextCodec.h"
#include "platform/window/Window.h"
#include "playback/OVMediaPlayer.h"
#include "resources/OVCommand.h"
#include "resources/OVResourceId.h"
#include "ui/OVButtonLooks.h"
#include "ui/OVColour.h"
#include "ui/OVImage.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Used as the font face of entries that only show a picture.
constexpr int kNoFont = -1;
// A tier below this counts as basic, and so does having no account state. The basic tier gets the
// upgrade button and the skip count.
constexpr int kBasicTierLimit = 5;
// Texts from the service are shown on one line; anything longer than this could never
// be seen and would only cost layout work on every redraw.
constexpr size_t kMaxShownText = 256;
// The skip badge is cut to this many units before it is measured.
constexpr size_t kMaxBadgeText = 8;

using NP = OVNowPlayingViewController;

// The playback buttons share their row: placed from the left at x (set at creation), 8
// below the next-track line, 72 high.
OVControlDescriptor playbackButton(int id, int imageId, int commandId, bool toggle) {
    // x and width are left for spreadButtons to set once the client width is known.
    OVControlDescriptor d;
    d.id = id;
    d.kind = OVControlButton;
    d.style = toggle ? kOVStyleToggleMark : 0;
    d.fontFace = kNoFont;
    d.imageId = imageId;
    d.commandId = commandId;
    d.y = 8;
    d.height = 72;
    d.hAlign = 1;
    d.vAlign = 1;
    // Same anchor, offset and height as the button bar images, so the buttons sit on the bar.
    d.vAnchor = NP::UpNextId;
    d.pressedImageId = OVResourceId::ControlPressed;
    d.pressedOnImageId = toggle ? OVResourceId::ControlPressed : 0;
    return d;
}

// The upgrade button must stay the last entry: dropping it is done by cutting controlCount_ to its
// index. refresh also finds each entry's index as its id minus firstControlId_, so the table order
// must match the id order.
const OVControlDescriptor kNowPlayingControls[] = {
    {.id = NP::StationTitleId,
     .kind = OVControlDrawnText,
     .text = OVStr(u"Nothing Playing"),
     .style = kOVStyleCentre,
     .fontSize = 10,
     .fontWeight = 700,
     .textColor = OVColour::Gold,
     .y = 20,
     .hAlign = 0,
     .vAlign = 1},
    {.id = NP::TrackInfoButtonId,
     .kind = OVControlButton,
     .fontFace = kNoFont,
     .imageId = OVResourceId::TrackInfoButton,
     .commandId = OVCommand::ShowTrackInfo,
     .x = 16,
     .y = 20,
     .width = 48,
     .height = 48,
     .hAlign = 2,
     .vAlign = 1},
    {.id = NP::OnDeckCoverId,
     .kind = OVControlImage,
     .fontFace = kNoFont,
     .imageId = OVResourceId::CoverPlaceholder,
     .x = 0,
     .y = 37,
     .width = 350,
     .height = 350,
     .hAlign = 2,
     .vAlign = 1,
     .vAnchor = NP::StationTitleId},
    {.id = NP::CurrentCoverId,
     .kind = OVControlImage,
     .fontFace = kNoFont,
     .imageId = OVResourceId::CoverPlaceholder,
     .x = 0,
     .y = 20,
     .width = 384,
     .height = 384,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = NP::StationTitleId},
    {.id = NP::TitleId,
     .kind = OVControlDrawnText,
     .fontSize = 11,
     .textColor = OVColour::White,
     .x = 10,
     .y = 10,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = NP::CurrentCoverId},
    {.id = NP::ByLabelId,
     .kind = OVControlLabel,
     .text = OVStr(u"by"),
     .fontSize = 10,
     .textColor = OVColour::DimGrey,
     .x = 10,
     .y = 6,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = NP::TitleId},
    {.id = NP::ArtistId,
     .kind = OVControlDrawnText,
     .fontSize = 10,
     .textColor = OVColour::White,
     .x = 8,
     .y = 6,
     .hAlign = 1,
     .hAnchor = NP::ByLabelId,
     .vAlign = 1,
     .vAnchor = NP::TitleId},
    {.id = NP::ElapsedId,
     .kind = OVControlDrawnText,
     .fontSize = 7,
     .textColor = OVColour::DimGrey,
     .x = 10,
     .y = 6,
     .width = 46,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = NP::ArtistId},
    {.id = NP::SlashLabelId,
     .kind = OVControlLabel,
     .text = OVStr(u"/"),
     .fontSize = 7,
     .textColor = OVColour::DimGrey,
     .x = 0,
     .y = 6,
     .hAlign = 1,
     .hAnchor = NP::ElapsedId,
     .vAlign = 1,
     .vAnchor = NP::ArtistId},
    {.id = NP::DurationId,
     .kind = OVControlDrawnText,
     .style = kOVStyleRightAlign,
     .fontSize = 7,
     .textColor = OVColour::DimGrey,
     .x = 0,
     .y = 6,
     .width = 46,
     .hAlign = 1,
     .hAnchor = NP::SlashLabelId,
     .vAlign = 1,
     .vAnchor = NP::ArtistId},
    {.id = NP::ProgressBarId,
     .kind = OVControlProgressBar,
     .fontFace = kNoFont,
     .x = 10,
     .y = 6,
     .width = 460,
     .height = 9,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = NP::DurationId},
    {.id = NP::NextLabelId,
     .kind = OVControlLabel,
     .text = OVStr(u"next"),
     .fontSize = 8,
     .textColor = OVColour::DimGrey,
     .x = 10,
     .y = 6,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = NP::ProgressBarId},
    {.id = NP::UpNextId,
     .kind = OVControlDrawnText,
     .fontSize = 8,
     .textColor = OVColour::White,
     .x = 8,
     .y = 6,
     .hAlign = 1,
     .hAnchor = NP::NextLabelId,
     .vAlign = 1,
     .vAnchor = NP::ProgressBarId},
    {.id = NP::ButtonBarId,
     .kind = OVControlImage,
     .fontFace = kNoFont,
     .imageId = OVResourceId::ButtonBar,
     .x = 0,
     .y = 8,
     .height = 72,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = NP::UpNextId},
    {.id = NP::ButtonBarStripId,
     .kind = OVControlImage,
     .fontFace = kNoFont,
     .imageId = OVResourceId::ButtonBarStrip,
     .x = 0,
     .y = 8,
     .hAlign = 1,
     .vAlign = 1,
     .vAnchor = NP::UpNextId},
    playbackButton(NP::PlayPauseId, OVResourceId::Play, OVCommand::Pause, true),
    playbackButton(NP::SkipId, OVResourceId::Skip, OVCommand::Skip, false),
    playbackButton(NP::LikeId, OVResourceId::Like, OVCommand::RateNeutral, true),
    playbackButton(NP::DislikeId, OVResourceId::Dislike, OVCommand::Dislike, true),
    {.id = NP::UpgradeId,
     .kind = OVControlButton,
     .fontFace = kNoFont,
     .imageId = OVResourceId::UpgradeButton,
     .commandId = OVCommand::Upgrade,
     .x = 0,
     .y = 8,
     .width = NP::kUpgradeButtonWidth,
     .height = 72,
     .hAlign = 2,
     .vAlign = 1,
     .vAnchor = NP::UpNextId},
};

// The four playback buttons have consecutive ids from PlayPauseId to DislikeId.
constexpr int kFirstButton = NP::PlayPauseId;
constexpr int kButtonCount = 4;

// Copies at most size - 1 units and always adds a terminator. For example, "0:00" into 64 units
// gives 4 units and a 0. size must be at least 1.
void copyText(char16_t* buffer, size_t size, std::u16string_view text) {
    size_t n = std::min(text.size(), size - 1);
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
}

bool isEmpty(const OVString* text) {
    return OVString::viewOf(text).empty();
}

// One line of at most max units: control characters would start lines that the label's
// saved background does not cover, so they become blanks; a cut never splits a pair.
OVAutoPtr<OVString> shownText(const OVString* text, size_t max) {
    // Keeps the first max units of the text.
    std::u16string line(OVString::viewOf(text).substr(0, max));
    // When the cut lands exactly at max and the last kept unit is a high surrogate (0xD800 to
    // 0xDBFF), that unit is dropped. For example, max 8 and a high surrogate at unit 8 leaves 7
    // units.
    if (!line.empty() && line.size() == max && line.back() >= 0xD800 && line.back() < 0xDC00) {
        line.pop_back();
    }
    for (char16_t& c : line) {
        // C0 controls, DEL and the Unicode line and paragraph separators become spaces. The length
        // does not change.
        if (c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029) {
            c = u' ';
        }
    }
    return OVString::copy(line);
}

} // namespace

OVNowPlayingViewController::OVNowPlayingViewController()
    : OVNowPlayingViewController(OVWebServices::instance(), OVMediaPlayer::instance()) {}

OVNowPlayingViewController::OVNowPlayingViewController(OVWebServices* services,
                                                       OVMediaPlayer* player)
    : OVViewController(kNowPlayingControls, std::size(kNowPlayingControls),
                       OVResourceId::BarStationsSettings),
      services_(services), player_(player) {
    // Both time buffers start at "0:00", and the labels get copies, so the time labels show it
    // from creation.
    copyText(elapsedText_, kTimeTextSize, u"0:00");
    copyText(durationText_, kTimeTextSize, u"0:00");
    descriptorForId(ElapsedId).text = OVString::copy(elapsedText_);
    descriptorForId(DurationId).text = OVString::copy(durationText_);
    // The count look is chosen before any window exists. refresh switches back to the plain look
    // if the tier rises.
    if (isBasicTier()) {
        descriptorForId(SkipId).imageId = OVResourceId::SkipWithCount;
    }
    // Paired with registerHandlers(false) in the destructor, so the centre does not keep this
    // screen after it is destroyed.
    registerHandlers(true);
}

OVNowPlayingViewController::~OVNowPlayingViewController() {
    registerHandlers(false);
}

// Adds or removes the same table of registrations, so the two directions stay in step. The
// album-art entry passes a count of 3 to the centre, and every other entry passes 1.
void OVNowPlayingViewController::registerHandlers(bool add) {
    OVNotificationCenter* centre = OVNotificationCenter::defaultCenter();
    using ScreenHandler = void (NP::*)(uint32_t, OVObject*);
    struct Registration {
        uint32_t firstId;
        uint32_t count;
        ScreenHandler handler;
    };
    // The cast picks the two-argument overload of updateProgress as the handler.
    const Registration registrations[] = {
        {OVNotificationId::AlbumArtSuccess, 3, &NP::handleAlbumImageFetchNotification},
        {OVNotificationId::UIStationSelection, 1, &NP::handleUIStationSelection},
        {OVNotificationId::NewTrackAvailable, 1, &NP::handleNewTrackAvailable},
        {OVNotificationId::MediaPlayerStateChange, 1, &NP::handleMediaPlayerStateChange},
        {OVNotificationId::TrackRatingChanged, 1, &NP::handleTrackRatingChanged},
        {OVNotificationId::PlaybackTick, 1, static_cast<ScreenHandler>(&NP::updateProgress)},
    };
    for (const Registration& r : registrations) {
        if (add) {
            centre->addObserver(r.firstId, this, r.handler, r.count);
        } else {
            centre->removeObserver(r.firstId, this, r.handler, r.count);
        }
    }
}

OVAccountState* OVNowPlayingViewController::accountState() const {
    // Without a web-service client there is no account state, and callers then behave as if
    // nothing is playing.
    return services_ != nullptr ? services_->accountState() : nullptr;
}

bool OVNowPlayingViewController::isBasicTier() const {
    // For example, tier 4 or no state counts as basic, while tier 5 does not.
    OVAccountState* state = accountState();
    return state == nullptr || state->tier() < kBasicTierLimit;
}

// --- layout ---

void OVNowPlayingViewController::spreadButtons(int reserved) {
    // Integer division splits the free width evenly. For example, width 480 with the 124-wide
    // upgrade button gives (480 - 124) / 4 = 89, so the buttons sit at x 0, 89, 178 and 267. Any
    // remainder is left unused at the right.
    const int each = (clientSize().width - reserved) / kButtonCount;
    for (int k = 0; k < kButtonCount; ++k) {
        OVControlDescriptor& d = descriptorForId(kFirstButton + k);
        d.x = k * each;
        d.width = each;
    }
}

void OVNowPlayingViewController::createControls() {
    // On the basic tier, room for the upgrade button is kept at the right. Otherwise the count is
    // cut at the upgrade entry's index so its window is never made. The guard keeps an already
    // shorter count from being raised.
    int reserved = 0;
    if (isBasicTier()) {
        upgradeButtonShown_ = true;
        reserved = descriptorForId(UpgradeId).width;
    } else {
        upgradeButtonShown_ = false;
        if (controlCount_ > UpgradeId - firstControlId_) {
            controlCount_ = UpgradeId - firstControlId_;
        }
    }
    // Positions are set before the base class creates the windows, so each button is made at its
    // final place.
    spreadButtons(reserved);
    OVViewController::createControls();
    // Texts set before the window existed are fitted now that their room is known.
    for (int id : {StationTitleId, TitleId, ArtistId, UpNextId}) {
        OVAutoPtr<OVString> text = descriptorForId(id).text;
        setLabelText(id, fittedText(id, text));
    }
    // Clean copies of both skip looks are kept, so each badge can be drawn over an unmarked button
    // instead of over the previous count.
    if (isBasicTier()) {
        const OVControlDescriptor& skip = descriptorForId(SkipId);
        if (skip.normalSurface && skip.pressedSurface) {
            platform::Rect all{0, 0, skip.width, skip.height};
            skipButtonNormal_.create(skip.width, skip.height, 0);
            skipButtonNormal_.copyFrom(*skip.normalSurface, all, 0, 0);
            skipButtonPressed_.create(skip.width, skip.height, 0);
            skipButtonPressed_.copyFrom(*skip.pressedSurface, all, 0, 0);
        }
    }
}

void OVNowPlayingViewController::refresh() {
    // Acts only once, on the change from basic to a higher tier. Later calls, or calls while still
    // basic, return at once.
    if (!upgradeButtonShown_ || isBasicTier()) {
        return;
    }
    upgradeButtonShown_ = false;
    // The upgrade button's window outlives its descriptor; hide it so that it can neither
    // be seen nor pressed under the button that now covers its place.
    OVControlDescriptor& upgrade = descriptorForId(UpgradeId);
    if (upgrade.window != nullptr) {
        upgrade.window->setVisible(false);
    }
    // The same cut as in createControls, so later layout work stops before the upgrade entry.
    if (controlCount_ > UpgradeId - firstControlId_) {
        controlCount_ = UpgradeId - firstControlId_;
    }
    // The count belongs to the basic tier; the skip button goes back to its plain look.
    descriptorForId(SkipId).imageId = OVResourceId::Skip;
    // Releases the saved clean looks, which only the basic tier's badge drawing uses.
    skipButtonNormal_.canvas() = platform::Canvas();
    skipButtonPressed_.canvas() = platform::Canvas();
    spreadButtons(0);
    // Each button's looks are redrawn at its new width into surface_, and its window is moved and
    // invalidated.
    for (int k = 0; k < kButtonCount; ++k) {
        OVControlDescriptor& d = descriptorForId(kFirstButton + k);
        size_t index = size_t(d.id - firstControlId_);
        OVButtonLooks::draw(controls_, index, surface_, nullptr);
        if (d.window != nullptr) {
            d.window->move({d.x, d.y, d.width, d.height});
            d.window->invalidate();
        }
    }
    // The whole screen is repainted at once, so the strip the upgrade button left is redrawn.
    if (window() != nullptr) {
        window()->invalidate();
        window()->update();
    }
}

// --- texts ---

void OVNowPlayingViewController::setShownText(int id, const OVString* text) {
    // The text is first made one line of at most 256 units, then cut to the control's width.
    setLabelText(id, fittedText(id, shownText(text, kMaxShownText)));
}

// Most controls get their own width. The centred station title loses the track-info button's
// clearance on both sides. For example, on a 480-wide client with that button at x 416, the
// clearance is 64 and the room is the title's width minus 128.
int OVNowPlayingViewController::roomFor(int id) {
    const OVControlDescriptor& d = descriptorForId(id);
    if (id != StationTitleId) {
        return d.width;
    }
    // The centred station name keeps clear of the track-info button on either side.
    const OVControlDescriptor& info = descriptorForId(TrackInfoButtonId);
    int clear = clientSize().width - info.x;
    return d.width - 2 * clear;
}

OVAutoPtr<OVString> OVNowPlayingViewController::fittedText(int id, OVAutoPtr<OVString> text) {
    const OVControlDescriptor& d = descriptorForId(id);
    const platform::Font* font = OVSurface::font(d.fontFace, d.fontSize, d.fontWeight);
    const int room = roomFor(id);
    // Before the controls exist the room is unknown; the text is fitted at creation.
    if (font == nullptr || room <= 0 || !text) {
        return text;
    }
    std::u16string_view full = text->view();
    // Each candidate is measured as UTF-8 with the control's font.
    auto widthOf = [font](std::u16string_view line) {
        return font->measure(platform::TextCodec::utf16ToUtf8(line)).width;
    };
    if (widthOf(full) <= room) {
        return text;
    }
    // The longest start that fits with an ellipsis after it; a cut never splits a pair.
    size_t low = 0;
    size_t high = full.size();
    while (low < high) {
        size_t mid = (low + high + 1) / 2;
        if (widthOf(std::u16string(full.substr(0, mid)) + u"\u2026") <= room) {
            low = mid;
        } else {
            high = mid - 1;
        }
    }
    // If the cut ends on a high surrogate, it is dropped too, so a pair is never split.
    if (low > 0 && full[low - 1] >= 0xD800 && full[low - 1] < 0xDC00) {
        --low;
    }
    // When no prefix fits, the result is the ellipsis alone.
    return OVString::copy(std::u16string(full.substr(0, low)) + u"\u2026");
}

// A null text keeps the buffer as it is, for example after the player wrote into it directly. The
// label still gets a fresh copy and is redrawn.
void OVNowPlayingViewController::setTimeText(char16_t* buffer, int id, const char16_t* text) {
    if (text != nullptr) {
        copyText(buffer, kTimeTextSize, text);
    }
    descriptorForId(id).text = OVString::copy(std::u16string_view(buffer));
    redrawLabel(id);
}

void OVNowPlayingViewController::setStationTitle(OVStation* station) {
    setShownText(StationTitleId, station != nullptr ? station->name().get() : nullptr);
}

// --- pictures ---

OVImage* OVNowPlayingViewController::coverImageOf(OVTrack* track) {
    if (track != nullptr) {
        auto* art = dynamic_cast<OVImage*>(track->albumArtImage().get());
        // The track keeps its picture alive; bytes that did not decode give no picture.
        if (art != nullptr && art->picture() != nullptr) {
            return art;
        }
    }
    if (services_ != nullptr) {
        auto* placeholder = dynamic_cast<OVImage*>(services_->placeholderImage().get());
        if (placeholder != nullptr && placeholder->picture() != nullptr) {
            return placeholder;
        }
    }
    // The table's placeholder is loaded once and held by the screen. The pointer returned
    // therefore stays valid while the screen lives.
    if (!fallbackCover_) {
        fallbackCover_ = OVImage::fromResource(OVResourceId::CoverPlaceholder);
    }
    return fallbackCover_.get();
}

void OVNowPlayingViewController::showAlbumArt() {
    OVAccountState* state = accountState();
    OVAutoPtr<OVTrack> onDeck = state != nullptr ? state->onDeckTrack() : nullptr;
    OVAutoPtr<OVTrack> current = state != nullptr ? state->currentTrack() : nullptr;
    // The on-deck cover is set first and the current cover second, and only the current one is
    // passed true.
    setImage(OnDeckCoverId, coverImageOf(onDeck.get()), false);
    setImage(CurrentCoverId, coverImageOf(current.get()), true);
}

void OVNowPlayingViewController::drawSkipBadge(const OVString* text) {
    if (!isBasicTier()) {
        return;
    }
    // Returns without drawing until the button window, both of its looks and both saved clean
    // copies exist. That is after createControls on the basic tier.
    OVControlDescriptor& skip = descriptorForId(SkipId);
    if (skip.id == 0 || skip.window == nullptr || !skip.normalSurface || !skip.pressedSurface ||
        !skipButtonNormal_.valid() || !skipButtonPressed_.valid()) {
        return;
    }
    // An empty or missing count shows "0". Any other count is cleaned to one line of at most 8
    // units.
    OVAutoPtr<OVString> badge = isEmpty(text) ? OVStr(u"0") : shownText(text, kMaxBadgeText);
    const platform::Font* font = OVSurface::font(0, 6, 400);
    if (font == nullptr) {
        return;
    }
    platform::Size size = font->measure(platform::TextCodec::utf16ToUtf8(badge->view()));
    const int cx = size.width;
    const int cy = size.height;
    const int w = skip.width;
    const int h = skip.height;
    // r is half the larger side of the text, which puts the badge near the top right. For example,
    // text 10 by 8 on an 89 by 72 button gives r 5, x = 89 - 5 - 1 - 0 - 5 = 78, and y = (72 - 0 -
    // 5) / 2 - 4 = 29.
    const int r = std::max(cx, cy) / 2;
    const int x = w - r - 1 - (cx % 2) - cx / 2;
    const int y = (h - (cy % 2) - r) / 2 - cy / 2;
    platform::Rect all{0, 0, w, h};
    // Each look is first restored from its clean copy, so the previous count never shows through.
    skip.normalSurface->copyFrom(skipButtonNormal_, all, 0, 0);
    skip.normalSurface->drawText(badge.get(), font, OVColour::White, x, y);
    skip.pressedSurface->copyFrom(skipButtonPressed_, all, 0, 0);
    skip.pressedSurface->drawText(badge.get(), font, OVColour::White, x, y);
    skip.window->invalidate();
    skip.window->update();
}

// --- progress ---

void OVNowPlayingViewController::updateProgress() {
    // Without a player, the position and duration stay 0 and the elapsed buffer keeps its text.
    double position = 0.0;
    double d = 0.0;
    if (player_ != nullptr) {
        player_->formatPosition(elapsedText_, kTimeTextSize);
        position = player_->currentPosition();
        d = player_->duration();
    }
    setTimeText(elapsedText_, ElapsedId, nullptr);
    // The position is shown as a fraction of the duration, for example 30 of 120 gives 0.25. A
    // duration of 0 gives 0 instead of dividing.
    setProgress(ProgressBarId, d > 0 ? float(position / d) : 0.0f);
}

// --- notification handlers ---

void OVNowPlayingViewController::updateProgress(uint32_t, OVObject*) {
    gLogNowPlayingViewController->info(u"updateProgress");
    updateProgress();
}

void OVNowPlayingViewController::handleUIStationSelection(uint32_t, OVObject* argument) {
    gLogNowPlayingViewController->info(u"handleUIStationSelection");
    // An argument that is not a station reaches setStationTitle as null.
    setStationTitle(dynamic_cast<OVStation*>(argument));
}

// Every text, the badge, the toggles and the covers are redone for the new track. The times and
// the bar go back to zero.
void OVNowPlayingViewController::handleNewTrackAvailable(uint32_t, OVObject*) {
    gLogNowPlayingViewController->info(u"handleNewTrackAvailable");
    OVAccountState* state = accountState();
    OVAutoPtr<OVTrack> t = state != nullptr ? state->currentTrack() : nullptr;
    OVAutoPtr<OVTrack> onDeck = state != nullptr ? state->onDeckTrack() : nullptr;
    setShownText(TitleId, t ? t->title().get() : nullptr);
    setShownText(ArtistId, t ? t->artist().get() : nullptr);
    setShownText(UpNextId, t ? t->upnext().get() : nullptr);
    drawSkipBadge(t ? t->skips().get() : nullptr);
    // The track itself is passed, so the rating handler's identity check passes.
    if (t) {
        handleTrackRatingChanged(OVNotificationId::TrackRatingChanged, t.get());
    } else {
        // Nothing is playing, so nothing is rated.
        setToggleState(LikeId, false);
        setToggleState(DislikeId, false);
    }
    // Art already held is shown now. Art fetched below is shown when the album-art notifications
    // arrive.
    showAlbumArt();
    if (services_ != nullptr) {
        if (t) {
            services_->fetchAlbumArt(t.get());
        }
        if (onDeck) {
            services_->fetchAlbumArt(onDeck.get());
        }
    }
    setTimeText(elapsedText_, ElapsedId, u"0:00");
    setTimeText(durationText_, DurationId, u"0:00");
    setProgress(ProgressBarId, 0.0f);
}

void OVNowPlayingViewController::handleAlbumImageFetchNotification(uint32_t, OVObject* argument) {
    gLogNowPlayingViewController->info(u"handleAlbumImageFetchNotification");
    OVAccountState* state = accountState();
    OVAutoPtr<OVTrack> current = state != nullptr ? state->currentTrack() : nullptr;
    OVAutoPtr<OVTrack> onDeck = state != nullptr ? state->onDeckTrack() : nullptr;
    // Nothing is redrawn unless both tracks exist and there is an argument.
    if (!current || !onDeck || argument == nullptr) {
        return;
    }
    // A track that is no longer current or on deck is compared by identity only and
    // otherwise ignored.
    if (argument == current.get()) {
        // When on-deck art arrives, the current cover is set again after it, in the same order as
        // showAlbumArt.
        setImage(CurrentCoverId, coverImageOf(current.get()), true);
    } else if (argument == onDeck.get()) {
        setImage(OnDeckCoverId, coverImageOf(onDeck.get()), false);
        setImage(CurrentCoverId, coverImageOf(current.get()), true);
    }
}

void OVNowPlayingViewController::handleTrackRatingChanged(uint32_t, OVObject* argument) {
    gLogNowPlayingViewController->info(u"handleTrackRatingChanged");
    OVAccountState* state = accountState();
    OVAutoPtr<OVTrack> current = state != nullptr ? state->currentTrack() : nullptr;
    if (!current || argument != current.get()) {
        return;
    }
    // "100" turns Like on and "-100" turns Dislike on. Any other value, including none, turns both
    // off.
    std::u16string_view rating = OVString::viewOf(current->trate().get());
    setToggleState(LikeId, rating == u"100");
    setToggleState(DislikeId, rating == u"-100");
}

void OVNowPlayingViewController::handleMediaPlayerStateChange(uint32_t, OVObject* argument) {
    // An argument that is not an integer reads as state 0 and falls to the default case, which
    // does nothing.
    auto* value = dynamic_cast<OVInteger*>(argument);
    const int32_t state = value != nullptr ? value->intValue() : 0;
    gLogNowPlayingViewController->info(
        OVString::format("handleMediaPlayerStateChange (%d)", int(state)));
    switch (state) {
    case 1: // stopped
    case 2: // paused
        setToggleState(PlayPauseId, false);
        updateProgress();
        break;
    case 3: // playing
        setToggleState(PlayPauseId, true);
        updateProgress();
        if (player_ != nullptr) {
            // The duration is read only in the playing state, where the player knows it.
            player_->formatDuration(durationText_, kTimeTextSize);
        }
        setTimeText(durationText_, DurationId, nullptr);
        break;
    case 9: // transitioning
        // Only the toggle changes here. The times are left until the playing state.
        setToggleState(PlayPauseId, true);
        break;
    default:
        break;
    }
}

// --- stylus ---

bool OVNowPlayingViewController::tap(int x, int y) {
    // A tap counts when it falls within the cover's rows left of its right edge, or anywhere from
    // the top of the title down to the bottom of the artist. Any other tap returns false so it is
    // not handled here.
    const OVControlDescriptor& cover = descriptorForId(CurrentCoverId);
    const bool onCover = cover.y <= y && y < cover.y + cover.height && x < cover.x + cover.width;
    const int top = descriptorForId(TitleId).y;
    const OVControlDescriptor& artist = descriptorForId(ArtistId);
    const bool onTitleLines = top <= y && y < artist.y + artist.height;
    if (!onCover && !onTitleLines) {
        return false;
    }
    command(OVCommand::ShowTrackInfo, 0, nullptr);
    return true;
}
