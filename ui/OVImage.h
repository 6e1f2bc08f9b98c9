#pragma once

#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace platform {
class Picture;
}

// A decoded picture: from the program's resources by id and type ("PNG", "GIF") or from
// downloaded bytes (album art, station pictures). Drawing stretches it into the target,
// blending when it has per-pixel alpha.
class OVImage : public OVObject {
public:
    // Null when the resource is missing or does not decode. A resource is decoded once:
    // every image made from it afterwards shares that picture, which nobody changes.
    static OVAutoPtr<OVImage> fromResource(int id, std::u16string_view type = u"PNG");
    static OVAutoPtr<OVImage> fromBuffer(const uint8_t* data, size_t size);

    int width() const;
    int height() const;
    bool hasAlpha() const;
    const platform::Picture* picture() const { return picture_.get(); }
    // The picture shared with a view that keeps it (HTML pages).
    std::shared_ptr<platform::Picture> sharedPicture() const { return picture_; }
    virtual size_t currentFrame() const { return 0; }

    explicit OVImage(std::shared_ptr<platform::Picture> picture) : picture_(std::move(picture)) {}

protected:
    // The decoded resource of that id and type, from the process-wide cache; null when
    // there is none or it does not decode (remembered too). allowGif as for the decoder.
    static std::shared_ptr<platform::Picture> resourcePicture(int id, std::u16string_view type,
                                                              bool allowGif);

    std::shared_ptr<platform::Picture> picture_;
};
