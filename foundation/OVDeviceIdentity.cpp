/*
 * Reports facts about the device: an eight-character id taken from the MD5 of a per-application
 * device identifier, the phone number, the carrier and a platform class. The phone number and
 * carrier come first from a replaceable property reader guarded by one mutex, and the phone number
 * falls back to the modem's own number. The platform class is worked out once from the device
 * profile and kept for the life of the process.
 */
#include "foundation/OVDeviceIdentity.h"

#include "platform/device/DeviceIdentifier.h"
#include "platform/device/DeviceProfile.h"
#include "platform/device/ModemNumbers.h"
#include "platform/text/TextCodec.h"

#include <mutex>

namespace {

// The application data that makes the device identifier ours alone (18 bytes).
constexpr std::string_view kApplicationData = "@^!OrvellaRadio!^@";
constexpr size_t kDeviceIdLength = 8;
constexpr size_t kPhoneNumberLength = 127;

std::mutex& readerMutex() {
    static std::mutex mutex;
    return mutex;
}

OVDeviceIdentity::PropertyReader& propertyReader() {
    static OVDeviceIdentity::PropertyReader reader;
    return reader;
}

// The lock is held while the reader runs, so a reader that calls setPropertyReader would deadlock
// on this non-recursive mutex; with no reader set the result is empty.
std::u16string readProperty(std::u16string_view key) {
    std::lock_guard<std::mutex> lock(readerMutex());
    return propertyReader() ? propertyReader()(key) : std::u16string();
}

// Version tiers: a major below 4 gives 0, any 4.x gives 1, 5.0 and 5.1 give 2, and 5.2 or any
// later major gives 3.
int versionTier(int major, int minor) {
    if (major < 4) {
        return 0;
    }
    if (major == 4) {
        return 1;
    }
    if (major == 5 && minor < 2) {
        return 2;
    }
    return 3;
}

} // namespace

std::u16string OVDeviceIdentity::digestText(const std::vector<uint8_t>& digest) {
    static constexpr char16_t kHex[] = u"0123456789abcdef";
    std::u16string text;
    // A byte below 0x10 adds one digit and any other byte adds two, so the bytes 0x0A, 0xB3 give
    // "ab3".
    for (uint8_t byte : digest) {
        if (byte >= 0x10) {
            text += kHex[byte >> 4];
        }
        text += kHex[byte & 0x0F];
    }
    return text;
}

OVAutoPtr<OVString> OVDeviceIdentity::deviceId() {
    auto identifier = platform::DeviceIdentifier::forApplication(kApplicationData);
    if (!identifier) {
        return OVString::copy(u"");
    }
    auto digest = platform::DeviceIdentifier::md5(*identifier);
    if (!digest) {
        return OVString::copy(u"");
    }
    // Empty on either failure; otherwise the first eight characters of the digest text.
    return OVString::copy(std::u16string_view(digestText(*digest)).substr(0, kDeviceIdLength));
}

OVAutoPtr<OVString> OVDeviceIdentity::phoneNumber() {
    std::u16string fromProperties = readProperty(u"phonenumber");
    if (!fromProperties.empty()) {
        return OVString::copy(fromProperties);
    }
    // Only a non-empty property wins; the modem number is converted from UTF-8 and cut to at most
    // 127 UTF-16 units.
    std::u16string number = platform::TextCodec::utf8ToUtf16(platform::ModemNumbers::ownNumber());
    return OVString::copy(std::u16string_view(number).substr(0, kPhoneNumberLength));
}

OVAutoPtr<OVString> OVDeviceIdentity::carrier() {
    return OVString::copy(readProperty(u"carrier"));
}

int OVDeviceIdentity::classify(const platform::DeviceProfile& profile) {
    using Query = platform::DeviceProfile::Query;
    bool smartphone = false;
    switch (profile.query) {
    case Query::NotWindowsCE:
    case Query::Failed:
        return Unknown;
    case Query::AccessDenied:
        // Smartphones refuse the query to unprivileged programs; that refusal is how one
        // is recognised.
        smartphone = true;
        break;
    case Query::Answered:
        if (profile.platformType == "SmartPhone") {
            smartphone = true;
        } else if (profile.platformType != "PocketPC") {
            return Unknown;
        }
        break;
    }
    const int tier = versionTier(profile.osMajor, profile.osMinor);
    // The tier is added to the base class, so a smartphone reporting 5.2 gives Smartphone2002 + 3.
    return (smartphone ? Smartphone2002 : PocketPC2002) + tier;
}

int OVDeviceIdentity::platformClass() {
    // Classified once, on the first call; later calls return this value even if the profile
    // changes.
    static const int cached = classify(platform::DeviceProfile::current());
    return cached;
}

bool OVDeviceIdentity::isPocketPC() {
    const int value = platformClass();
    return value >= PocketPC2002 && value <= PocketPCWM6;
}

void OVDeviceIdentity::setPropertyReader(PropertyReader reader) {
    std::lock_guard<std::mutex> lock(readerMutex());
    propertyReader() = std::move(reader);
}
