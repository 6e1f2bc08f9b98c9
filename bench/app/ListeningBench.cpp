// Listening, measured on the whole client: the headless program signed in against a real
// orvella-service in another process.
//
//   ChooseStationToFirstBuffer  from choosing a station to the sink holding the first audio
//                               buffer (the player reports "playing" only once the sink has
//                               prerolled on it): the station change and next-track
//                               requests, then the stream.
//   PlayerUrlToFirstBuffer      the same stream URL handed straight to the client's player.
//   GstLaunchToFirstBuffer      gst-launch-1.0 playbin on the same URL and sink, from the
//                               start of the process until it sets the prerolled pipeline
//                               to PLAYING (or says "Pipeline is PREROLLED").
//   TwentyTracks                a listening run of twenty one-second tracks: peak resident
//                               memory and the most threads the process had.
#include "app/OVAppStateMachine.h"
#include "bench/app/BenchListener.h"
#include "foundation/OVInteger.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "foundation/notify/OVNotificationId.h"
#include "model/OVTrack.h"
#include "platform/loop/MainLoop.h"
#include "playback/OVMediaPlayer.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWaitMs = 30000;

const char* sink() {
    return std::getenv("ORVELLA_AUDIO_SINK");
}

// The "playing" state of the player, counted as it is posted.
class PlayingWatcher : public OVNotificationDelegate {
public:
    PlayingWatcher() {
        OVNotificationCenter::defaultCenter()->addObserver(OVNotificationId::MediaPlayerStateChange,
                                                           this, &PlayingWatcher::handle);
    }
    ~PlayingWatcher() {
        OVNotificationCenter::defaultCenter()->removeObserver(
            OVNotificationId::MediaPlayerStateChange, this, &PlayingWatcher::handle);
    }
    void handle(uint32_t, OVObject* state) {
        auto* value = dynamic_cast<OVInteger*>(state);
        if (value != nullptr && value->intValue() == 3) {
            ++playing;
            at = Clock::now();
        }
    }
    int playing = 0;
    Clock::time_point at;
};

// The program's listener for the start-up benchmarks, with long tracks.
std::unique_ptr<BenchListener>& listenerSlot() {
    static std::unique_ptr<BenchListener> slot;
    return slot;
}

BenchListener& listener() {
    if (!listenerSlot()) {
        listenerSlot() = std::make_unique<BenchListener>(120);
    }
    return *listenerSlot();
}

std::string gStreamUrl;

void BM_ChooseStationToFirstBuffer(benchmark::State& state) {
    BenchListener& l = listener();
    if (!l.ready()) {
        state.SkipWithError("the client did not sign in");
        return;
    }
    std::vector<OVAutoPtr<OVStation>> stations = l.stations();
    size_t next = 0;
    for (auto _ : state) {
        PlayingWatcher watcher;
        OVAutoPtr<OVStation> station = stations[next++ % stations.size()];
        const auto start = Clock::now();
        l.driver().controller()->switchToStation(station.get());
        if (!platform::MainLoop::runUntil([&] { return watcher.playing > 0; }, kWaitMs)) {
            state.SkipWithError("the station did not start");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(watcher.at - start).count());
        OVAutoPtr<OVTrack> track = l.account()->currentTrack();
        if (track && track->URL()) {
            gStreamUrl = track->URL()->utf8();
        }
    }
}

void BM_PlayerUrlToFirstBuffer(benchmark::State& state) {
    BenchListener& l = listener();
    if (!l.ready() || gStreamUrl.empty()) {
        state.SkipWithError("no stream address: the station benchmark did not run");
        return;
    }
    OVAutoPtr<OVString> url = OVString::fromNarrow(gStreamUrl);
    for (auto _ : state) {
        OVMediaPlayer::instance()->stop();
        platform::MainLoop::drain();
        PlayingWatcher watcher;
        const auto start = Clock::now();
        OVMediaPlayer::instance()->play(url.get());
        if (!platform::MainLoop::runUntil([&] { return watcher.playing > 0; }, kWaitMs)) {
            state.SkipWithError("the stream did not start");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(watcher.at - start).count());
    }
    OVMediaPlayer::instance()->stop();
}

// Starts gst-launch-1.0 and returns the seconds until it says the pipeline prerolled, or a
// negative number when it did not.
double gstLaunchToPreroll(const std::string& url, std::string& seen) {
    const std::string uri = "uri=" + url;
    const std::string audioSink = std::string("audio-sink=") + sink();
    // gst-launch writes its progress through stdio, which holds lines back in a pipe:
    // stdbuf makes it hand each line over as it is written.
    const char* args[] = {"stdbuf",    "-oL",        "gst-launch-1.0",  "playbin",
                          uri.c_str(), "flags=0x12", audioSink.c_str(), nullptr};
    int out[2];
    if (pipe(out) != 0) {
        return -1.0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const auto start = Clock::now();
    const int spawned =
        posix_spawnp(&pid, "stdbuf", &actions, nullptr, const_cast<char* const*>(args), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1.0;
    }
    double seconds = -1.0;
    char buffer[512];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        seen.append(buffer, static_cast<size_t>(n));
        // A network stream is buffered first: gst-launch then goes to PLAYING once buffering
        // is complete and the sink has prerolled, without the "PREROLLED" line.
        if (seen.find("Pipeline is PREROLLED") != std::string::npos ||
            seen.find("Setting pipeline to PLAYING") != std::string::npos) {
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
        if (seen.size() > 65536) {
            break;
        }
    }
    kill(pid, SIGTERM);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return seconds;
}

void BM_GstLaunchToFirstBuffer(benchmark::State& state) {
    if (gStreamUrl.empty()) {
        state.SkipWithError("no stream address: the station benchmark did not run");
        return;
    }
    for (auto _ : state) {
        std::string seen;
        const double seconds = gstLaunchToPreroll(gStreamUrl, seen);
        if (seconds < 0.0) {
            state.SkipWithError(("gst-launch-1.0 did not preroll: " + seen.substr(0, 400)).c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_TwentyTracks(benchmark::State& state) {
    listenerSlot().reset();
    for (auto _ : state) {
        BenchListener l(1);
        if (!l.ready()) {
            state.SkipWithError(("the client did not sign in: " + l.driver().stackText()).c_str());
            return;
        }
        const std::string arrived = "OVAppStateMachine: handleNewTrackAvailable";
        const size_t before = l.driver().logCount(arrived);
        long threads = BenchListener::statusField("Threads");
        l.driver().controller()->switchToStation(l.stations().front().get());
        const bool done = l.driver().waitUntil(
            [&] {
                threads = std::max(threads, BenchListener::statusField("Threads"));
                return l.driver().logCount(arrived) >= before + 20;
            },
            120000);
        if (!done) {
            state.SkipWithError("twenty tracks did not play");
            return;
        }
        state.counters["peak_rss_MiB"] =
            static_cast<double>(BenchListener::statusField("VmHWM")) / 1024.0;
        state.counters["peak_threads"] = static_cast<double>(threads);
        state.counters["tracks"] = static_cast<double>(l.driver().logCount(arrived) - before);
    }
}

} // namespace

BENCHMARK(BM_ChooseStationToFirstBuffer)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayerUrlToFirstBuffer)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GstLaunchToFirstBuffer)
    ->UseManualTime()
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwentyTracks)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    BenchListener::restartWithDeviceRoot(argv, "ListeningBench", "fakesink sync=true");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
