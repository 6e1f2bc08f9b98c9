/*
 * Builds and reads registry values as raw little-endian bytes: DWORDs as four bytes, and strings
 * as UTF-16 units followed by one NUL unit. The readers check the type first and give nothing when
 * the value is not of the kind asked for.
 */
#include "platform/registry/RegistryValue.h"

namespace platform {

RegistryValue RegistryValue::fromDWord(uint32_t value) {
    RegistryValue v;
    v.type = DWord;
    // The low byte comes first, so 0x12345678 is stored as 78 56 34 12.
    v.data = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return v;
}

RegistryValue RegistryValue::fromString(std::u16string_view text) {
    RegistryValue v;
    v.type = String;
    // Two bytes are needed for each unit, plus two for the terminating NUL unit.
    v.data.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        v.data.push_back(static_cast<uint8_t>(c));
        v.data.push_back(static_cast<uint8_t>(c >> 8));
    }
    v.data.push_back(0);
    v.data.push_back(0);
    return v;
}

std::optional<uint32_t> RegistryValue::dword() const {
    if (type != DWord || data.size() != 4) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

std::optional<std::u16string> RegistryValue::string() const {
    if (type != String) {
        return std::nullopt;
    }
    std::u16string text;
    // The condition i + 1 < size stops before a lone last byte, so an odd-length value never reads
    // past the end.
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const auto c = static_cast<char16_t>(data[i] | data[i + 1] << 8);
        if (c == u'\0') {
            break;
        }
        text.push_back(c);
    }
    return text;
}

} // namespace platform
