#include "app/OVDesktopAdapter.h"

#include "app/OVAppStateMachine.h"
#include "foundation/OVInteger.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "model/OVAccountState.h"
#include "model/OVTrack.h"
#include "platform/desktop/CoverFile.h"
#include "platform/desktop/DesktopNotifier.h"
#include "platform/desktop/SessionBus.h"
#include "platform/fs/DeviceRoot.h"
#include "playback/OVMediaPlayer.h"
#include "playback/OVMediaPlayerCreated.h"
#include "resources/OVCommand.h"
#include "ui/OVImage.h"

#include <cmath>

namespace {

using N = OVNotificationId;
using Bus = platform::MediaPlayerBus;

// Everything that changes what the desktop shows: the track, the player's state, the
// cover, a rating or skip (whether the track can still be skipped), and the tick (the
// length becomes known while playing).
constexpr uint32_t kWatched[] = {N::AlbumArtSuccess,        N::UICommand,
                                 N::MediaPlayerStateChange, N::NewTrackAvailable,
                                 N::TrackRatingChanged,     N::PlaybackTick};

// Player states by number.
constexpr int32_t kStopped = 1;
constexpr int32_t kPaused = 2;
constexpr int32_t kPlaying = 3;
constexpr int32_t kScanForward = 4;
constexpr int32_t kScanReverse = 5;
constexpr int32_t kMediaEnded = 8;
constexpr int32_t kReady = 10;

std::string utf8(const OVAutoPtr<OVString>& text) {
    return text ? text->utf8() : std::string();
}

int64_t micros(double seconds) {
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        return 0;
    }
    return static_cast<int64_t>(std::llround(seconds * 1e6));
}

OVAutoPtr<OVTrack> currentTrack() {
    if (!OVAppStateMachine::exists()) {
        return {};
    }
    OVAccountState* account = OVAppStateMachine::instance()->accountState();
    OVAutoPtr<OVTrack> track = account != nullptr ? account->currentTrack() : nullptr;
    // A track without a type is the service saying there is nothing to play.
    if (!track || !track->type() || track->type()->length() == 0) {
        return {};
    }
    return track;
}

} // namespace

OVDesktopAdapter::OVDesktopAdapter() = default;

OVDesktopAdapter::~OVDesktopAdapter() {
    stop();
}

OVDesktopAdapter::Status OVDesktopAdapter::statusFor(int32_t playState, Status previous) {
    switch (playState) {
    case kPlaying:
    case kScanForward:
    case kScanReverse:
        return Status::Playing;
    case kPaused:
        return Status::Paused;
    case 0:
    case kStopped:
    case kMediaEnded:
    case kReady:
        return Status::Stopped;
    default:
        return previous;
    }
}

void OVDesktopAdapter::start() {
    if (bus_) {
        return;
    }
    std::string why;
    bus_ = platform::SessionBus::connect(&why);
    if (!bus_) {
        gLogOrvellaApp->info(OVString::format("MPRIS: no session bus (%s)", why.c_str()));
        return;
    }
    Bus::Handlers handlers;
    handlers.action = [this](Bus::Action action) {
        act(action);
    };
    handlers.position = [] {
        return mediaPlayerCreated ? micros(OVMediaPlayer::instance()->currentPosition()) : 0;
    };
    player_ = Bus::publish(*bus_, std::move(handlers), &why);
    if (!player_) {
        gLogOrvellaApp->error(OVString::format("MPRIS: not published (%s)", why.c_str()));
    } else {
        gLogOrvellaApp->info(OVString::format("MPRIS: published as %s", Bus::kBusName));
    }
    notifier_ = std::make_unique<platform::DesktopNotifier>(*bus_);
    covers_ = std::make_unique<platform::CoverFile>(platform::DeviceRoot::resolve("Temp/Covers"));
    OVNotificationCenter* centre = OVNotificationCenter::defaultCenter();
    for (uint32_t id : kWatched) {
        observing_ = centre->addObserver(id, this, &OVDesktopAdapter::handleDesktopNotification) ||
                     observing_;
    }
    refresh();
}

void OVDesktopAdapter::stop() {
    if (observing_) {
        OVNotificationCenter* centre = OVNotificationCenter::defaultCenter();
        for (uint32_t id : kWatched) {
            (void)centre->removeObserver(id, this, &OVDesktopAdapter::handleDesktopNotification);
        }
        observing_ = false;
    }
    // The objects on the bus go before the bus itself.
    player_.reset();
    notifier_.reset();
    covers_.reset();
    bus_.reset();
    coverSource_ = nullptr;
    coverPath_.clear();
    notifiedTrack_ = nullptr;
    lastTrack_ = nullptr;
}

void OVDesktopAdapter::handleDesktopNotification(uint32_t id, OVObject* argument) {
    if (id == N::MediaPlayerStateChange) {
        auto* state = dynamic_cast<OVInteger*>(argument);
        playState_ = state != nullptr ? state->intValue() : 0;
        status_ = statusFor(playState_, status_);
    }
    refresh();
}

void OVDesktopAdapter::refresh() {
    if (!player_) {
        return;
    }
    OVAutoPtr<OVTrack> track = currentTrack();
    if (!track) {
        player_->update(Status::Stopped, std::nullopt, false);
        return;
    }
    Bus::Track shown;
    shown.id = utf8(track->tid());
    shown.title = utf8(track->title());
    shown.artist = utf8(track->artist());
    shown.album = utf8(track->album());
    // The length is the player's: known once the stream plays, and it is what the
    // position counts against.
    if (mediaPlayerCreated && status_ != Status::Stopped) {
        shown.lengthMicros = micros(OVMediaPlayer::instance()->duration());
    }
    const std::filesystem::path cover = coverFor(track.get());
    if (!cover.empty()) {
        shown.artUrl = platform::CoverFile::fileUri(cover);
    }
    player_->update(status_, shown, OVAppStateMachine::canSkip(track.get()));
    notifyTrack(track.get(), shown);
}

void OVDesktopAdapter::notifyTrack(const OVTrack* track, const Bus::Track& shown) {
    // A notification is about a track change: a track that came while the window was in
    // front is not announced later, when the listener has already seen it.
    const bool changed = track != lastTrack_.get();
    lastTrack_ = OVAutoPtr<OVTrack>(const_cast<OVTrack*>(track));
    if (!notifier_ || shown.title.empty() || (focused_ && focused_())) {
        return;
    }
    const std::string image =
        coverSource_ && track->albumArtImage() == coverSource_ ? coverPath_.string() : "";
    // The same track is shown again only to add the cover that came after it.
    const bool coverArrived =
        track == notifiedTrack_.get() && !image.empty() && image != notifiedImage_;
    if (!changed && !coverArrived) {
        return;
    }
    notifiedTrack_ = lastTrack_;
    notifiedImage_ = image;
    notifier_->show({shown.title, shown.artist, image});
}

std::filesystem::path OVDesktopAdapter::coverFor(const OVTrack* track) {
    OVAutoPtr<OVObject> art = track->albumArtImage();
    if (!art || art == OVTrack::placeholderImage()) {
        return {};
    }
    if (art != coverSource_) {
        auto* image = dynamic_cast<OVImage*>(art.get());
        coverSource_ = art;
        coverPath_ = image != nullptr && image->picture() != nullptr
                         ? covers_->write(*image->picture())
                         : std::filesystem::path();
    }
    return coverPath_;
}

void OVDesktopAdapter::act(Bus::Action action) {
    int32_t command = 0;
    switch (action) {
    case Bus::Action::Raise:
        gLogOrvellaApp->info(u"MPRIS: Raise");
        if (raise_) {
            raise_();
        }
        return;
    case Bus::Action::Quit:
        command = OVCommand::Exit;
        break;
    case Bus::Action::Play:
        command = OVCommand::Resume;
        break;
    case Bus::Action::Pause:
    case Bus::Action::Stop:
        // The stream cannot be restarted from its beginning: stopping holds it like pause.
        command = OVCommand::Pause;
        break;
    case Bus::Action::Next:
        command = OVCommand::Skip;
        break;
    }
    // As a screen would: the controller runs it from its own dispatch.
    OVNotificationCenter::defaultCenter()->postNotification(N::UICommand,
                                                            OVMake<OVInteger>(command).get());
}
