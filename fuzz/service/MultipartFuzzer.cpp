#include "service/Multipart.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The first line is the Content-Type header value, the rest the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t newline = text.find('\n');
    std::string_view contentType = text.substr(0, newline);
    std::string_view body =
        newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    service::Multipart::parse(body, service::Multipart::boundaryOf(contentType));
    return 0;
}
