#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace service {

// The workers that serve a listener's connections: a fixed number of threads and a bounded
// queue of accepted connections waiting for one. While connections wait, the servers cut
// the ones that are slow to send their request (see DeadlineStream), so slow clients
// cannot hold every worker. A connection that finds the queue full is refused at once.
class ConnectionPool : public httplib::TaskQueue {
public:
    ConnectionPool(std::size_t workers, std::size_t maximumWaiting);
    ~ConnectionPool() override;
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    void enqueue(std::function<void()> job) override;
    void shutdown() override;

    // True while accepted connections wait for a worker.
    bool crowded() const { return waitingJobs.load() > 0; }
    // True on the accepting thread while it runs a job itself because the queue is full:
    // the job is to close its connection without serving it.
    static bool refusing();
    // On a worker: when the job it runs was queued, i.e. when its connection was accepted.
    static std::chrono::steady_clock::time_point acceptedAt();

private:
    void work();

    const std::size_t maximumWaiting;
    std::mutex mutex;
    std::condition_variable wake;
    struct Job {
        std::function<void()> run;
        std::chrono::steady_clock::time_point queuedAt;
    };
    std::deque<Job> jobs;
    std::atomic<std::size_t> waitingJobs{0};
    bool stopping = false;
    std::vector<std::thread> threads;
};

} // namespace service
