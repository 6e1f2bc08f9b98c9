// The registry file lives in the user's folder where anything may replace it: opening a
// file of any content must end in a working (possibly fresh) database, never a crash.
#include "platform/registry/Registry.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("orvella-registry-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "registry.db", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    platform::Registry registry(dir / "registry.db");
    platform::RegistryValue value;
    registry.queryValue(platform::RegistryRoot::CurrentUser,
                        u"SOFTWARE\\Orvella\\Radio\\Preferences", u"cache1", value);
    registry.openKey(platform::RegistryRoot::LocalMachine, u"System\\State\\Phone");
    registry.setValue(platform::RegistryRoot::CurrentUser, u"K", u"v",
                      platform::RegistryValue::fromDWord(1));
    registry.deleteValue(platform::RegistryRoot::CurrentUser, u"K", u"v");
    return 0;
}
