/*
 * Saves a picture's first frame as a PNG with a new name on every call, and tracks at most two of
 * these files. write renames a finished temporary file into place, deletes the file from two
 * writes ago, and shifts current to previous. The destructor deletes whichever two remain. fileUri
 * turns a written path into an address for callers that need one.
 */
#include "platform/desktop/CoverFile.h"

#include "platform/graphics/Picture.h"

#include <cairo.h>
#include <glib.h>

#include <unistd.h>

namespace platform {

namespace {

// An empty path means no file yet, so the first writes skip it. Errors are ignored because a file
// that is already gone is the result wanted.
void removeQuietly(const std::filesystem::path& file) {
    if (!file.empty()) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
}

} // namespace

CoverFile::CoverFile(std::filesystem::path folder) : folder_(std::move(folder)) {}

CoverFile::~CoverFile() {
    removeQuietly(current_);
    removeQuietly(previous_);
}

std::filesystem::path CoverFile::write(const Picture& picture) {
    cairo_surface_t* frame = picture.frameCount() > 0 ? picture.frame(0) : nullptr;
    if (frame == nullptr || cairo_surface_status(frame) != CAIRO_STATUS_SUCCESS) {
        return {};
    }
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) {
        return {};
    }
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, error);
    // The process id keeps two programs sharing a device root (tests) apart.
    const std::string name =
        "cover-" + std::to_string(::getpid()) + "-" + std::to_string(++serial_) + ".png";
    // Example: process 4120 on its third write gives cover-4120-3.png.
    const std::filesystem::path file = folder_ / name;
    const std::filesystem::path partial = folder_ / (name + ".part");
    // Written under another name first: a reader never sees half a picture.
    if (cairo_surface_write_to_png(frame, partial.c_str()) != CAIRO_STATUS_SUCCESS) {
        removeQuietly(partial);
        return {};
    }
    std::filesystem::rename(partial, file, error);
    if (error) {
        removeQuietly(partial);
        return {};
    }
    removeQuietly(previous_);
    previous_ = current_;
    current_ = file;
    return file;
}

std::string CoverFile::fileUri(const std::filesystem::path& file) {
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    if (uri == nullptr) {
        return {};
    }
    std::string out = uri;
    g_free(uri);
    return out;
}

} // namespace platform
