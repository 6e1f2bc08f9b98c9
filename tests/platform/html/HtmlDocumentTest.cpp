/*
 * Exercises HtmlDocument from source to pixels. Source is fed with addText and closed with
 * endOfSource, then read back through title, text, links, contentHeight and truncated, or drawn
 * into a Canvas. The fixture gives every test a 400 by 300 viewport, a page URL for relative links
 * to resolve against, and an image provider that records each requested source. clear empties the
 * document so one fixture can load several pages, and setViewport lays a loaded page out again.
 * The last tests feed broken, oversized and costly source and check the truncated flag each should
 * set.
 */
#include "platform/html/HtmlDocument.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Picture.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// The h1 colour from kPage's style sheet, which the test looks for in the drawn heading.
constexpr platform::Rgb kGold = 0xE7BD18;

// One page that touches each feature checked below: a title, a style sheet, a list, a one-row
// table, a picture the provider can supply, and two links, one relative and one absolute.
const char kPage[] = R"(<html><head><title>Sample</title><style>
body { background: black; color: white; margin: 0; font-size: 15px; }
h1 { color: #e7bd18; }
</style></head><body>
<h1>Heading One</h1>
<p>First paragraph of text.</p>
<ul><li>Apple</li><li>Banana</li></ul>
<table><tr><td>Cell A</td><td>Cell B</td></tr></table>
<p><img src="albumImage.png"> after the picture</p>
<p><a href="next.html">Relative link</a> and <a href="http://ovua/doClose">Close</a></p>
</body></html>)";

// A solid 40 x 30 PNG made with cairo.
std::shared_ptr<platform::Picture> redPicture() {
    // Encodes a red 40 by 30 surface as PNG in memory, so the picture reaches the document through
    // Picture::decode.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::vector<uint8_t> png;
    // Cairo hands the PNG over in chunks; the callback appends each chunk to the vector passed as
    // closure and reports success so writing continues.
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<uint8_t>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(s);
    return platform::Picture::decode(png.data(), png.size());
}

// Accepts any pixel within a squared RGB distance of 300, so blended edge pixels count. Being 9
// off in each channel gives 243 and passes; being 10 off gives 300 and fails. An empty rect
// returns false.
bool hasColourNear(const platform::Canvas& canvas, const platform::Rect& r, platform::Rgb want) {
    for (int y = r.y; y < r.bottom(); ++y) {
        for (int x = r.x; x < r.right(); ++x) {
            platform::Rgb got = canvas.pixel(x, y);
            int dr = int((got >> 16) & 0xff) - int((want >> 16) & 0xff);
            int dg = int((got >> 8) & 0xff) - int((want >> 8) & 0xff);
            int db = int(got & 0xff) - int(want & 0xff);
            if (dr * dr + dg * dg + db * db < 300) {
                return true;
            }
        }
    }
    return false;
}

// Levels of an element opened with tag, each holding a word before the next.
std::string nested(const std::string& tag, int levels) {
    std::string out;
    for (int i = 0; i < levels; ++i) {
        out += tag + "level" + std::to_string(i) + " ";
    }
    return out;
}

class HtmlDocumentTest : public ::testing::Test {
protected:
    HtmlDocumentTest() {
        document.setViewport(400, 300);
        document.setDocumentUrl("http://store.orvella.localhost/store/offers.html");
        // Records every request, and returns a picture only for albumImage.png; any other source
        // gets nullptr.
        document.setImageProvider([this](const std::string& source) {
            asked.push_back(source);
            return source == "albumImage.png" ? redPicture() : nullptr;
        });
    }
    platform::HtmlDocument document;
    std::vector<std::string> asked;
};

} // namespace

TEST_F(HtmlDocumentTest, LaysOutTextListsTablesAndPictures) {
    document.addText(kPage);
    document.endOfSource();
    ASSERT_TRUE(document.loaded());
    EXPECT_EQ(document.title(), "Sample");
    // Each block element ends a line, the two table cells share one line separated by a space, and
    // the picture adds no text.
    EXPECT_EQ(document.text(), "Heading One\n"
                               "First paragraph of text.\n"
                               "Apple\n"
                               "Banana\n"
                               "Cell A Cell B\n"
                               "after the picture\n"
                               "Relative link and Close");
    EXPECT_GT(document.contentHeight(), 150);
    EXPECT_NE(std::find(asked.begin(), asked.end(), "albumImage.png"), asked.end());

    // The canvas starts in a colour the page never uses, so black in the bottom-right corner shows
    // that the body background covered the whole viewport.
    platform::Canvas canvas(400, 300, 0x123456);
    document.draw(canvas, {0, 0, 400, 300}, 0);
    // Page background, gold heading, the red picture.
    EXPECT_EQ(canvas.pixel(399, 299), 0x000000u);
    EXPECT_TRUE(hasColourNear(canvas, {0, 0, 400, 60}, kGold));
    EXPECT_TRUE(hasColourNear(canvas, {0, 0, 400, 300}, 0xFF0000));
}

// Table cells are sized from the measured width of their words; the words are then drawn
// in the cell. Any disagreement between the two (another font, size, weight or hinting
// when measuring, spaces measured differently, a wrong clip) leaves text cut short or
// spilling past the cell's border. Each case draws one row of bordered cells with no
// padding or spacing, so the text must sit exactly between the borders.
TEST_F(HtmlDocumentTest, TableCellsAreWideEnoughForTheirTextAndShowAllOfIt) {
    // family, pixels and weight must name the same font the style asks for, since the text is
    // measured with that font; bold is weight 700.
    struct Case {
        const char* name;
        const char* style;
        std::vector<std::string> cells;
        std::string family;
        int pixels;
        int weight;
    };
    const std::string lyricsFamily = "Arial, Helvetica, Geneva, sans-serif";
    const Case cases[] = {
        {"two short cells",
         "font-family:Arial, Helvetica, Geneva, sans-serif; font-size:16px",
         {"Album", "Sea"},
         lyricsFamily,
         16,
         400},
        {"words with spaces",
         "font-family:Arial, Helvetica, Geneva, sans-serif; font-size:15px",
         {"Published by Tide Mum", "Album Sea"},
         lyricsFamily,
         15,
         400},
        {"small text", "font-size:11px", {"Written by A. Writer Mm"}, "sans-serif", 11, 400},
        {"large bold",
         "font-size:22px; font-weight:bold",
         {"Harbour Lm", "Sea"},
         "sans-serif",
         22,
         700},
        {"many wide letters",
         "font-size:13px",
         {"Mmmmmmmmmmmmmmmmmmmmmmmm"},
         "sans-serif",
         13,
         400},
    };
    constexpr platform::Rgb kBorder = 0xFF0000;
    // Each case builds one bordered row, draws it and checks every cell. It then checks that
    // nothing near-white lies in the forty columns past the last border.
    for (const Case& c : cases) {
        // With no border spacing and no padding, the space between a cell's borders is exactly the
        // width its text was given.
        std::string page = "<body style='margin:0; background:black; color:white'>"
                           "<table style='border-spacing:0'><tr>";
        for (const std::string& cell : c.cells) {
            page += "<td style='border:1px solid #ff0000; padding:0; " + std::string(c.style) +
                    "'>" + cell + "</td>";
        }
        page += "</tr></table></body>";
        // Clearing first makes each case lay out only its own row.
        document.clear();
        document.addText(page);
        document.endOfSource();
        platform::Canvas canvas(400, 60, 0x123456);
        document.draw(canvas, {0, 0, 400, 60}, 0);

        // The cells' vertical borders, left to right, read along the row's middle line.
        const platform::Font* font = platform::Font::getPixels(c.family, c.pixels, c.weight, false);
        ASSERT_NE(font, nullptr) << c.name;
        // Half a line down plus one lands in the middle of the cell row, clear of the top border.
        const int row = font->lineHeight() / 2 + 1;
        std::vector<int> borders;
        for (int x = 0; x < canvas.width(); ++x) {
            // Only the first column of each red run is recorded, so a border two columns wide
            // counts once.
            if (canvas.pixel(x, row) == kBorder && (borders.empty() || borders.back() != x - 1)) {
                borders.push_back(x);
            }
        }
        // Adjacent cells' borders touch: each run of red is one or two columns wide.
        std::vector<std::pair<int, int>> insides;
        // For n cells the row has n + 1 red runs, and each inside runs from just past one run to
        // the start of the next. Worked: runs at 0, 50-51 and 90 give insides 1..50 and 52..90.
        for (size_t i = 0; i + 1 < borders.size(); ++i) {
            int left = borders[i];
            while (canvas.pixel(left + 1, row) == kBorder) {
                ++left;
            }
            insides.push_back({left + 1, borders[i + 1]});
        }
        ASSERT_EQ(insides.size(), c.cells.size()) << c.name;

        for (size_t i = 0; i < c.cells.size(); ++i) {
            auto [from, to] = insides[i];
            const std::string& text = c.cells[i];
            EXPECT_GE(to - from, font->measure(text).width) << c.name << ": " << text;
            // The text's last columns are drawn right up to the border: nothing cut off.
            int inkRight = -1;
            // Any pixel that is neither the black background nor the red border is taken as text,
            // anti-aliased edges included.
            for (int y = 1; y < 50; ++y) {
                for (int x = from; x < to; ++x) {
                    platform::Rgb p = canvas.pixel(x, y);
                    if (p != 0x000000u && p != kBorder) {
                        inkRight = std::max(inkRight, x);
                    }
                }
            }
            // The rightmost ink must reach within three columns of the border. A letter cut off by
            // a narrow cell or a wrong clip would stop short of that.
            EXPECT_GE(inkRight, to - 3) << c.name << ": " << text;
        }
        // And nothing spills past the last border.
        EXPECT_FALSE(hasColourNear(canvas, {borders.back() + 1, 0, 40, 50}, 0xFFFFFF)) << c.name;
    }
}

TEST_F(HtmlDocumentTest, LinksAreResolvedAgainstThePageAndFoundByPoint) {
    document.addText(kPage);
    document.endOfSource();
    const auto& links = document.links();
    ASSERT_EQ(links.size(), 2u);
    // href keeps the attribute as written, while url resolves it against the page's directory; the
    // absolute link is left as it is.
    EXPECT_EQ(links[0].href, "next.html");
    EXPECT_EQ(links[0].url, "http://store.orvella.localhost/store/next.html");
    EXPECT_EQ(links[0].text, "Relative link");
    EXPECT_EQ(links[1].url, "http://ovua/doClose");
    for (size_t i = 0; i < links.size(); ++i) {
        platform::Rect b = links[i].bounds();
        EXPECT_FALSE(b.empty());
        // The middle of each link's bounds must map back to that link's index, while (1, 1) must
        // give -1.
        EXPECT_EQ(document.linkAt({b.x + b.width / 2, b.y + b.height / 2}), int(i));
    }
    EXPECT_EQ(document.linkAt({1, 1}), -1);
}

TEST_F(HtmlDocumentTest, SourceFedInPiecesAndClearedStartsOver) {
    std::string page = kPage;
    // Seven-byte pieces split tags and words across calls, and the page must not count as loaded
    // until endOfSource.
    for (size_t at = 0; at < page.size(); at += 7) {
        document.addText(std::string_view(page).substr(at, 7));
    }
    EXPECT_FALSE(document.loaded());
    document.endOfSource();
    std::string whole = document.text();
    EXPECT_NE(whole.find("Heading One"), std::string::npos);

    // Text after the end is ignored until the page is cleared.
    document.addText("<p>late</p>");
    EXPECT_EQ(document.text(), whole);

    // clear drops the text, the links and the loaded state, after which new source is accepted
    // again.
    document.clear();
    EXPECT_FALSE(document.loaded());
    EXPECT_EQ(document.text(), "");
    EXPECT_TRUE(document.links().empty());
    document.addText("<p>Second page</p>");
    document.endOfSource();
    EXPECT_EQ(document.text(), "Second page");
}

TEST_F(HtmlDocumentTest, ANewWidthLaysThePageOutAgain) {
    std::string words;
    for (int i = 0; i < 12; ++i) {
        words += "wordy ";
    }
    document.addText("<p>" + words + "</p>");
    document.endOfSource();
    int wide = document.contentHeight();
    // Fewer of the twelve words fit on a line at 120 pixels, so laying the page out again must
    // make it taller.
    document.setViewport(120, 300);
    EXPECT_GT(document.contentHeight(), wide);
}

TEST_F(HtmlDocumentTest, BadAndHugeSourceNeverCrashes) {
    struct Case {
        const char* name;
        std::string source;
        bool truncated;
    };
    // Twenty thousand unclosed divs, which must set the truncated flag.
    std::string deep;
    for (int i = 0; i < 20000; ++i) {
        deep += "<div>";
    }
    std::string huge(platform::HtmlDocument::kMaxSourceBytes + 1000, 'x');
    std::string binary;
    // 37 is odd, so every run of 256 steps hits each byte value once, NUL and high bytes included.
    for (int i = 0; i < 4096; ++i) {
        binary += char(i * 37 % 256);
    }
    const Case cases[] = {
        {"empty", "", false},
        {"unclosed everything", "<html><body><p><b><i><table><tr><td><ul><li>text", false},
        {"tags without names", "<<<>>></></ ><!><!--", false},
        {"binary bytes", binary, false},
        {"embedded NUL", std::string("<p>before\0after</p>", 19), false},
        {"deep nesting", deep + "bottom", true},
        {"huge text", huge, true},
        {"bad table spans",
         "<table><tr><td colspan=0 rowspan=99999>a<td colspan=-5>b</tr><tr><td rowspan=0>c"
         "</table>",
         false},
        {"bad styles",
         "<p style='width:-99999px;font-size:99999px;margin:-1e30px'>x</p>"
         "<style>p{display:table-cell;position:fixed}</style>",
         false},
        {"cells spanning a hundred thousand columns",
         "<table>" +
             [] {
                 std::string rows;
                 for (int i = 0; i < 100; ++i) {
                     rows += "<tr><td colspan=99999>x";
                 }
                 return rows;
             }() +
             "</table>",
         false},
        {"images without sources", "<img><img src=''><img src='data:image/png;base64,@@'>", false},
        // Each of these is laid out twice per level: thirty levels would take days.
        {"styled table cells nested deeply", nested("<div style='display:table-cell'>", 30), true},
        {"floats nested deeply", nested("<div style='float:left'>", 30), true},
        {"inline blocks nested deeply", nested("<span style='display:inline-block'>", 30), true},
        {"style sheet makes every element a cell",
         "<style>b{display:table-cell}</style>" + nested("<b>", 30), true},
    };
    // Each case must end with the expected truncated flag, then drawing and reading the text must
    // complete without crashing.
    for (const Case& c : cases) {
        document.clear();
        document.addText(c.source);
        document.endOfSource();
        EXPECT_EQ(document.truncated(), c.truncated) << c.name;
        platform::Canvas canvas(400, 300);
        document.draw(canvas, {0, 0, 400, 300}, 0);
        // The last argument, 1 << 20, lies far beyond the content height of any case here.
        document.draw(canvas, {0, 0, 400, 300}, 1 << 20);
        (void)document.text();
    }
}

// Forty nested table-cell levels mark the document truncated, yet the outer part is kept: the text
// before them and level0 remain, level39 is gone, and the link after the closing divs is still
// found.
TEST_F(HtmlDocumentTest, APageTooCostlyToLayOutKeepsItsOuterPart) {
    std::string closing;
    for (int i = 0; i < 40; ++i) {
        closing += "</div>";
    }
    document.addText("<p>Offers</p>" + nested("<div style='display:table-cell'>", 40) + closing +
                     "<p><a href='http://ovua/doClose'>Close</a></p>");
    document.endOfSource();
    EXPECT_TRUE(document.truncated());
    std::string text = document.text();
    EXPECT_NE(text.find("Offers"), std::string::npos) << text;
    EXPECT_NE(text.find("level0"), std::string::npos) << text;
    EXPECT_EQ(text.find("level39"), std::string::npos) << text;
    // What follows the deep part is still there.
    ASSERT_EQ(document.links().size(), 1u);
    EXPECT_EQ(document.links()[0].text, "Close");
}
