/*
 * Draws every tile once into one tall off-screen surface and paints by copying the window-sized
 * slice at the scroll offset, so scrolling only changes offset_. setTileCount lays out the columns
 * and resets the surface to placeholders, after which images and captions are drawn over single
 * tiles. The inner window forwards paint, pointer, key and timer events here. A press arms the
 * hold timer; moving 20 pixels while it runs turns the press into a drag driven by the momentum
 * timer, and a release without a drag on the pressed tile notifies the parent.
 */
#include "ui/OVGridView.h"

#include "platform/text/TextCodec.h"
#include "platform/window/Keys.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

class OVGridView::GridWindow : public platform::Window {
public:
    GridWindow(platform::Window* parent, const platform::Rect& r, int id, OVGridView* owner)
        : platform::Window(parent, r, "OVGridView", id), owner_(owner) {}
    bool acceptsFocus() const override { return true; }
    void paint(platform::Canvas& canvas, const platform::Rect& r) override {
        owner_->paint(canvas, r);
    }
    bool pointerDown(platform::Point p) override {
        owner_->stylusDown(p);
        return true;
    }
    bool pointerMove(platform::Point p) override {
        owner_->stylusMove(p);
        return true;
    }
    bool pointerUp(platform::Point p) override {
        owner_->stylusUp(p);
        return true;
    }
    bool key(int key, unsigned) override { return owner_->digitKey(key); }
    void timer(int id) override { owner_->timerFired(id); }
    // Each tile on view as a row naming it, with the digit key that chooses it: a text
    // terminal shows the grid as a numbered list.
    void describe(std::vector<platform::ControlInfo>& out) const override {
        platform::Window::describe(out);
        const platform::Rect r = desktopRect();
        for (int i = 0; i < owner_->count_; ++i) {
            platform::Rect t = owner_->tileRect(i).offset(r.x, r.y - owner_->offset_);
            if (t.bottom() <= r.y || t.y >= r.bottom()) {
                continue;
            }
            const std::string& caption =
                size_t(i) < owner_->captions_.size() ? owner_->captions_[size_t(i)] : "";
            platform::ControlInfo info;
            info.kind = "ROW";
            info.id = i;
            // Only the first ten tiles get a digit, the one digitKey maps to them; the rest get
            // three spaces so their captions line up.
            info.text = (i <= 9 ? std::to_string(i) + "  " : std::string("   ")) + caption;
            info.rect = t.intersect(r);
            out.push_back(std::move(info));
        }
    }
    std::string stateText() const override {
        return "tiles=" + std::to_string(owner_->count_) +
               ",offset=" + std::to_string(owner_->offset_);
    }

private:
    OVGridView* owner_;
};

OVGridView::OVGridView(platform::Window* parent, const platform::Rect& rect, int id,
                       const platform::Font* font, uint32_t textColor)
    : window_(std::make_unique<GridWindow>(parent, rect, id, this)), font_(font),
      textColor_(textColor) {
    content_.create(rect.width, rect.height, 0);
}

OVGridView::~OVGridView() = default;

platform::Window* OVGridView::window() const {
    return window_.get();
}

bool OVGridView::momentumRunning() const {
    return window_->hasTimer(kMomentumTimer);
}

platform::Rect OVGridView::tileRect(int index) const {
    if (columns_ < 1 || index < 0) {
        return {};
    }
    int row = index / columns_;
    int column = index % columns_;
    return {left_ + column * kPitchX, row * kPitchY, kTileSize, kTileSize};
}

void OVGridView::setPlaceholder(OVImage* image, int insetX, int insetY) {
    placeholder_ = image;
    insetX_ = insetX;
    insetY_ = insetY;
}

void OVGridView::setTileCount(int count) {
    int clientWidth = window_->rect().width;
    int clientHeight = window_->rect().height;
    // The last column needs no 10-pixel gap after it (pitch 150 less tile 140): a 440-pixel window
    // gives 450 / 150 = 3 columns.
    int columns = (clientWidth + 10) / kPitchX;
    if (columns < 1 || count < 0) {
        return;
    }
    columns_ = columns;
    count_ = count;
    captions_.assign(size_t(count), std::string());
    rows_ = (count + columns - 1) / columns;
    // Centres the columns, which span columns * 150 - 10 pixels: a 460-pixel window with 3 columns
    // gives left_ (460 - 450 + 10) / 2 = 10.
    left_ = (clientWidth - columns * kPitchX + 10) / 2;
    // Tiles with captions are 200 high, so the last row drops the 14-pixel gap: 3 rows need 628;
    // never shorter than the window, so paint always copies a full window.
    content_.create(clientWidth, std::max(rows_ * kPitchY - 14, clientHeight), 0);
    for (int i = 0; i < count; ++i) {
        content_.drawImage(placeholder_.get(), tileRect(i));
    }
    offset_ = 0;
    window_->invalidate();
}

void OVGridView::setTileImage(int index, OVImage* image) {
    if (index < 0 || index >= count_ || image == nullptr) {
        return;
    }
    platform::Rect t = tileRect(index);
    // The image fills the 140-pixel tile less its insets on both sides: insets of 10 give a 120 by
    // 120 box at x + 10, y + 10.
    content_.drawImage(image,
                       {t.x + insetX_, t.y + insetY_, 2 * (70 - insetX_), 2 * (70 - insetY_)});
    window_->invalidate();
    window_->update();
}

void OVGridView::setTileCaption(int index, const OVString* text) {
    if (index < 0 || index >= count_) {
        return;
    }
    platform::Rect t = tileRect(index);
    content_.drawTextInRect(text, font_, textColor_, {t.x, t.y + 150, kTileSize, 50}, true, true);
    captions_[size_t(index)] = platform::TextCodec::utf16ToUtf8(OVString::viewOf(text));
    window_->invalidate();
}

void OVGridView::scrollTo(int offset) {
    int clientHeight = window_->rect().height;
    if (content_.height() <= clientHeight) {
        return;
    }
    // Clamps so the copied slice never leaves the surface: content 628 high in a 300-pixel window
    // allows offsets 0 to 328.
    offset = std::clamp(offset, 0, content_.height() - clientHeight);
    if (offset != offset_) {
        offset_ = offset;
        window_->invalidate();
    }
}

void OVGridView::scroll(ScrollAction action, int position) {
    int page = window_->rect().height;
    switch (action) {
    case LineUp:
        scrollTo(offset_ - 16);
        break;
    case LineDown:
        scrollTo(offset_ + 16);
        break;
    case PageUp:
        scrollTo(offset_ - page);
        break;
    case PageDown:
        scrollTo(offset_ + page);
        break;
    case Thumb:
        scrollTo(position);
        break;
    case Top:
        scrollTo(0);
        break;
    case Bottom:
        scrollTo(content_.height());
        break;
    }
}

void OVGridView::paint(platform::Canvas& canvas, const platform::Rect& r) {
    content_.copyTo(canvas, {0, offset_, r.width, r.height}, r.x, r.y);
    int total = content_.height();
    if (total > r.height) {
        // A thin scroll indicator on the right edge.
        int thumb = std::max(16, r.height * r.height / total);
        // The thumb travels the free track in step with the offset: at the last offset, 328, its
        // top is at r.y + 157; max(1, ...) keeps the divisor above zero.
        int y = r.y + (r.height - thumb) * offset_ / std::max(1, total - r.height);
        canvas.fill({r.right() - 6, y, 4, thumb}, 0x808080);
    }
}

void OVGridView::stylusDown(platform::Point p) {
    window_->setCapture();
    // Kept in content coordinates so it still compares after scrolling; any fling stops, and the
    // 500 ms hold timer opens the span in which a drag can start.
    press_ = {p.x, p.y + offset_};
    previousY_ = p.y;
    lastY_ = p.y;
    velocity_ = 0;
    dragging_ = true;
    dragged_ = false;
    window_->killTimer(kPressHoldTimer);
    window_->killTimer(kMomentumTimer);
    window_->setTimer(kPressHoldTimer, 500);
}

void OVGridView::stylusMove(platform::Point p) {
    lastY_ = p.y;
    if (window_->hasTimer(kPressHoldTimer) &&
        std::abs(p.y + offset_ - press_.y) >= kDragThreshold) {
        window_->killTimer(kPressHoldTimer);
        window_->killTimer(kMomentumTimer);
        dragged_ = true;
        momentumStep();
        window_->setTimer(kMomentumTimer, 50);
    }
}

void OVGridView::stylusUp(platform::Point p) {
    stylusMove(p);
    window_->killTimer(kPressHoldTimer);
    dragging_ = false;
    window_->releaseCapture();
    // The momentum timer runs only after a drag began; if the last step saw no motion, the final
    // move's distance becomes the fling velocity.
    if (window_->hasTimer(kMomentumTimer)) {
        if (std::abs(int(velocity_)) < 1) {
            velocity_ = lastY_ - previousY_;
        }
    }
    if (dragged_) {
        return;
    }
    int pressed = tileAt(press_);
    int released = tileAt({p.x, p.y + offset_});
    if (pressed >= 0 && pressed == released) {
        if (platform::Window* parent = window_->parent()) {
            parent->notify(window_->id(), pressed, pressed);
        }
    }
}

int OVGridView::tileAt(platform::Point c) const {
    if (columns_ < 1 || c.x < left_ || c.y < 0) {
        return -1;
    }
    int column = (c.x - left_) / kPitchX;
    int row = c.y / kPitchY;
    if (column >= columns_) {
        return -1;
    }
    int x0 = left_ + column * kPitchX;
    int y0 = row * kPitchY;
    // The gaps between tiles hit nothing: with left_ 10, x 155 falls in column 0 but past its last
    // pixel 149, so -1.
    if (c.x > x0 + 139 || c.y > y0 + 199) {
        return -1;
    }
    int index = column + columns_ * row;
    // A tap on an empty cell after the last tile chooses nothing.
    return index < count_ ? index : -1;
}

void OVGridView::momentumStep() {
    // While the finger is down, velocity is the motion since the last step; after release it
    // decays by 8% each step.
    if (dragging_) {
        velocity_ = lastY_ - previousY_;
    } else {
        velocity_ *= 0.92;
    }
    previousY_ = lastY_;
    if (std::abs(int(velocity_)) >= 1) {
        scrollTo(offset_ - int(velocity_));
    } else if (!dragging_) {
        window_->killTimer(kMomentumTimer);
    }
}

void OVGridView::timerFired(int timerId) {
    if (timerId == kPressHoldTimer) {
        // The hold timer only marks time: once it has fired, further movement of this press can no
        // longer start a drag.
        window_->killTimer(kPressHoldTimer);
    } else if (timerId == kMomentumTimer) {
        momentumStep();
    }
}

bool OVGridView::digitKey(int key) {
    if (key < '0' || key > '9') {
        return false;
    }
    if (platform::Window* parent = window_->parent()) {
        parent->notify(window_->id(), key - '0', key - '0');
    }
    return true;
}
