/*
 * Draws a progress bar into an off-screen picture and shows it through a private child window. The
 * constructor copies the screen pixels under the bar and draws the track over them once into
 * clean_. Each setProgress restores current_ from clean_ before drawing the fill up to the new
 * width, so lowering the progress leaves no old fill behind. The window paints only by copying
 * current_.
 */
#include "ui/OVProgressBarView.h"

#include "resources/OVResourceId.h"

#include "platform/window/Window.h"

#include <cmath>

class OVProgressBarView::BarWindow : public platform::Window {
public:
    BarWindow(platform::Window* parent, const platform::Rect& r, int id, OVProgressBarView* owner)
        : platform::Window(parent, r, "OVProgressBarView", id), owner_(owner) {}
    void paint(platform::Canvas& canvas, const platform::Rect& r) override {
        owner_->current_.copyTo(canvas, {0, 0, r.width, r.height}, r.x, r.y);
    }
    std::string stateText() const override { return "fill=" + std::to_string(owner_->fillWidth_); }

private:
    OVProgressBarView* owner_;
};

OVProgressBarView::OVProgressBarView(platform::Window* parent, const platform::Rect& rect, int id,
                                     const OVSurface& screen)
    : window_(std::make_unique<BarWindow>(parent, rect, id, this)) {
    clean_.create(rect.width, rect.height, 0);
    clean_.copyFrom(screen, rect, 0, 0);
    OVAutoPtr<OVImage> track = OVImage::fromResource(OVResourceId::ProgressTrack);
    clean_.drawImage(track.get(), {0, 0, rect.width, rect.height});
    fill_ = OVImage::fromResource(OVResourceId::ProgressFill);
    current_.create(rect.width, rect.height, 0);
    current_.copyFrom(clean_, {0, 0, rect.width, rect.height}, 0, 0);
}

OVProgressBarView::~OVProgressBarView() = default;

platform::Window* OVProgressBarView::window() const {
    return window_.get();
}

void OVProgressBarView::setProgress(float value) {
    if (std::isnan(value) || value < 0.0f) {
        value = 0.0f;
    } else if (value > 1.0f) {
        value = 1.0f;
    }
    int width = window_->rect().width;
    int height = window_->rect().height;
    current_.copyFrom(clean_, {0, 0, width, height}, 0, 0);
    // The conversion truncates: a 100-pixel bar at 0.257 gets a 25-pixel fill, and at 0.0 no fill
    // is drawn at all.
    fillWidth_ = int(float(width) * value);
    if (fillWidth_ > 0) {
        current_.drawImage(fill_.get(), {0, 0, fillWidth_, height});
    }
    window_->invalidate();
    window_->update();
}
