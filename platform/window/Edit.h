#pragma once

#include "platform/window/Window.h"

#include <string>

namespace platform {

// A one-line text field: caret, optional password mask, a length limit counted in UTF-16
// units, and focus and change notifications to the parent.
class Edit : public Window {
public:
    static constexpr unsigned kStyleCentre = 0x0001;
    static constexpr unsigned kStylePassword = 0x0020;
    static constexpr unsigned kStyleNumber = 0x2000;
    static constexpr size_t kDefaultLimit = 30000;

    Edit(Window* parent, const Rect& rect, int id, std::u16string text, unsigned style);

    const std::u16string& value() const { return value_; }
    void setValue(std::u16string value);
    void setLimit(size_t limit);
    size_t limit() const { return limit_; }
    size_t caret() const { return caret_; }
    bool isPassword() const { return (style_ & kStylePassword) != 0; }
    void setFont(const Font* font) {
        font_ = font;
        invalidate();
    }
    void setTextColour(Rgb colour) {
        colour_ = colour;
        invalidate();
    }
    // The picture behind the field (what the screen shows there).
    void setBackground(Canvas background) {
        background_ = std::move(background);
        invalidate();
    }

    bool acceptsFocus() const override { return true; }
    bool wantsKey(int key) const override;
    bool key(int key, unsigned modifiers) override;
    bool textInput(const std::u16string& text) override;
    void focusChanged(bool gained) override;
    bool pointerDown(Point p) override;
    void paint(Canvas& canvas, const Rect& onCanvas) override;
    std::string stateText() const override;

private:
    std::u16string shown() const;
    void changed();

    std::u16string value_;
    unsigned style_;
    size_t limit_ = kDefaultLimit;
    size_t caret_ = 0;
    const Font* font_ = nullptr;
    Rgb colour_ = 0xFFFFFF;
    Canvas background_;
};

} // namespace platform
