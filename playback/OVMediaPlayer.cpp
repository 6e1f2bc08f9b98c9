#include "playback/OVMediaPlayer.h"

#include "foundation/OVLogMask.h"
#include "foundation/OVModuleLoggers.h"
#include "platform/media/AudioPlayer.h"
#include "playback/OVMediaPlayerCreated.h"
#include "playback/OVMediaPlayerEvents.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

bool mediaPlayerCreated = false;

namespace {

constexpr int kFullVolume = 100;

} // namespace

OVMediaPlayer* OVMediaPlayer::instance() {
    static OVAutoPtr<OVMediaPlayer> shared = OVMake<OVMediaPlayer>();
    return shared.get();
}

OVMediaPlayer::OVMediaPlayer() {
    std::string reason;
    player_ = platform::AudioPlayer::create(&reason);
    if (player_ == nullptr) {
        // Nothing is shown: the client runs on without sound and without player events.
        if (gLogMediaPlayer) {
            gLogMediaPlayer->error(
                OVString::format("OVMediaPlayer::OVMediaPlayer -- no player: %s", reason.c_str()));
        }
        mediaPlayerCreated = false;
        return;
    }
    OVAutoPtr<OVMediaPlayerEvents> sink = OVMake<OVMediaPlayerEvents>();
    sink->setPlayer(this);
    player_->setListener(sink.get());
    sink_ = sink;
    adviseCookie_ = 1;
    if (gLogMediaPlayer) {
        gLogMediaPlayer->debug(u"OVMediaPlayer::OVMediaPlayer -- created successfully");
    }
    mediaPlayerCreated = true;
}

OVMediaPlayer::~OVMediaPlayer() {
    tickTimer_.stop();
    shutdown();
}

void OVMediaPlayer::play(const OVString* url) {
    if (player_ == nullptr) {
        return;
    }
    if (gLogMediaPlayer) {
        gLogMediaPlayer->debug(u"OVMediaPlayer::play called");
        if (OVString::viewOf(url).empty()) {
            gLogMediaPlayer->info(u"OVMediaPlayer::play: empty URL!!!");
        } else {
            // An advertisement's address carries the token ("ws"): the log shows it masked.
            gLogMediaPlayer->info(OVString::copy(std::u16string(u"URL being launched: ") +
                                                 OVLogMask::text(OVString::viewOf(url))));
        }
    }
    // An empty URL goes on like any other: the player then reports the media as failed.
    if (!player_->setVolume(kFullVolume)) {
        return;
    }
    const std::string target = url != nullptr ? url->utf8() : std::string();
    if (!player_->setUrl(target)) {
        return;
    }
    if (gLogMediaPlayer) {
        gLogMediaPlayer->debug(u"OVMediaPlayer::play calling controls->play");
    }
    player_->play();
}

void OVMediaPlayer::pause() {
    if (player_ != nullptr) {
        player_->pause();
    }
}

void OVMediaPlayer::resume() {
    if (player_ != nullptr) {
        player_->play();
    }
}

void OVMediaPlayer::stop() {
    if (gLogMediaPlayer) {
        gLogMediaPlayer->debug(u"OVMediaPlayer::stop called");
    }
    if (player_ != nullptr) {
        player_->stop();
    }
}

double OVMediaPlayer::currentPosition() {
    return player_ != nullptr ? player_->currentPosition().value_or(0.0) : 0.0;
}

double OVMediaPlayer::duration() {
    return player_ != nullptr ? player_->duration().value_or(0.0) : 0.0;
}

void OVMediaPlayer::formatPosition(char16_t* buffer, size_t size) {
    if (buffer != nullptr) {
        formatSeconds(currentPosition(), buffer, size);
    }
}

void OVMediaPlayer::formatDuration(char16_t* buffer, size_t size) {
    if (buffer != nullptr) {
        formatSeconds(duration(), buffer, size);
    }
}

void OVMediaPlayer::formatSeconds(double seconds, char16_t* buffer, size_t size) {
    if (buffer == nullptr || size == 0) {
        return;
    }
    // Rounded to the nearest second by adding a half and truncating. Values the
    // conversion cannot hold (not a number, negative, beyond int) are kept in range
    // instead of overflowing.
    double v = seconds + 0.5;
    if (!(v >= 0.0)) {
        v = 0.0;
    } else if (v > static_cast<double>(INT_MAX)) {
        v = static_cast<double>(INT_MAX);
    }
    const int s = static_cast<int>(v);
    const int minutes = s / 60;
    const int secs = s - minutes * 60;
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%d:%02d", minutes, secs);
    const char* result = text;
    if (n < 0 || static_cast<size_t>(n) >= size) {
        // Does not fit: the fallback text, cut to the buffer rather than past it.
        result = "0:00";
    }
    size_t i = 0;
    for (; result[i] != '\0' && i + 1 < size; ++i) {
        buffer[i] = static_cast<char16_t>(result[i]);
    }
    buffer[i] = u'\0';
}

void OVMediaPlayer::shutdown() {
    mediaPlayerCreated = false;
    if (player_ != nullptr && adviseCookie_ != 0) {
        player_->setListener(nullptr);
        adviseCookie_ = 0;
    }
    if (sink_) {
        sink_->setPlayer(nullptr);
        sink_.reset();
    }
    // Without a player no state event can stop the tick any more.
    tickTimer_.stop();
    if (player_ != nullptr) {
        player_->close();
        player_.reset();
    }
}

bool OVMediaPlayer::statusText(OVAutoPtr<OVString>& out) const {
    if (player_ == nullptr) {
        return false;
    }
    out = OVString::fromNarrow(player_->status());
    return true;
}
