#pragma once

#include "playback/CWMPEventSink.h"
#include "playback/OVMediaPlayer.h"

// The player's own sink: turns play-state and status changes into notifications 42 and
// 43 and runs the 500 ms playback tick while the player plays.
class OVMediaPlayer::OVMediaPlayerEvents : public CWMPEventSink {
public:
    static constexpr unsigned kTickIntervalMs = 500;

    // The owning player; not owned (the player owns the sink). Null detaches.
    void setPlayer(OVMediaPlayer* player) { player_ = player; }

    void PlayStateChange(int32_t NewState) override;
    void StatusChange() override;

private:
    OVMediaPlayer* player_ = nullptr;
};
