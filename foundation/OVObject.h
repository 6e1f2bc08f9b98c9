#pragma once

#include <atomic>
#include <cstdint>

// The root of the object model. Objects are shared through OVAutoPtr and destroy
// themselves when the last reference goes; the count is atomic because objects are
// handed from worker threads to the main thread.
class OVObject {
public:
    OVObject() = default;
    virtual ~OVObject() = default;
    OVObject(const OVObject&) = delete;
    OVObject& operator=(const OVObject&) = delete;

    void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }

    void Release() const {
        // acq_rel: every write made through other references must be visible to the
        // thread that runs the destructor.
        if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }

    uint32_t refCount() const { return count_.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<uint32_t> count_{0};
};
