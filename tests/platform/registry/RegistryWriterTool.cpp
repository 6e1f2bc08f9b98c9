// orvella_registry_writer DATABASE ROOT KEY NAME VALUE
// Stores VALUE (decimal) as a DWORD; "-" as VALUE deletes the value. Exit status 0 on
// success.
#include "platform/registry/Registry.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::u16string widen(const char* text) {
    std::u16string out;
    for (const char* p = text; *p != '\0'; ++p) {
        out.push_back(static_cast<unsigned char>(*p));
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        return 2;
    }
    platform::Registry registry(argv[1]);
    const auto root = static_cast<platform::RegistryRoot>(std::atoi(argv[2]));
    long rc = 0;
    if (std::strcmp(argv[5], "-") == 0) {
        rc = registry.deleteValue(root, widen(argv[3]), widen(argv[4]));
    } else {
        rc = registry.setValue(root, widen(argv[3]), widen(argv[4]),
                               platform::RegistryValue::fromDWord(
                                   static_cast<uint32_t>(std::strtoul(argv[5], nullptr, 10))));
    }
    return rc == 0 ? 0 : 1;
}
