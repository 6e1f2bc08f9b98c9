/*
 * Tests HtmlSourceBound on raw HTML text before any parsing. limitDepth returns a prefix of the
 * source, cut where the nesting a parser would build passes the given depth (40 here). The cases
 * show that it follows implied closes for paragraphs, list items and table parts, and is not
 * fooled by void elements, self-closing slashes, stray or out-of-scope end tags, comments or raw
 * text. Nested tables have their own, lower limit. capSpans rewrites over-large colspan and
 * rowspan values inside tags in place and reports whether it changed anything.
 */
#include "platform/html/HtmlSourceBound.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Concatenates piece the given number of times; zero or fewer gives an empty string.
std::string repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

} // namespace

TEST(HtmlSourceBoundTest, CutsOnlyWhereTheParserWouldNestTooDeeply) {
    struct Case {
        const char* name;
        std::string source;
        bool cut;
    };
    // Fifteen <table><tr><td> levels are cut because the implied parts count toward depth.
    // Separately, eight <table><td> levels pass and nine are cut under the table limit. Formatting
    // closed by </p> is opened again by the parser, so that case still grows deep.
    const Case cases[] = {
        {"shallow page", "<html><body><div><p>a</p><p>b</p></div></body></html>", false},
        {"nested divs within the limit", repeat("<div>", 20) + "x", false},
        {"nested divs past the limit", repeat("<div>", 60) + "x", true},
        {"closed divs in a row", repeat("<div>x</div>", 500), false},
        {"paragraphs left open close each other", repeat("<p>x", 500), false},
        {"list items left open", "<ul>" + repeat("<li>x", 500) + "</ul>", false},
        {"table cells and rows left open", "<table>" + repeat("<tr><td>a<td>b", 300), false},
        {"void elements", repeat("<br><img src=x><hr>", 500), false},
        {"a slash does not end an element", repeat("<div/>", 60), true},
        {"stray end tags do not unnest", repeat("<div></span>", 60), true},
        {"end tags out of scope do not unnest", repeat("<div><table><td></div>", 20), true},
        {"nested tables count their implied parts", repeat("<table><tr><td>", 15), true},
        {"tables nested within the table limit", repeat("<table><td>", 8) + "x", false},
        {"tables nested past the table limit", repeat("<table><td>", 9) + "x", true},
        {"tables side by side", repeat("<table><td>x</table>", 100), false},
        {"comments and raw text are skipped",
         repeat("<!-- <div> -->", 100) + "<script>" + repeat("<div>", 100) + "</script>", false},
        {"formatting closed early may be re-opened", repeat("<p><b><i><u></p>", 20), true},
    };
    for (const Case& c : cases) {
        // kept is a view into c.source, which stays alive for the whole loop body.
        std::string_view kept = platform::HtmlSourceBound::limitDepth(c.source, 40);
        EXPECT_EQ(kept.size() < c.source.size(), c.cut) << c.name;
        // Whether or not a cut happens, the kept text must be a prefix of the source.
        EXPECT_EQ(c.source.compare(0, kept.size(), kept), 0) << c.name;
    }
}

// Source that ends mid-tag or mid-comment, or whose '<' does not start a tag, comes back whole.
TEST(HtmlSourceBoundTest, TornTagsAtTheEndAreHarmless) {
    for (const char* source : {"<", "</", "<div", "<!--", "</div", "<div class='a", "<1>", "< >"}) {
        EXPECT_EQ(platform::HtmlSourceBound::limitDepth(source, 40), source);
    }
}

// Only the attribute names colspan and rowspan inside tags are matched, in any case and with
// spaces and quotes allowed. A value above 100 becomes 100 and its quotes and spaces stay. The
// leading-zero case shows the value is read as a number: 000000050 stays, while 0000101 becomes
// 100.
TEST(HtmlSourceBoundTest, SpansPastTheLimitAreLoweredInTagsOnly) {
    struct Case {
        const char* name;
        std::string source;
        std::string expected;
    };
    const Case cases[] = {
        {"small spans stay", "<td colspan=3 rowspan='100'>", "<td colspan=3 rowspan='100'>"},
        {"unquoted", "<td colspan=99999>x", "<td colspan=100>x"},
        {"quoted with spaces", "<TD ROWSPAN = \" 123456789012345678901234567890\">",
         "<TD ROWSPAN = \" 100\">"},
        {"leading zeros", "<td colspan=000000050><td colspan=0000101>",
         "<td colspan=000000050><td colspan=100>"},
        {"both in one tag", "<th colspan=500 rowspan=600>", "<th colspan=100 rowspan=100>"},
        {"text outside tags", "<p>colspan=99999</p>", "<p>colspan=99999</p>"},
        {"longer attribute names", "<td data-colspan=99999 xrowspan=99999>",
         "<td data-colspan=99999 xrowspan=99999>"},
        {"unterminated tag", "<td colspan=99999", "<td colspan=100"},
        {"no value", "<td colspan= rowspan>", "<td colspan= rowspan>"},
    };
    for (const Case& c : cases) {
        std::string source = c.source;
        // The copy is edited in place; changed must be true exactly when the expected text differs
        // from the input.
        bool changed = platform::HtmlSourceBound::capSpans(source, 100);
        EXPECT_EQ(source, c.expected) << c.name;
        EXPECT_EQ(changed, c.source != c.expected) << c.name;
    }
}
