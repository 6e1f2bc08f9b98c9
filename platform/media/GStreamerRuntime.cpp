/*
 * Runs GStreamer's initialisation once per process and hands every later caller the same
 * remembered outcome, including the failure text.
 */
#include "platform/media/GStreamerRuntime.h"

#include <gst/gst.h>

#include <mutex>

namespace platform {

namespace {

struct InitResult {
    bool ok = false;
    std::string error;
};

const InitResult& initResult() {
    // A function-local static is initialised once even when threads race, so gst_init_check runs
    // at most one time.
    static const InitResult result = [] {
        InitResult r;
        GError* err = nullptr;
        if (gst_init_check(nullptr, nullptr, &err) != FALSE) {
            r.ok = true;
        } else {
            // A failure without a message still gets a fixed text, so callers never receive an
            // empty reason.
            r.error = err != nullptr && err->message != nullptr ? err->message
                                                                : "GStreamer failed to initialise";
            g_clear_error(&err);
        }
        return r;
    }();
    return result;
}

} // namespace

bool GStreamerRuntime::ensure(std::string* error) {
    const InitResult& r = initResult();
    if (!r.ok && error != nullptr) {
        *error = r.error;
    }
    return r.ok;
}

} // namespace platform
