#include "model/OVTrack.h"

#include <mutex>

namespace {

// Set once by the web-service client; tracks are created on the main thread, but the
// lock keeps a late reset of the picture from racing with a reader elsewhere.
std::mutex gPlaceholderLock;
OVAutoPtr<OVObject> gPlaceholderImage;

} // namespace

OVTrack::OVTrack() {
    OVAutoPtr<OVObject> placeholder = placeholderImage();
    albumArtImage_ = placeholder;
    artistImage_ = placeholder;
}

void OVTrack::setPlaceholderImage(OVAutoPtr<OVObject> image) {
    std::lock_guard<std::mutex> lock(gPlaceholderLock);
    gPlaceholderImage = std::move(image);
}

OVAutoPtr<OVObject> OVTrack::placeholderImage() {
    std::lock_guard<std::mutex> lock(gPlaceholderLock);
    return gPlaceholderImage;
}
