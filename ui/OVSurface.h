#pragma once

#include "foundation/OVObject.h"
#include "platform/graphics/Canvas.h"

#include <cstdint>
#include <string_view>

class OVImage;
class OVString;

// An off-screen picture with its drawing operations, in the vocabulary every screen uses.
// Colours are COLORREF values (0x00BBGGRR) as the control tables hold them.
class OVSurface : public OVObject {
public:
    OVSurface() = default;
    OVSurface(int width, int height, uint32_t colorRef);

    static platform::Rgb rgbFromColorRef(uint32_t colorRef);
    // The font of the process cache: face index 0 is "Tahoma"; -1 (or any other index)
    // is no font.
    static const platform::Font* font(int face, int points, int weight);

    void create(int width, int height, uint32_t colorRef);
    int width() const { return canvas_.width(); }
    int height() const { return canvas_.height(); }
    bool valid() const { return canvas_.valid(); }

    // Copies a rectangle of another surface into this one, at (x, y).
    void copyFrom(const OVSurface& src, const platform::Rect& srcRect, int x, int y);
    void drawImage(const OVImage* image, const platform::Rect& dst);
    void drawImagePart(const OVImage* image, const platform::Rect& src, const platform::Rect& dst);
    void drawText(const OVString* text, const platform::Font* font, uint32_t colorRef, int x,
                  int y);
    void drawTextInRect(const OVString* text, const platform::Font* font, uint32_t colorRef,
                        const platform::Rect& r, bool centred, bool wrap,
                        bool rightAligned = false);
    void fillRect(const platform::Rect& r, uint32_t colorRef);
    void frameRect(const platform::Rect& r, uint32_t colorRef);
    // Copies a rectangle of this surface onto a target canvas (painting a window).
    void copyTo(platform::Canvas& target, const platform::Rect& srcRect, int x, int y) const;

    platform::Canvas& canvas() { return canvas_; }
    const platform::Canvas& canvas() const { return canvas_; }

private:
    platform::Canvas canvas_;
};
