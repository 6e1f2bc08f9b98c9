/*
 * Tests how device identity is derived. A platform-type name and OS version are classified into a
 * numeric tier, and a "type/major.minor" text is parsed into a DeviceProfile. Digest bytes are
 * rendered as hex, and a keyed digest is taken of a machine-id file. Phone number and carrier are
 * looked up through a replaceable property reader. Most tests build their input directly or in a
 * TempFolder, but the default-profile and deviceId tests read process-wide state. The property
 * reader is global, so the last test sets it back to null before returning.
 */
#include "foundation/OVDeviceIdentity.h"
#include "LogTestSupport.h"

#include "platform/device/DeviceIdentifier.h"
#include "platform/device/DeviceProfile.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using platform::DeviceProfile;
using Query = DeviceProfile::Query;

// Tiers by row: PocketPC 3.x gives 1, 4.x gives 2, 5.0 and 5.1 give 3, and 5.2 or 6.0 give 4.
// SmartPhone 3.x gives 5, 4.x gives 6, 5.1 gives 7 and 5.2 gives 8. Any other name, a failed query
// or a non-CE answer gives 0.
TEST(OVDeviceIdentity, ClassifiesEveryEditionAndVersionTier) {
    struct Case {
        Query query;
        const char* type;
        int major, minor;
        // Expected result of classify; 0 for every row the classifier must reject.
        int expected;
    };
    const Case cases[] = {
        {Query::Answered, "PocketPC", 3, 0, 1},
        {Query::Answered, "PocketPC", 4, 21, 2},
        {Query::Answered, "PocketPC", 5, 1, 3},
        {Query::Answered, "PocketPC", 5, 0, 3},
        {Query::Answered, "PocketPC", 5, 2, 4},
        {Query::Answered, "PocketPC", 6, 0, 4},
        {Query::Answered, "SmartPhone", 3, 0, 5},
        {Query::Answered, "SmartPhone", 4, 0, 6},
        {Query::Answered, "SmartPhone", 5, 1, 7},
        {Query::Answered, "SmartPhone", 5, 2, 8},
        // Exact, case-sensitive names only.
        {Query::Answered, "Smartphone", 5, 2, 0},
        {Query::Answered, "pocketpc", 5, 2, 0},
        {Query::Answered, "", 5, 2, 0},
        // A Smartphone refuses the query with access denied.
        {Query::AccessDenied, "", 3, 0, 5},
        {Query::AccessDenied, "", 4, 0, 6},
        {Query::AccessDenied, "", 5, 0, 7},
        {Query::AccessDenied, "", 5, 2, 8},
        {Query::Failed, "", 5, 2, 0},
        {Query::NotWindowsCE, "", 5, 2, 0},
    };
    // A fresh profile per row, so no field set by an earlier row carries over.
    for (const Case& c : cases) {
        DeviceProfile profile;
        profile.query = c.query;
        profile.platformType = c.type;
        profile.osMajor = c.major;
        profile.osMinor = c.minor;
        // The streamed type, version and query number identify the failing row, since the loop
        // hides which one it was.
        EXPECT_EQ(OVDeviceIdentity::classify(profile), c.expected)
            << c.type << " " << c.major << "." << c.minor << " query " << static_cast<int>(c.query);
    }
}

// With no override, the profile must come out as the PocketPCWM6 tier, and isPocketPC must agree
// with platformClass.
TEST(OVDeviceIdentity, DefaultProfileIsAWindowsMobile6PocketPC) {
    // The test environment does not set ORVELLA_DEVICE_PROFILE.
    EXPECT_EQ(OVDeviceIdentity::platformClass(), OVDeviceIdentity::PocketPCWM6);
    EXPECT_TRUE(OVDeviceIdentity::isPocketPC());
}

// A leading "!" selects a non-answered query (denied, failed, notce) and leaves the type empty. A
// missing slash, a missing minor part, a non-digit or a minus sign rejects the whole text.
TEST(DeviceProfile, ParsesTheEnvironmentForm) {
    struct Case {
        const char* text;
        bool valid;
        Query query;
        const char* type;
        int major, minor;
    };
    const Case cases[] = {
        {"PocketPC/5.2", true, Query::Answered, "PocketPC", 5, 2},
        {"SmartPhone/6.1", true, Query::Answered, "SmartPhone", 6, 1},
        {"!denied/5.2", true, Query::AccessDenied, "", 5, 2},
        {"!failed/4.0", true, Query::Failed, "", 4, 0},
        {"!notce/0.0", true, Query::NotWindowsCE, "", 0, 0},
        {"PocketPC", false, Query::Answered, "", 0, 0},
        {"PocketPC/5", false, Query::Answered, "", 0, 0},
        {"PocketPC/x.2", false, Query::Answered, "", 0, 0},
        {"PocketPC/-5.2", false, Query::Answered, "", 0, 0},
    };
    for (const Case& c : cases) {
        auto profile = DeviceProfile::parse(c.text);
        // ASSERT inside the loop ends the test at the first row with the wrong validity, so later
        // rows are not checked.
        ASSERT_EQ(profile.has_value(), c.valid) << c.text;
        if (profile) {
            EXPECT_EQ(profile->query, c.query) << c.text;
            EXPECT_EQ(profile->platformType, c.type) << c.text;
            EXPECT_EQ(profile->osMajor, c.major) << c.text;
            EXPECT_EQ(profile->osMinor, c.minor) << c.text;
        }
    }
}

// Each byte is printed in lowercase hex without padding: 0x0a gives "a", 0x00 gives "0", 0xff
// gives "ff", 0x10 gives "10", so the row reads "a0ff10". No bytes give an empty string.
TEST(OVDeviceIdentity, DigestTextDropsLeadingZerosOfEachByte) {
    struct Case {
        std::vector<uint8_t> digest;
        std::u16string_view text;
    };
    const Case cases[] = {
        {{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08}, u"12345678"},
        {{0x0a, 0x00, 0xff, 0x10}, u"a0ff10"},
        {{}, u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OVDeviceIdentity::digestText(c.digest), c.text);
    }
}

// The identifier must be derived from the machine-id file's contents and keyed by the application
// string. It must have exactly kLength bytes, and its MD5 must start with the expected eight hex
// characters.
TEST(DeviceIdentifier, IsAKeyedDigestOfTheMachineId) {
    TempFolder folder;
    auto machineId = folder.path() / "machine-id";
    {
        // The stream is closed at the end of this block, so the text is on disk before
        // forApplication reads the file.
        std::ofstream out(machineId);
        out << "0123456789abcdef0123456789abcdef\n";
    }
    auto id = platform::DeviceIdentifier::forApplication("@^!OrvellaRadio!^@", machineId);
    ASSERT_TRUE(id.has_value());
    ASSERT_EQ(id->size(), platform::DeviceIdentifier::kLength);
    // HMAC-SHA1 keyed with the application data, computed independently.
    EXPECT_EQ(OVDeviceIdentity::digestText(*id), u"b952c3df764b49a4961091a05d85f727559696e1");
    auto digest = platform::DeviceIdentifier::md5(*id);
    ASSERT_TRUE(digest.has_value());
    EXPECT_EQ(OVDeviceIdentity::digestText(*digest).substr(0, 8), u"9ec0aced");

    // Another application's data gives another identifier.
    auto other = platform::DeviceIdentifier::forApplication("other", machineId);
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(*other, *id);

    // A machine-id path that does not exist yields an empty optional rather than an identifier.
    EXPECT_FALSE(platform::DeviceIdentifier::forApplication("x", folder.path() / "absent"));
}

// Two calls must give the same text, at most eight characters long and made only of lowercase hex
// digits.
TEST(OVDeviceIdentity, DeviceIdIsAtMostEightHexCharactersAndStable) {
    auto first = OVDeviceIdentity::deviceId();
    auto second = OVDeviceIdentity::deviceId();
    EXPECT_EQ(first->view(), second->view());
    EXPECT_LE(first->length(), 8u);
    for (char16_t c : first->view()) {
        EXPECT_TRUE((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'));
    }
}

TEST(OVDeviceIdentity, PropertiesDecidePhoneNumberAndCarrier) {
    // Without a properties reader, both read as not set; there is no modem here.
    OVDeviceIdentity::setPropertyReader(nullptr);
    EXPECT_EQ(OVDeviceIdentity::carrier()->view(), u"");

    std::map<std::u16string, std::u16string> properties{{u"phonenumber", u"+15551234567"},
                                                        {u"carrier", u"Orvella Mobile"}};
    // The lambda captures the map by reference, so the later edit to "phonenumber" is seen without
    // installing the reader again. Unknown keys read as an empty string.
    OVDeviceIdentity::setPropertyReader([&properties](std::u16string_view key) {
        auto it = properties.find(std::u16string(key));
        return it != properties.end() ? it->second : std::u16string();
    });
    EXPECT_EQ(OVDeviceIdentity::phoneNumber()->view(), u"+15551234567");
    EXPECT_EQ(OVDeviceIdentity::carrier()->view(), u"Orvella Mobile");

    // An empty "phonenumber" falls back to the modem, which this machine does not have.
    properties[u"phonenumber"] = u"";
    EXPECT_EQ(OVDeviceIdentity::phoneNumber()->length(), 0u);
    // Resetting to null stops the installed lambda from outliving the local map it refers to and
    // keeps later tests on the no-reader path.
    OVDeviceIdentity::setPropertyReader(nullptr);
}

} // namespace
