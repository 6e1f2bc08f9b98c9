#include "ui/OVImage.h"

#include "platform/graphics/Picture.h"
#include "resources/OVResources.h"

OVAutoPtr<OVImage> OVImage::fromResource(int id, std::u16string_view type) {
    OVResources::Blob blob = OVResources::find(id, type);
    if (blob.empty()) {
        return nullptr;
    }
    return fromBuffer(blob.data, blob.size);
}

OVAutoPtr<OVImage> OVImage::fromBuffer(const uint8_t* data, size_t size) {
    auto picture = platform::Picture::decode(data, size);
    if (!picture) {
        return nullptr;
    }
    return OVMake<OVImage>(std::move(picture));
}

int OVImage::width() const {
    return picture_ ? picture_->width() : 0;
}
int OVImage::height() const {
    return picture_ ? picture_->height() : 0;
}
bool OVImage::hasAlpha() const {
    return picture_ && picture_->hasAlpha();
}
