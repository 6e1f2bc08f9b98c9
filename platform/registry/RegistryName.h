#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Key paths and value names as the registry compares them: a key path is a list of
// names separated by backslashes (empty pieces, as in a leading or doubled backslash, are
// dropped); names compare without regard to case.
class RegistryName {
public:
    static constexpr size_t kMaxKeyPathLength = 1024;
    static constexpr size_t kMaxValueNameLength = 16383;

    // The normalised key path in UTF-8, or nothing when it is too long or holds a NUL.
    static std::optional<std::string> keyPath(std::u16string_view path);
    // The value name in UTF-8, or nothing when it is too long or holds a NUL.
    static std::optional<std::string> valueName(std::u16string_view name);
    // The form used for comparison: case-folded UTF-8.
    static std::string fold(std::string_view utf8);
    // The key path of the parent of a normalised path; empty for a top-level key.
    static std::string parent(std::string_view normalised);
};

} // namespace platform
