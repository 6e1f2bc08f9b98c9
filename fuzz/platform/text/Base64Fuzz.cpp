// Login cookie values reach the Base64 decoder straight from the network.
#include "platform/text/Base64.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto decoded = platform::Base64::decode(text);
    if (decoded) {
        // Whatever decodes must encode back to the same bytes' canonical form and decode
        // again to the same bytes.
        auto again = platform::Base64::decode(platform::Base64::encode(*decoded));
        if (!again || *again != *decoded) {
            std::abort();
        }
    }
    return 0;
}
