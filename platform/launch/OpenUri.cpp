#include "platform/launch/OpenUri.h"

#include <gio/gio.h>

#include <memory>

namespace platform {

bool OpenUri::openFile(const std::filesystem::path& file, std::string& error) {
    GError* failure = nullptr;
    std::unique_ptr<gchar, decltype(&g_free)> uri(
        g_filename_to_uri(file.c_str(), nullptr, &failure), &g_free);
    if (!uri) {
        error = failure != nullptr ? failure->message : "cannot name the file as a URI";
        g_clear_error(&failure);
        return false;
    }
    if (!g_app_info_launch_default_for_uri(uri.get(), nullptr, &failure)) {
        error = failure != nullptr ? failure->message : "no application opens the file";
        g_clear_error(&failure);
        return false;
    }
    return true;
}

} // namespace platform
