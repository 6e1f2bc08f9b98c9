/*
 * Turns UTF-16 key paths and value names into the UTF-8 forms the registry keeps and compares.
 * keyPath and valueName check length and NULs before converting, fold gives the case-insensitive
 * comparison form, and parent works on a path that keyPath has already normalised.
 */
#include "platform/registry/RegistryName.h"

#include "platform/text/TextCodec.h"

#include <glib.h>

namespace platform {

std::optional<std::string> RegistryName::keyPath(std::u16string_view path) {
    // The limit counts UTF-16 units before empty pieces are dropped, so a path padded with extra
    // backslashes can fail even though its normalised form is short.
    if (path.size() > kMaxKeyPathLength || path.find(u'\0') != std::u16string_view::npos) {
        return std::nullopt;
    }
    std::u16string normal;
    size_t start = 0;
    // Using <= runs the loop once more after the last backslash, so a trailing piece is kept. For
    // example, "\A\\B\" splits into "", "A", "", "B", "" and gives "A\B"; an empty path gives an
    // empty result.
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos) {
            end = path.size();
        }
        if (end > start) {
            if (!normal.empty()) {
                normal.push_back(u'\\');
            }
            normal.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return TextCodec::utf16ToUtf8(normal);
}

std::optional<std::string> RegistryName::valueName(std::u16string_view name) {
    if (name.size() > kMaxValueNameLength || name.find(u'\0') != std::u16string_view::npos) {
        return std::nullopt;
    }
    return TextCodec::utf16ToUtf8(name);
}

std::string RegistryName::fold(std::string_view utf8) {
    // The text has been through the codec, so it is valid UTF-8.
    gchar* folded = g_utf8_casefold(utf8.data(), static_cast<gssize>(utf8.size()));
    // When GLib gives no folded text, the input is used unchanged.
    std::string result = folded != nullptr ? folded : std::string(utf8);
    g_free(folded);
    return result;
}

std::string RegistryName::parent(std::string_view normalised) {
    // For example, "A\B\C" gives "A\B", and "A" has no backslash and gives an empty string.
    const size_t slash = normalised.rfind('\\');
    return slash == std::string_view::npos ? std::string()
                                           : std::string(normalised.substr(0, slash));
}

} // namespace platform
