#pragma once

#include "platform/graphics/Font.h"
#include "ui/OVControlDescriptor.h"

#include <cstddef>
#include <vector>

// Builds a button's looks once, at creation: its normalised style, its default size and
// the normal, pressed, on and pressed-on pictures that drawing only copies afterwards.
class OVButtonLooks {
public:
    // Radio (style 4) and toggle (style 2) marks become their working bits.
    static int32_t normaliseStyle(int32_t style);
    // Fills in a width or height of 0 from the images and captions.
    static void size(std::vector<OVControlDescriptor>& controls, size_t index,
                     const platform::Font* font);
    // Draws the looks for the descriptor's final rectangle over the screen's surface.
    static void draw(std::vector<OVControlDescriptor>& controls, size_t index,
                     const OVSurface& screen, const platform::Font* font);
    // The look for the current state: pressed-on, pressed, on or normal, each falling back
    // to the next when it does not exist.
    static const OVSurface* lookFor(const OVControlDescriptor& d, bool pressed);

private:
    struct Caps;
    static Caps capsFor(const std::vector<OVControlDescriptor>& controls, size_t index);
};
