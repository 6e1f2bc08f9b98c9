/*
 * Shows an HtmlDocument in a window. It forwards source to the document, keeps a vertical scroll
 * offset clamped to the content height and the index of a focused link, and paints the page, a
 * focus frame and a scroll thumb. Arrow keys and Tab move the focus between links or scroll by
 * lines, and other keys scroll by pages. A press that does not move past the drag threshold
 * activates the link under it, while a drag scrolls. Link indices refer to the document's current
 * link list, so clearing the page or ending its source resets both the focus and the scroll.
 */
#include "platform/html/HtmlView.h"

#include "platform/window/Keys.h"

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

constexpr Rgb kBackground = 0x000000;
constexpr Rgb kFocusFrame = 0xE7BD18;
constexpr Rgb kScrollThumb = 0x808080;

} // namespace

HtmlView::HtmlView(Window* parent, const Rect& rect, std::string className, int id)
    : Window(parent, rect, std::move(className), id) {
    // The document needs a width before it can lay out; endOfSource sets it again from the current
    // rect, in case the window was resized.
    document_.setViewport(rect.width, rect.height);
}

void HtmlView::setImageProvider(HtmlDocument::ImageProvider provider) {
    document_.setImageProvider(std::move(provider));
}

void HtmlView::clear() {
    document_.clear();
    scroll_ = 0;
    focusedLink_ = -1;
    invalidate();
}

void HtmlView::addText(std::string_view utf8) {
    document_.addText(utf8);
}

void HtmlView::endOfSource() {
    document_.setViewport(rect().width, rect().height);
    document_.endOfSource();
    scroll_ = 0;
    focusedLink_ = -1;
    invalidate();
}

// Zero when the page fits; content 900 high in a view 600 high gives 300.
int HtmlView::maxScroll() const {
    return std::max(0, document_.contentHeight() - rect().height);
}

void HtmlView::scrollTo(int offset) {
    int clamped = std::clamp(offset, 0, maxScroll());
    if (clamped != scroll_) {
        scroll_ = clamped;
        invalidate();
    }
}

// Scrolls as little as needed. A box above the view is brought to the top, and one below is
// brought to the bottom, unless it is taller than the view, in which case its top is kept in view.
void HtmlView::ensureVisible(const Rect& r) {
    if (r.y < scroll_) {
        scrollTo(r.y);
    } else if (r.bottom() > scroll_ + rect().height) {
        scrollTo(std::min(r.y, r.bottom() - rect().height));
    }
}

void HtmlView::focusLink(int index) {
    const auto& links = document_.links();
    // Any out-of-range index clears the focus instead.
    if (index < 0 || size_t(index) >= links.size()) {
        index = -1;
    }
    focusedLink_ = index;
    if (index >= 0) {
        ensureVisible(links[size_t(index)].bounds());
    }
    invalidate();
}

void HtmlView::activateLink(int index) {
    const auto& links = document_.links();
    if (index < 0 || size_t(index) >= links.size()) {
        return;
    }
    // Focuses the link before the handler runs, so the view shows which link was chosen.
    focusLink(index);
    // The handler may clear or replace the page (a new page, a closed screen): it gets a
    // copy, not a reference into the page's link list.
    HtmlDocument::Link link = links[size_t(index)];
    // So is the handler, which may end up destroying this view.
    LinkHandler handler = linkHandler_;
    if (handler) {
        handler(link);
    }
}

// Moves the focus, or scrolls one line, in direction (+1 down, -1 up) and returns whether the key
// did anything; with dryRun it only answers, for wantsKey. Tab walks the links in order and
// returns false past either end without scrolling. The arrows take the next link if it is within
// reach and otherwise scroll by kLineStep.
bool HtmlView::step(int direction, bool tab, bool dryRun) {
    const auto& links = document_.links();
    int count = int(links.size());
    // With no focus, Tab starts at the first link going forward and at the last going back.
    int next = focusedLink_ < 0 ? (direction > 0 ? 0 : count - 1) : focusedLink_ + direction;
    // With no link focused, Up/Down start from the first (or last) link in view.
    if (focusedLink_ < 0 && !tab) {
        next = -1;
        for (int i = 0; i < count; ++i) {
            int candidate = direction > 0 ? i : count - 1 - i;
            Rect b = links[size_t(candidate)].bounds();
            if (b.bottom() > scroll_ && b.y < scroll_ + rect().height) {
                next = candidate;
                break;
            }
        }
    }
    if (next >= 0 && next < count) {
        Rect b = links[size_t(next)].bounds();
        // Arrows move only to a link that is in view or comes into view within one step.
        bool reachable = tab || (direction > 0 ? b.y < scroll_ + rect().height + kLineStep
                                               : b.bottom() > scroll_ - kLineStep);
        if (reachable) {
            if (!dryRun) {
                focusLink(next);
            }
            return true;
        }
    }
    if (tab) {
        return false;
    }
    bool canScroll = direction > 0 ? scroll_ < maxScroll() : scroll_ > 0;
    if (canScroll && !dryRun) {
        scrollTo(scroll_ + direction * kLineStep);
        // The focused link that scrolled out of view loses the focus.
        if (focusedLink_ >= 0) {
            Rect b = links[size_t(focusedLink_)].bounds();
            if (b.bottom() <= scroll_ || b.y >= scroll_ + rect().height) {
                focusedLink_ = -1;
            }
        }
    }
    return canScroll;
}

bool HtmlView::wantsKey(int keyValue) const {
    // step changes state only when dryRun is false, which is the case for every call made here.
    auto* self = const_cast<HtmlView*>(this);
    switch (keyValue) {
    case KeyUp:
        return self->step(-1, false, true);
    case KeyDown:
        return self->step(1, false, true);
    case KeyTab:
        return self->step(1, true, true);
    case KeyReturn:
        return focusedLink_ >= 0;
    case KeyPageUp:
    case KeyHome:
        return scroll_ > 0;
    case KeyPageDown:
    case KeyEnd:
        return scroll_ < maxScroll();
    default:
        return false;
    }
}

bool HtmlView::key(int keyValue, unsigned modifiers) {
    // A page step keeps one line of overlap; a view 600 high with a line step of 40 pages by 560.
    int page = std::max(kLineStep, rect().height - kLineStep);
    switch (keyValue) {
    case KeyUp:
        return step(-1, false, false);
    case KeyDown:
        return step(1, false, false);
    case KeyTab:
        // Shift+Tab walks the links backwards.
        return step((modifiers & ModShift) != 0 ? -1 : 1, true, false);
    case KeyReturn:
        if (focusedLink_ < 0) {
            return false;
        }
        activateLink(focusedLink_);
        return true;
    case KeyPageUp:
        scrollTo(scroll_ - page);
        return true;
    case KeyPageDown:
        scrollTo(scroll_ + page);
        return true;
    case KeyHome:
        scrollTo(0);
        return true;
    case KeyEnd:
        scrollTo(maxScroll());
        return true;
    default:
        return false;
    }
}

bool HtmlView::pointerDown(Point p) {
    if (focusable_) {
        setFocus();
    }
    setCapture();
    pressed_ = true;
    dragging_ = false;
    pressPoint_ = p;
    // The scroll at press time is the base for the drag, so the page follows the pointer's total
    // distance from the press point.
    pressScroll_ = scroll_;
    return true;
}

bool HtmlView::pointerMove(Point p) {
    if (!pressed_) {
        return false;
    }
    // A movement under kDragThreshold still counts as a tap, so a slightly shaky press activates a
    // link.
    if (!dragging_ && std::abs(p.y - pressPoint_.y) >= kDragThreshold) {
        dragging_ = true;
    }
    if (dragging_) {
        scrollTo(pressScroll_ - (p.y - pressPoint_.y));
    }
    return true;
}

bool HtmlView::pointerUp(Point p) {
    if (!pressed_) {
        return false;
    }
    pressed_ = false;
    releaseCapture();
    if (!dragging_) {
        // Adding scroll_ gives the page point under the pointer, since linkAt expects page
        // coordinates.
        int index = document_.linkAt({p.x, p.y + scroll_});
        if (index >= 0) {
            activateLink(index);
        }
    }
    dragging_ = false;
    return true;
}

void HtmlView::paint(Canvas& canvas, const Rect& r) {
    canvas.fill(r, kBackground);
    document_.draw(canvas, r, scroll_);
    const auto& links = document_.links();
    if (hasFocus() && focusedLink_ >= 0 && size_t(focusedLink_) < links.size()) {
        for (const Rect& box : links[size_t(focusedLink_)].boxes) {
            // Link boxes are in page coordinates. Each is shifted by the paint rect and the
            // scroll, grown by a pixel so the frame surrounds the text, and clipped to r.
            Rect onCanvas = box.offset(r.x, r.y - scroll_).inset(-1);
            canvas.frame(onCanvas.intersect(r), kFocusFrame);
        }
    }
    int content = document_.contentHeight();
    if (content > r.height && r.height > 0) {
        // The thumb's height is the visible share of the track, with a minimum of 8; a view 600
        // high on content 3000 high gives 120. Its top moves from 0 to r.height - thumb as the
        // scroll goes from 0 to maxScroll, with the product taken in long long.
        int thumb = std::max(8, r.height * r.height / content);
        int top = int((long long)(r.height - thumb) * scroll_ / std::max(1, maxScroll()));
        canvas.fill({r.right() - 3, r.y + top, 3, thumb}, kScrollThumb);
    }
}

void HtmlView::describe(std::vector<ControlInfo>& out) const {
    Window::describe(out);
    // The page's visible text becomes this control's text.
    out.back().text = document_.text();
}

std::string HtmlView::stateText() const {
    // Gives, for example, "scroll=40 link=" followed by the focused link's absolute URL; the
    // result is empty at the top with no focus.
    std::string state;
    if (scroll_ > 0) {
        state = "scroll=" + std::to_string(scroll_);
    }
    const auto& links = document_.links();
    if (focusedLink_ >= 0 && size_t(focusedLink_) < links.size()) {
        state +=
            (state.empty() ? "" : " ") + std::string("link=") + links[size_t(focusedLink_)].url;
    }
    return state;
}

} // namespace platform
