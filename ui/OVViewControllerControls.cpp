// Creating, placing and drawing the controls of a screen's table.
#include "ui/OVViewController.h"

#include "resources/OVResourceId.h"

#include "platform/text/TextCodec.h"
#include "platform/window/Button.h"
#include "platform/window/Edit.h"
#include "platform/window/ListView.h"
#include "ui/OVButtonLooks.h"
#include "ui/OVGridView.h"
#include "ui/OVHTMLView.h"
#include "ui/OVProgressBarView.h"
#include "ui/OVScreenWindow.h"
#include "ui/OVWebView.h"

namespace {

// Converts the UTF-16 view of an OVString into the UTF-8 std::string that the platform fonts,
// buttons and lists take.
std::string utf8Of(const OVString* text) {
    return platform::TextCodec::utf16ToUtf8(OVString::viewOf(text));
}

} // namespace

// Reads d.x and d.y as offsets and overwrites them with positions in the client area. Align 0
// centres, 1 measures from the left or top, and 2 measures from the right or bottom; any other
// value leaves the coordinate as it is. For example, with W 240, width 100 and useMargins set,
// hAlign 0 gives x 70, and hAlign 2 with offset 10 gives 240 - 100 - 10 - 24 = 106.
void OVViewController::layoutControl(OVControlDescriptor& d, platform::Size client) {
    const int W = client.width;
    const int H = client.height;
    // An anchor later in the table has not been placed yet; its table values are used as
    // they stand.
    OVControlDescriptor hAnchor =
        d.hAnchor != 0 ? descriptorForId(d.hAnchor) : OVControlDescriptor();
    OVControlDescriptor vAnchor =
        d.vAnchor != 0 ? descriptorForId(d.vAnchor) : OVControlDescriptor();
    bool hasH = d.hAnchor != 0;
    bool hasV = d.vAnchor != 0;
    switch (d.hAlign) {
    case 0:
        d.x = hasH ? hAnchor.x + (hAnchor.width - d.width) / 2 : (W - d.width) / 2;
        break;
    case 1:
        // With an anchor, the offset is the gap after the anchor's right edge. Without one, the
        // left margin is added only when useMargins is set.
        d.x = hasH ? hAnchor.x + hAnchor.width + d.x : d.x + (d.useMargins ? margins_[0] : 0);
        break;
    case 2:
        // With an anchor, the control's right edge lines up inside the anchor's right edge, moved
        // in by the offset, rather than sitting beyond it.
        d.x = hasH ? hAnchor.x + hAnchor.width - d.width - d.x
                   : W - d.width - d.x - (d.useMargins ? margins_[2] : 0);
        break;
    default:
        break;
    }
    switch (d.vAlign) {
    case 0:
        d.y = hasV ? vAnchor.y + (vAnchor.height - d.height) / 2 : (H - d.height) / 2;
        break;
    case 1:
        d.y = hasV ? vAnchor.y + vAnchor.height + d.y : d.y + (d.useMargins ? margins_[1] : 0);
        break;
    case 2:
        // Unlike the horizontal case, a bottom-aligned control with an anchor sits above the
        // anchor, with the offset as the gap.
        d.y = hasV ? vAnchor.y - d.height - d.y
                   : H - d.height - d.y - (d.useMargins ? margins_[3] : 0);
        break;
    default:
        break;
    }
}

// Walks the table in order and draws static parts straight into surface_, so later entries paint
// over earlier ones. Anchors only have final positions if they come earlier in the table. At scale
// 1.5 the side margins become 36, the top and bottom margins int(19.5) = 19, and the edit inset
// 12.
void OVViewController::createControls() {
    platform::Size client = clientSize();
    margins_[0] = margins_[2] = int(24 * scale_);
    margins_[1] = margins_[3] = int(13 * scale_);
    int inset = int(8 * scale_);
    frameImage_ = OVImage::fromResource(OVResourceId::EditFrame);
    // The loop is bounded by both the declared count and the vector's real size, so a count larger
    // than the table never reads past it.
    for (size_t i = 0; i < size_t(controlCount_) && i < controls_.size(); ++i) {
        OVControlDescriptor& d = controls_[i];
        // An id of 0 marks an unused row, which is neither created nor considered for focus.
        if (d.id == 0) {
            continue;
        }
        switch (d.kind) {
        case OVControlLabel:
            createLabel(d, client);
            break;
        case OVControlDrawnText:
            createDrawnText(d, client);
            break;
        case OVControlEdit:
            createEdit(d, client, inset);
            break;
        case OVControlButton:
            createButton(i, client);
            break;
        case OVControlFilledRect:
            layoutControl(d, client);
            // A zero size stretches the rectangle from its placed position to the right and bottom
            // edges of the client area.
            d.width = d.width == 0 ? client.width - d.x : d.width;
            d.height = d.height == 0 ? client.height - d.y : d.height;
            surface_.fillRect({d.x, d.y, d.width, d.height}, 0x808080);
            break;
        case OVControlImage: {
            OVAutoPtr<OVImage> image = OVImage::fromResource(d.imageId);
            if (image) {
                // A zero size takes the picture's own size before layout, so centring and right
                // alignment use the real dimensions.
                d.width = d.width == 0 ? image->width() : d.width;
                d.height = d.height == 0 ? image->height() : d.height;
            }
            layoutControl(d, client);
            // A picture that does not decode leaves the background showing.
            surface_.drawImage(image.get(), {d.x, d.y, d.width, d.height});
            break;
        }
        case OVControlAnimation:
            createAnimation(d, client);
            break;
        case OVControlList:
            createList(d, client);
            break;
        case OVControlGrid:
        case OVControlProgressBar:
        case OVControlHTMLView:
        case OVControlWebView:
            createOtherWindow(d, client);
            break;
        default:
            break;
        }
        // Focus goes to the first created control whose window accepts it, unless initialFocusId_
        // was already nonzero.
        if (initialFocusId_ == 0 && d.window != nullptr && d.window->acceptsFocus()) {
            initialFocusId_ = d.id;
        }
    }
    // One timer drives every animation, with 60 as its interval. It is started only if some GIF
    // decoded and the screen window exists.
    if (!animations_.empty() && window_) {
        window_->setTimer(OVScreenWindow::kAnimationTimer, 60);
    }
}

void OVViewController::createLabel(OVControlDescriptor& d, platform::Size client) {
    bool wrap = (d.style & kOVStyleWrap) != 0;
    bool centred = (d.style & kOVStyleCentre) != 0;
    // A wrapping label with no width takes the full client width, less both side margins when
    // useMargins is set.
    if (d.width == 0 && wrap) {
        d.width = client.width - (d.useMargins ? margins_[0] + margins_[2] : 0);
    }
    const platform::Font* font = fontFor(d);
    if (font != nullptr) {
        // Text is measured against a width limit only when wrapping; -1 asks for the natural
        // single-line size.
        platform::Size measured =
            font->measure(utf8Of(d.text.get()), wrap ? d.width : -1,
                          centred ? platform::TextAlign::Centre : platform::TextAlign::Left);
        d.width = d.width == 0 ? measured.width : d.width;
        d.height = d.height == 0 ? measured.height : d.height;
    }
    layoutControl(d, client);
    surface_.drawTextInRect(d.text.get(), font, d.textColor, {d.x, d.y, d.width, d.height}, centred,
                            wrap);
}

// Text drawn this way keeps a snapshot of the background it covers in normalSurface, taken before
// the text is painted.
void OVViewController::createDrawnText(OVControlDescriptor& d, platform::Size client) {
    const platform::Font* font = fontFor(d);
    bool fullWidth = d.width == 0;
    if (fullWidth) {
        d.width = client.width;
    }
    if (d.height == 0 && font != nullptr) {
        d.height = font->lineHeight();
    }
    layoutControl(d, client);
    // The width is widened again after layout, so a full-width drawn text reaches the right edge
    // from wherever it was placed.
    if (fullWidth) {
        d.width = client.width - d.x;
    }
    d.normalSurface = OVMake<OVSurface>(d.width, d.height, 0);
    d.normalSurface->copyFrom(surface_, {d.x, d.y, d.width, d.height}, 0, 0);
    drawLabelText(d);
}

// Picks one of three paths. Wrapped text fills the rectangle. Centred or right-aligned text stays
// on one line inside the rectangle, and the last argument asks for right alignment whenever the
// text is not centred. Otherwise plain text is drawn at the top-left point, ignoring width and
// height.
void OVViewController::drawLabelText(const OVControlDescriptor& d) {
    const platform::Font* font = fontFor(d);
    bool centred = (d.style & kOVStyleCentre) != 0;
    if ((d.style & kOVStyleWrap) != 0) {
        surface_.drawTextInRect(d.text.get(), font, d.textColor, {d.x, d.y, d.width, d.height},
                                centred, true);
    } else if (centred || (d.style & kOVStyleRightAlign) != 0) {
        surface_.drawTextInRect(d.text.get(), font, d.textColor, {d.x, d.y, d.width, d.height},
                                centred, false, !centred);
    } else {
        surface_.drawText(d.text.get(), font, d.textColor, d.x, d.y);
    }
}

// Here p is the frame inset. The default height is the height of "X" plus 2p, so a 16-pixel "X"
// with p 8 gives 32. Unlike labels, the full width always subtracts the right margin, whether or
// not useMargins is set.
void OVViewController::createEdit(OVControlDescriptor& d, platform::Size client, int p) {
    const platform::Font* font = fontFor(d);
    bool fullWidth = d.width == 0;
    if (fullWidth) {
        d.width = client.width - margins_[2];
    }
    if (d.height == 0) {
        d.height = (font != nullptr ? font->measure("X").height : 0) + 2 * p;
    }
    layoutControl(d, client);
    if (fullWidth) {
        d.width = client.width - d.x - margins_[2];
    }
    // With w 200, h 32 and p 8, the corners are 8 by 8, the top and bottom strips are 184 wide,
    // and the centre is 184 by 16. The frame is skipped when p rounds to 0.
    if (frameImage_ && p > 0) {
        // Nine parts: 8-pixel corners drawn p x p, one-pixel edges and centre stretched.
        const int c = 8;
        int iw = frameImage_->width();
        int ih = frameImage_->height();
        int mx = iw / 2;
        int my = ih / 2;
        int x = d.x, y = d.y, w = d.width, h = d.height;
        struct Part {
            platform::Rect src;
            platform::Rect dst;
        } parts[] = {
            {{0, 0, c, c}, {x, y, p, p}},
            {{iw - c, 0, c, c}, {x + w - p, y, p, p}},
            {{0, ih - c, c, c}, {x, y + h - p, p, p}},
            {{iw - c, ih - c, c, c}, {x + w - p, y + h - p, p, p}},
            {{mx, 0, 1, c}, {x + p, y, w - 2 * p, p}},
            {{mx, ih - c, 1, c}, {x + p, y + h - p, w - 2 * p, p}},
            {{0, my, c, 1}, {x, y + p, p, h - 2 * p}},
            {{iw - c, my, c, 1}, {x + w - p, y + p, p, h - 2 * p}},
            {{mx, my, 1, 1}, {x + p, y + p, w - 2 * p, h - 2 * p}},
        };
        for (const Part& part : parts) {
            surface_.drawImagePart(frameImage_.get(), part.src, part.dst);
        }
    }
    // The native edit covers only the area inside the frame.
    platform::Rect inner{d.x + p, d.y + p, d.width - 2 * p, d.height - 2 * p};
    auto edit = std::make_unique<platform::Edit>(window_.get(), inner, d.id,
                                                 std::u16string(OVString::viewOf(d.text.get())),
                                                 unsigned(d.style));
    // The brush is copied after the frame is drawn, so the edit's background matches the frame
    // centre beneath it.
    d.backgroundBrush = OVMake<OVSurface>(inner.width, inner.height, 0);
    d.backgroundBrush->copyFrom(surface_, inner, 0, 0);
    edit->setBackground(d.backgroundBrush->canvas());
    edit->setFont(font);
    // Text colour comes from the virtual colorEdit, so a screen can override it per control.
    edit->setTextColour(OVSurface::rgbFromColorRef(colorEdit(d.id)));
    d.window = edit.get();
    controlWindows_.push_back(std::move(edit));
}

// Takes an index rather than a descriptor because OVButtonLooks sizes and draws a button from the
// whole table plus its position in it.
void OVViewController::createButton(size_t index, platform::Size client) {
    OVControlDescriptor& d = controls_[index];
    d.style = OVButtonLooks::normaliseStyle(d.style);
    // A font face of -1 asks for no font, and the looks are sized and drawn with null.
    const platform::Font* font = d.fontFace == -1 ? nullptr : fontFor(d);
    OVButtonLooks::size(controls_, index, font);
    layoutControl(d, client);
    OVButtonLooks::draw(controls_, index, surface_, font);
    auto button = std::make_unique<platform::Button>(
        window_.get(), platform::Rect{d.x, d.y, d.width, d.height}, d.id, utf8Of(d.text.get()));
    int id = d.id;
    // Owner drawing goes through the virtual drawItem with row 0 and the pressed flag as the
    // state, so screens can replace the look.
    button->setDrawItem([this, id](platform::Canvas& canvas, const platform::Rect& r,
                                   bool pressed) { drawItem(id, canvas, r, 0, pressed); });
    button->setStateLabel(d.on ? "on" : "");
    d.window = button.get();
    controlWindows_.push_back(std::move(button));
}

void OVViewController::drawButton(const OVControlDescriptor& d, platform::Canvas& canvas,
                                  const platform::Rect& r, bool pressed) {
    // A prepared look for the state is used when one exists. Otherwise the button's own area of
    // the screen surface is copied, showing whatever was painted there.
    if (const OVSurface* look = OVButtonLooks::lookFor(d, pressed)) {
        look->copyTo(canvas, {0, 0, r.width, r.height}, r.x, r.y);
    } else {
        surface_.copyTo(canvas, {d.x, d.y, r.width, r.height}, r.x, r.y);
    }
}

// The shared row backgrounds are built once, at full client width and the first list's row height.
// Later lists reuse them even if their rowHeight differs.
void OVViewController::createList(OVControlDescriptor& d, platform::Size client) {
    int height = rowHeight(d.id);
    if (!rowSurface_) {
        rowSurface_ = OVMake<OVSurface>(client.width, height, 0xFFFFFF);
        OVAutoPtr<OVImage> row = OVImage::fromResource(OVResourceId::ListRow);
        rowSurface_->drawImage(row.get(), {0, 0, client.width, height});
        // The selected row is the normal row with the highlight drawn over it from y 2 at height -
        // 6. A 40-pixel row keeps 2 plain pixels above the highlight and 4 below.
        selectedRowSurface_ = OVMake<OVSurface>(client.width, height, 0);
        selectedRowSurface_->copyFrom(*rowSurface_, {0, 0, client.width, height}, 0, 0);
        OVAutoPtr<OVImage> selected = OVImage::fromResource(OVResourceId::ListRowSelected);
        selectedRowSurface_->drawImage(selected.get(), {0, 2, client.width, height - 6});
    }
    layoutControl(d, client);
    d.width = d.width == 0 ? client.width - d.x : d.width;
    d.height = d.height == 0 ? client.height - d.y : d.height;
    auto list = std::make_unique<platform::ListView>(
        window_.get(), platform::Rect{d.x, d.y, d.width, d.height}, d.id);
    list->setRowHeight(height);
    list->setRowCount(rowCount(d.id));
    int id = d.id;
    list->setDrawRow([this, id](platform::Canvas& canvas, const platform::Rect& r, int row,
                                bool selected) { drawItem(id, canvas, r, row, selected); });
    list->setRowLabel([this, id](int row) {
        OVAutoPtr<OVString> first;
        OVAutoPtr<OVString> second;
        rowText(id, row, 0, first);
        std::string label = utf8Of(first.get());
        if (rowStyle(id, row) == 2) {
            rowText(id, row, 1, second);
            label += " / " + utf8Of(second.get());
        }
        return label;
    });
    // A non-empty list starts with row 0 selected; an empty list has no selection.
    if (rowCount(d.id) > 0) {
        list->setSelected(0);
    }
    d.window = list.get();
    controlWindows_.push_back(std::move(list));
}

// With r.x 0, r.right() 240, a 24-wide left icon and a 32-wide right icon, text starts at 64 and
// is 240 - 64 - 48 = 128 wide. Without a right icon only 8 pixels are reserved.
void OVViewController::drawListRow(const OVControlDescriptor& d, platform::Canvas& canvas,
                                   const platform::Rect& r, int row, bool selected) {
    // Nothing is copied if no list has built the row surfaces yet.
    OVSurface* background = selected ? selectedRowSurface_.get() : rowSurface_.get();
    if (background != nullptr) {
        background->copyTo(canvas, {0, 0, r.width, r.height}, r.x, r.y);
    }
    OVAutoPtr<OVImage> right;
    OVAutoPtr<OVImage> left;
    rowRightImage(d.id, row, right);
    rowLeftImage(d.id, row, left);
    auto drawIcon = [&canvas](const OVImage* image, int x, const platform::Rect& rowRect) {
        if (image != nullptr && image->picture() != nullptr) {
            canvas.drawPicture(*image->picture(),
                               {x, rowRect.y + (rowRect.height - image->height()) / 2,
                                image->width(), image->height()});
        }
    };
    if (right) {
        // The right icon ends 12 pixels before the row's right edge, and both icons are centred
        // vertically.
        drawIcon(right.get(), r.right() - 12 - right->width(), r);
    }
    int leftWidth = 0;
    if (left) {
        drawIcon(left.get(), r.x + 20, r);
        leftWidth = left->width();
    }
    const platform::Font* font = fontFor(d);
    platform::Rgb colour = selected ? 0xFFFFFF : OVSurface::rgbFromColorRef(d.textColor);
    int textX = r.x + leftWidth + 40;
    int textWidth = r.right() - textX - (right ? right->width() + 16 : 8);
    OVAutoPtr<OVString> line0;
    rowText(d.id, row, 0, line0);
    // Without a font, only the background and icons are drawn.
    if (font == nullptr) {
        return;
    }
    // Style 2 splits the row at its middle: the first line ends there and the second starts there,
    // in a font 3 points smaller.
    if (rowStyle(d.id, row) == 2) {
        OVAutoPtr<OVString> line1;
        rowText(d.id, row, 1, line1);
        const platform::Font* small = OVSurface::font(d.fontFace, d.fontSize - 3, d.fontWeight);
        int half = r.height / 2;
        canvas.drawTextInRect(
            utf8Of(line0.get()), font, colour,
            {textX, r.y + (half - font->lineHeight()), textWidth, font->lineHeight()},
            platform::TextAlign::Left, false);
        if (small != nullptr) {
            canvas.drawTextInRect(utf8Of(line1.get()), small, colour,
                                  {textX, r.y + half, textWidth, small->lineHeight()},
                                  platform::TextAlign::Left, false);
        }
    } else {
        canvas.drawTextInRect(
            utf8Of(line0.get()), font, colour,
            {textX, r.y + (r.height - font->lineHeight()) / 2, textWidth, font->lineHeight()},
            platform::TextAlign::Left, false);
    }
}

// The background under the control is always saved, even when the GIF does not decode; only a
// decoded GIF is drawn and registered.
void OVViewController::createAnimation(OVControlDescriptor& d, platform::Size client) {
    OVAutoPtr<OVGIFImage> gif = OVGIFImage::fromResource(d.imageId);
    if (gif) {
        d.width = d.width == 0 ? gif->width() : d.width;
        d.height = d.height == 0 ? gif->height() : d.height;
    }
    layoutControl(d, client);
    d.normalSurface = OVMake<OVSurface>(d.width, d.height, 0);
    d.normalSurface->copyFrom(surface_, {d.x, d.y, d.width, d.height}, 0, 0);
    if (!gif) {
        return;
    }
    surface_.drawImage(gif.get(), {d.x, d.y, d.width, d.height});
    // Stores the descriptor's index in controls_, computed from its address. The image goes at the
    // same position in animationImages_, so the two vectors stay in step.
    animations_.push_back(size_t(&d - controls_.data()));
    animationImages_.push_back(gif);
}

// A zero size fills to the right and bottom of the client area. Grids and progress bars are kept
// by id for lookup, and HTML and web views share one list.
void OVViewController::createOtherWindow(OVControlDescriptor& d, platform::Size client) {
    layoutControl(d, client);
    d.width = d.width == 0 ? client.width - d.x : d.width;
    d.height = d.height == 0 ? client.height - d.y : d.height;
    platform::Rect r{d.x, d.y, d.width, d.height};
    if (d.kind == OVControlGrid) {
        auto grid = OVMake<OVGridView>(window_.get(), r, d.id, fontFor(d), d.textColor);
        d.window = grid->window();
        grids_.emplace_back(d.id, grid);
    } else if (d.kind == OVControlProgressBar) {
        auto bar = OVMake<OVProgressBarView>(window_.get(), r, d.id, surface_);
        d.window = bar->window();
        progressBars_.emplace_back(d.id, bar);
    } else if (d.kind == OVControlHTMLView) {
        auto view = OVMake<OVHTMLView>(this, window_.get(), r, d.id, "DISPLAYCLASS");
        // The initial content is the descriptor's text, as if a screen had fed it.
        if (OVString::viewOf(d.text.get()).size() > 0) {
            view->addText(d.text.get());
            view->endOfSource();
        }
        d.window = view->window();
        htmlViews_.push_back(view);
    } else {
        auto view = OVMake<OVWebView>(this, window_.get(), r, d.id);
        d.window = view->window();
        htmlViews_.push_back(view);
    }
}
