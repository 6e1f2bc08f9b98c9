/*
 * Checks the Base64 codec. Encode then decode must restore each input, including empty text and
 * the bytes 0 and 0xff, and a known value must end in one '='. Decode must refuse missing padding,
 * a misplaced '=', foreign characters, spaces and input that is all padding.
 */
#include "service/Base64.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using service::Base64;

TEST(Base64Test, RoundTripsWithPadding) {
    for (const std::string& text : std::vector<std::string>{"", "1", "12", "123", "12345", "1001",
                                                            std::string("\0\xff", 2)}) {
        auto encoded = Base64::encode(text);
        EXPECT_EQ(Base64::decode(encoded), text) << encoded;
    }
    EXPECT_EQ(Base64::encode("12345"), "MTIzNDU=");
}

TEST(Base64Test, RefusesTextThatIsNotBase64) {
    for (const char* text : {"MTIzNDU", "MT=zNDU=", "%%%%", "MTIz NDU=", "====", "M==="}) {
        EXPECT_FALSE(Base64::decode(text)) << text;
    }
}

} // namespace
