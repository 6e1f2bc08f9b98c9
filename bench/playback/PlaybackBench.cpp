// CPU time of playing a 30 s Ogg Vorbis stream to its end: the client's player beside
// gst-launch-1.0's playbin on the same stream, with the same sink, in the same run. Both
// keep real time (the sink syncs to the clock), so each run takes about 30 s of wall time.
// The stream server runs in a process of its own, so that its work is counted on neither
// side; each side runs several times, and the ratio of the medians is printed at the end.
#include "foundation/OVInteger.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "platform/loop/MainLoop.h"
#include "platform/loop/Timer.h"
#include "playback/OVMediaPlayer.h"
#include "tests/support/audio/TestAudio.h"
#include "tests/support/audio/TestStreamServer.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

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

// The address of the stream, served by a child process started before anything else.
std::string gStreamUrl;
std::vector<double> gOurs;
std::vector<double> gTheirs;

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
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
        if (!ended && state != nullptr && static_cast<OVInteger*>(state)->intValue() == 8) {
            ended = true;
            platform::MainLoop::quit();
        }
    }
    bool ended = false;
};

void BM_OVMediaPlayerPlaysToEnd(benchmark::State& state) {
    sink();
    const std::string& url = gStreamUrl;
    double cpu = 0.0;
    for (auto _ : state) {
        auto player = OVMake<OVMediaPlayer>();
        EndWatcher watcher;
        const double before = selfCpu();
        player->play(OVString::fromNarrow(url).get());
        // The loop sleeps until the player has something to say: a wait that looked at the
        // clock every few milliseconds would add its own wake-ups to our side.
        platform::Timer deadline;
        deadline.start(
            static_cast<unsigned>(kStreamSeconds * 3000), [] { platform::MainLoop::quit(); },
            false);
        platform::MainLoop::run();
        const bool ended = watcher.ended;
        cpu = selfCpu() - before;
        player->shutdown();
        if (!ended) {
            state.SkipWithError("the stream did not end");
            return;
        }
    }
    gOurs.push_back(cpu);
    state.counters["cpu_s"] = cpu;
}

void BM_GstLaunchPlaybinPlaysToEnd(benchmark::State& state) {
    const std::string uri = "uri=" + gStreamUrl;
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
    gTheirs.push_back(cpu);
    state.counters["cpu_s"] = cpu;
}

} // namespace

BENCHMARK(BM_OVMediaPlayerPlaysToEnd)->Iterations(1)->Repetitions(5)->Unit(benchmark::kSecond);
BENCHMARK(BM_GstLaunchPlaybinPlaysToEnd)->Iterations(1)->Repetitions(5)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    // The server first, in a child process, before this process starts any thread.
    int channel[2];
    if (pipe(channel) != 0) {
        return 1;
    }
    const pid_t server = fork();
    if (server == 0) {
        close(channel[0]);
        TestStreamServer stream(TestAudio::oggVorbis(kStreamSeconds));
        const std::string url = stream.isRunning() ? stream.url("/track.ogg") : std::string();
        (void)!write(channel[1], url.data(), url.size());
        close(channel[1]);
        pause(); // until the parent ends it
        _exit(0);
    }
    close(channel[1]);
    char buffer[256];
    ssize_t n = read(channel[0], buffer, sizeof buffer);
    close(channel[0]);
    if (n <= 0) {
        std::fprintf(stderr, "the stream server did not start\n");
        return 1;
    }
    gStreamUrl.assign(buffer, static_cast<size_t>(n));

    // The two sides take turns in a shuffled order, so a slow spell of the machine does not
    // fall on one side only.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    if (!gOurs.empty() && !gTheirs.empty() && median(gTheirs) > 0.0) {
        std::printf("CPU medians: ours %.3f s, gst-launch %.3f s, ours/gst-launch %.3f (%zu and "
                    "%zu runs)\n",
                    median(gOurs), median(gTheirs), median(gOurs) / median(gTheirs), gOurs.size(),
                    gTheirs.size());
    }
    return 0;
}
