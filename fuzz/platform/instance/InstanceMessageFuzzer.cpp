// Whatever reaches the running copy's socket, in two pieces, through the real listener on
// the main loop: at most one short line is delivered, and the connection always ends.
#include "platform/instance/SingleInstance.h"
#include "platform/loop/MainLoop.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Holds the per-process temporary folder, the single-instance object living there and the lines
// its listener has delivered.
struct Listener {
    Listener()
        : folder(std::filesystem::temp_directory_path() /
                 ("orvella-fuzz-instance-" + std::to_string(::getpid()))),
          instance((std::filesystem::create_directories(folder), folder)) {
        // If acquiring or listening fails, no later run could test anything, so setup traps at
        // once.
        if (!instance.acquire() ||
            !instance.listen([this](const std::string& m) { messages.push_back(m); })) {
            __builtin_trap();
        }
    }
    std::filesystem::path folder;
    platform::SingleInstance instance;
    std::vector<std::string> messages;
};

int connectTo(const std::filesystem::path& path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copying at most one byte less than sun_path leaves the zeroed last byte, so an over-long
    // path is cut short but stays terminated.
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the listener and its socket persist across runs; only the message list is reset
    // each time.
    static Listener listener;
    listener.messages.clear();
    const int fd = connectTo(listener.instance.socketPath());
    if (fd < 0) {
        __builtin_trap();
    }
    // The first byte picks the first piece's size: with size 10 and data[0] 27, split is 27 % 11 =
    // 5.
    const size_t split = size > 0 ? data[0] % (size + 1) : 0;
    (void)::send(fd, data, split, MSG_DONTWAIT | MSG_NOSIGNAL);
    // A short main-loop run, whose condition never holds, lets the listener read the first piece
    // before the rest arrives.
    platform::MainLoop::runUntil([] { return false; }, 1);
    (void)::send(fd, data + split, size - split, MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    const bool ended = platform::MainLoop::runUntil(
        [fd] {
            char c;
            // After our write side is shut, recv returns 0 only once the listener has closed the
            // connection.
            return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
        },
        platform::SingleInstance::kDeadlineMs * 2);
    ::close(fd);
    // ended is false when the listener never closed the connection within twice its deadline.
    if (!ended || listener.messages.size() > 1) {
        __builtin_trap();
    }
    for (const std::string& message : listener.messages) {
        // Each delivered message must fit within kMaxMessage and contain no newline.
        if (message.size() > platform::SingleInstance::kMaxMessage ||
            message.find('\n') != std::string::npos) {
            __builtin_trap();
        }
    }
    return 0;
}
