#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A media error as the player reports it: a numeric code and a readable description.
struct MediaErrorInfo {
    uint32_t code = 0;
    std::string description;
};

// What an AudioPlayer tells its owner. Every call arrives on the main thread (the bus of
// the pipeline is watched on the main loop), never from a streaming thread.
class AudioPlayerListener {
public:
    virtual ~AudioPlayerListener() = default;

    virtual void onOpenStateChange(int32_t newState) = 0;
    virtual void onPlayStateChange(int32_t newState) = 0;
    // The text returned by AudioPlayer::status() has changed.
    virtual void onStatusChange() = 0;
    virtual void onBuffering(bool start) = 0;
    virtual void onEndOfStream(int32_t result) = 0;
    virtual void onError() = 0;
    virtual void onMediaError(const MediaErrorInfo* error) = 0;
};

// Streams one URL at a time through GStreamer's playbin, audio only, into the sink named
// by $ORVELLA_AUDIO_SINK (a pipeline description; "autoaudiosink" when unset).
//
// Play states use the numbering of the client's player events:
//   9 transitioning  play() has started to open a new media (or one stopped before)
//   6 buffering      the network queue ran low; the pipeline waits (non-live media only)
//   3 playing        the pipeline reached PLAYING
//   2 paused         the pipeline reached PAUSED because pause() asked for it
//   1 stopped        stop() was called
//   8 media ended    end of stream, or an error that ended the media (after the error
//                    has been reported); at most once per opened media, so the owner can
//                    always move on to the next one
// States 0, 4, 5, 7, 10 and 11 are never reported. A state is reported only when it
// differs from the last one reported.
// Open states: 8 (media changing) when a URL is set, 13 (media open) once it prerolled.
class AudioPlayer {
public:
    enum PlayState : int32_t {
        Undefined = 0,
        Stopped = 1,
        Paused = 2,
        Playing = 3,
        Buffering = 6,
        MediaEnded = 8,
        Transitioning = 9,
    };
    enum OpenState : int32_t {
        MediaChanging = 8,
        MediaOpen = 13,
    };

    // A ready player, or null with the reason in *error (GStreamer unusable, playbin
    // missing, or a sink description that does not build).
    static std::unique_ptr<AudioPlayer> create(std::string* error);

    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // The listener is not owned; null detaches it.
    void setListener(AudioPlayerListener* listener);

    // 0 to 100.
    bool setVolume(int percent);
    // Drops the current media and selects url; playback starts with play().
    bool setUrl(std::string_view url);
    bool play();
    bool pause();
    bool stop();

    std::optional<double> currentPosition() const;
    // Unknown (nothing) until the media has told its length.
    std::optional<double> duration() const;
    std::string status() const;
    int32_t playState() const;

    // Releases the media and the pipeline; every later call fails quietly.
    void close();

    struct Impl;

private:
    explicit AudioPlayer(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
};

} // namespace platform
