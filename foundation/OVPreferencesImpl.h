#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVDictionaryBase.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "foundation/OVUnattendedRegVal.h"
#include "platform/registry/RegistryValue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {
class Registry;
}

// The client's persistent preferences: registry access, the cached (scrambled) user name
// and password of the signed-in account, and the system values changed while playing
// unattended. Failures are never shown: a failed save keeps the earlier values, a failed
// load is an empty cache.
class OVPreferencesImpl : public OVObject {
public:
    using UnattendedTable = OVDictionaryBase<OVAutoPtr<OVUnattendedRegVal>>;

    // The process's preferences on the device registry, created on first use.
    static OVPreferencesImpl* instance();

    // Preferences kept in the given registry (which must outlive them).
    explicit OVPreferencesImpl(platform::Registry& registry);
    OVPreferencesImpl();

    // Creates the key when missing and stores the value; the registry status, 0 on success.
    long setRegistryValue(platform::RegistryRoot root, const OVString* keyPath,
                          const OVString* valueName, uint32_t type, const void* data, size_t size);
    // Reads a value into outType and outData (the caller's). When the key exists but the
    // value cannot be read and a default is given (data and a non-zero size), the default
    // is written under defaultType and handed back as the result. When the key cannot be
    // opened, that status is returned and no default is applied.
    long getRegistryValue(platform::RegistryRoot root, const OVString* keyPath,
                          const OVString* valueName, uint32_t* outType,
                          std::vector<uint8_t>* outData, uint32_t defaultType = 0,
                          const void* defaultData = nullptr, size_t defaultSize = 0);
    // Deletes the value; a key that does not exist counts as success.
    long deleteRegistryValue(platform::RegistryRoot root, const OVString* keyPath,
                             const OVString* valueName);

    // Stores both, scrambled ("cache1", then "cache2"); true when both were stored.
    bool saveCredentials(const OVString* userName, const OVString* password);
    // True only when both were read; the password is not read without a user name.
    bool loadCredentials(OVAutoPtr<OVString>& outUserName, OVAutoPtr<OVString>& outPassword);
    // Deletes both; true when both deletions succeed.
    bool clearCredentials();

    // Sets each unattended value to its desired value, remembering the earlier one.
    bool applyUnattendedValues();
    // Puts back each value that applyUnattendedValues changed and nobody changed since.
    bool restoreUnattendedValues();
    const OVAutoPtr<UnattendedTable>& unattendedValues() const { return unattended_; }

    // The stored form of a cached text: UTF-16 with its terminator, XOR-ed byte by byte
    // with the scrambling key. Unscrambling reads up to the first NUL (or the end), and
    // ignores an odd last byte.
    static std::vector<uint8_t> scramble(std::u16string_view text);
    static OVAutoPtr<OVString> unscramble(const std::vector<uint8_t>& bytes);

    static constexpr const char16_t* kPreferencesKey = u"SOFTWARE\\Orvella\\Radio\\Preferences";

private:
    bool readCached(const char16_t* valueName, OVAutoPtr<OVString>& out);
    bool readDWord(const OVUnattendedRegVal& entry, uint32_t& out);
    void writeDWord(const OVUnattendedRegVal& entry, uint32_t value);

    platform::Registry& registry_;
    OVAutoPtr<UnattendedTable> unattended_;
};
