/*
 * Drives an HtmlView through the Desktop's key and pointer entry points. The view is a 300-high
 * area at y 100 on a 480 by 800 desktop. The fixture feeds it a page taller than the view,
 * installs a link handler that records each followed URL, and gives the view focus. The tests
 * cover keyboard focus and scrolling between links, Tab order, tapping versus dragging, and what
 * describe reports.
 */
#include "platform/html/HtmlView.h"

#include "platform/window/Desktop.h"
#include "platform/window/Keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A page taller than the view: a link at the top, a long middle, a link at the bottom.
std::string tallPage() {
    // With no body margin and 16px text, two links sit at the top and, after forty lines, the
    // third sits at the bottom, so only the first two start in view.
    std::string page =
        "<body style='margin:0;font-size:16px'><p><a href='http://a.test/one'>One</a> "
        "<a href='http://a.test/two'>Two</a></p>";
    for (int i = 0; i < 40; ++i) {
        page += "<p>Line " + std::to_string(i) + "</p>";
    }
    return page + "<p><a href='http://a.test/last'>Last</a></p></body>";
}

class HtmlViewTest : public ::testing::Test {
protected:
    HtmlViewTest()
        : desktop(480, 800), view(&desktop.root(), {0, 100, 480, 300}, "DISPLAYCLASS", 7) {
        view.setLinkHandler(
            [this](const platform::HtmlDocument::Link& link) { followed.push_back(link.url); });
        view.addText(tallPage());
        view.endOfSource();
        view.setFocus();
    }
    // Turns a link's page rectangle into the desktop point at its centre by adding the view's top
    // of 100 and subtracting the scroll offset.
    platform::Point onDesktop(const platform::Rect& pageRect) const {
        return {pageRect.x + pageRect.width / 2,
                100 + pageRect.y + pageRect.height / 2 - view.scrollOffset()};
    }
    // A link counts as visible only when its whole rectangle lies between the scroll offset and
    // 300 pixels below it.
    bool visible(int link) const {
        platform::Rect b = view.document().links().at(size_t(link)).bounds();
        return b.y >= view.scrollOffset() && b.bottom() <= view.scrollOffset() + 300;
    }
    platform::Desktop desktop;
    platform::HtmlView view;
    std::vector<std::string> followed;
};

} // namespace

// Down first moves focus between links already in view and then scrolls while the next link is out
// of view. The test expects more than five presses before the last link is reached.
TEST_F(HtmlViewTest, ArrowsMoveBetweenLinksInViewAndScrollOtherwise) {
    ASSERT_EQ(view.document().links().size(), 3u);
    EXPECT_TRUE(desktop.key(platform::KeyDown, 0));
    EXPECT_EQ(view.focusedLink(), 0);
    EXPECT_TRUE(desktop.key(platform::KeyDown, 0));
    EXPECT_EQ(view.focusedLink(), 1);
    // The last link is far below: Down scrolls a line at a time until it comes into view.
    int presses = 0;
    while (view.focusedLink() != 2 && presses < 200) {
        EXPECT_TRUE(desktop.key(platform::KeyDown, 0));
        ++presses;
    }
    EXPECT_EQ(view.focusedLink(), 2);
    EXPECT_GT(view.scrollOffset(), 0);
    EXPECT_GT(presses, 5);
    EXPECT_TRUE(visible(2));
    // Down then scrolls what is left; at the bottom it is left to the dialog.
    while (view.wantsKey(platform::KeyDown) && presses < 400) {
        desktop.key(platform::KeyDown, 0);
        ++presses;
    }
    EXPECT_EQ(view.scrollOffset(), view.maxScroll());

    // Return follows the focused link, and Home brings the view back to the top.
    EXPECT_TRUE(desktop.key(platform::KeyReturn, 0));
    EXPECT_EQ(followed, std::vector<std::string>{"http://a.test/last"});
    EXPECT_TRUE(desktop.key(platform::KeyHome, 0));
    EXPECT_EQ(view.scrollOffset(), 0);
}

// Tab reaches every link in turn and scrolls the last one into view. After the last link the view
// no longer wants Tab, and Shift+Tab steps back to link 1.
TEST_F(HtmlViewTest, TabWalksEveryLinkWhereverItIs) {
    for (int expected : {0, 1, 2}) {
        EXPECT_TRUE(view.wantsKey(platform::KeyTab));
        EXPECT_TRUE(desktop.key(platform::KeyTab, 0));
        EXPECT_EQ(view.focusedLink(), expected);
        EXPECT_TRUE(visible(expected));
    }
    EXPECT_GT(view.scrollOffset(), 0);
    EXPECT_FALSE(view.wantsKey(platform::KeyTab));
    EXPECT_TRUE(desktop.key(platform::KeyTab, platform::ModShift));
    EXPECT_EQ(view.focusedLink(), 1);
}

// Until a link is focused, focusedLink is -1 and Return is left to the dialog.
TEST_F(HtmlViewTest, ActionKeyWithoutAFocusedLinkIsTheDialogs) {
    EXPECT_EQ(view.focusedLink(), -1);
    EXPECT_FALSE(view.wantsKey(platform::KeyReturn));
    EXPECT_TRUE(followed.empty());
}

// A tap is a pointer down and up at the same point on the second link.
TEST_F(HtmlViewTest, TapFollowsALinkAndADragScrolls) {
    platform::Point two = onDesktop(view.document().links()[1].bounds());
    desktop.pointerDown(two);
    desktop.pointerUp(two);
    EXPECT_EQ(followed, std::vector<std::string>{"http://a.test/two"});

    // A drag that starts on a link scrolls and follows nothing.
    platform::Point one = onDesktop(view.document().links()[0].bounds());
    desktop.pointerDown(one);
    // Moving the pointer 60 up scrolls the page down by 60, and the drag is not taken as a tap on
    // the link where it began.
    desktop.pointerMove({one.x, one.y - 60});
    desktop.pointerUp({one.x, one.y - 60});
    EXPECT_EQ(view.scrollOffset(), 60);
    EXPECT_EQ(followed.size(), 1u);

    // A tap on plain text follows nothing.
    desktop.pointerDown({470, 390});
    desktop.pointerUp({470, 390});
    EXPECT_EQ(followed.size(), 1u);
}

// describe lists a single control with the view's class and id. Its text joins inline runs with
// spaces and blocks with newlines, and its state names the focused link's URL.
TEST_F(HtmlViewTest, DescribeShowsThePageText) {
    std::vector<platform::ControlInfo> info = desktop.describe();
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(info[0].kind, "DISPLAYCLASS");
    EXPECT_EQ(info[0].id, 7);
    EXPECT_EQ(info[0].text.rfind("One Two\nLine 0\nLine 1\n", 0), 0u);
    EXPECT_TRUE(info[0].focused);
    desktop.key(platform::KeyDown, 0);
    EXPECT_EQ(desktop.describe()[0].state, "link=http://a.test/one");

    // clear empties the text and also drops the link focus.
    view.clear();
    EXPECT_EQ(desktop.describe()[0].text, "");
    EXPECT_EQ(view.focusedLink(), -1);
}
