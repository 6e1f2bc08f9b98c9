#pragma once

#include "platform/window/Window.h"

#include <functional>

namespace platform {

// A list of owner-drawn rows of one height: one selected row, a scroll offset, selection
// by stylus or arrow keys, activation by a tap on a row or the action key. It tells its
// parent through notify(id, kListItemChanged / kListItemActivate, row).
class ListView : public Window {
public:
    static constexpr int kScrollBarWidth = 12;
    using DrawRow = std::function<void(Canvas&, const Rect& row, int index, bool selected)>;
    using RowLabel = std::function<std::string(int index)>;

    ListView(Window* parent, const Rect& rect, int id);

    void setDrawRow(DrawRow draw) {
        draw_ = std::move(draw);
        invalidate();
    }
    // The text tests and text hosts see for a row.
    void setRowLabel(RowLabel label) { label_ = std::move(label); }
    void setRowCount(int count);
    int rowCount() const { return rowCount_; }
    void setRowHeight(int height);
    int rowHeight() const { return rowHeight_; }
    int selected() const { return selected_; }
    void setSelected(int row);
    int scrollOffset() const { return offset_; }
    bool needsScrollBar() const { return rowCount_ * rowHeight_ > rect().height; }
    // The row at a point of the list, or -1.
    int rowAt(Point p) const;

    bool acceptsFocus() const override { return true; }
    bool wantsKey(int key) const override;
    bool key(int key, unsigned modifiers) override;
    bool pointerDown(Point p) override;
    bool pointerMove(Point p) override;
    bool pointerUp(Point p) override;
    void paint(Canvas& canvas, const Rect& onCanvas) override;
    void describe(std::vector<ControlInfo>& out) const override;
    std::string stateText() const override;

private:
    void scrollTo(int offset);
    void ensureVisible(int row);
    void activate(int row);

    DrawRow draw_;
    RowLabel label_;
    int rowCount_ = 0;
    int rowHeight_ = 1;
    int selected_ = -1;
    int offset_ = 0;
    int pressRow_ = -1;
    int pressY_ = 0;
    int pressOffset_ = 0;
    bool dragging_ = false;
};

} // namespace platform
