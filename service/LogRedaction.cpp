/*
 * Copies a request target for logging, keeping everything up to and including the '?'. The query
 * is split on '&', and each name=value pair whose name isSecret keeps its name and '=' but gets
 * "***" as its value. Every other pair, empty pairs included, is copied unchanged and in order.
 */
#include "service/LogRedaction.h"

#include "service/HeaderText.h"

namespace service {

bool LogRedaction::isSecret(std::string_view name) {
    const std::string key = HeaderText::lower(name);
    // The name is lower-cased only, not trimmed or percent-decoded, so "PW" matches but "%70w"
    // does not.
    return key == "pw" || key == "password" || key == "wstoken" || key == "token";
}

std::string LogRedaction::target(std::string_view target) {
    const size_t question = target.find('?');
    if (question == std::string_view::npos) {
        return std::string(target);
    }
    std::string out(target.substr(0, question + 1));
    std::string_view query = target.substr(question + 1);
    bool first = true;
    while (true) {
        const size_t amp = query.find('&');
        std::string_view pair = query.substr(0, amp);
        if (!first) {
            out += '&';
        }
        first = false;
        const size_t equals = pair.find('=');
        // A pair without '=' is copied as is, even when its name is secret. For example,
        // "/a?x=1&Token=abc" gives "/a?x=1&Token=***".
        if (equals != std::string_view::npos && isSecret(pair.substr(0, equals))) {
            out += pair.substr(0, equals + 1);
            out += "***";
        } else {
            out += pair;
        }
        if (amp == std::string_view::npos) {
            break;
        }
        query = query.substr(amp + 1);
    }
    return out;
}

} // namespace service
