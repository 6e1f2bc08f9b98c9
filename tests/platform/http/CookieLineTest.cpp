/*
 * Tests CookieLine, one cookie held as a line of a tab-separated store. The fields are: domain
 * (with an optional #HttpOnly_ prefix and leading dot), subdomain flag, path, secure flag, expiry,
 * name and value. fromStoreLine parses such a line, and fromCookieData builds one from a host, a
 * request path, a name and Set-Cookie style attribute text at a given time. toStoreLine writes the
 * line back, and matches decides whether the cookie goes with a request.
 */
#include "platform/http/CookieLine.h"

#include <gtest/gtest.h>

namespace {

// A fixed time in seconds, passed to fromCookieData and matches so that Max-Age and expiry results
// do not depend on the clock.
constexpr int64_t kNow = 1700000000;

// The prefix and the leading dot are taken out of the fields, and toStoreLine puts them back, so
// the line survives a round trip unchanged.
TEST(CookieLineTest, StoreLineRoundTrip) {
    auto cookie = platform::CookieLine::fromStoreLine(
        "#HttpOnly_.orvella.localhost\tTRUE\t/wsv1\tFALSE\t0\tA\tMTIz");
    ASSERT_TRUE(cookie);
    EXPECT_TRUE(cookie->httpOnly);
    EXPECT_EQ(cookie->domain, "orvella.localhost");
    EXPECT_TRUE(cookie->includeSubdomains);
    EXPECT_EQ(cookie->path, "/wsv1");
    EXPECT_EQ(cookie->name, "A");
    EXPECT_EQ(cookie->value, "MTIz");
    EXPECT_EQ(cookie->toStoreLine(),
              "#HttpOnly_.orvella.localhost\tTRUE\t/wsv1\tFALSE\t0\tA\tMTIz");

    // An empty seventh field gives an empty value. The fourth field is the secure flag and the
    // fifth the expiry.
    auto empty = platform::CookieLine::fromStoreLine("h.example\tFALSE\t/\tTRUE\t5\tB\t");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->value, "");
    EXPECT_TRUE(empty->secure);
    EXPECT_EQ(empty->expires, 5);
}

// Refused lines: empty, a comment, fewer than seven fields, a non-numeric expiry, an empty domain
// or name, and a domain that starts with '#' after its leading dot.
TEST(CookieLineTest, BadStoreLinesAreSkipped) {
    for (const char* line :
         {"", "# a comment", "h\tFALSE\t/\tFALSE\t0\tname", "h\tFALSE\t/\tFALSE\tsoon\tn\tv",
          "\tFALSE\t/\tFALSE\t0\tn\tv", "h\tFALSE\t/\tFALSE\t0\t\tv",
          ".#h.example\tFALSE\t/\tFALSE\t0\tn\tv"}) {
        EXPECT_FALSE(platform::CookieLine::fromStoreLine(line)) << line;
    }
}

struct DataCase {
    const char* host;
    const char* path;
    const char* name;
    const char* data;
    bool ok;
    const char* storeLine;
};

// Without a domain attribute the cookie is host-only (FALSE) for the lowercased request host; with
// one it gets a leading dot and TRUE. Without a path attribute the path is the request path up to
// its last slash, so /dir/page gives /dir. The attributes are matched in any case.
TEST(CookieLineTest, FromCookieData) {
    // Max-Age=60 gives kNow + 60 = 1700000060, and max-age=0 stores expiry 1, which is already
    // past. A domain the host is not in, a domain on a numeric host, a single-label domain, an
    // empty name, a name with '=' and a value with CR, LF or a tab are all refused.
    const DataCase cases[] = {
        {"www.orvella.localhost", "/", "A", "xyz", true,
         "www.orvella.localhost\tFALSE\t/\tFALSE\t0\tA\txyz"},
        {"www.orvella.localhost", "/", "A", "; expires=Sat, 01-Jan-2000 00:00:00 GMT", true,
         "www.orvella.localhost\tFALSE\t/\tFALSE\t946684800\tA\t"},
        {"www.orvella.localhost", "/", "A",
         "; expires=Sat, 01-Jan-2000 00:00:00 GMT; domain=.orvella.localhost", true,
         ".orvella.localhost\tTRUE\t/\tFALSE\t946684800\tA\t"},
        {"WWW.Orvella.localhost", "/a/b?x=1", "s", "v; path=/a; secure; HttpOnly; Max-Age=60", true,
         "#HttpOnly_www.orvella.localhost\tFALSE\t/a\tTRUE\t1700000060\ts\tv"},
        {"h.example", "/dir/page", "n", "v", true, "h.example\tFALSE\t/dir\tFALSE\t0\tn\tv"},
        {"h.example", "/", "n", "v; max-age=0", true, "h.example\tFALSE\t/\tFALSE\t1\tn\tv"},
        // A domain the host is not in, or a bare top-level name, is refused.
        {"www.orvella.localhost", "/", "A", "v; domain=other.example", false, ""},
        {"127.0.0.1", "/", "A", "v; domain=.0.0.1", false, ""},
        {"www.orvella.localhost", "/", "A", "v; domain=localhost", false, ""},
        {"h.example", "/", "", "v", false, ""},
        {"h.example", "/", "a=b", "v", false, ""},
        {"h.example", "/", "n", "v\r\nSet-Cookie: x=y", false, ""},
        {"h.example", "/", "n", "v\tw", false, ""},
    };
    // Only accepted cookies are checked further, through their store line.
    for (const DataCase& c : cases) {
        auto cookie = platform::CookieLine::fromCookieData(c.host, c.path, c.name, c.data, kNow);
        ASSERT_EQ(cookie.has_value(), c.ok) << c.name << "=" << c.data;
        if (c.ok) {
            EXPECT_EQ(cookie->toStoreLine(), c.storeLine) << c.data;
        }
    }
}

struct MatchCase {
    const char* storeLine;
    const char* host;
    const char* path;
    bool https;
    bool matches;
};

// Host comparison ignores case. A host-only cookie needs the exact host, while a domain cookie
// matches the domain and its subdomains but not a host that merely ends in the same letters. The
// path must equal the cookie path or go on after a '/', so /wsv10 fails. Secure cookies need
// https, expiry 0 always matches, and an expiry one second before kNow fails while one after
// passes.
TEST(CookieLineTest, Matches) {
    const MatchCase cases[] = {
        {"www.o.localhost\tFALSE\t/\tFALSE\t0\tA\tv", "www.o.localhost", "/x", false, true},
        {"www.o.localhost\tFALSE\t/\tFALSE\t0\tA\tv", "WWW.O.LOCALHOST", "/", false, true},
        {"www.o.localhost\tFALSE\t/\tFALSE\t0\tA\tv", "store.o.localhost", "/", false, false},
        {".o.localhost\tTRUE\t/\tFALSE\t0\tA\tv", "store.o.localhost", "/", false, true},
        {".o.localhost\tTRUE\t/\tFALSE\t0\tA\tv", "o.localhost", "/", false, true},
        {".o.localhost\tTRUE\t/\tFALSE\t0\tA\tv", "evilo.localhost", "/", false, false},
        {"h.example\tFALSE\t/wsv1\tFALSE\t0\tA\tv", "h.example", "/wsv1", false, true},
        {"h.example\tFALSE\t/wsv1\tFALSE\t0\tA\tv", "h.example", "/wsv1/x?q", false, true},
        {"h.example\tFALSE\t/wsv1\tFALSE\t0\tA\tv", "h.example", "/wsv10", false, false},
        {"h.example\tFALSE\t/wsv1\tFALSE\t0\tA\tv", "h.example", "/", false, false},
        {"h.example\tFALSE\t/\tTRUE\t0\tA\tv", "h.example", "/", false, false},
        {"h.example\tFALSE\t/\tTRUE\t0\tA\tv", "h.example", "/", true, true},
        {"h.example\tFALSE\t/\tFALSE\t1699999999\tA\tv", "h.example", "/", false, false},
        {"h.example\tFALSE\t/\tFALSE\t1700000001\tA\tv", "h.example", "/", false, true},
    };
    for (const MatchCase& c : cases) {
        auto cookie = platform::CookieLine::fromStoreLine(c.storeLine);
        ASSERT_TRUE(cookie) << c.storeLine;
        EXPECT_EQ(cookie->matches(c.host, c.path, c.https, kNow), c.matches)
            << c.storeLine << " for " << c.host << c.path;
    }
}

} // namespace
