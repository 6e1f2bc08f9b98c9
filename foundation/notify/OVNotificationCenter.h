#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "foundation/notify/OVNotificationId.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

// The process's one notification centre. Anyone, on any thread, posts a numbered
// notification with an optional argument; the centre queues it and wakes the main thread,
// where every handler registered for the id runs in turn. Posting never calls a handler
// directly, even on the main thread.
class OVNotificationCenter {
public:
    static OVNotificationCenter* defaultCenter();

    // Registers handler on observer for the count ids firstId .. firstId + count - 1.
    // An equal registration (id, observer, handler) already present is left alone.
    // Refused (false, nothing changed, an error logged) when any id is outside 0 to 82.
    bool addObserver(uint32_t firstId, OVNotificationDelegate* observer,
                     OVNotificationDelegate::Handler handler, uint32_t count = 1);
    bool removeObserver(uint32_t firstId, OVNotificationDelegate* observer,
                        OVNotificationDelegate::Handler handler, uint32_t count = 1);

    // The same for a handler of a class derived from OVNotificationDelegate.
    template <class T>
    requires std::is_base_of_v<OVNotificationDelegate, T>
    bool addObserver(uint32_t firstId, T* observer, void (T::*handler)(uint32_t, OVObject*),
                     uint32_t count = 1) {
        return addObserver(firstId, static_cast<OVNotificationDelegate*>(observer),
                           static_cast<OVNotificationDelegate::Handler>(handler), count);
    }
    template <class T>
    requires std::is_base_of_v<OVNotificationDelegate, T>
    bool removeObserver(uint32_t firstId, T* observer, void (T::*handler)(uint32_t, OVObject*),
                        uint32_t count = 1) {
        return removeObserver(firstId, static_cast<OVNotificationDelegate*>(observer),
                              static_cast<OVNotificationDelegate::Handler>(handler), count);
    }

    // Queues (id, argument) — the queue keeps its own reference to argument — and wakes
    // the main thread. Refused (false, an error logged) for an id outside 0 to 82.
    bool postNotification(uint32_t id, OVObject* argument = nullptr);

    // Runs the handlers of every notification queued when the pass begins, oldest first,
    // without holding the centre's lock while a handler runs (other threads may post
    // meanwhile). Called on the main thread for every wake-up.
    void dispatchPendingNotifications();

    // What a post does to wake the main thread: wake runs once for every post, as a window
    // message would be sent per post. An empty function stops the wake-ups.
    void setWakeHandler(std::function<void()> wake);

    // The default: a post attaches one dispatch to the main loop only when none is pending
    // yet, so a burst of posts costs one wake-up; the dispatch pass drains the whole burst.
    void useLoopWake();

    size_t pendingCount() const;
    size_t observerCount(uint32_t id) const;

    // A fresh centre for tests; the process uses defaultCenter().
    OVNotificationCenter();
    ~OVNotificationCenter();
    OVNotificationCenter(const OVNotificationCenter&) = delete;
    OVNotificationCenter& operator=(const OVNotificationCenter&) = delete;

private:
    struct Registration {
        OVNotificationDelegate* observer;
        OVNotificationDelegate::Handler handler;
        // Removed while a dispatch was walking the list: skipped now, erased once no
        // dispatch is running, so the walk's indexes stay valid.
        bool removed;
    };
    struct Entry {
        uint32_t id;
        OVAutoPtr<OVObject> argument;
    };

    bool checkRange(const char* operation, uint32_t firstId, uint32_t count) const;
    void compactLocked();

    mutable std::recursive_mutex lock_;
    std::deque<Entry> queue_;
    std::vector<std::vector<Registration>> observers_;
    int dispatchDepth_ = 0;
    bool needsCompaction_ = false;
    std::shared_ptr<const std::function<void()>> wake_;
    // Set while the loop wake-up is the wake handler (wake_ then holds it).
    bool loopWake_ = true;
    // A loop wake-up has been attached and its dispatch has not begun yet. Guarded by lock_.
    bool wakePending_ = false;
    // Lets a wake-up queued on the main loop notice that its centre has gone.
    std::shared_ptr<bool> alive_;
};
