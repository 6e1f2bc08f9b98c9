/*
 * Turns GIF bytes, from the resource cache or from a caller's stream, into an image. The decoded
 * frames sit in a picture that can be shared, while each image keeps its own current frame index.
 * advance steps that index and wraps to 0, and frameCount gives 0 when there is no picture.
 */
#include "ui/OVGIFImage.h"

#include "platform/graphics/Picture.h"

#include <algorithm>
#include <cstring>
#include <vector>

size_t OVGIFImage::OVGIFImageStream::read(uint8_t* buffer, size_t count) {
    // Copies no more than what is left, so a read at the end returns 0 and leaves the position
    // where it was.
    size_t n = std::min(count, remaining());
    if (n > 0) {
        std::memcpy(buffer, data_ + position_, n);
        position_ += n;
    }
    return n;
}

OVAutoPtr<OVGIFImage> OVGIFImage::fromResource(int id) {
    // The frames are shared with every other image of this resource; the frame shown is
    // this image's own.
    std::shared_ptr<platform::Picture> picture = resourcePicture(id, u"GIF", true);
    if (!picture) {
        return nullptr;
    }
    return OVMake<OVGIFImage>(std::move(picture));
}

OVAutoPtr<OVGIFImage> OVGIFImage::fromStream(OVGIFImageStream& stream) {
    std::vector<uint8_t> bytes(stream.remaining());
    // The buffer is trimmed to what read actually delivered.
    bytes.resize(stream.read(bytes.data(), bytes.size()));
    auto picture = platform::Picture::decode(bytes.data(), bytes.size(), true);
    if (!picture) {
        return nullptr;
    }
    return OVMake<OVGIFImage>(std::move(picture));
}

size_t OVGIFImage::frameCount() const {
    return picture_ ? picture_->frameCount() : 0;
}

void OVGIFImage::advance() {
    size_t count = frameCount();
    frame_ = count == 0 ? 0 : (frame_ + 1) % count;
}
