/*
 * Wraps a platform canvas as an off-screen picture. Each drawing call converts the COLORREF
 * colours to canvas colours and the UTF-16 text to UTF-8 before forwarding to the canvas.
 */
#include "ui/OVSurface.h"

#include "foundation/OVString.h"
#include "platform/graphics/Picture.h"
#include "platform/text/TextCodec.h"
#include "ui/OVImage.h"

OVSurface::OVSurface(int width, int height, uint32_t colorRef) {
    create(width, height, colorRef);
}

platform::Rgb OVSurface::rgbFromColorRef(uint32_t c) {
    // Swaps the red and blue bytes and drops the top byte: 0x00336699 (blue 0x33, green 0x66, red
    // 0x99) becomes 0x996633.
    return ((c & 0xff) << 16) | (c & 0xff00) | ((c >> 16) & 0xff);
}

const platform::Font* OVSurface::font(int face, int points, int weight) {
    // One face only; every other index (-1 included) means the control has no text.
    if (face != 0) {
        return nullptr;
    }
    return platform::Font::get("Tahoma", points, weight);
}

void OVSurface::create(int width, int height, uint32_t colorRef) {
    canvas_.reset(width, height, rgbFromColorRef(colorRef));
}

void OVSurface::copyFrom(const OVSurface& src, const platform::Rect& srcRect, int x, int y) {
    canvas_.copyFrom(src.canvas_, srcRect, x, y);
}

void OVSurface::drawImage(const OVImage* image, const platform::Rect& dst) {
    // A null image, or one without a picture, draws nothing; otherwise the image's current frame
    // is drawn, so an animated image shows whatever frame it has reached.
    if (image != nullptr && image->picture() != nullptr) {
        canvas_.drawPicture(*image->picture(), dst, image->currentFrame());
    }
}

void OVSurface::drawImagePart(const OVImage* image, const platform::Rect& src,
                              const platform::Rect& dst) {
    if (image != nullptr && image->picture() != nullptr) {
        canvas_.drawPicturePart(*image->picture(), src, dst);
    }
}

void OVSurface::drawText(const OVString* text, const platform::Font* font, uint32_t colorRef, int x,
                         int y) {
    // A null text or a null font, which is what any face other than 0 gives, silently draws
    // nothing.
    if (text == nullptr || font == nullptr) {
        return;
    }
    canvas_.drawText(platform::TextCodec::utf16ToUtf8(text->view()), font,
                     rgbFromColorRef(colorRef), x, y);
}

void OVSurface::drawTextInRect(const OVString* text, const platform::Font* font, uint32_t colorRef,
                               const platform::Rect& r, bool centred, bool wrap,
                               bool rightAligned) {
    if (text == nullptr || font == nullptr) {
        return;
    }
    // centred takes precedence over rightAligned when both are set.
    platform::TextAlign align = centred        ? platform::TextAlign::Centre
                                : rightAligned ? platform::TextAlign::Right
                                               : platform::TextAlign::Left;
    canvas_.drawTextInRect(platform::TextCodec::utf16ToUtf8(text->view()), font,
                           rgbFromColorRef(colorRef), r, align, wrap);
}

void OVSurface::fillRect(const platform::Rect& r, uint32_t colorRef) {
    canvas_.fill(r, rgbFromColorRef(colorRef));
}

void OVSurface::frameRect(const platform::Rect& r, uint32_t colorRef) {
    canvas_.frame(r, rgbFromColorRef(colorRef));
}

void OVSurface::copyTo(platform::Canvas& target, const platform::Rect& srcRect, int x,
                       int y) const {
    target.copyFrom(canvas_, srcRect, x, y);
}
