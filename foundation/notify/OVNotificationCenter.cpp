#include "foundation/notify/OVNotificationCenter.h"

#include "foundation/OVModuleLoggers.h"
#include "foundation/OVString.h"
#include "platform/loop/MainLoop.h"

#include <utility>

OVNotificationCenter* OVNotificationCenter::defaultCenter() {
    // Created on first use and kept to the end of the process; the magic static makes the
    // first use safe from any thread.
    static OVNotificationCenter center;
    return &center;
}

OVNotificationCenter::OVNotificationCenter()
    : observers_(OVNotificationCount), alive_(std::make_shared<bool>(true)) {
    useLoopWake();
}

void OVNotificationCenter::useLoopWake() {
    std::weak_ptr<bool> alive = alive_;
    auto wake = std::make_shared<const std::function<void()>>([this, alive] {
        platform::MainLoop::post([this, alive] {
            if (alive.lock()) {
                dispatchPendingNotifications();
            }
        });
    });
    std::lock_guard<std::recursive_mutex> guard(lock_);
    wake_ = std::move(wake);
    loopWake_ = true;
    // A dispatch attached by an earlier wake handler may never come: the next post wakes.
    wakePending_ = false;
}

OVNotificationCenter::~OVNotificationCenter() {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    alive_.reset();
    queue_.clear();
    observers_.clear();
}

bool OVNotificationCenter::checkRange(const char* operation, uint32_t firstId,
                                      uint32_t count) const {
    // Computed in 64 bits so that a huge count cannot wrap around into range.
    const uint64_t end = static_cast<uint64_t>(firstId) + count;
    if (count == 0 || end > OVNotificationCount) {
        if (gLogOrvellaApp) {
            gLogOrvellaApp->error(OVString::format(
                "%s: notification ids %u to %llu are outside 0 to %u; refused", operation, firstId,
                static_cast<unsigned long long>(end) - 1, OVNotificationCount - 1));
        }
        return false;
    }
    return true;
}

bool OVNotificationCenter::addObserver(uint32_t firstId, OVNotificationDelegate* observer,
                                       OVNotificationDelegate::Handler handler, uint32_t count) {
    if (!checkRange("addObserver", firstId, count) || observer == nullptr || handler == nullptr) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (uint32_t id = firstId; id < firstId + count; ++id) {
        auto& list = observers_[id];
        bool present = false;
        for (const Registration& r : list) {
            if (!r.removed && r.observer == observer && r.handler == handler) {
                present = true;
                break;
            }
        }
        if (!present) {
            list.push_back({observer, handler, false});
        }
    }
    return true;
}

bool OVNotificationCenter::removeObserver(uint32_t firstId, OVNotificationDelegate* observer,
                                          OVNotificationDelegate::Handler handler, uint32_t count) {
    if (!checkRange("removeObserver", firstId, count)) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> guard(lock_);
    for (uint32_t id = firstId; id < firstId + count; ++id) {
        auto& list = observers_[id];
        for (size_t i = 0; i < list.size(); ++i) {
            Registration& r = list[i];
            if (r.removed || r.observer != observer || r.handler != handler) {
                continue;
            }
            if (dispatchDepth_ > 0) {
                // A dispatch may be walking this list by index: mark the entry so that it
                // is not called, and erase it when the dispatch is over.
                r.removed = true;
                needsCompaction_ = true;
            } else {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            }
            break;
        }
    }
    return true;
}

bool OVNotificationCenter::postNotification(uint32_t id, OVObject* argument) {
    if (!checkRange("postNotification", id, 1)) {
        return false;
    }
    std::shared_ptr<const std::function<void()>> wake;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        queue_.push_back({id, OVAutoPtr<OVObject>(argument)});
        if (!loopWake_) {
            wake = wake_;
        } else if (!wakePending_) {
            // The dispatch already attached takes this entry too: its pass clears the flag
            // and takes the queue under this lock, so an entry queued before that is in its
            // batch, and a post after that attaches a new dispatch.
            wakePending_ = true;
            wake = wake_;
        }
    }
    // Woken outside the lock, as a posted window message would be.
    if (wake && *wake) {
        (*wake)();
    }
    return true;
}

void OVNotificationCenter::dispatchPendingNotifications() {
    // Handlers run with the lock released: a handler may wait for another thread (a
    // connection's destructor joins its workers) while that thread posts, and a post needs
    // the lock. Only the main thread dispatches and registers, so the lists cannot change
    // under a handler except through what the handler itself does, which the removed-flag
    // and the fresh indexing below already allow for.
    std::vector<Entry> batch;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        // From here on a post needs a new wake-up: this pass does not see it.
        wakePending_ = false;
        // This pass owns exactly what is queued now. Taking the entries off the queue
        // before running any handler means a nested dispatch (a handler that runs the loop)
        // finds only newer entries and cannot run these a second time. The batch keeps the
        // queue's references until the pass is over.
        batch.reserve(queue_.size());
        while (!queue_.empty()) {
            batch.push_back(std::move(queue_.front()));
            queue_.pop_front();
        }
        ++dispatchDepth_;
    }

    for (const Entry& entry : batch) {
        OVAutoPtr<OVObject> argument = entry.argument;
        // The count is read once: registrations added by a handler wait for the next post.
        // The list is indexed afresh each time because a handler may add to it.
        size_t count = 0;
        {
            std::lock_guard<std::recursive_mutex> guard(lock_);
            count = observers_[entry.id].size();
        }
        for (size_t i = 0; i < count; ++i) {
            Registration r{};
            {
                std::lock_guard<std::recursive_mutex> guard(lock_);
                if (i >= observers_[entry.id].size()) {
                    break;
                }
                r = observers_[entry.id][i];
            }
            if (!r.removed) {
                (r.observer->*r.handler)(entry.id, argument.get());
            }
        }
    }
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        --dispatchDepth_;
        if (dispatchDepth_ == 0 && needsCompaction_) {
            compactLocked();
        }
    }
    // The last references to the arguments go here, outside the lock as well.
    batch.clear();
}

void OVNotificationCenter::compactLocked() {
    for (auto& list : observers_) {
        std::erase_if(list, [](const Registration& r) { return r.removed; });
    }
    needsCompaction_ = false;
}

void OVNotificationCenter::setWakeHandler(std::function<void()> wake) {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    wake_ = std::make_shared<const std::function<void()>>(std::move(wake));
    loopWake_ = false;
    wakePending_ = false;
}

size_t OVNotificationCenter::pendingCount() const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    return queue_.size();
}

size_t OVNotificationCenter::observerCount(uint32_t id) const {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    if (id >= observers_.size()) {
        return 0;
    }
    size_t n = 0;
    for (const Registration& r : observers_[id]) {
        n += r.removed ? 0 : 1;
    }
    return n;
}
