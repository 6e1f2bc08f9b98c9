/*
 * Turns a single "bytes=first-last", "bytes=first-" or "bytes=-count" header into inclusive byte
 * positions clamped to the body size, or into Unsatisfiable. A missing prefix, several ranges, or
 * text without a dash leaves the default, Whole.
 */
#include "service/ByteRange.h"

#include "service/ServiceContext.h"

#include <algorithm>
#include <string>

namespace service {

ByteRange::Result ByteRange::of(std::string_view header, std::uint64_t size) {
    constexpr std::string_view prefix = "bytes=";
    Result result;
    // A comma means several ranges, which are served as the whole body.
    if (header.substr(0, prefix.size()) != prefix || header.find(',') != std::string_view::npos) {
        return result;
    }
    std::string_view rangeText = header.substr(prefix.size());
    const size_t dash = rangeText.find('-');
    if (dash == std::string_view::npos) {
        return result;
    }
    // Whole decimal numbers of at most 18 digits, so never negative and never overflowing.
    auto first = ServiceContext::number(std::string(rangeText.substr(0, dash)));
    auto last = ServiceContext::number(std::string(rangeText.substr(dash + 1)));
    if ((first && *first < 0) || (last && *last < 0)) {
        return result;
    }
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    // A suffix range: for a size of 1000, "bytes=-200" gives 800 to 999. A count larger than the
    // size starts at byte 0.
    if (!first && last) { // the final n bytes
        const auto count = static_cast<std::uint64_t>(*last);
        if (count == 0 || size == 0) {
            result.outcome = Outcome::Unsatisfiable;
            return result;
        }
        from = size - std::min(size, count);
        to = size - 1;
    } else if (first) {
        from = static_cast<std::uint64_t>(*first);
        if (from >= size) {
            result.outcome = Outcome::Unsatisfiable;
            return result;
        }
        // The end is clamped to the last byte: "bytes=900-5000" on 1000 bytes gives 900 to 999.
        // "bytes=1000-" was already rejected above.
        to = last ? std::min(static_cast<std::uint64_t>(*last), size - 1) : size - 1;
    } else {
        return result;
    }
    // For example, "bytes=5-3" is rejected here.
    if (from > to) {
        result.outcome = Outcome::Unsatisfiable;
        return result;
    }
    result.outcome = Outcome::Part;
    result.first = from;
    result.last = to;
    return result;
}

} // namespace service
