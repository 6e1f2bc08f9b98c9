/*
 * Decodes picture bytes through a gdk-pixbuf loader into premultiplied ARGB32 cairo surfaces that
 * a Picture owns and frees. decodeWith() writes the whole buffer into the loader, while a
 * size-prepared callback flags pictures outside the side limit. It then turns a still image into
 * one frame, or walks an animation's iterator on a clock of its own until a frame repeats the
 * first, has no delay, or kMaxFrames is reached. Any failure leaves the result null.
 */
#include "platform/graphics/Picture.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstring>

namespace platform {
namespace {

// Lets the size callback report back to decodeWith(), which keeps it on its stack for the whole
// life of the loader.
struct LoaderState {
    bool tooLarge = false;
};

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    auto* state = static_cast<LoaderState*>(data);
    if (width <= 0 || height <= 0 || width > Picture::kMaxSide || height > Picture::kMaxSide) {
        // Refuse before the decoder allocates the full picture: decode a single pixel and
        // throw the result away.
        state->tooLarge = true;
        gdk_pixbuf_loader_set_size(loader, 1, 1);
    }
}

// Copies a pixbuf into a premultiplied cairo surface; null when cairo cannot allocate.
cairo_surface_t* surfaceFromPixbuf(GdkPixbuf* pixbuf) {
    int width = gdk_pixbuf_get_width(pixbuf);
    int height = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    // The copy below reads three colour bytes and, with alpha, a fourth from each pixel, so only
    // 8-bit samples with at least three channels are accepted.
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || channels < 3) {
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // Cairo needs a flush before its pixel data is written directly, and mark_dirty afterwards so
    // that it drops any cached copy.
    cairo_surface_flush(surface);
    const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
    int srcStride = gdk_pixbuf_get_rowstride(pixbuf);
    unsigned char* dst = cairo_image_surface_get_data(surface);
    int dstStride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are addressed through each side's own stride, since the two may pad rows
        // differently; size_t keeps large offsets from overflowing int.
        const guchar* s = src + size_t(y) * size_t(srcStride);
        auto* d = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(dstStride));
        for (int x = 0; x < width; ++x, s += channels) {
            unsigned a = alpha ? s[3] : 255;
            // Premultiplied as cairo's ARGB32 expects: red 200 at alpha 128 becomes 200 * 128 /
            // 255 = 100, while opaque pixels keep their values.
            unsigned r = s[0] * a / 255;
            unsigned g = s[1] * a / 255;
            unsigned b = s[2] * a / 255;
            d[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// True when the pixbuf converts to a surface of the same size and stride with identical bytes; a
// pixbuf that cannot be converted also counts as the same, which ends the animation walk.
bool sameContent(GdkPixbuf* pixbuf, cairo_surface_t* first) {
    cairo_surface_t* s = surfaceFromPixbuf(pixbuf);
    if (s == nullptr) {
        return true;
    }
    bool same = cairo_image_surface_get_width(s) == cairo_image_surface_get_width(first) &&
                cairo_image_surface_get_height(s) == cairo_image_surface_get_height(first);
    if (same) {
        int stride = cairo_image_surface_get_stride(s);
        size_t bytes = size_t(stride) * size_t(cairo_image_surface_get_height(s));
        same = stride == cairo_image_surface_get_stride(first) &&
               memcmp(cairo_image_surface_get_data(s), cairo_image_surface_get_data(first),
                      bytes) == 0;
    }
    cairo_surface_destroy(s);
    return same;
}

} // namespace

std::shared_ptr<Picture> Picture::decode(const uint8_t* data, size_t size, bool allowGif) {
    return decodeWith(nullptr, data, size, allowGif);
}

std::shared_ptr<Picture> Picture::decodeAs(Format format, const uint8_t* data, size_t size,
                                           bool allowGif) {
    const char* type = format == Format::PNG ? "png" : format == Format::JPEG ? "jpeg" : "gif";
    return decodeWith(type, data, size, allowGif);
}

std::shared_ptr<Picture> Picture::decodeWith(const char* type, const uint8_t* data, size_t size,
                                             bool allowGif) {
    if (data == nullptr || size == 0) {
        return nullptr;
    }
    // Checked on the signature before any loader sees the bytes, so GIF is refused whatever type
    // was asked for.
    if (!allowGif && size >= 3 && memcmp(data, "GIF", 3) == 0) {
        return nullptr;
    }
    GdkPixbufLoader* loader = nullptr;
    if (type != nullptr) {
        // A library built without that loader falls back to finding the type itself.
        loader = gdk_pixbuf_loader_new_with_type(type, nullptr);
    }
    if (loader == nullptr) {
        loader = gdk_pixbuf_loader_new();
    }
    LoaderState state;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(onSizePrepared), &state);
    GError* error = nullptr;
    // The error is freed and reset because a GError passed on to close() must start out null.
    bool ok = gdk_pixbuf_loader_write(loader, data, size, &error);
    if (error != nullptr) {
        g_error_free(error);
        error = nullptr;
    }
    // close() must run even after a failed write, or the loader complains when freed.
    bool closed = gdk_pixbuf_loader_close(loader, &error);
    if (error != nullptr) {
        g_error_free(error);
    }
    std::shared_ptr<Picture> picture;
    GdkPixbufAnimation* animation = gdk_pixbuf_loader_get_animation(loader);
    // The result counts only when both write and close succeeded and the size callback found
    // nothing too large; otherwise null is returned once the loader is freed.
    if (ok && closed && !state.tooLarge && animation != nullptr) {
        picture = std::shared_ptr<Picture>(new Picture());
        if (gdk_pixbuf_animation_is_static_image(animation)) {
            GdkPixbuf* still = gdk_pixbuf_animation_get_static_image(animation);
            // A still image without alpha still gets an opaque ARGB surface; hasAlpha_ records
            // whether drawing it needs blending.
            if (cairo_surface_t* s = still ? surfaceFromPixbuf(still) : nullptr) {
                picture->frames_.push_back(s);
                picture->delays_.push_back(0);
                picture->hasAlpha_ = gdk_pixbuf_get_has_alpha(still);
            }
        } else {
            // Walk the animation frame by frame by advancing a clock of our own through
            // each frame's delay; the iterator hands out a composited frame each time.
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            GTimeVal clock{0, 0};
            GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(animation, &clock);
            for (size_t i = 0; iter != nullptr && i < kMaxFrames; ++i) {
                GdkPixbuf* frame = gdk_pixbuf_animation_iter_get_pixbuf(iter);
                int delay = gdk_pixbuf_animation_iter_get_delay_time(iter);
                cairo_surface_t* s = frame ? surfaceFromPixbuf(frame) : nullptr;
                if (s == nullptr) {
                    break;
                }
                picture->frames_.push_back(s);
                picture->delays_.push_back(delay < 0 ? 0 : delay);
                picture->hasAlpha_ = picture->hasAlpha_ || gdk_pixbuf_get_has_alpha(frame);
                // A frame with no positive delay ends the walk, since the clock could not move
                // past it.
                if (delay <= 0) {
                    break;
                }
                // Delays are milliseconds and GTimeVal counts microseconds, so a 100 ms frame
                // moves the clock by 100000.
                g_time_val_add(&clock, glong(delay) * 1000);
                gdk_pixbuf_animation_iter_advance(iter, &clock);
                // The library does not tell how many frames there are; a looping animation
                // shows the first frame again after its last, which is where we stop.
                GdkPixbuf* next = gdk_pixbuf_animation_iter_get_pixbuf(iter);
                if (next == nullptr || gdk_pixbuf_animation_iter_get_delay_time(iter) < 0 ||
                    sameContent(next, picture->frames_[0])) {
                    break;
                }
            }
            if (iter != nullptr) {
                g_object_unref(iter);
            }
            G_GNUC_END_IGNORE_DEPRECATIONS
        }
        // If no frame converted there is no picture; otherwise the size is read from the first
        // frame.
        if (picture->frames_.empty()) {
            picture.reset();
        } else {
            picture->width_ = cairo_image_surface_get_width(picture->frames_[0]);
            picture->height_ = cairo_image_surface_get_height(picture->frames_[0]);
        }
    }
    g_object_unref(loader);
    return picture;
}

Picture::~Picture() {
    for (cairo_surface_t* s : frames_) {
        cairo_surface_destroy(s);
    }
}

int Picture::frameDelay(size_t index) const {
    // An index out of range gives 0 rather than failing, just as frame() gives null.
    return index < delays_.size() ? delays_[index] : 0;
}

cairo_surface_t* Picture::frame(size_t index) const {
    return index < frames_.size() ? frames_[index] : nullptr;
}

} // namespace platform
