// 1,000 small loopback requests through OVURLConnection (worker thread, notification
// hand-over, main-thread callback), one after the other, beside a bare libcurl loop that
// reuses one easy handle for the same 1,000 requests to the same server.
//
// The server keeps each connection alive for up to 100,000 requests (1 s idle): both
// sides then reuse one connection, so the difference is our per-request overhead, not
// connection set-up. Each benchmark's label says so.
//
// Each runs twice: free to use every CPU (one_cpu:0), and with every thread of the
// process held on one CPU (one_cpu:1). On a small virtual machine, waking a thread on a
// CPU that sleeps costs tens of microseconds, and whether a request's threads share a
// CPU is the kernel's choice from run to run: the bare loop alone then takes anything
// from about 20 to 100 us a request. On one CPU a hand-over is only a switch between
// threads, so that run gives the steady figure of what our code adds. The per-request
// median and 90th percentile (p50_us, p90_us) show which way a run went.

#include "net/OVURLConnection.h"
#include "platform/http/HttpSession.h"
#include "platform/loop/MainLoop.h"
#include "tests/support/LoopbackServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <glib.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRequests = 1000;
constexpr int kKeepAliveRequests = 100000;
constexpr const char* kServerLabel = "server keep-alive: 100000 requests, 1 s idle";

LoopbackServer& server() {
    static LoopbackServer instance;
    static const bool started = [] {
        instance.setKeepAlive(true);
        instance.server().set_keep_alive_max_count(kKeepAliveRequests);
        instance.server().Get("/small", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<Response status=\"ok\" code=\"200\"/>", "text/xml");
        });
        if (!instance.start()) {
            std::abort();
        }
        std::string route = "www.orvella.localhost:80:127.0.0.1:" + std::to_string(instance.port());
        setenv("ORVELLA_CONNECT_TO", route.c_str(), 1);
        return true;
    }();
    (void)started;
    return instance;
}

// When asked, holds every thread of the process on the first CPU it may use while it
// lives, then gives them all back the CPUs the process had. Threads started meanwhile
// inherit the one CPU from their creator and are given back too.
class OnOneCpu {
public:
    explicit OnOneCpu(bool wanted) {
        if (!wanted || sched_getaffinity(0, sizeof original_, &original_) != 0) {
            return;
        }
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &original_)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        active_ = setForEveryThread(one);
    }
    ~OnOneCpu() {
        if (active_) {
            setForEveryThread(original_);
        }
    }
    OnOneCpu(const OnOneCpu&) = delete;
    OnOneCpu& operator=(const OnOneCpu&) = delete;

private:
    static bool setForEveryThread(const cpu_set_t& set) {
        std::error_code error;
        bool all = true;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
            pid_t thread = static_cast<pid_t>(std::atol(entry.path().filename().c_str()));
            all = sched_setaffinity(thread, sizeof set, &set) == 0 && all;
        }
        return !error && all;
    }

    cpu_set_t original_{};
    bool active_ = false;
};

// Wall time of each request, reported as the run's median and 90th percentile.
class Latencies {
public:
    using Clock = std::chrono::steady_clock;
    void add(Clock::time_point start) {
        samples_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    void report(benchmark::State& state) {
        if (samples_.empty()) {
            return;
        }
        std::sort(samples_.begin(), samples_.end());
        state.counters["p50_us"] = samples_[samples_.size() / 2];
        state.counters["p90_us"] = samples_[samples_.size() * 9 / 10];
    }

private:
    std::vector<double> samples_;
};

class Counter : public OVURLConnectionDelegate {
public:
    int done = 0;
    int failed = 0;
    void onText(const char16_t*, uint32_t status, OVObject*) {
        ++done;
        failed += status != 200;
    }
    void onError(uint32_t, OVObject*) {
        ++done;
        ++failed;
    }
};

// kRequests requests one after the other, each started when the previous one's callback
// has run, as the client chains its requests. False when one could not be started.
bool runRequests(benchmark::State& state, const OVString* url, const OVString* host,
                 const OVString* path, Counter& counter) {
    OVURLConnection* connection = OVURLConnection::instance();
    Latencies latencies;
    for (auto _ : state) {
        counter.done = 0;
        for (int i = 0; i < kRequests; ++i) {
            auto start = Latencies::Clock::now();
            if (!connection->getText(url, host, path, nullptr, nullptr, OVURLConnection::SchemeHTTP,
                                     nullptr, &counter, OVURLConnection::callback(&Counter::onText),
                                     OVURLConnection::callback(&Counter::onError))) {
                state.SkipWithError("a request could not be started");
                return false;
            }
            platform::MainLoop::runUntil([&] { return counter.done == i + 1; }, 30000);
            latencies.add(start);
        }
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
    latencies.report(state);
    return true;
}

void BM_OVURLConnection_1000(benchmark::State& state) {
    OnOneCpu onOneCpu(state.range(0) != 0);
    server();
    auto url = OVString::copy(u"http://www.orvella.localhost/small");
    auto host = OVString::copy(u"www.orvella.localhost");
    auto path = OVString::copy(u"small");
    Counter counter;
    if (runRequests(state, url.get(), host.get(), path.get(), counter) && counter.failed != 0) {
        state.SkipWithError("requests failed");
    }
    state.SetLabel(kServerLabel);
}

// The same path with nothing to fetch (an empty address ends the exchange at once): the
// two hops, main thread to worker and back through the notification hand-over, with the
// dispatch to the delegate, and no exchange at all.
void BM_OVURLConnectionHopsOnly_1000(benchmark::State& state) {
    OnOneCpu onOneCpu(state.range(0) != 0);
    auto empty = OVString::copy(u"");
    Counter counter;
    runRequests(state, empty.get(), empty.get(), empty.get(), counter);
}

// The floor of those two hops with the raw primitives: the main thread wakes a waiting
// thread through a futex (std::atomic wait and notify), and that thread wakes the GLib
// loop the main thread sleeps in (g_main_context_wakeup) after setting a flag.
void BM_BareThreadRoundTrip_1000(benchmark::State& state) {
    OnOneCpu onOneCpu(state.range(0) != 0);
    GMainContext* context = g_main_context_default();
    std::atomic<int> asked{0};
    std::atomic<int> answered{0};
    std::thread worker([&] {
        int seen = 0;
        for (;;) {
            asked.wait(seen);
            seen = asked.load();
            if (seen < 0) {
                return;
            }
            answered.store(seen);
            g_main_context_wakeup(context);
        }
    });
    int sequence = 0;
    Latencies latencies;
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            auto start = Latencies::Clock::now();
            ++sequence;
            asked.store(sequence);
            asked.notify_one();
            while (answered.load() != sequence) {
                g_main_context_iteration(context, TRUE);
            }
            latencies.add(start);
        }
    }
    asked.store(-1);
    asked.notify_one();
    worker.join();
    state.SetItemsProcessed(state.iterations() * kRequests);
    latencies.report(state);
}

// The platform session alone, on the calling thread: what the exchange itself costs with
// our options (cookies, progress, header reading), before the worker and the hand-over.
void BM_HttpSessionAlone_1000(benchmark::State& state) {
    OnOneCpu onOneCpu(state.range(0) != 0);
    server();
    platform::HttpSession session;
    platform::HttpRequest request;
    request.host = "www.orvella.localhost";
    request.path = "small";
    request.userAgent = "bench";
    int failed = 0;
    Latencies latencies;
    for (auto _ : state) {
        for (int i = 0; i < kRequests; ++i) {
            auto start = Latencies::Clock::now();
            platform::HttpResponse response = session.perform(request);
            failed += !response.received || response.status != 200;
            latencies.add(start);
        }
    }
    if (failed != 0) {
        state.SkipWithError("requests failed");
    }
    state.SetItemsProcessed(state.iterations() * kRequests);
    latencies.report(state);
    state.SetLabel(kServerLabel);
}

size_t keep(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

void BM_BareLibcurl_1000(benchmark::State& state) {
    OnOneCpu onOneCpu(state.range(0) != 0);
    server();
    CURL* handle = curl_easy_init();
    curl_slist* connectTo = curl_slist_append(nullptr, std::getenv("ORVELLA_CONNECT_TO"));
    std::string body;
    bool ok =
        handle != nullptr && connectTo != nullptr &&
        curl_easy_setopt(handle, CURLOPT_URL, "http://www.orvella.localhost/small") == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_CONNECT_TO, connectTo) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &keep) == CURLE_OK &&
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body) == CURLE_OK;
    if (!ok) {
        state.SkipWithError("libcurl set-up failed");
    }
    int failed = 0;
    Latencies latencies;
    for (auto _ : state) {
        for (int i = 0; i < kRequests && ok; ++i) {
            auto start = Latencies::Clock::now();
            body.clear();
            failed += curl_easy_perform(handle) != CURLE_OK;
            latencies.add(start);
        }
    }
    if (failed != 0) {
        state.SkipWithError("requests failed");
    }
    curl_slist_free_all(connectTo);
    curl_easy_cleanup(handle);
    state.SetItemsProcessed(state.iterations() * kRequests);
    latencies.report(state);
    state.SetLabel(kServerLabel);
}

// Each free to use every CPU (one_cpu:0) and held on one (one_cpu:1).
void bothPlacements(benchmark::internal::Benchmark* run) {
    run->ArgName("one_cpu")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
}

} // namespace

BENCHMARK(BM_OVURLConnection_1000)->Apply(bothPlacements);
BENCHMARK(BM_OVURLConnectionHopsOnly_1000)->Apply(bothPlacements);
BENCHMARK(BM_BareThreadRoundTrip_1000)->Apply(bothPlacements);
BENCHMARK(BM_HttpSessionAlone_1000)->Apply(bothPlacements);
BENCHMARK(BM_BareLibcurl_1000)->Apply(bothPlacements);

BENCHMARK_MAIN();
