#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace platform {

// A decoded picture: one frame for PNG and JPEG, every frame of an animated GIF. Frames are
// cairo image surfaces (premultiplied ARGB) of the picture's size.
class Picture {
public:
    // Decodes PNG, JPEG or GIF bytes. Null when the bytes are not a picture, are cut
    // short, or describe one larger than the limits below (so that a hostile download
    // cannot make the client allocate without bound).
    //
    // GIF is decoded only when allowGif is set, for the program's own resources: the GIF
    // loader of this gdk-pixbuf release writes out of bounds on frames placed outside the
    // picture, so GIF bytes from the network are refused.
    static std::shared_ptr<Picture> decode(const uint8_t* data, size_t size, bool allowGif = false);

    // The same for bytes whose type is known (the program's resources): the decoder for
    // that type reads them at once, without trying each decoder on the first bytes. Bytes
    // that are not of that type do not decode. GIF only as above.
    enum class Format { PNG, JPEG, GIF };
    static std::shared_ptr<Picture> decodeAs(Format format, const uint8_t* data, size_t size,
                                             bool allowGif = false);

    static constexpr int kMaxSide = 4096;
    static constexpr size_t kMaxFrames = 256;

    int width() const { return width_; }
    int height() const { return height_; }
    bool hasAlpha() const { return hasAlpha_; }
    size_t frameCount() const { return frames_.size(); }
    // Milliseconds the frame is shown (GIF), 0 for still pictures.
    int frameDelay(size_t index) const;
    cairo_surface_t* frame(size_t index) const;

    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

private:
    Picture() = default;
    static std::shared_ptr<Picture> decodeWith(const char* type, const uint8_t* data, size_t size,
                                               bool allowGif);

    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = false;
    std::vector<cairo_surface_t*> frames_;
    std::vector<int> delays_;
};

} // namespace platform
