/*
 * Turns the player's play-state and status callbacks into notifications, and starts or stops the
 * player's repeating tick timer as playback starts or stops. PlayStateChange logs, adjusts the
 * tick, then posts MediaPlayerStateChange carrying the state as an OVInteger. StatusChange posts
 * the status text only when a player is attached and reports one. Without setPlayer only the state
 * notification goes out.
 */
#include "playback/OVMediaPlayerEvents.h"

#include "foundation/OVInteger.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"

namespace {

enum : int32_t {
    kStopped = 1,
    kPaused = 2,
    kPlaying = 3,
    kBuffering = 6,
    kWaiting = 7,
    kMediaEnded = 8,
    kTransitioning = 9,
    kReconnecting = 11,
};

// Only playing starts the tick; codes not listed here, such as 4 or 5, leave a running tick as it
// is.
bool stopsTheTick(int32_t state) {
    switch (state) {
    case kStopped:
    case kPaused:
    case kBuffering:
    case kWaiting:
    case kMediaEnded:
    case kTransitioning:
    case kReconnecting:
        return true;
    default:
        return false;
    }
}

} // namespace

void OVMediaPlayer::OVMediaPlayerEvents::PlayStateChange(int32_t NewState) {
    if (gLogMediaPlayerEvents) {
        gLogMediaPlayerEvents->debug(OVString::format(
            "OVMediaPlayer::OVMediaPlayerEvents::PlayStateChange NewState(%d)", NewState));
    }
    if (NewState == kPlaying && player_ != nullptr) {
        // Restarting replaces a running tick, so two "playing" events leave one tick.
        player_->tickTimer().start(
            kTickIntervalMs,
            [] {
                OVNotificationCenter::defaultCenter()->postNotification(
                    OVNotificationId::PlaybackTick);
            },
            true);
    }
    // The isActive test means a stop is issued only to a running timer.
    if (stopsTheTick(NewState) && player_ != nullptr && player_->tickTimer().isActive()) {
        player_->tickTimer().stop();
    }
    OVAutoPtr<OVInteger> state = OVMake<OVInteger>(NewState);
    OVNotificationCenter::defaultCenter()->postNotification(
        OVNotificationId::MediaPlayerStateChange, state.get());
}

void OVMediaPlayer::OVMediaPlayerEvents::StatusChange() {
    if (gLogMediaPlayerEvents) {
        gLogMediaPlayerEvents->debug(u"OVMediaPlayer::OVMediaPlayerEvents::StatusChange");
    }
    OVAutoPtr<OVString> status;
    // With no player, or no status text to read, no notification is posted at all.
    if (player_ == nullptr || !player_->statusText(status)) {
        return;
    }
    if (gLogMediaPlayerEvents) {
        gLogMediaPlayerEvents->debug(OVString::concat(
            {OVStr(u"OVMediaPlayer::OVMediaPlayerEvents::StatusChange status(").get(), status.get(),
             OVStr(u")").get()}));
    }
    OVNotificationCenter::defaultCenter()->postNotification(
        OVNotificationId::MediaPlayerStatusChange, status.get());
}
