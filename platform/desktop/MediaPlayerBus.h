#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class SessionBus;

// The player as the desktop's media controls see it: the MPRIS 2 object
// /org/mpris/MediaPlayer2 under the name org.mpris.MediaPlayer2.orvella_radio, with the
// root and player interfaces. Media keys, panel applets and playerctl read the state it is
// given here and send their requests back through the handlers; every change of a
// published property is announced with PropertiesChanged.
//
// The client cannot go back, seek or open addresses: those requests are accepted and do
// nothing, as the interface allows. Requests that need a track do nothing while there is
// none. Method arguments are checked by GDBus against the interface description.
class MediaPlayerBus {
public:
    enum class Status { Stopped, Paused, Playing };

    struct Track {
        // The client's track id; it becomes the mpris:trackid object path.
        std::string id;
        std::string title;
        std::string artist;
        std::string album;
        // 0 while the player does not know the length yet.
        int64_t lengthMicros = 0;
        // A file:// address of the cover, empty when there is none.
        std::string artUrl;
        bool operator==(const Track&) const = default;
    };

    // What the desktop asks for. PlayPause arrives as Play or Pause according to the
    // status at that moment.
    enum class Action { Raise, Quit, Play, Pause, Stop, Next };

    struct Handlers {
        std::function<void(Action)> action;
        // The playing position in microseconds, read when a client asks.
        std::function<int64_t()> position;
    };

    static constexpr const char* kBusName = "org.mpris.MediaPlayer2.orvella_radio";
    static constexpr const char* kObjectPath = "/org/mpris/MediaPlayer2";

    // Serves the object on bus and asks for the name. Null when the object cannot be
    // served; error (when given) says why.
    static std::unique_ptr<MediaPlayerBus> publish(SessionBus& bus, Handlers handlers,
                                                   std::string* error);
    ~MediaPlayerBus();
    MediaPlayerBus(const MediaPlayerBus&) = delete;
    MediaPlayerBus& operator=(const MediaPlayerBus&) = delete;

    // The new state; one PropertiesChanged names whatever differs from the last state.
    void update(Status status, const std::optional<Track>& track, bool canGoNext);

    Status status() const { return status_; }
    const std::optional<Track>& track() const { return track_; }
    bool canGoNext() const { return canGoNext_; }

    // "Playing", "Paused" or "Stopped".
    static const char* statusName(Status status);
    // The object path for a track id: letters and digits kept, every other byte written as
    // "_" and two hex digits, so that different ids never share a path.
    static std::string trackObjectPath(std::string_view id);

private:
    MediaPlayerBus(SessionBus& bus, Handlers handlers);
    struct Callbacks;

    void emitChanged(const char* const* names);
    void perform(Action action);

    SessionBus& bus_;
    Handlers handlers_;
    unsigned rootRegistration_ = 0;
    unsigned playerRegistration_ = 0;
    unsigned nameOwner_ = 0;
    Status status_ = Status::Stopped;
    std::optional<Track> track_;
    bool canGoNext_ = false;
};

} // namespace platform
