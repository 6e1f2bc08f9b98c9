/*
 * Tests OVWSTokenXMLParser against a table of cases. Each TokenCase holds a response document plus
 * the status, msg, token, tier, explicit flag and code expected after parsing it, and one
 * parameterised test checks all six. The cases show that parse returns true even for truncated or
 * non-XML input, with every unread field left empty or 0. A separate test shows that a second
 * parse on the same parser starts from nothing.
 */
#include "model/OVWSTokenXMLParser.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

using modeltest::fixture;
using modeltest::utf8;

struct TokenCase {
    const char* name;
    std::u16string document;
    const char* status;
    const char* msg;
    const char* token;
    int32_t tier;
    bool isExplicit;
    int32_t code;
};

// googletest uses this overload when it prints a failing parameter, so a failure shows the case
// name instead of a dump of the document.
void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << c.name;
}

class OVWSTokenXMLParserTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(OVWSTokenXMLParserTest, Reads) {
    const TokenCase& c = GetParam();
    OVWSTokenXMLParser parser;
    // Parsing succeeds for every case here, even "NotXml" and "TruncatedToken", so the outcome is
    // judged only by the fields read.
    ASSERT_TRUE(parser.parse(c.document.c_str()));
    EXPECT_EQ(utf8(parser.status()), c.status);
    EXPECT_EQ(utf8(parser.msg()), c.msg);
    EXPECT_EQ(utf8(parser.token()), c.token);
    EXPECT_EQ(parser.tier(), c.tier);
    EXPECT_EQ(parser.isExplicit(), c.isExplicit);
    // code() is turned into a number through intValueOf. The cases without a code attribute, and
    // "ExplicitZero" with its non-numeric tier, expect 0.
    EXPECT_EQ(OVBaseXMLParser::intValueOf(parser.code().get()), c.code);
}

// "ExplicitTwo" shows any non-zero explicit value reads as true. "WrongCaseToken" shows the
// element name must match case exactly. "TruncatedToken" shows text without its closing tag is not
// taken as the token.
const TokenCase kTokenCases[] = {
    {"Token", fixture("token/token.xml"), "ok", "", "f3b9c2a1-77de-4c2e-9a51-0d8e2c7b4410", 5, true,
     200},
    // The token element's own status overrides the envelope that came before it.
    {"ElementStatusWins", fixture("token/token_refused.xml"), "fail", "account locked", "abc", 1,
     false, 200},
    {"Unauthorised", fixture("token/unauthorised.xml"), "fail", "not signed in", "", 0, false, 401},
    {"ExplicitTwo",
     u"<Response status=\"ok\" explicit=\"2\" tier=\"12\"><WSToken>t</WSToken></Response>", "ok",
     "", "t", 12, true, 0},
    {"ExplicitZero", u"<Response explicit=\"0\" tier=\"x\"/>", "", "", "", 0, false, 0},
    {"EmptyToken", u"<Response status=\"ok\" code=\"200\"><WSToken></WSToken></Response>", "ok", "",
     "", 0, false, 200},
    {"LaterElementStatusWins",
     u"<Response status=\"ok\"><a status=\"one\"/><b status=\"two\" msg=\"m\"/></Response>", "two",
     "m", "", 0, false, 0},
    {"WrongCaseToken", u"<Response status=\"ok\"><wstoken>t</wstoken></Response>", "ok", "", "", 0,
     false, 0},
    {"TruncatedToken", u"<Response status=\"ok\"><WSToken>abc", "ok", "", "", 0, false, 0},
    {"NotXml", u"token=abc", "", "", "", 0, false, 0},
};

// The generator turns each case's name into the test name, so names must stay unique and made only
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, OVWSTokenXMLParserTest, ::testing::ValuesIn(kTokenCases),
                         [](const ::testing::TestParamInfo<TokenCase>& param) {
                             return std::string(param.param.name);
                         });

// The first parse fills every field from the fixture. The bare second document must leave them
// empty or 0, not keep the earlier token, tier, flag or status.
TEST(OVWSTokenXMLParserResetTest, SecondParseStartsClean) {
    OVWSTokenXMLParser parser;
    std::u16string body = fixture("token/token.xml");
    ASSERT_TRUE(parser.parse(body.c_str()));
    ASSERT_TRUE(parser.parse(u"<Response/>"));
    EXPECT_EQ(utf8(parser.token()), "");
    EXPECT_EQ(parser.tier(), 0);
    EXPECT_FALSE(parser.isExplicit());
    EXPECT_EQ(utf8(parser.status()), "");
}
