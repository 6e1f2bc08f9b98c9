/*
 * Opens files and URIs with the desktop's default handler through GIO. open() sends text without
 * "://" to openFile(), which turns the path into a file URI; both paths end in launchUri(), which
 * writes any failure reason into error.
 */
#include "platform/launch/OpenUri.h"

#include <gio/gio.h>

#include <memory>

namespace platform {

namespace {

bool launchUri(const char* uri, std::string& error) {
    GError* failure = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &failure)) {
        // When the launch fails without a GError, a fixed reason is given instead.
        error = failure != nullptr ? failure->message : "no application opens it";
        g_clear_error(&failure);
        return false;
    }
    return true;
}

} // namespace

bool OpenUri::openFile(const std::filesystem::path& file, std::string& error) {
    GError* failure = nullptr;
    // The URI is released with g_free when this scope ends, on every return.
    std::unique_ptr<gchar, decltype(&g_free)> uri(
        g_filename_to_uri(file.c_str(), nullptr, &failure), &g_free);
    if (!uri) {
        error = failure != nullptr ? failure->message : "cannot name the file as a URI";
        g_clear_error(&failure);
        return false;
    }
    return launchUri(uri.get(), error);
}

bool OpenUri::open(const std::string& uriOrPath, std::string& error) {
    if (uriOrPath.empty()) {
        error = "nothing to open";
        return false;
    }
    if (uriOrPath.find("://") == std::string::npos) {
        return openFile(uriOrPath, error);
    }
    return launchUri(uriOrPath.c_str(), error);
}

} // namespace platform
