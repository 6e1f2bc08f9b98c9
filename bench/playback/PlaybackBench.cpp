// CPU time of playing a 30 s Ogg Vorbis stream to its end: the client's player beside
// gst-launch-1.0's playbin on the same stream, with the same sink, in the same run. Both
// keep real time (the sink syncs to the clock), so each run takes about 30 s of wall time.
#include "foundation/OVInteger.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "platform/loop/MainLoop.h"
#include "playback/OVMediaPlayer.h"
#include "tests/support/audio/TestAudio.h"
#include "tests/support/audio/TestStreamServer.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>

extern char** environ;

namespace {

constexpr double kStreamSeconds = 30.0;

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
}

double cpuOf(const rusage& r) {
    return seconds(r.ru_utime) + seconds(r.ru_stime);
}

double selfCpu() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return cpuOf(r);
}

const char* sink() {
    if (std::getenv("ORVELLA_AUDIO_SINK") == nullptr) {
        setenv("ORVELLA_AUDIO_SINK", "fakesink sync=true", 1);
    }
    return std::getenv("ORVELLA_AUDIO_SINK");
}

TestStreamServer& server() {
    static TestStreamServer s(TestAudio::oggVorbis(kStreamSeconds));
    return s;
}

class EndWatcher : public OVNotificationDelegate {
public:
    EndWatcher() {
        OVNotificationCenter::defaultCenter()->addObserver(42, this, &EndWatcher::handle);
    }
    ~EndWatcher() {
        OVNotificationCenter::defaultCenter()->removeObserver(42, this, &EndWatcher::handle);
    }
    void handle(uint32_t, OVObject* state) {
        ended = ended || (state != nullptr && static_cast<OVInteger*>(state)->intValue() == 8);
    }
    bool ended = false;
};

double gOursCpu = 0.0;

void BM_OVMediaPlayerPlaysToEnd(benchmark::State& state) {
    sink();
    const std::string url = server().url("/track.ogg");
    for (auto _ : state) {
        auto player = OVMake<OVMediaPlayer>();
        EndWatcher watcher;
        const double before = selfCpu();
        player->play(OVString::fromNarrow(url).get());
        const bool ended = platform::MainLoop::runUntil([&] { return watcher.ended; },
                                                        static_cast<int>(kStreamSeconds * 3000));
        gOursCpu = selfCpu() - before;
        player->shutdown();
        if (!ended) {
            state.SkipWithError("the stream did not end");
            return;
        }
    }
    state.counters["cpu_s"] = gOursCpu;
}

void BM_GstLaunchPlaybinPlaysToEnd(benchmark::State& state) {
    const std::string uri = "uri=" + server().url("/track.ogg");
    const std::string audioSink = std::string("audio-sink=") + sink();
    double cpu = 0.0;
    for (auto _ : state) {
        // The same pipeline as the client's player: playbin, audio only with its own
        // volume (flags 0x12), the same sink.
        const char* args[] = {"gst-launch-1.0",  "-q",   "playbin", uri.c_str(), "flags=0x12",
                              audioSink.c_str(), nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "gst-launch-1.0", nullptr, nullptr, const_cast<char* const*>(args),
                         environ) != 0) {
            state.SkipWithError("gst-launch-1.0 could not be started");
            return;
        }
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("gst-launch-1.0 failed");
            return;
        }
        cpu = cpuOf(usage);
    }
    state.counters["cpu_s"] = cpu;
    if (cpu > 0.0 && gOursCpu > 0.0) {
        state.counters["ours_over_gst_launch"] = gOursCpu / cpu;
    }
}

} // namespace

BENCHMARK(BM_OVMediaPlayerPlaysToEnd)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_GstLaunchPlaybinPlaysToEnd)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
