// The three store answers share one parser shape; each case names the parser it runs.
#include "model/OVStoreResponseXMLParser.h"
#include "model/OVCancelUpgradeResponseXMLParser.h"
#include "model/OVSubscriptionOffersXMLParser.h"
#include "model/OVUpgradeResponseXMLParser.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

using modeltest::fixture;
using modeltest::utf8;

namespace {

// Flattens a store pages response so that whole answers compare with one ==. The defaults match an
// answer with nothing filled in: "<null>" for error text and icon, empty strings for the other
// text fields.
struct Pages {
    int32_t code = 0;
    std::string errorText = "<null>", icon = "<null>";
    int32_t iconLocation = 0;
    std::string partner, type, id, external, embed, embedText;
    bool operator==(const Pages&) const = default;
};

// Lets gtest print both sides readably when two Pages differ.
std::ostream& operator<<(std::ostream& os, const Pages& p) {
    return os << "{code=" << p.code << " error=" << p.errorText << " icon=" << p.icon << "@"
              << p.iconLocation << " partner=" << p.partner << " type=" << p.type << " id=" << p.id
              << " external=" << p.external << " embed=" << p.embed << " embedText=" << p.embedText
              << "}";
}

// error() is dereferenced without a check, so each response is expected to hold an error object
// even when the document has no error element.
Pages summarise(const OVStorePagesResponse& r) {
    return {r.code(),
            utf8(r.error()->text()),
            utf8(r.error()->icon()),
            r.error()->iconLocation(),
            utf8(r.partner()),
            utf8(r.type()),
            utf8(r.id()),
            utf8(r.externalBrowserURL()),
            utf8(r.embedBrowserURL()),
            utf8(r.embedBrowserText())};
}

// EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions that
// return void.
Pages offers(const std::u16string& document) {
    OVSubscriptionOffersXMLParser parser;
    EXPECT_TRUE(parser.parse(document.c_str()));
    return summarise(*parser.subscriptionOffers());
}

Pages upgrade(const std::u16string& document) {
    OVUpgradeResponseXMLParser parser;
    EXPECT_TRUE(parser.parse(document.c_str()));
    return summarise(*parser.upgradeResponse());
}

} // namespace

TEST(OVStoreResponseXMLParserTest, SubscriptionOffers) {
    Pages expected;
    expected.code = 200;
    expected.partner = "orvella-direct";
    expected.type = "wstoken";
    expected.id = "u-1001";
    expected.external = "https://$storedomain$/buy?u=$username$&p=$partnername$&t=$wstoken$";
    expected.embed = "https://store.orvella.localhost/offers?u=$username$";
    expected.embedText = "Choose your plan";
    EXPECT_EQ(offers(fixture("store/offers.xml")), expected);
}

TEST(OVStoreResponseXMLParserTest, UpgradeResponseWithError) {
    Pages expected;
    expected.code = 402;
    expected.errorText = "Your card was declined.";
    expected.icon = "warning.png";
    expected.iconLocation = 2;
    expected.embed = "https://store.orvella.localhost/retry";
    EXPECT_EQ(upgrade(fixture("store/upgrade_failed.xml")), expected);
}

TEST(OVStoreResponseXMLParserTest, PagesCases) {
    struct Case {
        const char* name;
        const char16_t* document;
        bool offersParser;
        Pages expected;
    };
    Pages empty;
    Pages codeOnly;
    // A code that is not a number reads as 0, the same as no code at all.
    codeOnly.code = 0;
    // The second error replaces the first one whole: the icon goes back to null and the location
    // to 0, and only the text "second" remains.
    Pages twoErrors;
    twoErrors.errorText = "second";
    // The upgrade parser ignores a subscriptionOffers root, so nothing is filled in.
    Pages offersRootForUpgrade;
    const Case cases[] = {
        {"OtherRoot", u"<Response code=\"200\"><credentials id=\"x\"/></Response>", true, empty},
        {"UpgradeParserRefusesOffersRoot",
         u"<subscriptionOffers code=\"200\"><credentials id=\"x\"/></subscriptionOffers>", false,
         offersRootForUpgrade},
        {"CodeNotANumber", u"<subscriptionOffers code=\"abc\"/>", true, codeOnly},
        {"WrongCaseRoot", u"<SubscriptionOffers code=\"200\"/>", true, empty},
        {"SecondErrorReplacesTheFirstWhole",
         u"<upgradeResponse><error icon=\"i\" icon-location=\"left\">first</error>"
         u"<error>second</error></upgradeResponse>",
         false, twoErrors},
        {"RootNotAtDepthOne", u"<x><upgradeResponse code=\"500\"/></x>", false, empty},
        {"Truncated", u"<upgradeResponse code=\"401\"><error>half", false,
         [] {
             Pages p;
             p.code = 401;
             p.errorText = "<null>";
             return p;
         }()},
        {"NotXml", u"code=200", true, empty},
    };
    for (const Case& c : cases) {
        // Each case picks which of the two parsers runs its document.
        Pages got = c.offersParser ? offers(c.document) : upgrade(c.document);
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// The cut error still yields a new error object with its attributes read; the text stays null
// because the closing tag never arrives.
TEST(OVStoreResponseXMLParserTest, TruncatedErrorHasANewEmptyError) {
    OVUpgradeResponseXMLParser parser;
    ASSERT_TRUE(parser.parse(u"<upgradeResponse code=\"401\"><error icon=\"i\">half"));
    EXPECT_EQ(parser.upgradeResponse()->code(), 401);
    EXPECT_EQ(utf8(parser.upgradeResponse()->error()->icon()), "i");
    EXPECT_EQ(utf8(parser.upgradeResponse()->error()->text()), "<null>");
}

TEST(OVStoreResponseXMLParserTest, CancelResponse) {
    struct Case {
        const char* name;
        std::u16string document;
        int32_t code;
        const char* text;
        int32_t iconLocation;
    };
    // An embed-browser element under cancelResponse is ignored, and icon-location "right" maps to
    // 4. An error under a subscriptionOffers root, or nested below a child, is not read.
    const Case cases[] = {
        // Capitalised locations are not recognised.
        {"Fixture", fixture("store/cancel.xml"), 200, "Your subscription ends on the 30th.", 0},
        {"ChildrenOfOtherAnswersIgnored",
         u"<cancelResponse code=\"409\"><embed-browser url=\"u\">t</embed-browser>"
         u"<error icon-location=\"right\">no</error></cancelResponse>",
         409, "no", 4},
        {"OffersRoot", u"<subscriptionOffers code=\"200\"><error>x</error></subscriptionOffers>", 0,
         "<null>", 0},
        {"ErrorTooDeep", u"<cancelResponse><x><error>x</error></x></cancelResponse>", 0, "<null>",
         0},
    };
    for (const Case& c : cases) {
        OVCancelUpgradeResponseXMLParser parser;
        ASSERT_TRUE(parser.parse(c.document.c_str())) << c.name;
        OVAutoPtr<OVCancelUpgradeResponse> response = parser.cancelUpgradeResponse();
        EXPECT_EQ(response->code(), c.code) << c.name;
        EXPECT_EQ(utf8(response->error()->text()), c.text) << c.name;
        EXPECT_EQ(response->error()->iconLocation(), c.iconLocation) << c.name;
    }
}

// A self-closing embed-browser element gives empty text, not null, beside its url attribute.
TEST(OVStoreResponseXMLParserTest, EmbedBrowserWithoutTextGivesEmptyText) {
    OVSubscriptionOffersXMLParser parser;
    ASSERT_TRUE(
        parser.parse(u"<subscriptionOffers><embed-browser url=\"u\"/></subscriptionOffers>"));
    EXPECT_EQ(utf8(parser.subscriptionOffers()->embedBrowserText()), "");
    EXPECT_EQ(utf8(parser.subscriptionOffers()->embedBrowserURL()), "u");
}
