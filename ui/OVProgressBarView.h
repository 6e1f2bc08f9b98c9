#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "platform/graphics/Geometry.h"
#include "ui/OVImage.h"
#include "ui/OVSurface.h"

#include <memory>

namespace platform {
class Window;
}

// How far the current track has played: a track picture (PNG 189) over the screen behind
// it and a fill (PNG 190) from the left.
class OVProgressBarView : public OVObject {
public:
    OVProgressBarView(platform::Window* parent, const platform::Rect& rect, int id,
                      const OVSurface& screen);
    ~OVProgressBarView() override;

    // v from 0.0 to 1.0; values outside (and NaN) are held to that range.
    void setProgress(float value);
    int fillWidth() const { return fillWidth_; }
    platform::Window* window() const;
    const OVSurface& picture() const { return current_; }

private:
    class BarWindow;
    std::unique_ptr<BarWindow> window_;
    OVSurface clean_;
    OVSurface current_;
    OVAutoPtr<OVImage> fill_;
    int fillWidth_ = 0;
};
