/*
 * Serves test audio over HTTP on a loopback port, using a cpp-httplib server whose listen loop
 * runs on its own thread. All state sits in a heap State, so the handler lambdas can hold a
 * reference to it for the object's whole life. The constructor registers three routes, binds to a
 * free port, starts the thread and waits until the server is running. The destructor stops the
 * server and joins the thread.
 */
#include "tests/support/audio/TestStreamServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <thread>

// Owned through state_, so its address stays fixed while the handlers and the listen thread refer
// to it.
struct TestStreamServer::State {
    std::string audio;
    httplib::Server server;
    std::thread thread;
    // Stays -1 unless binding succeeds; isRunning and url read it.
    int port = -1;
};

TestStreamServer::TestStreamServer(std::string audio) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.audio = std::move(audio);
    s.server.Get("/track.ogg", [&s](const httplib::Request&, httplib::Response& res) {
        // set_content answers Range requests with 206 and the requested part.
        res.set_content(s.audio, "audio/ogg");
    });
    s.server.Get("/page.html", [](const httplib::Request&, httplib::Response& res) {
        std::string page = "<!DOCTYPE html><html><head><title>Not here</title></head><body>";
        for (int i = 0; i < 200; ++i) {
            page += "<p>This is a web page, not a stream.</p>\n";
        }
        page += "</body></html>\n";
        res.set_content(page, "text/html");
    });
    s.server.Get("/truncated.ogg", [&s](const httplib::Request&, httplib::Response& res) {
        const size_t half = s.audio.size() / 2;
        // The announced length is the full size, so a client sees the body end early. With 10000
        // bytes of audio, half is 5000: writes are capped so nothing past byte 5000 is sent.
        res.set_content_provider(s.audio.size(), "audio/ogg",
                                 [&s, half](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // Returning false makes httplib abandon the response at this
                                     // point.
                                     if (offset >= half) {
                                         return false; // drop the connection
                                     }
                                     const size_t n = std::min(length, half - offset);
                                     sink.write(s.audio.data() + offset, n);
                                     return true;
                                 });
    });
    // The system picks a free port here. The thread is started only when binding worked, so a
    // failed server has no thread to join.
    s.port = s.server.bind_to_any_port("127.0.0.1");
    if (s.port > 0) {
        s.thread = std::thread([&s] { s.server.listen_after_bind(); });
        // stop() only reaches a server that is already listening.
        while (!s.server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

TestStreamServer::~TestStreamServer() {
    // stop makes listen_after_bind return, which lets the join below finish.
    state_->server.stop();
    if (state_->thread.joinable()) {
        state_->thread.join();
    }
}

bool TestStreamServer::isRunning() const {
    return state_->port > 0;
}

int TestStreamServer::port() const {
    return state_->port;
}

std::string TestStreamServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(state_->port) + path;
}
