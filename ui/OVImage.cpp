/*
 * Decodes images from the program's resources through one process-wide cache, keyed by id, type
 * and the GIF flag, and wraps decoded pictures or raw buffers as images. width, height and alpha
 * are read from the picture and give 0 or false when there is none. Failures are cached as null
 * pictures too, so a missing resource is looked up only once.
 */
#include "ui/OVImage.h"

#include "platform/graphics/Picture.h"
#include "resources/OVResources.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace {

struct ResourceKey {
    int id;
    std::u16string type;
    bool allowGif;
    // Orders keys field by field so they can key the map; the same id under another type or flag
    // is a separate entry.
    bool operator<(const ResourceKey& other) const {
        return std::tie(id, type, allowGif) < std::tie(other.id, other.type, other.allowGif);
    }
};

// Bounded by the resources built into the program: nothing from the network comes here.
struct ResourceCache {
    std::mutex lock;
    std::map<ResourceKey, std::shared_ptr<platform::Picture>> pictures;
};

ResourceCache& resourceCache() {
    static ResourceCache cache;
    return cache;
}

std::shared_ptr<platform::Picture> decodeResource(int id, std::u16string_view type, bool allowGif) {
    OVResources::Blob blob = OVResources::find(id, type);
    if (blob.empty()) {
        return nullptr;
    }
    using Format = platform::Picture::Format;
    // A known type picks its decoder, and JPEG and JPG share one; any other type lets the decoder
    // work out the format from the bytes.
    if (type == u"PNG") {
        return platform::Picture::decodeAs(Format::PNG, blob.data, blob.size, allowGif);
    }
    if (type == u"GIF") {
        return platform::Picture::decodeAs(Format::GIF, blob.data, blob.size, allowGif);
    }
    if (type == u"JPEG" || type == u"JPG") {
        return platform::Picture::decodeAs(Format::JPEG, blob.data, blob.size, allowGif);
    }
    return platform::Picture::decode(blob.data, blob.size, allowGif);
}

} // namespace

std::shared_ptr<platform::Picture> OVImage::resourcePicture(int id, std::u16string_view type,
                                                            bool allowGif) {
    ResourceCache& cache = resourceCache();
    ResourceKey key{id, std::u16string(type), allowGif};
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        auto found = cache.pictures.find(key);
        if (found != cache.pictures.end()) {
            return found->second;
        }
    }
    // Decoded outside the lock; when two threads race, the first one stored wins and the
    // other's copy goes.
    std::shared_ptr<platform::Picture> picture = decodeResource(id, type, allowGif);
    std::lock_guard<std::mutex> guard(cache.lock);
    return cache.pictures.emplace(std::move(key), std::move(picture)).first->second;
}

OVAutoPtr<OVImage> OVImage::fromResource(int id, std::u16string_view type) {
    // Plain images decode with GIF not allowed, so their cache entries are kept apart from those
    // of GIF images with the same id.
    std::shared_ptr<platform::Picture> picture = resourcePicture(id, type, false);
    if (!picture) {
        return nullptr;
    }
    return OVMake<OVImage>(std::move(picture));
}

OVAutoPtr<OVImage> OVImage::fromBuffer(const uint8_t* data, size_t size) {
    // Buffers skip the cache, so each call decodes the bytes anew.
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
