// Hand-overs from a worker thread to the main loop: the notification centre (queue,
// wake-up, dispatch pass, handler walk) beside bare GLib invocations doing the same number
// of hand-overs in the same run.
#include "foundation/OVInteger.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "platform/loop/MainLoop.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <atomic>
#include <thread>

namespace {

constexpr int kHandOvers = 1000;

class Counter : public OVNotificationDelegate {
public:
    void handle(uint32_t, OVObject* argument) {
        if (argument != nullptr) {
            ++count;
        }
    }
    int count = 0;
};

void BM_NotificationCenterWorkerToMain(benchmark::State& state) {
    OVNotificationCenter* center = OVNotificationCenter::defaultCenter();
    Counter counter;
    center->addObserver(ConnectionComplete, &counter, &Counter::handle);
    for (auto _ : state) {
        counter.count = 0;
        std::thread worker([center] {
            for (int i = 0; i < kHandOvers; ++i) {
                OVAutoPtr<OVInteger> argument = OVMake<OVInteger>(i);
                center->postNotification(ConnectionComplete, argument.get());
            }
        });
        while (counter.count < kHandOvers) {
            platform::MainLoop::iterate(true);
        }
        worker.join();
        platform::MainLoop::drain();
    }
    center->removeObserver(ConnectionComplete, &counter, &Counter::handle);
    state.SetItemsProcessed(state.iterations() * kHandOvers);
}

struct RawCounter {
    std::atomic<int> count{0};
};

gboolean rawHandOver(gpointer data) {
    static_cast<RawCounter*>(data)->count.fetch_add(1, std::memory_order_relaxed);
    return G_SOURCE_REMOVE;
}

void BM_RawGLibWorkerToMain(benchmark::State& state) {
    GMainContext* context = g_main_context_default();
    RawCounter counter;
    for (auto _ : state) {
        counter.count = 0;
        std::thread worker([context, &counter] {
            for (int i = 0; i < kHandOvers; ++i) {
                // The same work a notification carries: one small heap object per hand-over.
                auto* payload = new int(i);
                // A source attached from another thread is the bare way to hand work to
                // the loop that owns the context (invoke would run it right here when the
                // context happens to be free).
                GSource* source = g_timeout_source_new(0);
                g_source_set_callback(source, rawHandOver, &counter, nullptr);
                g_source_attach(source, context);
                g_source_unref(source);
                delete payload;
            }
        });
        while (counter.count.load(std::memory_order_relaxed) < kHandOvers) {
            g_main_context_iteration(context, TRUE);
        }
        worker.join();
        while (g_main_context_iteration(context, FALSE)) {
        }
    }
    state.SetItemsProcessed(state.iterations() * kHandOvers);
}

BENCHMARK(BM_NotificationCenterWorkerToMain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawGLibWorkerToMain)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
