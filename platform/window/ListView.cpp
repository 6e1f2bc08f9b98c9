/*
 * Manages an owner-drawn list with a row count, one row height, one selected row (-1 for none) and
 * a pixel scroll offset kept within 0 and content height minus view height. Selection from keys or
 * a press goes through setSelected, which scrolls the row into view and sends kListItemChanged.
 * Activation sends kListItemActivate. A press selects, a vertical move of kDragThreshold pixels
 * turns the gesture into drag scrolling, and a release on the pressed row without a drag activates
 * it. paint and describe both find the visible rows from offset_ / rowHeight_.
 */
#include "platform/window/ListView.h"

#include "platform/window/Keys.h"

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {

// A stylus that moves this far before release scrolls instead of choosing a row.
constexpr int kDragThreshold = 10;

} // namespace

ListView::ListView(Window* parent, const Rect& rect, int id)
    : Window(parent, rect, "OVSysListView32", id) {}

void ListView::setRowCount(int count) {
    // Negative counts become 0; the selection is pulled back to the last row, or to -1 when empty:
    // selected 7 with 5 rows becomes 4.
    rowCount_ = std::max(0, count);
    if (selected_ >= rowCount_) {
        selected_ = rowCount_ - 1;
    }
    // The content height changed, so the offset is clamped again.
    scrollTo(offset_);
    invalidate();
}

void ListView::setRowHeight(int height) {
    // At least 1, so the divisions in rowAt, key and paint never divide by zero.
    rowHeight_ = std::max(1, height);
    scrollTo(offset_);
    invalidate();
}

void ListView::setSelected(int row) {
    // -1 clears the selection; reselecting the current row is ignored, so the parent gets no
    // duplicate notification.
    if (row < -1 || row >= rowCount_ || row == selected_) {
        return;
    }
    selected_ = row;
    ensureVisible(row);
    invalidate();
    if (Window* p = parent()) {
        p->notify(id(), kListItemChanged, row);
    }
}

int ListView::rowAt(Point p) const {
    if (!clientRect().contains(p)) {
        return -1;
    }
    // p is in list coordinates, so content y is p.y plus offset: row height 20, offset 35 and p.y
    // 10 give row 2.
    int row = (p.y + offset_) / rowHeight_;
    return row < rowCount_ ? row : -1;
}

void ListView::scrollTo(int offset) {
    // Ten rows of 20 in a 120-high list allow offsets 0 to 80; content shorter than the view
    // allows only 0.
    int maxOffset = std::max(0, rowCount_ * rowHeight_ - rect().height);
    offset = std::clamp(offset, 0, maxOffset);
    if (offset != offset_) {
        offset_ = offset;
        invalidate();
    }
}

void ListView::ensureVisible(int row) {
    if (row < 0) {
        return;
    }
    // Scrolls as little as possible: a row above the view goes to the top, a row below goes to the
    // bottom. Row 7 of height 20 in a 120-high list at offset 0 has its bottom at 160, so the list
    // scrolls to 40.
    int top = row * rowHeight_;
    if (top < offset_) {
        scrollTo(top);
    } else if (top + rowHeight_ > offset_ + rect().height) {
        scrollTo(top + rowHeight_ - rect().height);
    }
}

void ListView::activate(int row) {
    if (Window* p = parent()) {
        p->notify(id(), kListItemActivate, row);
    }
}

bool ListView::wantsKey(int keyValue) const {
    return keyValue == KeyUp || keyValue == KeyDown || keyValue == KeyPageUp ||
           keyValue == KeyPageDown || keyValue == KeyReturn;
}

bool ListView::key(int keyValue, unsigned) {
    // A page is the number of whole rows that fit, at least 1.
    int page = std::max(1, rect().height / rowHeight_);
    switch (keyValue) {
    case KeyUp:
        // With no selection both Up and Down select row 0. In an empty list the target is rejected
        // by setSelected, yet the key still counts as handled.
        setSelected(std::max(0, selected_ - 1));
        return true;
    case KeyDown:
        setSelected(std::min(rowCount_ - 1, selected_ + 1));
        return true;
    case KeyPageUp:
        setSelected(std::max(0, selected_ - page));
        return true;
    case KeyPageDown:
        setSelected(std::min(rowCount_ - 1, selected_ + page));
        return true;
    case KeyReturn:
        // Return is always consumed, but activates only when a row is selected.
        if (selected_ >= 0) {
            activate(selected_);
        }
        return true;
    default:
        return false;
    }
}

bool ListView::pointerDown(Point p) {
    setFocus();
    // The pointer is captured for the whole gesture; pointerUp releases it.
    setCapture();
    pressRow_ = rowAt(p);
    pressY_ = p.y;
    // Press y and offset are kept so a drag can scroll relative to where it started.
    pressOffset_ = offset_;
    dragging_ = false;
    if (pressRow_ >= 0) {
        setSelected(pressRow_);
    }
    return true;
}

bool ListView::pointerMove(Point p) {
    if (pressRow_ < 0 && !dragging_ && std::abs(p.y - pressY_) < kDragThreshold) {
        return true;
    }
    // Once the finger has moved 10 pixels, dragging_ latches and the offset follows the finger:
    // press offset 40 and a 25-pixel move down scroll to 15.
    if (dragging_ || std::abs(p.y - pressY_) >= kDragThreshold) {
        dragging_ = true;
        scrollTo(pressOffset_ - (p.y - pressY_));
    }
    return true;
}

bool ListView::pointerUp(Point p) {
    releaseCapture();
    int row = pressRow_;
    bool wasDrag = dragging_;
    // Gesture state is cleared before the activation is sent.
    pressRow_ = -1;
    dragging_ = false;
    // Only a tap activates: no drag, and released over the pressed row. Sliding off the row
    // cancels, and a drag only scrolls.
    if (!wasDrag && row >= 0 && rowAt(p) == row) {
        activate(row);
    }
    return true;
}

void ListView::paint(Canvas& canvas, const Rect& r) {
    // The area below the last row is black, like the screens behind the list.
    canvas.fill(r, 0x000000);
    // Rows leave room for the scroll bar when one is drawn.
    int rowWidth = r.width - (needsScrollBar() ? kScrollBarWidth : 0);
    // The first row may be only partly visible, starting above r.y.
    int first = offset_ / rowHeight_;
    for (int row = first; row < rowCount_; ++row) {
        int y = r.y + row * rowHeight_ - offset_;
        if (y >= r.bottom()) {
            break;
        }
        Rect rowRect{r.x, y, rowWidth, rowHeight_};
        if (draw_) {
            // Each row is clipped to its own rectangle within r, so draw_ cannot paint outside it.
            canvas.pushClip(rowRect.intersect(r));
            draw_(canvas, rowRect, row, row == selected_);
            canvas.popClip();
        }
    }
    if (needsScrollBar()) {
        int total = rowCount_ * rowHeight_;
        Rect track{r.right() - kScrollBarWidth, r.y, kScrollBarWidth, r.height};
        canvas.fill(track, 0x202020);
        // The thumb length follows view height over content height, with at least 16 pixels: 120
        // over 480 gives 30. At offset 180 of a possible 360 its top is (120 - 30) * 180 / 360 =
        // 45 down. The 64-bit product avoids overflow.
        int thumbHeight = std::max(16, r.height * r.height / total);
        int thumbY = r.y + int((long long)(r.height - thumbHeight) * offset_ /
                               std::max(1, total - r.height));
        canvas.fill({track.x + 3, thumbY, kScrollBarWidth - 6, thumbHeight}, 0x808080);
    }
}

void ListView::describe(std::vector<ControlInfo>& out) const {
    // Besides the list's own entry, one ROW entry is added for each row at least partly inside the
    // list. Its text comes from the label callback, and its rectangle is clipped to the list.
    Window::describe(out);
    Rect r = desktopRect();
    for (int row = 0; row < rowCount_; ++row) {
        int y = r.y + row * rowHeight_ - offset_;
        // Skips rows entirely above or below the list.
        if (y + rowHeight_ <= r.y || y >= r.bottom()) {
            continue;
        }
        ControlInfo info;
        info.kind = "ROW";
        info.id = row;
        info.text = label_ ? label_(row) : std::string();
        info.rect = Rect{r.x, y, r.width, rowHeight_}.intersect(r);
        info.state = row == selected_ ? "selected" : "";
        out.push_back(std::move(info));
    }
}

std::string ListView::stateText() const {
    return "rows=" + std::to_string(rowCount_) + ",selected=" + std::to_string(selected_);
}

} // namespace platform
