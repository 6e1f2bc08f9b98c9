#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace service {

// Reads a multipart/form-data body. The body must use the boundary its Content-Type
// header names and must end with the closing delimiter; anything else is refused whole.
class Multipart {
public:
    struct Part {
        std::string name;
        std::string fileName;
        std::string contentType;
        std::string data;
    };

    struct Result {
        std::vector<Part> parts;
        std::string error; // empty on success
        bool ok() const { return error.empty(); }
    };

    // The boundary parameter of a Content-Type header value ("" when there is none).
    static std::string boundaryOf(std::string_view contentType);

    static Result parse(std::string_view body, std::string_view boundary);

    static const Part* find(const std::vector<Part>& parts, std::string_view name);
};

} // namespace service
