#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class File;

// One exchange as the connection layer describes it. The URL that goes on the wire is
// composed from scheme, host, port and path; path is the object path with its query
// ("wsv1/x?a=b" or "/wsv1/x?a=b").
struct HttpRequest {
    enum class Body {
        Keep,    // the body is kept in memory, up to kMaxBodyBytes
        ToFile,  // the body is written to file as it arrives (discarded when file is null)
        Discard, // the body is read and dropped
    };

    bool https = false;
    std::string host;
    uint16_t port = 80;
    std::string path;
    bool post = false;
    std::string body;
    // Complete header lines without their line ends ("Name: value").
    std::vector<std::string> headerLines;
    // Names of header lines that carry credentials: they go only to host. A redirect to
    // another host is followed without them (libcurl itself would send every custom
    // header to any host a redirect names).
    std::vector<std::string> credentialHeaders;
    std::string userAgent;

    Body bodyHandling = Body::Keep;
    File* file = nullptr;
    // When set and it becomes true, the exchange ends as soon as possible (cancelled).
    const std::atomic<bool>* abort = nullptr;

    // A body kept in memory never grows past this: a larger answer ends the exchange as a
    // failure instead of exhausting memory.
    static constexpr size_t kMaxBodyBytes = 16u << 20;
};

// What came of one exchange.
struct HttpResponse {
    // True when a complete response arrived (whatever its status code).
    bool received = false;
    uint32_t status = 0;
    std::string body;
    // The body length the response announced (Content-Length); -1 when it announced none.
    int64_t announcedLength = -1;
    // When nothing was received: the platform's internet error number (see HttpError).
    uint32_t error = 0;
    // A human-readable reason, for the log.
    std::string detail;
};

} // namespace platform
