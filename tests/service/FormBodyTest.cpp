/*
 * Checks the urlencoded form reader. Pairs come back in order with %xx and '+' decoded, a key
 * without '=' gets an empty value, and empty segments are skipped. Any bad escape or empty key
 * fails the whole body rather than just that pair; find returns the first value of a key or
 * nothing.
 */
#include "service/FormBody.h"

#include <gtest/gtest.h>

namespace {

using service::FormBody;

TEST(FormBodyTest, ReadsPairsInOrderAndDecodes) {
    struct Case {
        std::string body;
        FormBody::Pairs pairs;
    } cases[] = {
        {"plan=3&wstoken=abc", {{"plan", "3"}, {"wstoken", "abc"}}},
        {"a=1%262&b=x+y&c=", {{"a", "1&2"}, {"b", "x y"}, {"c", ""}}},
        {"flag&x=%41%62", {{"flag", ""}, {"x", "Ab"}}},
        {"", {}},
        {"&&a=1&", {{"a", "1"}}},
    };
    for (const auto& c : cases) {
        auto pairs = FormBody::parse(c.body);
        ASSERT_TRUE(pairs) << c.body;
        EXPECT_EQ(*pairs, c.pairs) << c.body;
    }
}

TEST(FormBodyTest, RefusesBadEscapesAndEmptyKeysWhole) {
    for (const char* body : {"a=%", "a=%4", "a=%zz", "=value", "a=1&%=2", "ok=1&bad=%G1"}) {
        EXPECT_FALSE(FormBody::parse(body)) << body;
    }
}

TEST(FormBodyTest, FindsTheFirstValueOfAKey) {
    auto pairs = *FormBody::parse("k=1&k=2");
    EXPECT_EQ(FormBody::find(pairs, "k"), "1");
    EXPECT_FALSE(FormBody::find(pairs, "missing"));
}

} // namespace
