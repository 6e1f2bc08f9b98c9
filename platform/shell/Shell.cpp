#include "platform/shell/Shell.h"

#include "platform/window/Desktop.h"

#include <gio/gio.h>

namespace platform {

bool Shell::setInputPanel(Window* window, bool up) {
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
    if (uriOrPath.empty()) {
        return false;
    }
    std::string uri = uriOrPath;
    if (uri.find("://") == std::string::npos) {
        GError* error = nullptr;
        gchar* fileUri = g_filename_to_uri(uriOrPath.c_str(), nullptr, &error);
        if (fileUri == nullptr) {
            g_clear_error(&error);
            return false;
        }
        uri = fileUri;
        g_free(fileUri);
    }
    GError* error = nullptr;
    bool launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    g_clear_error(&error);
    return launched;
}

} // namespace platform
