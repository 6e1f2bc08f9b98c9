// The cached credentials are read back from the registry, where any bytes may stand:
// unscrambling must accept every length and content, and what was scrambled must come
// back unchanged up to its first NUL.
#include "foundation/OVPreferencesImpl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    OVAutoPtr<OVString> text = OVPreferencesImpl::unscramble(bytes);
    if (text->length() * 2 > size) {
        std::abort();
    }
    std::u16string units;
    for (size_t i = 0; i + 1 < size; i += 2) {
        units.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    }
    const std::u16string upToNul = units.substr(0, units.find(u'\0'));
    const std::vector<uint8_t> stored = OVPreferencesImpl::scramble(units);
    if (stored.size() != 2 * (units.size() + 1) ||
        OVPreferencesImpl::unscramble(stored)->view() != upToNul) {
        std::abort();
    }
    return 0;
}
