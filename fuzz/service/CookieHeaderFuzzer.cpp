/*
 * Parses the input as a Cookie header and Base64-decodes the value of a cookie named A when there
 * is one; the results are dropped, so only crashes count.
 */
#include "service/Base64.h"
#include "service/CookieHeader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto cookies = service::CookieHeader::parse(text);
    auto it = cookies.find("A");
    if (it != cookies.end()) {
        service::Base64::decode(it->second);
    }
    return 0;
}
