#pragma once

#include "ui/OVImage.h"

// The frames of an animated GIF and which one is showing.
class OVGIFImage : public OVImage {
public:
    // Reads a GIF resource's bytes in order, as the decoder asks for them.
    class OVGIFImageStream {
    public:
        OVGIFImageStream(const uint8_t* data, size_t size) : data_(data), size_(size) {}
        size_t read(uint8_t* buffer, size_t count);
        size_t remaining() const { return size_ - position_; }

    private:
        const uint8_t* data_;
        size_t size_;
        size_t position_ = 0;
    };

    // Null when the resource is missing or does not decode.
    static OVAutoPtr<OVGIFImage> fromResource(int id);
    static OVAutoPtr<OVGIFImage> fromStream(OVGIFImageStream& stream);

    size_t frameCount() const;
    size_t currentFrame() const override { return frame_; }
    // Moves to the next frame, back to 0 after the last.
    void advance();

    using OVImage::OVImage;

private:
    size_t frame_ = 0;
};
