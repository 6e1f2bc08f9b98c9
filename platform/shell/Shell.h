#pragma once

#include "platform/window/MenuBar.h"

#include <memory>
#include <string>

namespace platform {

class Window;

// The shell services of the handset, as the window layer and the desktop provide them:
// the soft-key bar, the input panel and opening a document or URL with the desktop's
// default handler.
class Shell {
public:
    // Whether the shell is there at all (always on a desktop).
    static bool available() { return true; }
    static bool initExtraControls() { return true; }
    // Raises or lowers the input panel of the desktop the window is on.
    static bool setInputPanel(Window* window, bool up);
    // A soft-key bar for owner at the bottom of its desktop; null when the owner is not on
    // a desktop.
    static std::unique_ptr<MenuBar> createMenuBar(Window* owner, MenuBar::SoftKey left,
                                                  MenuBar::SoftKey right);
    // Hands a URI (or an absolute file path) to the desktop's default handler. False when
    // nothing could be launched.
    static bool openDocument(const std::string& uriOrPath);
};

} // namespace platform
