#include "platform/loop/MainLoop.h"

#include <glib.h>

#include <chrono>
#include <memory>
#include <vector>

namespace platform {

namespace {

using Callback = std::function<void()>;

gboolean runPosted(gpointer data) {
    (*static_cast<Callback*>(data))();
    return G_SOURCE_REMOVE;
}

void freePosted(gpointer data) {
    delete static_cast<Callback*>(data);
}

// The stack of nested run() calls; only the main thread touches it.
std::vector<GMainLoop*>& runningLoops() {
    static std::vector<GMainLoop*> loops;
    return loops;
}

} // namespace

void MainLoop::post(std::function<void()> fn) {
    // A zero-delay timeout at default priority behaves like a posted window message: it
    // runs in order with other default-priority work instead of waiting for idle time.
    GSource* source = g_timeout_source_new(0);
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, runPosted, new Callback(std::move(fn)), freePosted);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

void MainLoop::run() {
    GMainLoop* loop = g_main_loop_new(g_main_context_default(), FALSE);
    runningLoops().push_back(loop);
    g_main_loop_run(loop);
    runningLoops().pop_back();
    g_main_loop_unref(loop);
}

void MainLoop::quit() {
    auto& loops = runningLoops();
    if (!loops.empty()) {
        g_main_loop_quit(loops.back());
    }
}

bool MainLoop::runUntil(const std::function<bool()>& done, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // A periodic wake-up keeps the loop from sleeping past the deadline when nothing else
    // is pending.
    GSource* wake = g_timeout_source_new(10);
    g_source_set_callback(
        wake, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
    g_source_attach(wake, g_main_context_default());
    while (!done() && Clock::now() < deadline) {
        g_main_context_iteration(g_main_context_default(), TRUE);
    }
    g_source_destroy(wake);
    g_source_unref(wake);
    return done();
}

bool MainLoop::iterate(bool mayBlock) {
    return g_main_context_iteration(g_main_context_default(), mayBlock ? TRUE : FALSE) != FALSE;
}

void MainLoop::drain() {
    while (g_main_context_iteration(g_main_context_default(), FALSE)) {
    }
}

} // namespace platform
