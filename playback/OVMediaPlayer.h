#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "platform/loop/Timer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {
class AudioPlayer;
}

// The client's one handle on audio playback: it hands a track's stream URL to the
// platform player, starts, pauses, resumes and stops it, and answers how far in and how
// long. What happens to the media comes back through the event sink, as notifications.
class OVMediaPlayer : public OVObject {
public:
    class OVMediaPlayerEvents;

    // The process's player, created on first use and destroyed at exit.
    static OVMediaPlayer* instance();

    // Creates the platform player and attaches the event sink. When that fails the object
    // still exists without a player: every operation does nothing, the queries give 0.0.
    OVMediaPlayer();
    ~OVMediaPlayer() override;

    void play(const OVString* url);
    void pause();
    void resume();
    void stop();

    double currentPosition();
    double duration();
    // Minutes and seconds ("%d:%02d", no hours) into the caller's buffer of size wide
    // characters. Nothing happens when buffer is null.
    void formatPosition(char16_t* buffer, size_t size);
    void formatDuration(char16_t* buffer, size_t size);
    // The formatting shared by the two above.
    static void formatSeconds(double seconds, char16_t* buffer, size_t size);

    // Detaches the sink and closes the player; harmless when repeated.
    void shutdown();

    bool hasPlayer() const { return player_ != nullptr; }
    // The player's status text; false when there is no player.
    bool statusText(OVAutoPtr<OVString>& out) const;
    // The 500 ms playback tick, started and stopped by the event sink.
    platform::Timer& tickTimer() { return tickTimer_; }
    OVMediaPlayerEvents* eventSink() const { return sink_.get(); }

private:
    std::unique_ptr<platform::AudioPlayer> player_;
    // The sink as attached to the player; it holds a plain back-reference to us.
    OVAutoPtr<OVMediaPlayerEvents> sink_;
    uint32_t adviseCookie_ = 0;
    platform::Timer tickTimer_;
};
