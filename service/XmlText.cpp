/*
 * Writes XML fragments as strings: escaped text, the declaration line, name="value" attributes,
 * and the Response envelope used by service answers. Each envelope is stamped with the current
 * server time in milliseconds since the epoch.
 */
#include "service/XmlText.h"

#include <chrono>

namespace service {

std::string XmlText::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Escaping works byte by byte. Non-ASCII UTF-8 bytes pass through unchanged, and all five
    // predefined entities are replaced, so the output fits in element content and in quoted
    // attributes.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string XmlText::declaration() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
}

std::string XmlText::attribute(std::string_view name, std::string_view value) {
    std::string out = " ";
    out += name;
    out += "=\"";
    out += escape(value);
    out += '"';
    return out;
}

std::string XmlText::envelope(int code, std::string_view msg, std::string_view inner,
                              std::string_view extraAttributes) {
    std::string out = declaration();
    out += "<Response";
    // Only 200 is "ok"; every other code, 0 included, is "fail".
    out += attribute("status", code == 200 ? "ok" : "fail");
    out += attribute("code", std::to_string(code));
    out += attribute("msg", msg);
    out += attribute("stime", serverTime());
    // extraAttributes is appended unescaped, so it must begin with a space and be escaped already.
    out += extraAttributes;
    // An empty inner part gives a self-closing element.
    if (inner.empty()) {
        out += "/>\n";
    } else {
        out += ">";
        out += inner;
        out += "</Response>\n";
    }
    return out;
}

std::string XmlText::serverTime() {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

} // namespace service
