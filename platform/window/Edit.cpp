/*
 * Keeps a one-line field's value as UTF-16, caps it at limit_ units and tracks the caret as an
 * index into that value. Edits from key() and textInput() change value_ and caret_, then go
 * through changed(), which copies the shown text (stars in password style) into the window text
 * and sends CodeChange to the parent. Caret-only moves just repaint. setValue replaces the value
 * without notifying the parent and puts the caret at the end. paint draws the background, the
 * vertically centred text and, when focused, a 2-pixel caret.
 */
#include "platform/window/Edit.h"

#include "platform/text/TextCodec.h"
#include "platform/window/Keys.h"

namespace platform {

Edit::Edit(Window* parent, const Rect& rect, int id, std::u16string text, unsigned style)
    : Window(parent, rect, "EDIT", id), style_(style) {
    // Going through setValue applies the default limit and puts the caret after the initial text.
    setValue(std::move(text));
}

void Edit::setValue(std::u16string value) {
    // Truncation counts UTF-16 units: with a limit of 5, "abcdefg" keeps "abcde".
    if (value.size() > limit_) {
        value.resize(limit_);
    }
    value_ = std::move(value);
    caret_ = value_.size();
    // The window text tests and text hosts see never shows a password.
    setText(TextCodec::utf16ToUtf8(shown()));
}

void Edit::setLimit(size_t limit) {
    // Zero restores kDefaultLimit (30000) instead of making the field refuse all input.
    limit_ = limit == 0 ? kDefaultLimit : limit;
    if (value_.size() > limit_) {
        // Shrinking below the current length truncates through setValue, so caret_ and the window
        // text follow: 10 units with setLimit(4) leaves 4 units and caret 4.
        setValue(value_.substr(0, limit_));
    }
}

std::u16string Edit::shown() const {
    // The mask has one star per UTF-16 unit, so caret_ indexes the shown text the same way it
    // indexes value_.
    return isPassword() ? std::u16string(value_.size(), u'*') : value_;
}

void Edit::changed() {
    setText(TextCodec::utf16ToUtf8(shown()));
    if (Window* p = parent()) {
        p->command(id(), CodeChange, this);
    }
}

// These keys are handled by the field before dialog navigation sees them; Tab, Return, Up and Down
// are left to the dialog.
bool Edit::wantsKey(int keyValue) const {
    return keyValue == KeyLeft || keyValue == KeyRight || keyValue == KeyHome ||
           keyValue == KeyEnd || keyValue == KeyBackspace || keyValue == KeyDelete;
}

bool Edit::key(int keyValue, unsigned) {
    switch (keyValue) {
    case KeyLeft:
        if (caret_ > 0) {
            --caret_;
        }
        break;
    case KeyRight:
        if (caret_ < value_.size()) {
            ++caret_;
        }
        break;
    case KeyHome:
        caret_ = 0;
        break;
    case KeyEnd:
        caret_ = value_.size();
        break;
    case KeyBackspace:
        if (caret_ > 0) {
            // Pre-decrement removes the unit before the caret and moves the caret onto its place:
            // "abc" with caret 2 becomes "ac" with caret 1.
            value_.erase(--caret_, 1);
            changed();
        }
        break;
    case KeyDelete:
        if (caret_ < value_.size()) {
            // Delete removes the unit at the caret; the caret stays where it is.
            value_.erase(caret_, 1);
            changed();
        }
        break;
    default:
        return false;
    }
    // Every handled key repaints, even one that did not move the caret.
    invalidate();
    return true;
}

bool Edit::textInput(const std::u16string& typed) {
    std::u16string accepted;
    for (char16_t c : typed) {
        if (c < 0x20 || c == 0x7f) {
            continue; // control characters never enter a one-line field
        }
        // Number style keeps only the ASCII digits '0' to '9'.
        if ((style_ & kStyleNumber) != 0 && (c < u'0' || c > u'9')) {
            continue;
        }
        accepted.push_back(c);
    }
    // The free room counted in units, clamped to 0 so the unsigned subtraction cannot wrap: a
    // limit of 10 with 8 units stored leaves room for 2.
    size_t room = limit_ > value_.size() ? limit_ - value_.size() : 0;
    if (accepted.size() > room) {
        accepted.resize(room);
        // Never leave half of a surrogate pair behind.
        if (!accepted.empty() && accepted.back() >= 0xD800 && accepted.back() <= 0xDBFF) {
            accepted.pop_back();
        }
    }
    // Input that was filtered away entirely still counts as handled, but sends no change
    // notification.
    if (accepted.empty()) {
        return true;
    }
    // Text is inserted at the caret, and the caret ends up after it.
    value_.insert(caret_, accepted);
    caret_ += accepted.size();
    changed();
    return true;
}

// The repaint shows or hides the caret; the parent hears CodeSetFocus or CodeKillFocus.
void Edit::focusChanged(bool gained) {
    invalidate();
    if (Window* p = parent()) {
        p->command(id(), gained ? CodeSetFocus : CodeKillFocus, this);
    }
}

// Any tap focuses the field and puts the caret at the end; the tap position is not used.
bool Edit::pointerDown(Point) {
    setFocus();
    caret_ = value_.size();
    invalidate();
    return true;
}

void Edit::paint(Canvas& canvas, const Rect& r) {
    if (background_.valid()) {
        // The stored background is copied from its own origin at the field's size, so the field
        // shows the picture behind it; without one the field is black.
        canvas.copyFrom(background_, {0, 0, r.width, r.height}, r.x, r.y);
    } else {
        canvas.fill(r, 0x000000);
    }
    if (font_ == nullptr) {
        return;
    }
    std::u16string text = shown();
    int textHeight = font_->lineHeight();
    // Centres one line vertically: height 30 and line height 12 put the text 9 pixels down.
    int y = r.y + (r.height - textHeight) / 2;
    std::string utf8 = TextCodec::utf16ToUtf8(text);
    TextAlign align = (style_ & kStyleCentre) ? TextAlign::Centre : TextAlign::Left;
    canvas.drawTextInRect(utf8, font_, colour_, {r.x, y, r.width, textHeight}, align, false);
    if (hasFocus()) {
        std::string before = TextCodec::utf16ToUtf8(text.substr(0, caret_));
        // The caret x is the measured width of the shown text before the caret, so password stars
        // are measured as drawn.
        int caretX = r.x + font_->measure(before).width;
        if (align == TextAlign::Centre) {
            // Centred text starts half the unused width in: width 200 and text 80 wide shift the
            // caret by 60.
            caretX += (r.width - font_->measure(utf8).width) / 2;
        }
        // Clamped so the 2-pixel bar never goes past the right edge.
        canvas.fill({std::min(caretX, r.right() - 2), y, 2, textHeight}, colour_);
    }
}

std::string Edit::stateText() const {
    return "caret=" + std::to_string(caret_);
}

} // namespace platform
