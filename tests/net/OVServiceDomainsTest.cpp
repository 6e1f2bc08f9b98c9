#include "net/OVServiceDomains.h"
#include "foundation/OVDeviceIdentity.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A null string prints as "<null>", so the expected "" for phone number and carrier also asserts
// that these are non-null empty strings.
std::string u8(const OVAutoPtr<OVString>& text) {
    return text ? text->utf8() : "<null>";
}

struct PropertiesCase {
    const char* name;
    std::string text;
    // A null domain means the case expects ORVELLA_DEFAULT_DOMAIN to remain in place.
    const char* domain; // null: the default domain stays
    const char* phoneNumber;
    const char* carrier;
};

void PrintTo(const PropertiesCase& c, std::ostream* os) {
    *os << c.name;
}

class PropertiesTest : public ::testing::TestWithParam<PropertiesCase> {};

TEST_P(PropertiesTest, AppliesTheLinesThatMatchTheFormat) {
    const PropertiesCase& c = GetParam();
    OVServiceDomains domains;
    domains.applyProperties(c.text);
    // applyProperties sets this flag even when no line applied, as the "Empty" and "Binary" cases
    // show.
    EXPECT_TRUE(domains.usingPropertiesFile());
    std::string domain = c.domain ? c.domain : ORVELLA_DEFAULT_DOMAIN;
    EXPECT_EQ(u8(domains.domain()), domain);
    EXPECT_EQ(u8(domains.wwwHost()), "www." + domain);
    EXPECT_EQ(u8(domains.storeHost()), "store." + domain);
    EXPECT_EQ(u8(domains.imagesHost()), "images." + domain);
    EXPECT_EQ(u8(domains.mobileHost()), "m." + domain);
    EXPECT_EQ(u8(domains.phoneNumber()), c.phoneNumber);
    EXPECT_EQ(u8(domains.carrier()), c.carrier);
}

// Each case traces one parsing rule. "AllKeys" shows blank lines, tabs around '=' and CRLF endings
// are skipped, and a value stops at its first blank, so "Acme Mobile" yields "Acme".
// "KeyEndsAtBlank" shows the key is the first word and the rest up to '=' is ignored.
// "EqualsInValue" shows only the first '=' splits the line. "LaterLineWins" shows a repeated key
// keeps its last value. "BlanksOnlyValueIgnored" shows a blank value is skipped while later lines
// still apply.
const PropertiesCase kPropertiesCases[] = {
    {"Spaced", "domain = test.example\n", "test.example", "", ""},
    {"NoBlanks", "domain=test.example", "test.example", "", ""},
    {"EmptyValueIgnored", "domain=\n", nullptr, "", ""},
    {"BlanksOnlyValueIgnored", "domain=  \t \r\nphonenumber=1", nullptr, "1", ""},
    {"AllKeys", "\r\n\t domain\t=\ta.example\r\nphonenumber = 5551234\r\ncarrier=Acme Mobile\n",
     "a.example", "5551234", "Acme"},
    {"KeysAreCaseSensitive", "Domain=x.example\nPHONENUMBER=1\n", nullptr, "", ""},
    {"UnknownKeysIgnored", "color=blue\ndomain=b.example", "b.example", "", ""},
    {"EqualsFirstIsNoLine", "=x.example\n", nullptr, "", ""},
    {"NoEquals", "domain x.example\n", nullptr, "", ""},
    {"KeyEndsAtBlank", "domain name=x.example\n", "x.example", "", ""},
    {"ValueEndsAtBlank", "carrier = Big Telco\n", nullptr, "", "Big"},
    {"LaterLineWins", "domain=one.example\ndomain=two.example\n", "two.example", "", ""},
    {"EqualsInValue", "carrier=a=b\n", nullptr, "", "a=b"},
    {"NulEndsTheText", std::string("carrier=x\0domain=y.example\n", 27), nullptr, "", "x"},
    {"Utf8Value", "carrier=T\xC3\xA9l\xC3\xA9\n", nullptr, "", "T\xC3\xA9l\xC3\xA9"},
    {"Empty", "", nullptr, "", ""},
    {"OnlyBlanks", " \t\r\n\r\n", nullptr, "", ""},
    {"CROnlyLineEnds", "phonenumber=1\rcarrier=c\r", nullptr, "1", "c"},
    {"Binary", std::string("\x01\x02=\xFF\xFE\n=\n==\n", 11), nullptr, "", ""},
};

// Case names become test names, so they must stay unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PropertiesTest, ::testing::ValuesIn(kPropertiesCases),
                         [](const ::testing::TestParamInfo<PropertiesCase>& param) {
                             return std::string(param.param.name);
                         });

class PropertiesFileTest : public ::testing::Test {
protected:
    void SetUp() override { removeAll(); }
    void TearDown() override { removeAll(); }
    // The error_code overloads are used so that a path that does not exist is not an error when
    // nothing is there to remove.
    static void removeAll() {
        std::error_code ec;
        std::filesystem::remove_all(platform::DeviceRoot::resolve("\\orvella.properties"), ec);
        std::filesystem::remove_all(platform::DeviceRoot::resolve("\\My Documents"), ec);
    }
    // A failed ASSERT here ends only this helper, so the calling test goes on and fails later on
    // its own expectations.
    static void write(const char* devicePath, const std::string& text) {
        auto path = platform::DeviceRoot::resolve(devicePath);
        ASSERT_TRUE(platform::DeviceRoot::ensureParentFolders(path));
        ASSERT_TRUE(platform::File::writeAll(path, text));
    }
};

TEST_F(PropertiesFileTest, NoFileChangesNothing) {
    OVServiceDomains domains;
    // With neither file present the read reports false, the flag stays clear and the default
    // domain is untouched.
    EXPECT_FALSE(domains.readPropertiesFile());
    EXPECT_FALSE(domains.usingPropertiesFile());
    EXPECT_EQ(u8(domains.domain()), ORVELLA_DEFAULT_DOMAIN);
}

// The root file sets only the phone number. The domain and carrier from the My Documents file are
// not applied, which shows that file is not read at all.
TEST_F(PropertiesFileTest, RootFileWinsAndTheOtherIsNotRead) {
    write("\\orvella.properties", "phonenumber=1\n");
    write("\\My Documents\\orvella.properties", "domain=docs.example\ncarrier=c\n");
    OVServiceDomains domains;
    EXPECT_TRUE(domains.readPropertiesFile());
    EXPECT_EQ(u8(domains.phoneNumber()), "1");
    EXPECT_EQ(u8(domains.domain()), ORVELLA_DEFAULT_DOMAIN);
    EXPECT_EQ(u8(domains.carrier()), "");
}

TEST_F(PropertiesFileTest, MyDocumentsIsTheFallback) {
    write("\\My Documents\\orvella.properties", "domain=docs.example\n");
    OVServiceDomains domains;
    EXPECT_TRUE(domains.readPropertiesFile());
    EXPECT_TRUE(domains.usingPropertiesFile());
    EXPECT_EQ(u8(domains.wwwHost()), "www.docs.example");
}

// A directory at the root file's path stands in the way: the read fails and the My Documents file
// is not consulted.
TEST_F(PropertiesFileTest, UnreadableRootFileStopsTheSearch) {
    // A folder of that name opens but cannot be read.
    std::filesystem::create_directories(platform::DeviceRoot::resolve("\\orvella.properties"));
    write("\\My Documents\\orvella.properties", "domain=docs.example\n");
    OVServiceDomains domains;
    EXPECT_FALSE(domains.readPropertiesFile());
    EXPECT_FALSE(domains.usingPropertiesFile());
    EXPECT_EQ(u8(domains.domain()), ORVELLA_DEFAULT_DOMAIN);
}

// The file is written before the first sharedDomains call. The same pointer comes back on a second
// call, and OVDeviceIdentity reports the phone number and carrier read through that instance.
TEST_F(PropertiesFileTest, SharedDomainsFeedDeviceIdentity) {
    write("\\orvella.properties", "phonenumber = 15550001\ncarrier = Acme\n");
    OVServiceDomains* shared = OVServiceDomains::sharedDomains();
    EXPECT_EQ(shared, OVServiceDomains::sharedDomains());
    EXPECT_TRUE(shared->usingPropertiesFile());
    EXPECT_EQ(u8(OVDeviceIdentity::phoneNumber()), "15550001");
    EXPECT_EQ(u8(OVDeviceIdentity::carrier()), "Acme");
}

} // namespace
