/*
 * Builds the pictures for buttons. size() fills in a zero width or height from resource images and
 * caption widths, draw() renders up to four faces (normal, pressed, on, pressed-on) into the
 * descriptor, and lookFor() picks one at paint time. Buttons with a pressed image get centred
 * images. With a font they get three-part images from resource ids offset from imageId, plus a
 * caption. Otherwise they get whole images stretched to fit. Each face starts as a copy of the
 * screen under the button, so transparent parts show the background.
 */
#include "ui/OVButtonLooks.h"

#include "platform/text/TextCodec.h"
#include "ui/OVImage.h"

#include <algorithm>

namespace {

// Returns 0 for a null text or font or an empty string. Otherwise it measures the UTF-8 form.
int textWidth(const OVString* text, const platform::Font* font) {
    if (text == nullptr || font == nullptr || text->length() == 0) {
        return 0;
    }
    return font->measure(platform::TextCodec::utf16ToUtf8(text->view())).width;
}

// The three pieces of one look of a three-part button.
struct Pieces {
    OVAutoPtr<OVImage> left;
    OVAutoPtr<OVImage> middle;
    OVAutoPtr<OVImage> right;
};

// Caps keep their natural widths and the middle stretches to fill. A missing cap counts as width
// 0. For example, width 100 with 8-wide caps puts the middle at x=8, 84 wide.
OVAutoPtr<OVSurface> threePart(const Pieces& p, const OVSurface& screen, const platform::Rect& r) {
    auto look = OVMake<OVSurface>(r.width, r.height, 0);
    look->copyFrom(screen, r, 0, 0);
    int lw = p.left ? p.left->width() : 0;
    int rw = p.right ? p.right->width() : 0;
    look->drawImage(p.left.get(), {0, 0, lw, r.height});
    look->drawImage(p.middle.get(), {lw, 0, r.width - lw - rw, r.height});
    look->drawImage(p.right.get(), {r.width - rw, 0, rw, r.height});
    return look;
}

// Returns null when the resource is missing. The offset uses integer halves, so a 31-wide image in
// a 50-wide rect lands at x=9.
OVAutoPtr<OVSurface> centredImage(int imageId, const OVSurface& screen, const platform::Rect& r) {
    OVAutoPtr<OVImage> image = OVImage::fromResource(imageId);
    if (!image) {
        return nullptr;
    }
    auto look = OVMake<OVSurface>(r.width, r.height, 0);
    look->copyFrom(screen, r, 0, 0);
    look->drawImage(image.get(), {(r.width - image->width()) / 2, (r.height - image->height()) / 2,
                                  image->width(), image->height()});
    return look;
}

OVAutoPtr<OVSurface> stretchedImage(int imageId, const OVSurface& screen, const platform::Rect& r) {
    OVAutoPtr<OVImage> image = OVImage::fromResource(imageId);
    if (!image) {
        return nullptr;
    }
    auto look = OVMake<OVSurface>(r.width, r.height, 0);
    look->copyFrom(screen, r, 0, 0);
    look->drawImage(image.get(), {0, 0, r.width, r.height});
    return look;
}

// Draws one line, vertically centred. Null or empty inputs draw nothing.
void caption(OVSurface* look, const OVString* text, const platform::Font* font, uint32_t colour) {
    if (look == nullptr || font == nullptr || text == nullptr || text->length() == 0) {
        return;
    }
    int h = font->lineHeight();
    look->drawTextInRect(text, font, colour, {0, (look->height() - h) / 2, look->width(), h}, true,
                         false);
}

} // namespace

struct OVButtonLooks::Caps {
    bool leftSeparator = false;
    bool rightSeparator = false;
};

// The radio mark is cleared and replaced by fixed bits, while the toggle mark is kept and more
// bits are ORed in.
int32_t OVButtonLooks::normaliseStyle(int32_t style) {
    if (style & kOVStyleRadioMark) {
        style = (style & ~kOVStyleRadioMark) | 9;
    }
    if (style & kOVStyleToggleMark) {
        style |= 3;
    }
    return style;
}

// Only radio buttons get separators. In a group A(first), B, C: A has a plain left and a separator
// right, B has separators on both sides, and C has a separator left and a plain right. C's right
// is plain because no ungrouped, non-zero-id button follows it. A first member with nothing after
// it still gets a right separator.
OVButtonLooks::Caps OVButtonLooks::capsFor(const std::vector<OVControlDescriptor>& controls,
                                           size_t index) {
    Caps caps;
    const OVControlDescriptor& d = controls[index];
    if (!d.isRadio()) {
        return caps;
    }
    bool first = (d.style & kOVStyleGroup) != 0;
    bool followed = index + 1 < controls.size() && controls[index + 1].kind == OVControlButton &&
                    controls[index + 1].id != 0 && (controls[index + 1].style & kOVStyleGroup) == 0;
    caps.leftSeparator = !first;
    caps.rightSeparator = first || followed;
    return caps;
}

void OVButtonLooks::size(std::vector<OVControlDescriptor>& controls, size_t index,
                         const platform::Font* font) {
    OVControlDescriptor& d = controls[index];
    // Buttons with a pressed image are sized from the normal image. Only zero dimensions are
    // filled, and nothing changes if that image is missing.
    if (d.pressedImageId != 0) {
        OVAutoPtr<OVImage> image = OVImage::fromResource(d.imageId);
        if (image) {
            d.width = d.width == 0 ? image->width() : d.width;
            d.height = d.height == 0 ? image->height() : d.height;
        }
        return;
    }
    if (font != nullptr) {
        Caps caps = capsFor(controls, index);
        // Separator pieces sit at imageId+9. The plain caps are at +0 on the left and +2 on the
        // right.
        OVAutoPtr<OVImage> left = OVImage::fromResource(d.imageId + (caps.leftSeparator ? 9 : 0));
        OVAutoPtr<OVImage> right = OVImage::fromResource(d.imageId + (caps.rightSeparator ? 9 : 2));
        int capWidths = (left ? left->width() : 0) + (right ? right->width() : 0);
        int widest = textWidth(d.text.get(), font);
        // Two-state buttons take the wider caption so the width doesn't change when they turn on.
        if (d.isRadio() || d.isToggle()) {
            widest = std::max(widest, textWidth(d.altText.get(), font));
        }
        if (d.width == 0) {
            // Cap widths are counted twice. For example, text 60 with caps of 8 and 8 gives 60+32
            // = 92.
            d.width = widest + 2 * capWidths;
        }
        // The height comes from the left cap only. It stays 0 if that image is missing.
        if (d.height == 0 && left) {
            d.height = left->height();
        }
    }
    // Icon buttons keep the table's size; an image stretched to nothing shows nothing.
}

void OVButtonLooks::draw(std::vector<OVControlDescriptor>& controls, size_t index,
                         const OVSurface& screen, const platform::Font* font) {
    OVControlDescriptor& d = controls[index];
    platform::Rect r{d.x, d.y, d.width, d.height};
    // A zero-size button keeps whatever faces it already had.
    if (r.empty()) {
        return;
    }
    bool twoState = d.isRadio() || d.isToggle();
    if (d.pressedImageId != 0) {
        d.normalSurface = centredImage(d.imageId, screen, r);
        d.pressedSurface = centredImage(d.pressedImageId, screen, r);
        // A toggle's on face is imageId+1. Its pressed-on face stays null without an id, so
        // lookFor falls back to the pressed face.
        if (d.isToggle()) {
            d.onSurface = centredImage(d.imageId + 1, screen, r);
            d.pressedOnSurface =
                d.pressedOnImageId != 0 ? centredImage(d.pressedOnImageId, screen, r) : nullptr;
        }
        return;
    }
    if (font != nullptr) {
        Caps caps = capsFor(controls, index);
        // Each face's pieces sit at base, base+1 and base+2, with the left or right piece swapped
        // for the separator id where capsFor asks. Normal is 0/9, pressed 3/10 and on 6/11.
        auto pieces = [&](int base, int separator) {
            Pieces p;
            p.left = OVImage::fromResource(caps.leftSeparator ? d.imageId + separator
                                                              : d.imageId + base);
            p.middle = OVImage::fromResource(d.imageId + base + 1);
            p.right = OVImage::fromResource(caps.rightSeparator ? d.imageId + separator
                                                                : d.imageId + base + 2);
            return p;
        };
        Pieces normal = pieces(0, 9);
        Pieces pressed = pieces(3, 10);
        d.normalSurface = threePart(normal, screen, r);
        d.pressedSurface = threePart(pressed, screen, r);
        caption(d.normalSurface.get(), d.text.get(), font, d.textColor);
        caption(d.pressedSurface.get(), d.text.get(), font, d.textColor);
        if (twoState) {
            Pieces on = pieces(6, 11);
            d.onSurface = threePart(on, screen, r);
            // Pressed-on reuses the pressed pieces, so only its caption tells it apart.
            d.pressedOnSurface = threePart(pressed, screen, r);
            // A two-state button without a second caption keeps its first one when on, rather
            // than showing a blank face.
            const OVString* onText =
                OVString::viewOf(d.altText.get()).empty() ? d.text.get() : d.altText.get();
            caption(d.onSurface.get(), onText, font, 0xFFFFFF);
            caption(d.pressedOnSurface.get(), onText, font, 0xFFFFFF);
        }
        return;
    }
    // Without a font, whole images are used: pressed is imageId+1, on is +2, and pressed-on reuses
    // +1.
    d.normalSurface = stretchedImage(d.imageId, screen, r);
    d.pressedSurface = stretchedImage(d.imageId + 1, screen, r);
    if (twoState) {
        d.onSurface = stretchedImage(d.imageId + 2, screen, r);
        d.pressedOnSurface = stretchedImage(d.imageId + 1, screen, r);
    }
}

// A pressed button uses pressed-on when it is on and that face exists, then the pressed face. A
// released button uses the on face when on. Every other case falls to the normal face, which may
// be null.
const OVSurface* OVButtonLooks::lookFor(const OVControlDescriptor& d, bool pressed) {
    if (pressed) {
        if (d.on && d.pressedOnSurface) {
            return d.pressedOnSurface.get();
        }
        if (d.pressedSurface) {
            return d.pressedSurface.get();
        }
    } else if (d.on && d.onSurface) {
        return d.onSurface.get();
    }
    return d.normalSurface.get();
}
