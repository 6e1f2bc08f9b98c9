/*
 * Tests that the sign-up parser takes code and msg from Response attributes or from later
 * elements, with whichever comes last winning. Element names are case-sensitive, and an empty Code
 * element replaces an earlier code with empty text. In CodeWithChild the nested x tag drops the
 * "4", so code reads "03" and intValueOf gives 3. An unfinished Code leaves the attribute's 200 in
 * place.
 */
#include "model/OVSignUpXMLParser.h"
#include "tests/model/ModelTestSupport.h"

#include <gtest/gtest.h>

using modeltest::fixture;
using modeltest::utf8;

TEST(OVSignUpXMLParserTest, CodeAndMsgFromAttributesOrElements) {
    struct Case {
        const char* name;
        std::u16string document;
        const char* code;
        const char* msg;
        int32_t codeValue;
    };
    const Case cases[] = {
        {"Ok", fixture("sign_up/sign_up_ok.xml"), "200", "", 200},
        {"ElementsAfterEnvelope", fixture("sign_up/sign_up_taken.xml"), "404",
         "Username already exists", 404},
        // The envelope comes later and wins.
        {"EnvelopeAfterElements", u"<r><Code>401</Code><Response code=\"405\" msg=\"terms\"/></r>",
         "405", "terms", 405},
        {"Nothing", u"<Response status=\"ok\"/>", "", "", 0},
        {"LowerCaseElementsAreNotTheCode", u"<Response><code>402</code><msg>m</msg></Response>", "",
         "", 0},
        {"EmptyCode", u"<Response code=\"200\"><Code/></Response>", "", "", 0},
        {"CodeWithChild", u"<Response><Code>4<x/>03</Code></Response>", "03", "", 3},
        {"Truncated", u"<Response code=\"200\"><Code>40", "200", "", 200},
    };
    for (const Case& c : cases) {
        OVSignUpXMLParser parser;
        ASSERT_TRUE(parser.parse(c.document.c_str())) << c.name;
        EXPECT_EQ(utf8(parser.code()), c.code) << c.name;
        EXPECT_EQ(utf8(parser.msg()), c.msg) << c.name;
        EXPECT_EQ(OVBaseXMLParser::intValueOf(parser.code().get()), c.codeValue) << c.name;
    }
}
