#pragma once

#include <cstdint>
#include <string_view>

namespace service {

// Reads a "Range" request header against a body of known size. Only a single "bytes="
// range is honoured; anything else the server does not understand means the whole body.
class ByteRange {
public:
    enum class Outcome { Whole, Part, Unsatisfiable };
    struct Result {
        Outcome outcome = Outcome::Whole;
        std::uint64_t first = 0; // the first and last byte of the part, inclusive
        std::uint64_t last = 0;
    };

    static Result of(std::string_view header, std::uint64_t size);
};

} // namespace service
