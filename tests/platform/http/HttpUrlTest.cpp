/*
 * Checks platform::HttpUrl with table-driven cases. split takes an absolute URL apart into scheme,
 * host, port and path with query. compose builds a URL back from those parts, and escapeUnsafe and
 * escapeForRequest percent-escape text. Each row holds an input and its expected outcome, and
 * every check streams the input into its failure message so a failing row can be named.
 */
#include "platform/http/HttpUrl.h"

#include <gtest/gtest.h>

namespace {

// One row for split; when ok is false, the remaining fields are never read because the loop moves
// to the next row right after the success check.
struct SplitCase {
    const char* url;
    bool ok;
    bool https;
    const char* host;
    int port;
    const char* pathAndQuery;
};

TEST(HttpUrlTest, Split) {
    // The rows pin the rules. A missing port becomes 80 for http and 443 for https. A missing path
    // becomes "/". A fragment is dropped. The scheme matches without regard to case while the host
    // keeps its case. A port beyond 65535, a non-http scheme, a relative path and an empty host
    // are all refused.
    const SplitCase cases[] = {
        {"http://www.orvella.localhost/wsv1/x?a=b&c=d", true, false, "www.orvella.localhost", 80,
         "/wsv1/x?a=b&c=d"},
        {"https://images.example.com:8443/covers/383/12", true, true, "images.example.com", 8443,
         "/covers/383/12"},
        {"http://h.example", true, false, "h.example", 80, "/"},
        {"http://h.example/a#frag", true, false, "h.example", 80, "/a"},
        {"HTTPS://H.example/", true, true, "H.example", 443, "/"},
        {"ftp://h.example/file", false, false, "", 0, ""},
        {"/relative/path", false, false, "", 0, ""},
        {"", false, false, "", 0, ""},
        {"http://", false, false, "", 0, ""},
        {"http://h.example:99999/", false, false, "", 0, ""},
        {"not a url at all", false, false, "", 0, ""},
    };
    for (const SplitCase& c : cases) {
        auto parts = platform::HttpUrl::split(c.url);
        // ASSERT rather than EXPECT, since a row expected to succeed that returned nullopt would
        // otherwise be dereferenced below; it ends the whole test at the first mismatch.
        ASSERT_EQ(parts.has_value(), c.ok) << c.url;
        if (!c.ok) {
            continue;
        }
        EXPECT_EQ(parts->https, c.https) << c.url;
        EXPECT_EQ(parts->host, c.host) << c.url;
        EXPECT_EQ(parts->port, c.port) << c.url;
        EXPECT_EQ(parts->pathAndQuery, c.pathAndQuery) << c.url;
    }
}

struct ComposeCase {
    bool https;
    const char* host;
    int port;
    const char* path;
    const char* expected; // null: composing fails
};

TEST(HttpUrlTest, Compose) {
    // The default port is left out of the result. A leading slash on the path is optional, and an
    // empty path gives "/". Spaces and non-ASCII bytes are escaped. A host that is empty or
    // carries a slash or an at sign is refused.
    const ComposeCase cases[] = {
        {false, "www.orvella.localhost", 80, "wsv1/auth/login",
         "http://www.orvella.localhost/wsv1/auth/login"},
        {true, "www.orvella.localhost", 443, "wsv1/auth/wstoken",
         "https://www.orvella.localhost/wsv1/auth/wstoken"},
        {true, "h.example", 8443, "/x", "https://h.example:8443/x"},
        {false, "h.example", 80, "a b/\xC3\xA9", "http://h.example/a%20b/%C3%A9"},
        {false, "h.example", 80, "", "http://h.example/"},
        // A query, even an empty one, stays as the request line has it.
        {true, "store.orvella.localhost", 443, "store/api/Upgrade.do?",
         "https://store.orvella.localhost/store/api/Upgrade.do?"},
        {false, "h.example", 80, "a?b=1&c", "http://h.example/a?b=1&c"},
        {false, "h.example", 80, "a?#top", "http://h.example/a?#top"},
        {false, "h.example", 80, "a#top?", "http://h.example/a#top?"},
        {false, "", 80, "x", nullptr},
        {false, "h.example/evil", 80, "x", nullptr},
        {false, "user@h.example", 80, "x", nullptr},
    };
    for (const ComposeCase& c : cases) {
        // Every row passes the same final two arguments, "" and true; the uint16_t cast is
        // lossless for all ports in the table.
        auto url = platform::HttpUrl::compose(c.https, c.host, static_cast<uint16_t>(c.port),
                                              c.path, "", true);
        if (c.expected == nullptr) {
            // value_or("") puts any URL that was wrongly produced into the failure message.
            EXPECT_FALSE(url.has_value()) << c.host << " " << c.path << " -> " << url.value_or("");
        } else {
            ASSERT_TRUE(url.has_value()) << c.host << " " << c.path;
            EXPECT_EQ(*url, c.expected);
        }
    }
}

// Unreserved characters pass through. Space, percent, controls, DEL, brackets and the other unsafe
// characters become %XX with uppercase hex, one escape per byte.
TEST(HttpUrlTest, EscapeUnsafe) {
    EXPECT_EQ(platform::HttpUrl::escapeUnsafe("abc-._~AZ09"), "abc-._~AZ09");
    EXPECT_EQ(platform::HttpUrl::escapeUnsafe("a b"), "a%20b");
    EXPECT_EQ(platform::HttpUrl::escapeUnsafe("100%"), "100%25");
    EXPECT_EQ(platform::HttpUrl::escapeUnsafe("<\"{|}\\^`>"), "%3C%22%7B%7C%7D%5C%5E%60%3E");
    EXPECT_EQ(platform::HttpUrl::escapeUnsafe("\t\r\n\x7F"), "%09%0D%0A%7F");
    EXPECT_EQ(platform::HttpUrl::escapeUnsafe("[x]"), "%5Bx%5D");
    EXPECT_EQ(platform::HttpUrl::escapeUnsafe("\xC3\xA9"), "%C3%A9");
    // Reserved characters are left for the caller to decide on.
    EXPECT_EQ(platform::HttpUrl::escapeUnsafe(":/?#&=+,;@$"), ":/?#&=+,;@$");
    // Unlike escapeUnsafe, which turns a bare % into %25, escapeForRequest leaves the existing %20
    // alone and escapes only the bare space, so text already escaped is not escaped twice.
    EXPECT_EQ(platform::HttpUrl::escapeForRequest("a%20b c"), "a%20b%20c");
}

} // namespace
