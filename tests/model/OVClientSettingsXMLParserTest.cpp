/*
 * Tests the client settings parser. It reads latest and mandatory from Settings/SoftwareUpdate,
 * and upgrade with its provisionMethod attribute from Settings/PurchaseProcess, only at those
 * exact depths and case-sensitively. Bodies carry a first line that afterFirstLine strips before
 * parsing. read() runs each body both as UTF-16 text and as UTF-8 bytes through the matching
 * afterFirstLine overload, and expects both to agree.
 */
#include "model/OVClientSettingsXMLParser.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using modeltest::fixture;
using modeltest::utf8;

namespace {

// The four values as UTF-8; the defaulted == lets EXPECT_EQ compare them all at once.
struct Settings {
    std::string latest, mandatory, upgrade, provisionMethod;
    bool operator==(const Settings&) const = default;
};

// Prints every field so a failed comparison shows which value differed.
std::ostream& operator<<(std::ostream& os, const Settings& s) {
    return os << "{latest=" << s.latest << " mandatory=" << s.mandatory << " upgrade=" << s.upgrade
              << " provisionMethod=" << s.provisionMethod << "}";
}

Settings found(const OVClientSettingsXMLParser& parser) {
    return {utf8(parser.latest()), utf8(parser.mandatory()), utf8(parser.upgrade()),
            utf8(parser.provisionMethod())};
}

// Parses a body without its first line, as the settings callback does, both as text and
// as the bytes the callback is handed: the two must agree.
Settings read(const std::u16string& body) {
    OVClientSettingsXMLParser parser;
    // The first line is stripped before parsing, so a body with no line break leaves an empty
    // document.
    std::u16string document(OVClientSettingsXMLParser::afterFirstLine(body));
    EXPECT_TRUE(parser.parse(document.c_str()));
    Settings asText = found(parser);

    // The bytes path goes through the string_view overload and parseUtf8, and must yield the same
    // four values as the text path.
    std::string bytes = OVString::copy(body)->utf8();
    OVClientSettingsXMLParser byteParser;
    EXPECT_TRUE(byteParser.parseUtf8(OVClientSettingsXMLParser::afterFirstLine(bytes)));
    EXPECT_EQ(found(byteParser), asText);
    return asText;
}

} // namespace

TEST(OVClientSettingsXMLParserTest, Fixtures) {
    EXPECT_EQ(read(fixture("client_settings/settings.txt")),
              (Settings{"http://www.orvella.localhost/client/OrvellaRadio-1.1.CAB", "", "store",
                        "orvella-direct"}));
    EXPECT_EQ(read(fixture("client_settings/mandatory.txt")),
              (Settings{"http://www.orvella.localhost/client/OrvellaRadio-2.0.CAB",
                        "http://www.orvella.localhost/client/OrvellaRadio-2.0.CAB", "", ""}));
}

// FirstLineWithElementsIsLost shows that opening tags on the first line go with it.
// TwoLatestTheLaterWins shows a repeated element overwrites. Truncated keeps mandatory, closed
// before the cut, but not the unfinished latest. UpgradeWithoutProvisionMethod leaves the method
// empty.
TEST(OVClientSettingsXMLParserTest, OnlyTheExactPlacesCount) {
    struct Case {
        const char* name;
        const char16_t* body;
        Settings expected;
    };
    const Case cases[] = {
        {"SingleLineYieldsNothing",
         u"<Settings><SoftwareUpdate><latest>x</latest></SoftwareUpdate></Settings>",
         {"", "", "", ""}},
        {"FirstLineWithElementsIsLost",
         u"<Settings><SoftwareUpdate>\n<latest>x</latest></SoftwareUpdate></Settings>",
         {"", "", "", ""}},
        {"LatestDirectlyUnderSettingsIgnored",
         u"h\r\n<Settings><latest>x</latest><upgrade provisionMethod=\"p\">u</upgrade></Settings>",
         {"", "", "", ""}},
        {"TwoLatestTheLaterWins",
         u"h\n<Settings><SoftwareUpdate><latest>a</latest><latest>b</latest></SoftwareUpdate>"
         u"</Settings>",
         {"b", "", "", ""}},
        {"NestedTooDeep",
         u"h\n<Settings><SoftwareUpdate><x><latest>a</latest></x></SoftwareUpdate>"
         u"<PurchaseProcess><y><upgrade provisionMethod=\"p\">u</upgrade></y></PurchaseProcess>"
         u"</Settings>",
         {"", "", "", ""}},
        {"SettingsNotRoot",
         u"h\n<r><Settings><SoftwareUpdate><latest>a</latest></SoftwareUpdate></Settings></r>",
         {"", "", "", ""}},
        {"SoftwareUpdateNotDirectChild",
         u"h\n<Settings><x><SoftwareUpdate><latest>a</latest></SoftwareUpdate></x></Settings>",
         {"", "", "", ""}},
        {"UpgradeWithoutProvisionMethod",
         u"h\n<Settings><PurchaseProcess><upgrade>u</upgrade></PurchaseProcess></Settings>",
         {"", "", "u", ""}},
        {"WrongCase",
         u"h\n<settings><softwareupdate><latest>a</latest></softwareupdate></settings>",
         {"", "", "", ""}},
        {"NotXml", u"h\nnot xml at all", {"", "", "", ""}},
        {"Truncated",
         u"h\n<Settings><SoftwareUpdate><mandatory>m</mandatory><latest>trunc",
         {"", "m", "", ""}},
        {"SiblingsAfterSoftwareUpdate",
         u"h\n<Settings><SoftwareUpdate><mandatory>m</mandatory></SoftwareUpdate><Other>"
         u"<latest>no</latest></Other><PurchaseProcess><upgrade provisionMethod=\"p\">u</upgrade>"
         u"</PurchaseProcess></Settings>",
         {"", "m", "u", "p"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.body), c.expected) << c.name;
    }
}

// afterFirstLine skips up to the first carriage return or line feed, then every break that
// directly follows, so "a\n\r\n\r<x/>" gives "<x/>". Breaks further on stay, as "\nb\nc" giving
// "b\nc" shows. No break at all gives empty. The text and byte overloads must agree.
TEST(OVClientSettingsXMLParserTest, AfterFirstLine) {
    struct Case {
        const char16_t* body;
        const char16_t* rest;
    };
    const Case cases[] = {
        {u"a\r\n<x/>", u"<x/>"}, {u"a\n\r\n\r<x/>", u"<x/>"},
        {u"a\rb", u"b"},         {u"no break", u""},
        {u"a\r\n", u""},         {u"", u""},
        {u"\nb\nc", u"b\nc"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::u16string(OVClientSettingsXMLParser::afterFirstLine(c.body)),
                  std::u16string(c.rest));
        std::string bytes = OVString::copy(c.body)->utf8();
        EXPECT_EQ(OVClientSettingsXMLParser::afterFirstLine(std::string_view(bytes)),
                  OVString::copy(c.rest)->utf8());
    }
}
