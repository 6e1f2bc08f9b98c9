#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The two registry roots the client uses.
enum class RegistryRoot : uint32_t {
    CurrentUser = 1,
    LocalMachine = 2,
};

// Results of registry operations, numbered as the registry has always numbered them.
struct RegistryStatus {
    static constexpr long Success = 0;
    static constexpr long NotFound = 2;
    // The database is held by someone else (locked) or may not be written.
    static constexpr long AccessDenied = 5;
    static constexpr long InvalidParameter = 87;
    // The database is missing, cannot be opened, or was found damaged.
    static constexpr long BadDatabase = 1009;
};

// One stored value: its type and its raw bytes, exactly as written.
struct RegistryValue {
    // Type numbers as the registry has always used them.
    static constexpr uint32_t None = 0;
    static constexpr uint32_t String = 1;
    static constexpr uint32_t Binary = 3;
    static constexpr uint32_t DWord = 4;

    uint32_t type = None;
    std::vector<uint8_t> data;

    static RegistryValue fromDWord(uint32_t value);
    static RegistryValue fromString(std::u16string_view text);

    // The number of a DWORD value of exactly four bytes (little-endian), else nothing.
    std::optional<uint32_t> dword() const;
    // The text of a string value: UTF-16 units up to the first NUL or the end; an odd
    // last byte is ignored. Nothing for other types.
    std::optional<std::u16string> string() const;

    bool operator==(const RegistryValue& other) const = default;
};

} // namespace platform
