/*
 * Draws small pictures from a seed and packs them into a minimal PNG file. picture fills an RGB
 * buffer with a two-colour diagonal gradient and overlays an accent pattern chosen by the kind.
 * encodePng then puts a filter byte before each row, deflates the rows with zlib and wraps them in
 * IHDR, IDAT and IEND chunks. Nothing is kept between calls, so the same kind and seed always give
 * the same bytes.
 */
#include "service/ImageGenerator.h"

#include <cmath>
#include <vector>
#include <zlib.h>

namespace service {

namespace {

// Writes the value most significant byte first, as PNG needs for lengths, dimensions and CRCs. For
// example, 200 gives the bytes 00 00 00 C8.
void appendBigEndian(std::string& out, std::uint32_t value) {
    out += static_cast<char>((value >> 24) & 0xff);
    out += static_cast<char>((value >> 16) & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
    out += static_cast<char>(value & 0xff);
}

// A chunk is its data length, then the type and the data, then a CRC-32 computed over the type and
// data but not the length. type must point to at least four characters.
void appendChunk(std::string& out, const char* type, const std::string& data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    std::string typed = std::string(type, 4) + data;
    out += typed;
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    appendBigEndian(out, static_cast<std::uint32_t>(crc));
}

struct Colour {
    int r, g, b;
};

// Mixes seed and shift by multiplication modulo 2^32. Each channel takes 7 bits of v plus 60, so
// it lies in 60..187. Shifts 1, 2 and 3 give the three colours of one picture.
Colour colourFrom(std::uint32_t seed, int shift) {
    std::uint32_t v = seed * 2654435761u + static_cast<std::uint32_t>(shift) * 40503u;
    return Colour{static_cast<int>(60 + (v & 0x7f)), static_cast<int>(60 + ((v >> 8) & 0x7f)),
                  static_cast<int>(60 + ((v >> 16) & 0x7f))};
}

} // namespace

std::string ImageGenerator::encodePng(int width, int height, const std::string& rgb) {
    std::string raw;
    // Each row is one filter byte plus width*3 pixel bytes, so a 200-pixel-wide row takes 601
    // bytes.
    raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // no filter
        // rgb is read as height rows of width*3 bytes, laid out one after another.
        raw.append(rgb, static_cast<size_t>(y) * static_cast<size_t>(width) * 3,
                   static_cast<size_t>(width) * 3);
    }
    // compressBound gives the worst-case deflated size, so compress2 has room. compress2 then
    // lowers compressedSize to the real length, which the resize below keeps.
    uLongf compressedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string compressed(compressedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &compressedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        // An empty string is the only sign that compression failed.
        return {};
    }
    compressed.resize(compressedSize);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    header += '\x08'; // bit depth
    header += '\x02'; // truecolour
    // Compression method, filter method and interlace method are all 0: deflate, the standard
    // filters, and no interlacing.
    header += std::string(3, '\0');
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", std::string());
    return png;
}

std::string ImageGenerator::picture(Kind kind, std::uint32_t seed) {
    // Station pictures are 120x90. Covers and portraits are 200x200.
    const int width = kind == Kind::Station ? 120 : 200;
    const int height = kind == Kind::Station ? 90 : 200;
    Colour a = colourFrom(seed, 1);
    Colour b = colourFrom(seed, 2);
    Colour accent = colourFrom(seed, 3);
    std::string rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, '\0');
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // f goes from 0 at the top-left corner to just under 1 at the bottom-right. For
            // example, (100,100) in a 200x200 picture gives 0.5, halfway from colour a to colour
            // b.
            double f = static_cast<double>(x + y) / (width + height);
            Colour c{static_cast<int>(a.r + (b.r - a.r) * f),
                     static_cast<int>(a.g + (b.g - a.g) * f),
                     static_cast<int>(a.b + (b.b - a.b) * f)};
            double dx = x - cx;
            double dy = y - cy;
            double distance = std::sqrt(dx * dx + dy * dy);
            bool mark = false;
            switch (kind) {
            case Kind::Cover: // rings like a record
                // A ring takes 3 of every 18 pixels of distance (0-2, 18-20, 36-38 and so on), and
                // there are none from 90 out.
                mark = static_cast<int>(distance) % 18 < 3 && distance < 90;
                break;
            case Kind::Portrait: // head and shoulders
                mark =
                    std::hypot(dx, dy + 30) < 38 || (y > 130 && std::abs(dx) < 70 - (200 - y) / 3);
                break;
            case Kind::Station: // stripes
                // Stripes are 10 pixels wide and are shifted by 0 to 18 pixels according to seed %
                // 7. They appear only below the top third, which is y > 30 for a height of 90.
                mark = ((x + static_cast<int>(seed % 7) * 3) / 10) % 2 == 0 && y > height / 3;
                break;
            }
            if (mark) {
                c = accent;
            }
            size_t at =
                (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
            rgb[at] = static_cast<char>(c.r);
            rgb[at + 1] = static_cast<char>(c.g);
            rgb[at + 2] = static_cast<char>(c.b);
        }
    }
    return encodePng(width, height, rgb);
}

} // namespace service
