#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes an animated GIF of 16-colour frames. The LZW stream resets its table before the
// code width would grow, so every code is a literal of fixed width: larger than a real
// encoder's output, but tiny for the few small frames of a busy indicator.
class GifWriter {
public:
    GifWriter(int width, int height, std::vector<uint32_t> palette, int transparentIndex);
    // Pixels are palette indexes, row by row; delay in hundredths of a second.
    void addFrame(const std::vector<uint8_t>& pixels, int delayCs);
    std::vector<uint8_t> finish();

private:
    void put16(int value);
    int width_;
    int height_;
    int transparent_;
    std::vector<uint8_t> out_;
};
