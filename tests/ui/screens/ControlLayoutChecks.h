#pragma once

// Layout checks shared by the screen tests: every control lies inside the screen, no two
// controls overlap unless the table places them so on purpose, and no label or button
// caption is wider than the room it is drawn in.
#include "platform/graphics/Font.h"
#include "platform/text/TextCodec.h"
#include "ui/OVSurface.h"
#include "ui/OVViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

namespace layoutchecks {

inline platform::Rect rectOf(const OVControlDescriptor& d) {
    return {d.x, d.y, d.width, d.height};
}

inline bool overlaps(const platform::Rect& a, const platform::Rect& b) {
    return !a.intersect(b).empty();
}

inline int captionWidth(const OVControlDescriptor& d, const OVAutoPtr<OVString>& text) {
    const platform::Font* font = OVSurface::font(d.fontFace, d.fontSize, d.fontWeight);
    if (font == nullptr || !text) {
        return 0;
    }
    return font->measure(platform::TextCodec::utf16ToUtf8(text->view())).width;
}

// allowedOverlaps lists pairs of ids (lower first) that may overlap.
inline void expectTidyLayout(OVViewController& screen,
                             const std::set<std::pair<int, int>>& allowedOverlaps = {}) {
    ASSERT_NE(screen.window(), nullptr);
    const platform::Rect client{0, 0, screen.window()->rect().width,
                                screen.window()->rect().height};
    const int first = OVViewController::kFirstControlId;
    const int last = first + screen.controlCount();
    for (int id = first; id < last; ++id) {
        const OVControlDescriptor& d = screen.descriptorForId(id);
        const platform::Rect r = rectOf(d);
        if (d.kind == OVControlLabel && OVString::viewOf(d.text.get()).empty()) {
            continue; // an empty line shows nothing that could collide
        }
        EXPECT_FALSE(r.empty()) << "control " << id << " has no area";
        EXPECT_EQ(r.intersect(client), r) << "control " << id << " leaves the screen";
        if (d.kind == OVControlLabel && (d.style & kOVStyleWrap) == 0) {
            // Advance widths include the last glyph's right bearing: two pixels over the
            // width clip nothing that shows.
            EXPECT_LE(captionWidth(d, d.text), d.width + 2) << "label " << id << " is cut off";
        }
        if (d.kind == OVControlButton) {
            // Room for the caption inside the caps of a three-part button.
            int widest = std::max(captionWidth(d, d.text), captionWidth(d, d.altText));
            EXPECT_LE(widest + 16, d.width) << "button " << id << " caption is cut off";
        }
        for (int other = id + 1; other < last; ++other) {
            const OVControlDescriptor& o = screen.descriptorForId(other);
            if (allowedOverlaps.count({id, other}) != 0 ||
                (o.kind == OVControlLabel && OVString::viewOf(o.text.get()).empty())) {
                continue;
            }
            EXPECT_FALSE(overlaps(r, rectOf(o)))
                << "controls " << id << " and " << other << " overlap";
        }
    }
}

} // namespace layoutchecks
