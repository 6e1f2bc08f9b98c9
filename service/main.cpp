// orvella-service: the project's own implementation of the Orvella web API.
#include "service/ServiceServer.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <malloc.h>
#include <pthread.h>
#include <string>

namespace {

void usage(std::ostream& out) {
    out << "usage: orvella-service [--data DIR] [--domain D] [--http-port N] [--https-port N]\n"
           "                       [--track-seconds N] [--audio-cache DIR] [--stream-base URL]\n";
}

// The order is XDG_DATA_HOME, then HOME, then a folder relative to the working directory. A
// variable set to an empty value counts as unset.
std::filesystem::path defaultDataFolder() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "orvella-radio" / "service";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "orvella-radio" / "service";
    }
    return "orvella-service-data";
}

// std::stoi skips leading whitespace and throws on text with no digits or beyond the int range.
// The used count rejects trailing text such as "80x". Port 0 is accepted.
bool readPort(const std::string& text, int& port) {
    try {
        size_t used = 0;
        int value = std::stoi(text, &used);
        if (used != text.size() || value < 0 || value > 65535) {
            return false;
        }
        port = value;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv) {
    service::ServiceServer::Options options;
    options.dataFolder = defaultDataFolder();
    // Every option except --help takes exactly one value, consumed by the ++i below.
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        }
        // An option at the end of the line with no value exits with status 2.
        if (i + 1 >= argc) {
            std::cerr << "orvella-service: " << arg << " needs a value\n";
            usage(std::cerr);
            return 2;
        }
        std::string value = argv[++i];
        bool ok = true;
        if (arg == "--data") {
            options.dataFolder = value;
        } else if (arg == "--domain") {
            // The domain must be non-empty and contain no space, slash, colon or comma. It is
            // assigned before the check, but a failure exits below.
            ok = !value.empty() && value.find_first_of(" /:,") == std::string::npos;
            options.domain = value;
        } else if (arg == "--http-port") {
            ok = readPort(value, options.httpPort);
        } else if (arg == "--https-port") {
            ok = readPort(value, options.httpsPort);
        } else if (arg == "--track-seconds") {
            // readPort does the parsing, and the value is then narrowed to 1 through 600.
            ok = readPort(value, options.trackSeconds) && options.trackSeconds >= 1 &&
                 options.trackSeconds <= 600;
        } else if (arg == "--audio-cache") {
            options.audioCache = value;
        } else if (arg == "--stream-base") {
            options.streamBase = value;
        } else {
            std::cerr << "orvella-service: unknown option " << arg << "\n";
            usage(std::cerr);
            return 2;
        }
        if (!ok) {
            std::cerr << "orvella-service: bad value for " << arg << ": " << value << "\n";
            return 2;
        }
    }
    // The path is resolved against the working directory at startup, so later directory changes do
    // not affect it.
    options.dataFolder = std::filesystem::absolute(options.dataFolder);

    // Request bodies of several megabytes come and go on many worker threads. A fixed
    // threshold keeps such blocks in their own mappings, returned to the system when
    // freed; glibc would otherwise raise the threshold after the first few and keep the
    // freed memory in per-thread heaps for good.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);

    // Signals are taken by this thread alone, with sigwait, so the listener threads
    // created below never see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The mask is set before the server creates any thread, and new threads inherit it. A failure
    // exits with status 1 before any server exists.
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) {
        std::cerr << "orvella-service: cannot block signals\n";
        return 1;
    }
    // With SIGPIPE ignored, writing to a socket the peer has closed returns an error instead of
    // ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    std::string error;
    auto server = service::ServiceServer::create(options, error);
    if (!server) {
        std::cerr << "orvella-service: " << error << "\n";
        return 1;
    }
    server->start();
    // Standard output carries only these two KEY=value lines, and std::endl flushes them. Every
    // other message goes to standard error.
    std::cout << "ORVELLA_CONNECT_TO=" << server->connectTo() << "\n"
              << "ORVELLA_CA_FILE=" << server->caFile().string() << std::endl;
    std::cerr << "orvella-service: listening on http://127.0.0.1:" << server->httpPort()
              << " and https://127.0.0.1:" << server->httpsPort() << " for " << options.domain
              << "\n";

    int received = 0;
    // This waits until SIGINT or SIGTERM arrives, then stops the server and exits with status 0.
    sigwait(&signals, &received);
    std::cerr << "orvella-service: stopping (signal " << received << ")\n";
    server->stop();
    return 0;
}
