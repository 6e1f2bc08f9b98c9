/*
 * Stores preferences in the registry through a platform registry object. It offers plain get, set
 * and delete helpers, and a lightly scrambled cache of the user name and password under the
 * preferences key. It also holds a table of power and playback settings that are switched to their
 * desired values for unattended playback and later put back. applyUnattendedValues records each
 * changed setting's former value in its table entry, and restoreUnattendedValues reads those
 * records, so restore only undoes what apply recorded.
 */
#include "foundation/OVPreferencesImpl.h"

#include "platform/registry/Registry.h"

#include <cstring>

namespace {

using platform::RegistryRoot;
using platform::RegistryStatus;
using platform::RegistryValue;

// The credential cache is scrambled, not encrypted: it keeps the password from being
// read at a glance in a registry dump, nothing more.
constexpr char kScrambleKey[16] = {'k', '4', 'T', 'z', '9', 'p', 'Q', 'w',
                                   '2', 'm', 'X', 'v', '7', 'r', 'L', 'b'};

// Registry value names for the scrambled user name and password, both under the preferences key in
// the current user's tree.
constexpr const char16_t* kUserNameValue = u"cache1";
constexpr const char16_t* kPasswordValue = u"cache2";

} // namespace

// Created on first call and kept for the life of the process; callers get a plain pointer without
// a reference of their own.
OVPreferencesImpl* OVPreferencesImpl::instance() {
    static OVAutoPtr<OVPreferencesImpl> shared = OVMake<OVPreferencesImpl>();
    return shared.get();
}

// Uses the process's shared registry; the other constructor accepts any registry object.
OVPreferencesImpl::OVPreferencesImpl() : OVPreferencesImpl(platform::Registry::shared()) {}

OVPreferencesImpl::OVPreferencesImpl(platform::Registry& registry)
    : registry_(registry), unattended_(OVMake<UnattendedTable>()) {
    struct Entry {
        const char16_t* tableKey;
        const char16_t* keyPath;
        const char16_t* valueName;
        uint32_t desired;
    };
    const Entry entries[] = {
        // The audio device stays in full power (device state 0) with the screen off.
        {u"WAV", u"SYSTEM\\CurrentControlSet\\Control\\Power\\State\\Unattended", u"wav1:", 0},
        // The platform player's own unattended-playback preference.
        {u"MEDIAPLAYER", u"Software\\Microsoft\\MediaPlayer\\Preferences", u"UnattendedPlayback",
         1},
        // A wireless driver setting, present on some handsets, that keeps Wi-Fi on.
        {u"HTCWIFI", u"Comm\\BCMSDDHD1\\Parms", u"HTCKeepWifiOnWhenUnattended", 1},
    };
    // Each table key names one setting, and every entry lives under the local-machine root.
    for (const Entry& e : entries) {
        unattended_->set(e.tableKey,
                         OVMake<OVUnattendedRegVal>(e.desired, OVStr(e.keyPath), OVStr(e.valueName),
                                                    RegistryRoot::LocalMachine));
    }
}

long OVPreferencesImpl::setRegistryValue(RegistryRoot root, const OVString* keyPath,
                                         const OVString* valueName, uint32_t type, const void* data,
                                         size_t size) {
    // Null data is accepted only with a size of zero, which stores an empty value.
    if (data == nullptr && size != 0) {
        return RegistryStatus::InvalidParameter;
    }
    RegistryValue value;
    value.type = type;
    const auto* bytes = static_cast<const uint8_t*>(data);
    value.data.assign(bytes, bytes + size);
    return registry_.setValue(root, OVString::viewOf(keyPath), OVString::viewOf(valueName), value);
}

long OVPreferencesImpl::getRegistryValue(RegistryRoot root, const OVString* keyPath,
                                         const OVString* valueName, uint32_t* outType,
                                         std::vector<uint8_t>* outData, uint32_t defaultType,
                                         const void* defaultData, size_t defaultSize) {
    // A key that cannot be opened returns its status at once, so in that case the default is
    // neither returned nor written.
    const long opened = registry_.openKey(root, OVString::viewOf(keyPath));
    if (opened != RegistryStatus::Success) {
        return opened;
    }
    RegistryValue value;
    long rc =
        registry_.queryValue(root, OVString::viewOf(keyPath), OVString::viewOf(valueName), value);
    // Without default data (a null pointer or a zero size), a failed query is returned unchanged.
    if (rc != RegistryStatus::Success && defaultData != nullptr && defaultSize != 0) {
        // The default becomes the stored value; whether that write works or not, the
        // caller gets the default.
        setRegistryValue(root, keyPath, valueName, defaultType, defaultData, defaultSize);
        value.type = defaultType;
        const auto* bytes = static_cast<const uint8_t*>(defaultData);
        value.data.assign(bytes, bytes + defaultSize);
        rc = RegistryStatus::Success;
    }
    // The outputs are written only on success, and either may be null when not wanted.
    if (rc == RegistryStatus::Success) {
        if (outType != nullptr) {
            *outType = value.type;
        }
        if (outData != nullptr) {
            *outData = std::move(value.data);
        }
    }
    return rc;
}

long OVPreferencesImpl::deleteRegistryValue(RegistryRoot root, const OVString* keyPath,
                                            const OVString* valueName) {
    const long opened = registry_.openKey(root, OVString::viewOf(keyPath));
    // A missing key means there is nothing to delete, which counts as success.
    if (opened == RegistryStatus::NotFound) {
        return RegistryStatus::Success;
    }
    if (opened != RegistryStatus::Success) {
        return opened;
    }
    return registry_.deleteValue(root, OVString::viewOf(keyPath), OVString::viewOf(valueName));
}

std::vector<uint8_t> OVPreferencesImpl::scramble(std::u16string_view text) {
    std::vector<uint8_t> bytes = RegistryValue::fromString(text).data;
    // Each byte is XORed with the key byte at its position modulo 16, e.g. byte 17 with key byte
    // 1; applying the same step again restores the bytes.
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] ^= static_cast<uint8_t>(kScrambleKey[i % sizeof kScrambleKey]);
    }
    return bytes;
}

OVAutoPtr<OVString> OVPreferencesImpl::unscramble(const std::vector<uint8_t>& bytes) {
    std::u16string text;
    // Bytes are read in little-endian pairs to rebuild UTF-16 units. A trailing odd byte is
    // ignored, and the first zero unit ends the text.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto low = static_cast<uint8_t>(bytes[i] ^ kScrambleKey[i % sizeof kScrambleKey]);
        const auto high =
            static_cast<uint8_t>(bytes[i + 1] ^ kScrambleKey[(i + 1) % sizeof kScrambleKey]);
        const auto c = static_cast<char16_t>(low | high << 8);
        if (c == u'\0') {
            break;
        }
        text.push_back(c);
    }
    return OVString::copy(text);
}

bool OVPreferencesImpl::saveCredentials(const OVString* userName, const OVString* password) {
    const auto key = OVStr(kPreferencesKey);
    const std::vector<uint8_t> user = scramble(OVString::viewOf(userName));
    const std::vector<uint8_t> pass = scramble(OVString::viewOf(password));
    // Both values are written even when the first write fails; the result is true only if both
    // succeed.
    const long first =
        setRegistryValue(RegistryRoot::CurrentUser, key.get(), OVStr(kUserNameValue).get(),
                         RegistryValue::Binary, user.data(), user.size());
    const long second =
        setRegistryValue(RegistryRoot::CurrentUser, key.get(), OVStr(kPasswordValue).get(),
                         RegistryValue::Binary, pass.data(), pass.size());
    return first == RegistryStatus::Success && second == RegistryStatus::Success;
}

bool OVPreferencesImpl::readCached(const char16_t* valueName, OVAutoPtr<OVString>& out) {
    std::vector<uint8_t> bytes;
    // No default is passed, so a missing value is never created here.
    const long rc = getRegistryValue(RegistryRoot::CurrentUser, OVStr(kPreferencesKey).get(),
                                     OVStr(valueName).get(), nullptr, &bytes);
    // A value of no bytes at all is as good as none.
    if (rc != RegistryStatus::Success || bytes.empty()) {
        return false;
    }
    out = unscramble(bytes);
    return true;
}

bool OVPreferencesImpl::loadCredentials(OVAutoPtr<OVString>& outUserName,
                                        OVAutoPtr<OVString>& outPassword) {
    if (!readCached(kUserNameValue, outUserName)) {
        return false;
    }
    // The password is read only after the user name succeeds; when only the password fails,
    // outUserName has already been filled.
    return readCached(kPasswordValue, outPassword);
}

bool OVPreferencesImpl::clearCredentials() {
    const auto key = OVStr(kPreferencesKey);
    // Both deletes run whatever the first one returns, and the result is true only if both
    // succeed.
    const long first =
        deleteRegistryValue(RegistryRoot::CurrentUser, key.get(), OVStr(kUserNameValue).get());
    const long second =
        deleteRegistryValue(RegistryRoot::CurrentUser, key.get(), OVStr(kPasswordValue).get());
    return first == RegistryStatus::Success && second == RegistryStatus::Success;
}

bool OVPreferencesImpl::readDWord(const OVUnattendedRegVal& entry, uint32_t& out) {
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    if (getRegistryValue(entry.root, entry.keyPath.get(), entry.valueName.get(), &type, &bytes) !=
            RegistryStatus::Success ||
        type != RegistryValue::DWord || bytes.size() != 4) {
        return false;
    }
    out = *RegistryValue{type, bytes}.dword();
    return true;
}

void OVPreferencesImpl::writeDWord(const OVUnattendedRegVal& entry, uint32_t value) {
    const RegistryValue v = RegistryValue::fromDWord(value);
    // Failures are ignored: the setting then simply stays as it was.
    setRegistryValue(entry.root, entry.keyPath.get(), entry.valueName.get(), RegistryValue::DWord,
                     v.data.data(), v.data.size());
}

bool OVPreferencesImpl::applyUnattendedValues() {
    unattended_->forEach([this](std::u16string_view, const OVAutoPtr<OVUnattendedRegVal>& entry) {
        uint32_t current = 0;
        // A value that is missing (or not a plain DWORD) is left alone, never created.
        if (readDWord(*entry, current) && current != entry->desiredValue) {
            // E.g. the player setting at 0 with 1 desired: 0 is saved and 1 is written. A value
            // already at the desired one leaves savedValue untouched.
            entry->savedValue = current;
            writeDWord(*entry, entry->desiredValue);
        }
    });
    // Always true; individual failures are not reported.
    return true;
}

bool OVPreferencesImpl::restoreUnattendedValues() {
    unattended_->forEach([this](std::u16string_view, const OVAutoPtr<OVUnattendedRegVal>& entry) {
        // Equal values mean there is nothing recorded to put back.
        if (entry->savedValue == entry->desiredValue) {
            return;
        }
        uint32_t current = 0;
        // Someone who changed the value since has the last word.
        if (readDWord(*entry, current) && current == entry->desiredValue) {
            writeDWord(*entry, entry->savedValue);
        }
        // Reset even when nothing was written, so a second restore does nothing. E.g. with saved 0
        // and desired 1, a current 1 is set back to 0, while a current 2 is left at 2; both end
        // with saved 1.
        entry->savedValue = entry->desiredValue;
    });
    return true;
}
