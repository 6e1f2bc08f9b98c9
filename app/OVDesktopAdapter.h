#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "platform/desktop/MediaPlayerBus.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

class OVTrack;
namespace platform {
class CoverFile;
class DesktopNotifier;
class SessionBus;
} // namespace platform

// Speaks for the controller on the Linux desktop. It listens to the same notifications
// the screens do (new track, player state, ratings, covers, commands) and publishes what
// plays to the desktop's media controls and as a notification when the window is not in
// front; requests from the media controls come back as the commands a screen would post.
// The controller does not know it exists.
class OVDesktopAdapter : public OVObject, public OVNotificationDelegate {
public:
    using Status = platform::MediaPlayerBus::Status;

    OVDesktopAdapter();
    ~OVDesktopAdapter() override;

    // Connects to the session bus and starts listening; without a bus the program goes on
    // without media controls and says so once in the log. Called once the controller runs.
    void start();
    // Stops listening and leaves the bus. Harmless when repeated.
    void stop();

    // What "Raise" does: bring the window to the front (nothing when unset).
    void setRaiseHandler(std::function<void()> raise) { raise_ = std::move(raise); }
    // Whether the window is the one the listener is looking at; track notifications are
    // shown only while it is not. Unset: never (a headless run has no window to look at).
    void setFocusQuery(std::function<bool()> focused) { focused_ = std::move(focused); }

    // Whether the player object is on the bus.
    bool published() const { return static_cast<bool>(player_); }

    // The desktop's status for a player state number, given the status before. States in
    // between (buffering, waiting, changing media, reconnecting) keep the status before.
    static Status statusFor(int32_t playState, Status previous);

    void handleDesktopNotification(uint32_t id, OVObject* argument);

private:
    void refresh();
    void notifyTrack(const OVTrack* track, const platform::MediaPlayerBus::Track& shown);
    void act(platform::MediaPlayerBus::Action action);
    // The cover of track as a file, written when it is a new picture; empty when the
    // track has only the placeholder or the file cannot be written.
    std::filesystem::path coverFor(const OVTrack* track);

    std::function<void()> raise_;
    std::function<bool()> focused_;
    std::unique_ptr<platform::SessionBus> bus_;
    std::unique_ptr<platform::MediaPlayerBus> player_;
    std::unique_ptr<platform::DesktopNotifier> notifier_;
    std::unique_ptr<platform::CoverFile> covers_;
    bool observing_ = false;
    int32_t playState_ = 0;
    Status status_ = Status::Stopped;
    // The picture the cover file was written from, and that file.
    OVAutoPtr<OVObject> coverSource_;
    std::filesystem::path coverPath_;
    // The track of the last refresh: a different one is a track change.
    OVAutoPtr<OVTrack> lastTrack_;
    // The track the last notification was about, and the cover it showed.
    OVAutoPtr<OVTrack> notifiedTrack_;
    std::string notifiedImage_;
};
