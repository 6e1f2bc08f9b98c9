#pragma once

#include <cstdint>
#include <optional>
#include <string>

typedef struct _GCancellable GCancellable;
typedef struct _GObject GObject;
typedef struct _GAsyncResult GAsyncResult;

namespace platform {

class SessionBus;

// Desktop notifications (org.freedesktop.Notifications) for the program: one at a time,
// each new one replacing the one before, so a listener who looks away gets one bubble for
// the playing track rather than a pile. Calls are asynchronous: the main loop never waits
// for the notification server. Without a server nothing is shown and nothing is said.
class DesktopNotifier {
public:
    struct Message {
        std::string summary;
        std::string body;
        // A picture file to show (the cover), empty for the program's icon.
        std::string imagePath;
        bool operator==(const Message&) const = default;
    };

    static constexpr const char* kAppName = "Orvella Radio";
    static constexpr const char* kIconName = "orvella-radio";

    explicit DesktopNotifier(SessionBus& bus);
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // Shows message in place of the last one shown.
    void show(const Message& message);
    // The server's id of the last notification shown (0: none yet).
    uint32_t lastId() const { return lastId_; }
    // Whether a call is still waiting for the server's answer.
    bool busy() const { return inFlight_; }

private:
    void send(const Message& message);
    static void replied(GObject* source, GAsyncResult* result, void* data);

    SessionBus& bus_;
    GCancellable* cancellable_;
    uint32_t lastId_ = 0;
    bool inFlight_ = false;
    // A message that came while a call was under way: sent once its id is known, so
    // that it replaces the bubble rather than adding a second one.
    std::optional<Message> waiting_;
};

} // namespace platform
