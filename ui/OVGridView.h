#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "ui/OVImage.h"
#include "ui/OVSurface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Window;
}

// A kinetically scrolling grid of square picture tiles with captions. A tap on a tile, or
// a digit key, tells the parent screen which tile was chosen (notify with the tile index
// as the code).
class OVGridView : public OVObject {
public:
    static constexpr int kTileSize = 140;
    static constexpr int kPitchX = 150;
    static constexpr int kPitchY = 214;
    static constexpr int kDragThreshold = 20;
    static constexpr int kPressHoldTimer = 1;
    static constexpr int kMomentumTimer = 2;

    // Scroll-bar requests.
    enum ScrollAction { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom };

    OVGridView(platform::Window* parent, const platform::Rect& rect, int id,
               const platform::Font* font, uint32_t textColor);
    ~OVGridView() override;

    void setPlaceholder(OVImage* image, int insetX, int insetY);
    void setTileCount(int count);
    void setTileImage(int index, OVImage* image);
    void setTileCaption(int index, const OVString* text);
    void scroll(ScrollAction action, int position = 0);
    void scrollTo(int offset);

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int leftOffset() const { return left_; }
    int tileCount() const { return count_; }
    int scrollOffset() const { return offset_; }
    int contentHeight() const { return content_.height(); }
    double velocity() const { return velocity_; }
    bool momentumRunning() const;
    platform::Rect tileRect(int index) const;
    platform::Window* window() const;
    const OVSurface& content() const { return content_; }

    // Input, in grid coordinates (also what the window feeds in).
    void stylusDown(platform::Point p);
    void stylusMove(platform::Point p);
    void stylusUp(platform::Point p);
    bool digitKey(int key);
    void timerFired(int timerId);

private:
    class GridWindow;
    void momentumStep();
    void paint(platform::Canvas& canvas, const platform::Rect& r);
    int tileAt(platform::Point contentPoint) const;

    std::unique_ptr<GridWindow> window_;
    const platform::Font* font_;
    uint32_t textColor_;
    OVSurface content_;
    OVAutoPtr<OVImage> placeholder_;
    int insetX_ = 0;
    int insetY_ = 0;
    int offset_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    int left_ = 0;
    int count_ = 0;
    // The captions drawn into the tiles, kept so that a host without pixels can list them.
    std::vector<std::string> captions_;
    platform::Point press_;
    int previousY_ = 0;
    int lastY_ = 0;
    double velocity_ = 0;
    bool dragging_ = false;
    bool dragged_ = false;
};
