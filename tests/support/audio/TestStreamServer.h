#pragma once

#include <memory>
#include <string>

// A small HTTP server on 127.0.0.1 for playback tests. It serves:
//   /track.ogg      the audio given at construction (Range requests honoured)
//   /page.html      an HTML page, to stand for a body that is not audio
//   /truncated.ogg  the audio's length announced, but the connection dropped half-way
class TestStreamServer {
public:
    explicit TestStreamServer(std::string audio);
    ~TestStreamServer();
    TestStreamServer(const TestStreamServer&) = delete;
    TestStreamServer& operator=(const TestStreamServer&) = delete;

    bool isRunning() const;
    int port() const;
    // "http://127.0.0.1:<port>" + path.
    std::string url(const std::string& path) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
