#include "platform/text/Base64.h"

#include <glib.h>

#include <memory>

namespace platform {

namespace {

bool inAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

} // namespace

std::optional<std::string> Base64::decode(std::string_view text) {
    // GLib's decoder skips characters it does not know, which would turn a damaged value
    // into different bytes; check the text first so that only real encodings decode.
    size_t end = text.size();
    size_t padding = 0;
    while (end > 0 && text[end - 1] == '=' && padding < 2) {
        --end;
        ++padding;
    }
    for (size_t i = 0; i < end; ++i) {
        if (!inAlphabet(text[i])) {
            return std::nullopt;
        }
    }
    if (end % 4 == 1 || (padding > 0 && (end + padding) % 4 != 0)) {
        return std::nullopt;
    }
    if (end == 0) {
        return std::string();
    }
    // g_base64_decode wants a NUL-terminated text and drops an unpadded last group, so
    // the padding is written out in full.
    std::string terminated(text.substr(0, end));
    terminated.append((4 - end % 4) % 4, '=');
    gsize length = 0;
    std::unique_ptr<guchar, decltype(&g_free)> bytes(g_base64_decode(terminated.c_str(), &length),
                                                     &g_free);
    if (!bytes) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(bytes.get()), length);
}

std::string Base64::encode(std::string_view bytes) {
    std::unique_ptr<gchar, decltype(&g_free)> text(
        g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size()), &g_free);
    return text ? std::string(text.get()) : std::string();
}

} // namespace platform
