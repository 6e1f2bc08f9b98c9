/*
 * Builds the window tree: each window adds itself to its parent's children when made and removes
 * itself when destroyed, detaching its own children. Only a root window holds desktop_, which
 * Desktop sets as a friend. desktop() walks up to the root, so focus, capture and invalidation
 * reach a desktop only while the window hangs from one. Visible and enabled states are inherited
 * by walking up the parents. Timers are kept one per id in a map and restarted or stopped in
 * place.
 */
#include "platform/window/Window.h"

#include "platform/window/Desktop.h"

#include <algorithm>

namespace platform {

Window::Window(Window* parent, const Rect& rect, std::string className, int id)
    : parent_(parent), rect_(rect), className_(std::move(className)), id_(id) {
    if (parent_ != nullptr) {
        // New children go last, which is on top in z-order.
        parent_->children_.push_back(this);
    }
    invalidate();
}

Window::~Window() {
    // Timer callbacks capture this, so the timers are destroyed before the rest of the window.
    timers_.clear();
    // A window whose parent went first no longer reaches its desktop through the tree,
    // but the desktop may still point at it.
    Desktop* d = desktop();
    if (d == nullptr) {
        d = Desktop::current();
    }
    if (d != nullptr) {
        d->forget(this);
        d->invalidate();
    }
    for (Window* child : children_) {
        // Children survive as detached roots; their desktop() then reads their own desktop_.
        child->parent_ = nullptr;
    }
    if (parent_ != nullptr) {
        auto& siblings = parent_->children_;
        // Erase-remove drops this window from the parent's list.
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

Desktop* Window::desktop() const {
    const Window* w = this;
    while (w->parent_ != nullptr) {
        w = w->parent_;
    }
    // Only the root's desktop_ counts; nested windows keep it null.
    return w->desktop_;
}

Window* Window::dialog() {
    // Starts at this window, so a dialog returns itself.
    for (Window* w = this; w != nullptr; w = w->parent_) {
        if (w->dialog_) {
            return w;
        }
    }
    return nullptr;
}

Window* Window::childById(int childId) const {
    // Searches direct children only, returning the first match from the bottom of the z-order.
    for (Window* child : children_) {
        if (child->id_ == childId) {
            return child;
        }
    }
    return nullptr;
}

bool Window::isDescendantOf(const Window* ancestor) const {
    for (const Window* w = this; w != nullptr; w = w->parent_) {
        if (w == ancestor) {
            return true;
        }
    }
    return false;
}

Rect Window::desktopRect() const {
    Rect r = rect_;
    // Adds each ancestor's origin: a child at (5,5) in a parent at (10,20) under a root at (0,0)
    // lands at (15,25).
    for (const Window* w = parent_; w != nullptr; w = w->parent_) {
        r = r.offset(w->rect_.x, w->rect_.y);
    }
    return r;
}

void Window::move(const Rect& rect) {
    if (rect == rect_) {
        return;
    }
    rect_ = rect;
    invalidate();
}

bool Window::isVisibleOnScreen() const {
    for (const Window* w = this; w != nullptr; w = w->parent_) {
        if (!w->visible_) {
            return false;
        }
    }
    // Visible flags all set is not enough; the window must also hang from a desktop.
    return desktop() != nullptr;
}

void Window::setVisible(bool visible) {
    if (visible_ != visible) {
        visible_ = visible;
        invalidate();
    }
}

bool Window::isEnabledOnScreen() const {
    for (const Window* w = this; w != nullptr; w = w->parent_) {
        if (!w->enabled_) {
            return false;
        }
    }
    return true;
}

void Window::setEnabled(bool enabled) {
    if (enabled_ != enabled) {
        enabled_ = enabled;
        invalidate();
    }
}

void Window::setText(std::string text) {
    text_ = std::move(text);
    invalidate();
}

bool Window::hasFocus() const {
    Desktop* d = desktop();
    return d != nullptr && d->focus() == this;
}

void Window::setFocus() {
    if (Desktop* d = desktop()) {
        d->setFocus(this);
    }
}

void Window::setCapture() {
    if (Desktop* d = desktop()) {
        d->setCapture(this);
    }
}

void Window::releaseCapture() {
    Desktop* d = desktop();
    // Only the window holding the capture clears it, so this never drops another window's capture.
    if (d != nullptr && d->capture() == this) {
        d->setCapture(nullptr);
    }
}

bool Window::wantsKey(int) const {
    return false;
}

void Window::invalidate() {
    if (Desktop* d = desktop()) {
        d->invalidate();
    }
}

void Window::update() {
    // Painting is composited on demand by the host; marking the picture stale is all an
    // immediate update needs to do.
    invalidate();
}

void Window::setTimer(int timerId, unsigned ms) {
    // operator[] makes an empty slot for a new id; the Timer is created once and restarted on
    // later calls.
    auto& slot = timers_[timerId];
    if (!slot) {
        slot = std::make_unique<Timer>();
    }
    slot->start(ms, [this, timerId] { timer(timerId); });
}

void Window::killTimer(int timerId) {
    auto found = timers_.find(timerId);
    if (found != timers_.end()) {
        // Only stopped, not erased: the timer may be the one whose callback is running.
        found->second->stop();
    }
}

bool Window::hasTimer(int timerId) const {
    auto found = timers_.find(timerId);
    // A killed timer stays in the map but reports inactive.
    return found != timers_.end() && found->second->isActive();
}

void Window::paint(Canvas&, const Rect&) {}

void Window::describe(std::vector<ControlInfo>& out) const {
    // One entry with desktop coordinates and the inherited focus, enabled and visible states.
    ControlInfo info;
    info.kind = className_;
    info.id = id_;
    info.text = text_;
    info.rect = desktopRect();
    info.focused = hasFocus();
    info.enabled = isEnabledOnScreen();
    info.visible = isVisibleOnScreen();
    info.state = stateText();
    out.push_back(std::move(info));
}

} // namespace platform
