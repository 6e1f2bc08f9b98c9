/*
 * Trims blanks and lowers letter case for header and body parsing. trim only narrows the view it
 * is given, so its result points into the caller's text, while lower copies into a new string.
 */
#include "service/HeaderText.h"

#include <algorithm>
#include <cctype>

namespace service {

std::string_view HeaderText::trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string HeaderText::lower(std::string_view text) {
    std::string out(text);
    // std::tolower is given each byte as unsigned char, the range it requires, and bytes outside
    // ASCII letters are returned unchanged.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace service
