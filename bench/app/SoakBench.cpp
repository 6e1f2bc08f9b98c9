// A long listening run of the whole client, as fast as the machine allows: the headless
// program against orvella-service, one-second tracks to a sink that does not keep real
// time, 500 tracks in a row from one station. Every 50 tracks it samples resident memory,
// threads and open descriptors; after the warm-up all three should stay flat.
#include "app/OVAppStateMachine.h"
#include "bench/app/BenchListener.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "foundation/notify/OVNotificationId.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr size_t kTracks = 500;
constexpr size_t kSampleEvery = 50;
constexpr size_t kWarmUp = 100;

// Counts the tracks as the controller announces them. (The log cannot count them: it is
// rotated at 1 MiB, long before 500 tracks.)
class TrackCounter : public OVNotificationDelegate {
public:
    TrackCounter() {
        OVNotificationCenter::defaultCenter()->addObserver(OVNotificationId::NewTrackAvailable,
                                                           this, &TrackCounter::handle);
    }
    ~TrackCounter() {
        OVNotificationCenter::defaultCenter()->removeObserver(OVNotificationId::NewTrackAvailable,
                                                              this, &TrackCounter::handle);
    }
    void handle(uint32_t, OVObject*) { ++tracks; }
    size_t tracks = 0;
};

struct Sample {
    size_t tracks;
    long rssKiB;
    long threads;
    long descriptors;
};

void BM_Soak500Tracks(benchmark::State& state) {
    for (auto _ : state) {
        BenchListener l(1);
        if (!l.ready()) {
            state.SkipWithError("the client did not sign in");
            return;
        }
        TrackCounter counter;
        size_t counted = 0;
        std::vector<Sample> samples;
        l.driver().controller()->switchToStation(l.stations().front().get());
        while (counted < kTracks) {
            const size_t target = counted + kSampleEvery;
            const bool reached =
                l.driver().waitUntil([&] { return counter.tracks >= target; }, 120000);
            if (!reached) {
                state.SkipWithError(("stopped after " + std::to_string(counted) +
                                     " tracks: " + l.driver().stackText())
                                        .c_str());
                return;
            }
            counted = counter.tracks;
            samples.push_back({counted, BenchListener::statusField("VmRSS"),
                               BenchListener::statusField("Threads"),
                               BenchListener::openDescriptors()});
        }
        long rssAtWarmUp = -1;
        long threadsMin = samples.front().threads, threadsMax = threadsMin;
        long fdsMin = samples.front().descriptors, fdsMax = fdsMin;
        for (const Sample& s : samples) {
            if (rssAtWarmUp < 0 && s.tracks >= kWarmUp) {
                rssAtWarmUp = s.rssKiB;
            }
            if (s.tracks >= kWarmUp) {
                threadsMin = std::min(threadsMin, s.threads);
                threadsMax = std::max(threadsMax, s.threads);
                fdsMin = std::min(fdsMin, s.descriptors);
                fdsMax = std::max(fdsMax, s.descriptors);
            }
            state.counters["rss_MiB_at_" + std::to_string(s.tracks / kSampleEvery * kSampleEvery)] =
                static_cast<double>(s.rssKiB) / 1024.0;
        }
        state.counters["tracks"] = static_cast<double>(counted);
        state.counters["rss_growth_100_to_end_MiB"] =
            static_cast<double>(samples.back().rssKiB - rssAtWarmUp) / 1024.0;
        state.counters["threads_min"] = static_cast<double>(threadsMin);
        state.counters["threads_max"] = static_cast<double>(threadsMax);
        state.counters["fds_min"] = static_cast<double>(fdsMin);
        state.counters["fds_max"] = static_cast<double>(fdsMax);
    }
}

} // namespace

BENCHMARK(BM_Soak500Tracks)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    BenchListener::restartWithDeviceRoot(argv, "SoakBench", "fakesink sync=false");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
