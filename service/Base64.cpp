/*
 * Wraps OpenSSL's block coder. encode sizes the output buffer for it. decode first checks the
 * alphabet and the padding placement itself, then removes the zero bytes the block decoder
 * produces for padding.
 */
#include "service/Base64.h"

#include <openssl/evp.h>
#include <vector>

namespace service {

std::string Base64::encode(std::string_view bytes) {
    // Four characters per three input bytes, rounded up, plus one for the terminating NUL the
    // block encoder writes. For example, 5 bytes gives 4 × 2 + 1 = 9.
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    int written = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    if (written < 0) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(written));
}

std::optional<std::string> Base64::decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    if (text.empty()) {
        return std::string();
    }
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        (c >= '0' && c <= '9') || c == '+' || c == '/';
        // "=" is accepted only in the last two positions. In the second-to-last position it is
        // accepted only when the last character is also "=", so a lone "=" followed by a data
        // character is rejected.
        bool padding =
            c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
        if (!alphabet && !padding) {
            return std::nullopt;
        }
    }
    std::vector<unsigned char> out(3 * (text.size() / 4) + 1);
    int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (written < 0) {
        return std::nullopt;
    }
    // For example, 8 characters ending in "==" decode to 6 bytes, which are cut to 4.
    size_t length = static_cast<size_t>(written);
    // The block decoder counts padding as decoded zero bytes.
    if (text.back() == '=') {
        --length;
    }
    if (text.size() >= 2 && text[text.size() - 2] == '=') {
        --length;
    }
    return std::string(reinterpret_cast<const char*>(out.data()), length);
}

} // namespace service
