/*
 * Tests OVLogMask. token keeps at most four leading characters of a secret followed by an
 * ellipsis. text finds password and token parameters and an authorization header in URLs, form
 * bodies and header lines, and masks their values. replacingToken masks each occurrence of a known
 * token in any text.
 */
#include "foundation/OVLogMask.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Turns UTF-16 into ASCII for readable failure output; each unit at or above 0x80 becomes '?', so
// a surrogate pair gives two.
std::string narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

TEST(OVLogMask, TokenKeepsFourCharactersAndNeverTheWholeToken) {
    struct Case {
        std::u16string_view token;
        std::u16string_view masked;
    };
    // Four units or fewer become the ellipsis alone, since keeping four would show the whole
    // token; "abcde" keeps "abcd". Counting is in UTF-16 units, so the accented row keeps its
    // first four.
    const Case cases[] = {
        {u"", u""},
        {u"a", u"\u2026"},
        {u"abcd", u"\u2026"},
        {u"abcde", u"abcd\u2026"},
        {u"0123456789abcdef0123", u"0123\u2026"},
        {u"\u00e9t\u00e9-token", u"\u00e9t\u00e9-\u2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.token));
        EXPECT_EQ(OVLogMask::token(c.token), c.masked);
    }
}

TEST(OVLogMask, TextHidesPasswordsAndMasksTokens) {
    struct Case {
        const char* what;
        std::u16string_view text;
        std::u16string_view masked;
    };
    // Password values become "***", even when empty. Token values (wstoken, ws, the authorization
    // header) keep four characters and end at '&', '#' or a line break. The header name is matched
    // in any case, but parameter names must match whole.
    const Case cases[] = {
        {"sign-in query", u"https://www.x/wsv1/auth/login?un=a@b.c&pw=secret1&al=1",
         u"https://www.x/wsv1/auth/login?un=a@b.c&pw=***&al=1"},
        {"password last", u"?user=u&password=p4ss", u"?user=u&password=***"},
        {"empty password", u"?pw=&al=1", u"?pw=***&al=1"},
        {"upgrade form", u"offer=3&otaOnly=0&wstoken=TOKEN12345",
         u"offer=3&otaOnly=0&wstoken=TOKE\u2026"},
        {"form starting with the token", u"wstoken=TOKEN12345&x=1", u"wstoken=TOKE\u2026&x=1"},
        {"ad address", u"http://m/ad.ogg?id=4&ws=TOKEN12345",
         u"http://m/ad.ogg?id=4&ws=TOKE\u2026"},
        {"log line with a body",
         u"Request: https://store.x/store/api/Upgrade.do? body: a=1&wstoken=TOKEN12345",
         u"Request: https://store.x/store/api/Upgrade.do? body: a=1&wstoken=TOKE\u2026"},
        {"header line", u"VUZ-Authorization: TOKEN12345\r\nX: y",
         u"VUZ-Authorization: TOKE\u2026\r\nX: y"},
        {"header name in another case", u"vuz-authorization:TOKEN12345",
         u"vuz-authorization:TOKE\u2026"},
        {"value ends at a fragment", u"?ws=TOKEN12345#top", u"?ws=TOKE\u2026#top"},
        // Names that merely end like a secret one are other parameters.
        {"other parameters", u"?newpw=1&news=2&xwstoken=3&pwd=4",
         u"?newpw=1&news=2&xwstoken=3&pwd=4"},
        {"nothing secret", u"Request: http://www.x/xslt/stationTreeFull?domain=d&acctId=1",
         u"Request: http://www.x/xslt/stationTreeFull?domain=d&acctId=1"},
        {"empty", u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing the narrowed forms first gives readable output on failure; the exact
        // comparison still checks the non-ASCII ellipsis.
        EXPECT_EQ(narrow(OVLogMask::text(c.text)), narrow(c.masked));
        EXPECT_EQ(OVLogMask::text(c.text), c.masked);
    }
}

TEST(OVLogMask, ReplacingTokenMasksEveryOccurrence) {
    EXPECT_EQ(
        OVLogMask::replacingToken(u"<token>TOKEN12345</token><x>TOKEN12345</x>", u"TOKEN12345"),
        u"<token>TOKE\u2026</token><x>TOKE\u2026</x>");
    // An empty token leaves the text unchanged.
    EXPECT_EQ(OVLogMask::replacingToken(u"<token>abc</token>", u""), u"<token>abc</token>");
    EXPECT_EQ(OVLogMask::replacingToken(u"no secret here", u"TOKEN12345"), u"no secret here");
}

} // namespace
