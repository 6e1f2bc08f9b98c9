#include "service/ServiceContext.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Numbers from a query: whole decimal digits only, and in range when a range is asked for.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto any = service::ServiceContext::number(text);
    auto seconds =
        service::ServiceContext::numberIn(text, 0, service::ServiceContext::maximumReportedSeconds);
    if (seconds) {
        if (!any || *any != *seconds || *seconds < 0 ||
            *seconds > service::ServiceContext::maximumReportedSeconds) {
            __builtin_trap();
        }
        for (char c : text) {
            if (c < '0' || c > '9') {
                __builtin_trap();
            }
        }
    }
    return 0;
}
