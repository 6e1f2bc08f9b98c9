/*
 * Splits the header at each ";", cuts each item at its first "=", trims both sides and drops one
 * pair of enclosing quotes from the value. Example: ` a = "x=1" ; b` gives a → x=1, and b is
 * skipped for lacking "=".
 */
#include "service/CookieHeader.h"

#include "service/HeaderText.h"

namespace service {

std::map<std::string, std::string> CookieHeader::parse(std::string_view header) {
    std::map<std::string, std::string> cookies;
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find(';', start);
        if (end == std::string_view::npos) {
            end = header.size();
        }
        std::string_view item = header.substr(start, end - start);
        size_t equals = item.find('=');
        if (equals != std::string_view::npos) {
            std::string_view name = HeaderText::trim(item.substr(0, equals));
            std::string_view value = HeaderText::trim(item.substr(equals + 1));
            // A lone quote (size 1) is kept as it is; only a matching pair is removed.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            if (!name.empty()) {
                // emplace leaves an existing entry alone, which is how the first value of a
                // repeated name wins.
                cookies.emplace(std::string(name), std::string(value));
            }
        }
        start = end + 1;
    }
    return cookies;
}

} // namespace service
