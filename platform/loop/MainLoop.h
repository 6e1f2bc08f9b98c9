#pragma once

#include <functional>

namespace platform {

// The main thread's loop: GLib's default main context. Everything that must run on the
// main thread (notification dispatch, timers, player events) is attached to it.
class MainLoop {
public:
    // Queues fn to run on the main thread. Safe from any thread; never runs fn before it
    // returns, even when called on the main thread, and wakes a sleeping loop.
    static void post(std::function<void()> fn);

    // Runs the loop until quit() is called. Runs may nest; quit() ends the innermost.
    static void run();
    static void quit();

    // Runs the loop until done() is true or timeoutMs has passed; returns done(). For tests
    // and for waits that must keep the main thread responsive.
    static bool runUntil(const std::function<bool()>& done, int timeoutMs);

    // Runs one iteration; with mayBlock false only what is ready now. Returns whether
    // anything was dispatched.
    static bool iterate(bool mayBlock);

    // Runs everything that is ready now, without waiting.
    static void drain();
};

} // namespace platform
