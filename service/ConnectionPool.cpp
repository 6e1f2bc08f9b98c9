/*
 * Runs accepted connections on a fixed set of worker threads fed from a bounded deque under one
 * mutex. enqueue stores each job with the time it was queued and wakes one worker. work pops the
 * job, copies that time into a thread-local for acceptedAt, and runs it outside the lock. When the
 * queue is full or the pool is stopping, enqueue runs the job on the calling thread with the
 * thread-local refusing flag set. shutdown sets stopping, wakes every worker and joins them.
 */
#include "service/ConnectionPool.h"

namespace service {

namespace {

// Thread-local, so the flag set on the accepting thread is never seen by workers running jobs at
// the same moment.
thread_local bool refusingHere = false;
thread_local std::chrono::steady_clock::time_point jobQueuedAt;

} // namespace

ConnectionPool::ConnectionPool(std::size_t workers, std::size_t waiting) : maximumWaiting(waiting) {
    for (std::size_t i = 0; i < workers; ++i) {
        threads.emplace_back([this] { work(); });
    }
}

ConnectionPool::~ConnectionPool() {
    shutdown();
}

bool ConnectionPool::refusing() {
    return refusingHere;
}

std::chrono::steady_clock::time_point ConnectionPool::acceptedAt() {
    return jobQueuedAt;
}

void ConnectionPool::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex);
        if (!stopping && jobs.size() < maximumWaiting) {
            jobs.push_back(Job{std::move(job), std::chrono::steady_clock::now()});
            // Mirrors the queue size in an atomic so crowded() can read it without taking the
            // mutex.
            waitingJobs = jobs.size();
            wake.notify_one();
            return;
        }
    }
    // The job owns the accepted socket and closes it; run it here in refusing mode so
    // that nothing leaks and the client learns at once.
    refusingHere = true;
    jobQueuedAt = std::chrono::steady_clock::now();
    job();
    refusingHere = false;
}

void ConnectionPool::shutdown() {
    {
        std::lock_guard lock(mutex);
        // A second call, such as the destructor after an explicit shutdown, returns here because
        // the threads were already joined and cleared.
        if (stopping && threads.empty()) {
            return;
        }
        stopping = true;
    }
    wake.notify_all();
    for (auto& thread : threads) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    threads.clear();
}

void ConnectionPool::work() {
    while (true) {
        Job job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [this] { return stopping || !jobs.empty(); });
            // A worker returns only once the queue is empty, so jobs queued before stopping are
            // still served.
            if (jobs.empty()) {
                return; // stopping, and every accepted connection has been served
            }
            job = std::move(jobs.front());
            jobs.pop_front();
            waitingJobs = jobs.size();
        }
        jobQueuedAt = job.queuedAt;
        job.run();
    }
}

} // namespace service
