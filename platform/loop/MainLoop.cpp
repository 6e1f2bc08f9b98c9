#include "platform/loop/MainLoop.h"

#include <glib-unix.h>
#include <glib.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

using Callback = std::function<void()>;

// The queue of posted work, one for the process, like a thread's window-message queue:
// work runs in the order it was posted, whichever thread posted it.
//
// A post only appends under a plain mutex and, when the loop has not been told yet,
// writes to an event descriptor the loop watches. Attaching a main-loop source per post
// instead takes the context's own lock and wakes the loop while holding it, so the woken
// loop at once blocks on that lock and has to be woken a second time.
class PostedQueue {
public:
    static PostedQueue& instance() {
        // Never destroyed: work may still be queued when the process ends, and running its
        // destructors then would touch objects already gone.
        static PostedQueue* queue = new PostedQueue;
        return *queue;
    }

    void post(Callback fn) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            entries_.push_back(std::move(fn));
        }
        if (!told_.exchange(true)) {
            const uint64_t one = 1;
            // The counter cannot overflow here (one write per wake-up), and an interrupted
            // write is retried.
            while (write(fd_, &one, sizeof one) < 0 && errno == EINTR) {
            }
        }
    }

private:
    PostedQueue() {
        fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (fd_ < 0) {
            std::perror("eventfd");
            std::abort();
        }
        GSource* source = g_unix_fd_source_new(fd_, G_IO_IN);
        g_source_set_priority(source, G_PRIORITY_DEFAULT);
        // Work may run a nested loop (a modal box); that loop must go on running work
        // posted meanwhile, so the source dispatches again while it is dispatching.
        g_source_set_can_recurse(source, TRUE);
        g_source_set_callback(source, G_SOURCE_FUNC(&PostedQueue::onReady), this, nullptr);
        g_source_attach(source, g_main_context_default());
        g_source_unref(source);
    }

    static gboolean onReady(gint, GIOCondition, gpointer data) {
        static_cast<PostedQueue*>(data)->runPending();
        return G_SOURCE_CONTINUE;
    }

    void runPending() {
        // Reset the descriptor first and only then let posts tell it again: a post in
        // between finds the flag still set and adds its entry to the ones counted below.
        uint64_t count = 0;
        while (read(fd_, &count, sizeof count) < 0 && errno == EINTR) {
        }
        told_.store(false);
        size_t pending = 0;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            pending = entries_.size();
        }
        // Only what was queued on entry: work that posts more work leaves the rest for the
        // next iteration, so other sources still get their turn.
        for (; pending > 0; --pending) {
            Callback fn;
            {
                std::lock_guard<std::mutex> guard(mutex_);
                // A nested loop inside earlier work may have run these already.
                if (entries_.empty()) {
                    return;
                }
                fn = std::move(entries_.front());
                entries_.pop_front();
            }
            fn();
        }
    }

    int fd_ = -1;
    std::atomic<bool> told_{false};
    std::mutex mutex_;
    std::deque<Callback> entries_;
};

// The stack of nested run() calls; only the main thread touches it.
std::vector<GMainLoop*>& runningLoops() {
    static std::vector<GMainLoop*> loops;
    return loops;
}

} // namespace

void MainLoop::post(std::function<void()> fn) {
    PostedQueue::instance().post(std::move(fn));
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
