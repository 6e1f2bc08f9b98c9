#pragma once

#include <functional>
#include <memory>

typedef struct _GSource GSource;

namespace platform {

// A timer on the main thread's loop. The owner ends it: stop() or destruction removes it,
// and a callback may stop, restart or destroy its own timer safely.
class Timer {
public:
    Timer() = default;
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    // Starts (or restarts) the timer: fn runs every intervalMs milliseconds, or once when
    // repeating is false.
    void start(unsigned intervalMs, std::function<void()> fn, bool repeating = true);
    void stop();
    bool isActive() const { return source_ != nullptr; }
    unsigned interval() const { return intervalMs_; }

private:
    static int fire(void* data);

    GSource* source_ = nullptr;
    std::shared_ptr<std::function<void()>> fn_;
    unsigned intervalMs_ = 0;
    bool repeating_ = true;
};

} // namespace platform
