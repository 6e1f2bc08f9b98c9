#include "platform/html/HtmlSourceBound.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace platform {
namespace {

bool isOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that never have content.
bool isVoid(std::string_view n) {
    return isOneOf(n, {"area",  "base",     "br",      "col",   "embed", "hr",      "img",
                       "input", "keygen",   "link",    "meta",  "param", "source",  "track",
                       "wbr",   "basefont", "bgsound", "frame", "image", "isindex", "spacer"});
}

// Elements whose content is text up to their own end tag.
bool isRawText(std::string_view n) {
    return isOneOf(n, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed",
                       "noframes", "plaintext", "noscript"});
}

// Elements the parser closes implicitly (end tags that may be left out).
bool isImplied(std::string_view n) {
    return isOneOf(n, {"p", "li", "dt", "dd", "option", "optgroup", "td", "th", "tr", "tbody",
                       "thead", "tfoot", "caption", "colgroup", "rb", "rp", "rt", "rtc"});
}

// Formatting elements: the parser may re-open them after they were closed by another
// element's end tag.
bool isFormatting(std::string_view n) {
    return isOneOf(n, {"a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike",
                       "strong", "tt", "u"});
}

// What an opening tag closes when it is at the top of the stack.
bool closesOnOpen(std::string_view opening, std::string_view top) {
    if (opening == "p" || opening == "option") {
        return top == opening;
    }
    if (opening == "li") {
        return top == "li" || top == "p";
    }
    if (opening == "dt" || opening == "dd") {
        return top == "dt" || top == "dd" || top == "p";
    }
    if (opening == "td" || opening == "th") {
        return top == "td" || top == "th";
    }
    if (opening == "tr") {
        return top == "td" || top == "th" || top == "tr";
    }
    if (opening == "tbody" || opening == "thead" || opening == "tfoot") {
        return isOneOf(top, {"td", "th", "tr", "tbody", "thead", "tfoot"});
    }
    return false;
}

bool sameLetter(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

bool equalsInsensitive(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), sameLetter);
}

size_t findInsensitive(std::string_view text, std::string_view what, size_t from) {
    auto it = std::search(text.begin() + long(std::min(from, text.size())), text.end(),
                          what.begin(), what.end(), sameLetter);
    return it == text.end() ? std::string_view::npos : size_t(it - text.begin());
}

} // namespace

std::string_view HtmlSourceBound::limitDepth(std::string_view s, size_t maxDepth,
                                             size_t maxTables) {
    std::vector<std::string> stack;
    // A table brings the body and row elements the parser inserts around its cells.
    size_t tables = 0;
    // Formatting elements closed by another element's end tag: the parser may open
    // them again, each once, so they count toward the depth until their own end tag.
    size_t lingering = 0;
    size_t i = 0;
    while (i < s.size()) {
        size_t lt = s.find('<', i);
        if (lt == std::string_view::npos || lt + 1 >= s.size()) {
            break;
        }
        if (s.compare(lt, 4, "<!--") == 0) {
            size_t end = s.find("-->", lt + 4);
            i = end == std::string_view::npos ? s.size() : end + 3;
            continue;
        }
        bool closing = s[lt + 1] == '/';
        size_t nameStart = lt + (closing ? 2 : 1);
        if (nameStart >= s.size() || !std::isalpha(static_cast<unsigned char>(s[nameStart]))) {
            i = lt + 1;
            continue;
        }
        size_t nameEnd = nameStart;
        std::string name;
        while (nameEnd < s.size() && !std::isspace(static_cast<unsigned char>(s[nameEnd])) &&
               s[nameEnd] != '>' && s[nameEnd] != '/') {
            name += char(std::tolower(static_cast<unsigned char>(s[nameEnd])));
            ++nameEnd;
        }
        size_t gt = s.find('>', nameEnd);
        size_t next = gt == std::string_view::npos ? s.size() : gt + 1;
        if (closing) {
            auto found = std::find(stack.rbegin(), stack.rend(), name);
            bool poppable = found != stack.rend();
            for (auto it = stack.rbegin(); poppable && it != found; ++it) {
                poppable = isImplied(*it) || isFormatting(*it) || name == "table";
            }
            if (poppable) {
                for (auto it = stack.rbegin(); it != found; ++it) {
                    if (isFormatting(*it)) {
                        ++lingering;
                    }
                }
                size_t keep = size_t(stack.rend() - found) - 1;
                tables -= size_t(std::count(stack.begin() + long(keep), stack.end(), "table"));
                stack.resize(keep);
            } else if (isFormatting(name) && lingering > 0) {
                --lingering;
            }
            i = next;
            continue;
        }
        if (isRawText(name)) {
            size_t end = findInsensitive(s, "</" + name, next);
            i = end == std::string_view::npos ? s.size() : end;
            continue;
        }
        // A "/>" does not end an HTML element (only void ones have no content anyway).
        if (!isVoid(name)) {
            while (!stack.empty() && closesOnOpen(name, stack.back())) {
                tables -= stack.back() == "table" ? 1 : 0;
                stack.pop_back();
            }
            tables += name == "table" ? 1 : 0;
            stack.push_back(std::move(name));
            // Three for the html, head and body elements the parser adds.
            if (stack.size() + 2 * tables + lingering + 3 > maxDepth || tables > maxTables) {
                return s.substr(0, lt);
            }
        }
        i = next;
    }
    return s;
}

bool HtmlSourceBound::capSpans(std::string& s, size_t maxSpan) {
    const std::string cap = std::to_string(maxSpan);
    bool changed = false;
    size_t i = 0;
    while ((i = s.find('<', i)) != std::string::npos) {
        size_t end = s.find('>', i);
        if (end == std::string::npos) {
            end = s.size();
        }
        // Attribute names start after a space, a quote or a slash inside the tag.
        for (size_t at = i + 1; at + 7 < end; ++at) {
            char before = s[at - 1];
            bool boundary = std::isspace(static_cast<unsigned char>(before)) || before == '"' ||
                            before == '\'' || before == '/';
            std::string_view name = std::string_view(s).substr(at, 7);
            if (!boundary ||
                (!equalsInsensitive(name, "colspan") && !equalsInsensitive(name, "rowspan"))) {
                continue;
            }
            size_t p = at + 7;
            while (p < end && std::isspace(static_cast<unsigned char>(s[p]))) {
                ++p;
            }
            if (p >= end || s[p] != '=') {
                continue;
            }
            ++p;
            while (p < end && (std::isspace(static_cast<unsigned char>(s[p])) || s[p] == '"' ||
                               s[p] == '\'' || s[p] == '+')) {
                ++p;
            }
            size_t digits = p;
            while (p < end && std::isdigit(static_cast<unsigned char>(s[p]))) {
                ++p;
            }
            // Compared as text: any number of digits, leading zeros aside.
            size_t first = s.find_first_not_of('0', digits);
            first = first == std::string::npos || first > p ? p : first;
            std::string_view value(s.data() + first, p - first);
            bool tooBig = value.size() > cap.size() || (value.size() == cap.size() && value > cap);
            if (tooBig) {
                s.replace(digits, p - digits, cap);
                end = end - (p - digits) + cap.size();
                changed = true;
            }
            at = digits;
        }
        i = end;
    }
    return changed;
}

} // namespace platform
