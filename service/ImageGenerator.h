#pragma once

#include <cstdint>
#include <string>

namespace service {

// Small generated pictures (PNG): album covers, artist portraits and station pictures,
// each drawn from a seed so the same id always gives the same picture.
class ImageGenerator {
public:
    enum class Kind { Cover, Portrait, Station };

    static std::string picture(Kind kind, std::uint32_t seed);

    // Encodes 8-bit RGB pixels (row by row, no padding) as a PNG file.
    static std::string encodePng(int width, int height, const std::string& rgb);
};

} // namespace service
