/*
 * Parses the input as a form body and, when it parses, looks up the wstoken field; only crashes
 * count.
 */
#include "service/FormBody.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto pairs = service::FormBody::parse(text);
    if (pairs) {
        service::FormBody::find(*pairs, "wstoken");
    }
    return 0;
}
