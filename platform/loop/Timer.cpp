#include "platform/loop/Timer.h"

#include <glib.h>

namespace platform {

Timer::~Timer() {
    stop();
}

void Timer::start(unsigned intervalMs, std::function<void()> fn, bool repeating) {
    stop();
    fn_ = std::make_shared<std::function<void()>>(std::move(fn));
    intervalMs_ = intervalMs;
    repeating_ = repeating;
    source_ = g_timeout_source_new(intervalMs);
    g_source_set_callback(source_, reinterpret_cast<GSourceFunc>(&Timer::fire), this, nullptr);
    g_source_attach(source_, g_main_context_default());
}

void Timer::stop() {
    if (source_ != nullptr) {
        g_source_destroy(source_);
        g_source_unref(source_);
        source_ = nullptr;
    }
}

int Timer::fire(void* data) {
    auto* timer = static_cast<Timer*>(data);
    // Keep the callback alive on our own stack: it may destroy the timer that holds it.
    auto keep = timer->fn_;
    if (!timer->repeating_) {
        timer->stop();
    }
    (*keep)();
    // Stopping (or restarting) the timer destroyed this source; GLib then drops it no
    // matter what is returned here, so continuing is right in every case.
    return G_SOURCE_CONTINUE;
}

} // namespace platform
