#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"

#include <cstddef>
#include <cstdint>

// Downloaded album art and station pictures arrive as untrusted bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto picture = platform::Picture::decode(data, size);
    if (picture) {
        platform::Canvas canvas(16, 16);
        for (size_t i = 0; i < picture->frameCount(); ++i) {
            canvas.drawPicture(*picture, {0, 0, 16, 16}, i);
        }
    }
    return 0;
}
