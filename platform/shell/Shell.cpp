/*
 * Provides the shell services on top of a window's desktop: it sets the input panel state, makes
 * soft-key bars and hands documents to OpenUri.
 */
#include "platform/shell/Shell.h"

#include "platform/launch/OpenUri.h"

#include "platform/window/Desktop.h"

namespace platform {

bool Shell::setInputPanel(Window* window, bool up) {
    // When there is no window, the most recently created desktop takes the request. The result is
    // false only when neither source gives a desktop.
    Desktop* desktop = window != nullptr ? window->desktop() : Desktop::current();
    if (desktop == nullptr) {
        return false;
    }
    desktop->setInputPanelUp(up);
    return true;
}

std::unique_ptr<MenuBar> Shell::createMenuBar(Window* owner, MenuBar::SoftKey left,
                                              MenuBar::SoftKey right) {
    Desktop* desktop = owner != nullptr ? owner->desktop() : nullptr;
    if (desktop == nullptr) {
        return nullptr;
    }
    return std::make_unique<MenuBar>(*desktop, owner, std::move(left), std::move(right));
}

bool Shell::openDocument(const std::string& uriOrPath) {
    // The text that OpenUri fills in is dropped, and only success or failure reaches the caller.
    std::string ignored;
    return OpenUri::open(uriOrPath, ignored);
}

} // namespace platform
