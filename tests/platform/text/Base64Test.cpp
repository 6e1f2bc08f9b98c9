/*
 * Checks that Base64 decoding takes only well-formed input and that encoding adds padding.
 */
#include "platform/text/Base64.h"

#include <gtest/gtest.h>

namespace {

// Padding may be left out, but spaces, characters outside the alphabet, a lone character and data
// after padding are refused; empty input decodes to empty.
TEST(Base64Test, DecodesOnlyRealEncodings) {
    struct Case {
        const char* text;
        const char* decoded; // null: refused
    } cases[] = {
        {"MTIzNDU=", "12345"},  {"MTIzNDU", "12345"}, {"MTAwMQ==", "1001"}, {"", ""},
        {"MT IzNDU=", nullptr}, {"MTIz!", nullptr},   {"M", nullptr},       {"MTIz=x", nullptr},
    };
    for (const Case& c : cases) {
        auto decoded = platform::Base64::decode(c.text);
        if (c.decoded == nullptr) {
            EXPECT_FALSE(decoded.has_value()) << c.text;
        } else {
            ASSERT_TRUE(decoded.has_value()) << c.text;
            EXPECT_EQ(*decoded, c.decoded);
        }
    }
    EXPECT_EQ(platform::Base64::encode("1001"), "MTAwMQ==");
}

} // namespace
