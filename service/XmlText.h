#pragma once

#include <string>
#include <string_view>

namespace service {

// Building blocks of the XML documents the service writes.
class XmlText {
public:
    // Escapes text for use in element content and in double-quoted attribute values.
    static std::string escape(std::string_view text);

    // The declaration line every document starts with.
    static std::string declaration();

    // attribute(name, value) gives ` name="value"` with the value escaped.
    static std::string attribute(std::string_view name, std::string_view value);

    // A "Response" envelope around `inner`; the status is "ok" for code 200, else "fail".
    static std::string envelope(int code, std::string_view msg, std::string_view inner = {},
                                std::string_view extraAttributes = {});

    // The server time attribute value: milliseconds since the epoch.
    static std::string serverTime();
};

} // namespace service
