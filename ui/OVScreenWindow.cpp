#include "ui/OVScreenWindow.h"

#include "platform/text/TextCodec.h"
#include "ui/OVViewController.h"

OVScreenWindow::OVScreenWindow(platform::Window* parent, const platform::Rect& rect,
                               OVViewController* screen)
    : platform::Window(parent, rect, "DIALOG"), screen_(screen) {
    setDialog(true);
    setUserData(screen);
}

void OVScreenWindow::paint(platform::Canvas& canvas, const platform::Rect& onCanvas) {
    screen_->paint(canvas, onCanvas);
}

bool OVScreenWindow::pointerDown(platform::Point p) {
    return screen_->tap(p.x, p.y);
}

bool OVScreenWindow::command(int id, int code, platform::Window* from) {
    // The screen may be released by what the command sets off (a pop); keep it alive
    // until the command has been handled.
    OVAutoPtr<OVViewController> keep(screen_);
    return screen_->routeCommand(id, code, from);
}

bool OVScreenWindow::notify(int id, int code, int item) {
    OVAutoPtr<OVViewController> keep(screen_);
    return screen_->notify(id, code, item);
}

void OVScreenWindow::timer(int id) {
    if (id == kSlideTimer && slide_) {
        auto handler = slide_;
        handler();
    } else if (id == kAnimationTimer) {
        screen_->animationTick();
    }
}

void OVScreenWindow::describe(std::vector<platform::ControlInfo>& out) const {
    platform::Window::describe(out);
    // Controls drawn into the screen's picture have no window; list them too so that what
    // is on screen can be read without pixels.
    platform::Rect origin = desktopRect();
    static const char* const kNames[] = {"", "LABEL", "TEXT", "", "", "RECT", "IMAGE", "ANIMATION"};
    for (int i = 0; i < screen_->controlCount(); ++i) {
        const OVControlDescriptor& d =
            screen_->descriptorForId(OVViewController::kFirstControlId + i);
        if (d.id == 0 || d.window != nullptr || d.kind < 1 || d.kind > 7 ||
            kNames[d.kind][0] == 0) {
            continue;
        }
        platform::ControlInfo info;
        info.kind = kNames[d.kind];
        info.id = d.id;
        info.text = platform::TextCodec::utf16ToUtf8(OVString::viewOf(d.text.get()));
        info.rect = platform::Rect{d.x, d.y, d.width, d.height}.offset(origin.x, origin.y);
        out.push_back(std::move(info));
    }
}
