// Registry values may have been written by anyone: decoding them must never read past
// their bytes, and names of any content must be normalised or refused, never crash.
#include "platform/registry/RegistryName.h"
#include "platform/registry/RegistryValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    platform::RegistryValue value;
    value.type = data[0] % 6;
    value.data.assign(data + 1, data + size);
    const auto number = value.dword();
    if (number && (value.type != platform::RegistryValue::DWord || value.data.size() != 4)) {
        std::abort();
    }
    if (const auto text = value.string(); text && text->size() * 2 > value.data.size()) {
        std::abort();
    }

    std::u16string units;
    for (size_t i = 1; i + 1 < size; i += 2) {
        units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    }
    if (const auto key = platform::RegistryName::keyPath(units)) {
        // Normalised paths have no empty pieces, so normalising again changes nothing.
        if (key->find("\\\\") != std::string::npos ||
            (!key->empty() && (key->front() == '\\' || key->back() == '\\'))) {
            std::abort();
        }
        platform::RegistryName::fold(*key);
        platform::RegistryName::parent(*key);
    }
    if (const auto name = platform::RegistryName::valueName(units)) {
        platform::RegistryName::fold(*name);
    }
    return 0;
}
