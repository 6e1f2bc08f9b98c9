/*
 * Checks cookie header parsing: names and values are trimmed, quotes are removed, empty values are
 * kept, the first of repeated names wins, and pairs without '=' or without a name are dropped.
 */
#include "service/CookieHeader.h"

#include <gtest/gtest.h>
#include <map>

namespace {

TEST(CookieHeaderTest, ReadsNamesAndValues) {
    struct Case {
        std::string header;
        std::map<std::string, std::string> cookies;
    } cases[] = {
        {"A=MTAwMQ==", {{"A", "MTAwMQ=="}}},
        {"A=1; B=2", {{"A", "1"}, {"B", "2"}}},
        {"  A = \"quoted\" ;B=", {{"A", "quoted"}, {"B", ""}}},
        {"A=first; A=second", {{"A", "first"}}},
        {"novalue; =x; ;", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(service::CookieHeader::parse(c.header), c.cookies) << c.header;
    }
}

} // namespace
