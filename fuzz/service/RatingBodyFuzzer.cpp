/*
 * Feeds the same bytes to both the SimpleXml and the RatingBody parsers; only crashes count.
 */
#include "service/RatingBody.h"
#include "service/SimpleXml.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    service::SimpleXml::parse(text);
    service::RatingBody::parse(text);
    return 0;
}
