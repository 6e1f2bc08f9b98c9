/*
 * Checks HtmlLayoutBudget against documents that litehtml parses with an HtmlContainer and a
 * context loaded with the default style sheet. estimate gives a work figure for a parsed tree. The
 * tests show that the figure grows exponentially with the nesting of shrink-to-fit boxes (inline
 * blocks, floats and table cells), grows only linearly for other boxes, and rises with text
 * length. trim cuts the tree until the estimate fits a budget and reports whether it changed
 * anything. It also thins floats per holder and list items past fixed limits, even when the budget
 * is unlimited.
 */
#include "platform/html/HtmlLayoutBudget.h"
#include "platform/html/HtmlContainer.h"
#include "platform/html/HtmlDefaultStyle.h"

#include <gtest/gtest.h>

#include <litehtml.h>

#include <string>
#include <vector>

namespace {

using platform::HtmlLayoutBudget;

// Every test in the fixture parses with this same container and context.
class HtmlLayoutBudgetTest : public ::testing::Test {
protected:
    // The master stylesheet is loaded before any parse, so elements such as tables and list items
    // get their usual display types when they are parsed.
    HtmlLayoutBudgetTest() { context.load_master_stylesheet(platform::kHtmlDefaultStyle); }

    // The new document is given the fixture's container and context by address.
    litehtml::document::ptr parse(const std::string& source) {
        return litehtml::document::createFromUTF8(source.c_str(), &container, &context);
    }

    // Builds levels opening tags, each followed by a distinct word, then all the closers. For two
    // levels of <b> it gives "<b>w0 <b>w1 </b></b>", so the deepest word is always w followed by
    // levels - 1.
    static std::string nested(const std::string& open, const std::string& close, int levels) {
        std::string out;
        for (int i = 0; i < levels; ++i) {
            out += open + "w" + std::to_string(i) + " ";
        }
        for (int i = 0; i < levels; ++i) {
            out += close;
        }
        return out;
    }

    platform::HtmlContainer container;
    litehtml::context context;
};

} // namespace

// Compares depth 6 with depth 12. Six more doubling levels multiply the work by 2^6 = 64, so "more
// than 32 times" leaves a margin. A box that does not double should stay under three times at
// twice the depth.
TEST_F(HtmlLayoutBudgetTest, EachShrinkToFitBoxDoublesTheWorkInsideIt) {
    struct Case {
        const char* name;
        std::string open, close;
        bool doubles;
    };
    // Only inline blocks, floats and table cells are expected to double, including a cell made by
    // display:table-cell. Blocks, inline elements, list items and absolutely positioned boxes are
    // not.
    const Case cases[] = {
        {"block", "<div>", "</div>", false},
        {"inline", "<b>", "</b>", false},
        {"list item", "<ul><li>", "</li></ul>", false},
        {"positioned", "<div style='position:absolute'>", "</div>", false},
        {"inline block", "<span style='display:inline-block'>", "</span>", true},
        {"float", "<div style='float:right'>", "</div>", true},
        {"table", "<table><tr><td>", "</td></tr></table>", true},
        {"styled cell", "<div style='display:table-cell'>", "</div>", true},
    };
    for (const Case& c : cases) {
        uint64_t six = HtmlLayoutBudget::estimate(parse(nested(c.open, c.close, 6))->root());
        uint64_t twelve = HtmlLayoutBudget::estimate(parse(nested(c.open, c.close, 12))->root());
        if (c.doubles) {
            EXPECT_GT(twelve, six * 32) << c.name;
        } else {
            EXPECT_LT(twelve, six * 3) << c.name;
        }
    }
}

// One 32000-character word must weigh at least 1000 more than a four-letter word. So the estimate
// grows with text length, here by at least one unit per 32 characters.
TEST_F(HtmlLayoutBudgetTest, LongTextWeighsMoreThanAShortWord) {
    uint64_t shortWord = HtmlLayoutBudget::estimate(parse("<p>word</p>")->root());
    uint64_t longWord =
        HtmlLayoutBudget::estimate(parse("<p>" + std::string(32 * 1000, 'x') + "</p>")->root());
    EXPECT_GE(longWord, shortWord + 1000);
}

// The page is a plain paragraph, 24 nested left floats and a trailing paragraph. Twenty-four
// doubling levels push the estimate above 2^20.
TEST_F(HtmlLayoutBudgetTest, TrimsOnlyWhatPassesTheBudgetAndKeepsTheOuterLevels) {
    litehtml::document::ptr page =
        parse("<p>plain</p>" + nested("<div style='float:left'>", "</div>", 24) + "<p>after</p>");
    uint64_t before = HtmlLayoutBudget::estimate(page->root());
    ASSERT_GT(before, uint64_t(1) << 20);
    // A budget equal to the current estimate is already met, so trim reports no change.
    EXPECT_FALSE(HtmlLayoutBudget::trim(page->root(), before));

    // With a 4096 budget trim has to cut something, and afterwards the estimate must fit that
    // budget.
    ASSERT_TRUE(HtmlLayoutBudget::trim(page->root(), 4096));
    EXPECT_LE(HtmlLayoutBudget::estimate(page->root()), 4096u);
    // The tree was edited after parsing, so it is re-initialised before being rendered at width
    // 300 and read back as text.
    page->root()->init();
    page->render(300);
    std::string text;
    page->root()->get_text(text);
    EXPECT_NE(text.find("plain"), std::string::npos) << text;
    EXPECT_NE(text.find("after"), std::string::npos) << text;
    // The outermost float's word w0 survives while the innermost w23 is gone, so the cuts come
    // from the deep end and the outer levels stay.
    EXPECT_NE(text.find("w0"), std::string::npos) << text;
    EXPECT_EQ(text.find("w23"), std::string::npos) << text;
    // A second trim with the same budget finds nothing more to do.
    EXPECT_FALSE(HtmlLayoutBudget::trim(page->root(), 4096));
}

// A realistic page must fit the default budget untouched. It has forty rows inside a nested table,
// each row holding an image, bold text and a link.
TEST_F(HtmlLayoutBudgetTest, AnOrdinaryStorePageIsLeftAlone) {
    std::string rows;
    for (int i = 0; i < 40; ++i) {
        rows += "<tr><td><img src='x.png'></td><td><b>Offer " + std::to_string(i) +
                "</b> with a few words of description <a href='http://ovua/doUpgrade?p=" +
                std::to_string(i) + "'>Upgrade</a></td></tr>";
    }
    std::string page = "<table><tr><td><table>" + rows + "</table></td></tr></table>";
    litehtml::document::ptr doc = parse(page);
    EXPECT_FALSE(HtmlLayoutBudget::trim(doc->root()));
}

// Besides the work budget, trim keeps at most kMaxFloatsPerHolder floats per holder and
// kMaxListItems items per list.
TEST_F(HtmlLayoutBudgetTest, CrowdsPastTheirLimitsAreThinnedWhereTheyGather) {
    auto repeat = [](const std::string& piece, size_t times) {
        std::string out;
        for (size_t i = 0; i < times; ++i) {
            out += piece;
        }
        return out;
    };
    // Counts the matching elements, root included, with an explicit stack walk over every element
    // in the tree.
    auto countMatching = [](const litehtml::element::ptr& root, auto matches) {
        size_t count = 0;
        std::vector<litehtml::element::ptr> pending{root};
        while (!pending.empty()) {
            litehtml::element::ptr el = pending.back();
            pending.pop_back();
            count += matches(*el) ? 1 : 0;
            for (size_t i = 0; i < el->get_children_count(); ++i) {
                pending.push_back(el->get_child(int(i)));
            }
        }
        return count;
    };
    auto isFloat = [](litehtml::element& el) {
        return el.get_float() != litehtml::float_none;
    };
    auto isItem = [](litehtml::element& el) {
        return el.get_display() == litehtml::display_list_item;
    };
    const size_t floats = HtmlLayoutBudget::kMaxFloatsPerHolder;
    const size_t items = HtmlLayoutBudget::kMaxListItems;
    struct Case {
        const char* name;
        std::string source;
        bool floatItems; // counting floats, else list items
        size_t left;
    };
    // Floats wrapped in plain blocks still share one holder and are cut to the limit. Each inline
    // block is its own holder, so all floats + 50 floats stay. Two lists, each 10 items under the
    // limit, keep all their items even though together they pass it.
    const Case cases[] = {
        {"floats in one box", repeat("<div style='float:left'>a</div>", floats + 50), true, floats},
        {"floats in one box through plain blocks",
         repeat("<div><div style='float:left'>a</div></div>", floats + 50), true, floats},
        {"floats each in its own inline block",
         repeat("<span style='display:inline-block'><b style='float:left'>a</b></span>",
                floats + 50),
         true, floats + 50},
        {"items in one list", "<ol>" + repeat("<li>a", items + 10) + "</ol>", false, items},
        {"items in two lists",
         "<ol>" + repeat("<li>a", items - 10) + "</ol><ol>" + repeat("<li>a", items - 10) + "</ol>",
         false, 2 * (items - 10)},
    };
    for (const Case& c : cases) {
        litehtml::document::ptr page = parse(c.source);
        auto count = [&] {
            return c.floatItems ? countMatching(page->root(), isFloat)
                                : countMatching(page->root(), isItem);
        };
        size_t before = count();
        // UINT64_MAX keeps the work budget out of play, so any change comes from the crowd limits
        // alone. changed must be true exactly when the count fell.
        bool changed = HtmlLayoutBudget::trim(page->root(), UINT64_MAX);
        EXPECT_EQ(count(), c.left) << c.name;
        EXPECT_EQ(changed, c.left != before) << c.name;
    }
}
