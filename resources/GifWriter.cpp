/*
 * Builds an animated GIF in memory. The constructor writes the header, a 16-entry global palette
 * and a loop-forever extension; each addFrame appends one full-size frame; finish appends the
 * trailer and returns the bytes. The image data is not compressed: every pixel is sent as its own
 * 5-bit code.
 */
#include "GifWriter.h"

#include <algorithm>
#include <iterator>

GifWriter::GifWriter(int width, int height, std::vector<uint32_t> palette, int transparentIndex)
    : width_(width), height_(height), transparent_(transparentIndex) {
    // Padded with black, or cut, to 16 entries to match the table size in the flags; an 18-colour
    // palette loses its last two.
    palette.resize(16, 0);
    for (char c : std::string("GIF89a")) {
        out_.push_back(uint8_t(c));
    }
    put16(width);
    put16(height);
    // 0x80 marks a global table, and a size field of 3 gives 2^(3+1) = 16 entries.
    out_.push_back(0xF3); // global colour table of 16 entries
    out_.push_back(uint8_t(transparentIndex < 0 ? 0 : transparentIndex));
    out_.push_back(0);
    for (uint32_t rgb : palette) {
        out_.push_back(uint8_t(rgb >> 16));
        out_.push_back(uint8_t(rgb >> 8));
        out_.push_back(uint8_t(rgb));
    }
    // Loop forever.
    const uint8_t loop[] = {0x21, 0xFF, 0x0B, 'N', 'E',  'T',  'S',  'C',  'A', 'P',
                            'E',  '2',  '.',  '0', 0x03, 0x01, 0x00, 0x00, 0x00};
    out_.insert(out_.end(), std::begin(loop), std::end(loop));
}

void GifWriter::put16(int value) {
    out_.push_back(uint8_t(value & 0xff));
    out_.push_back(uint8_t((value >> 8) & 0xff));
}

void GifWriter::addFrame(const std::vector<uint8_t>& pixels, int delayCs) {
    // Disposal "restore to background", plus the transparency flag (0x01) when an index is given;
    // delay is in hundredths of a second, so 8 gives 80 ms.
    out_.insert(out_.end(), {0x21, 0xF9, 0x04,
                             uint8_t(transparent_ >= 0 ? 0x09 : 0x08), // restore background
                             uint8_t(delayCs & 0xff), uint8_t(delayCs >> 8),
                             uint8_t(transparent_ < 0 ? 0 : transparent_), 0});
    out_.push_back(0x2C);
    put16(0);
    put16(0);
    put16(width_);
    put16(height_);
    out_.push_back(0);
    // With 16 colours, clear is 16 and end is 17, and every code stays 5 bits wide.
    const int minCodeSize = 4;
    const int clear = 16;
    const int end = 17;
    const int width = 5;
    out_.push_back(minCodeSize);
    std::vector<uint8_t> data;
    uint32_t bits = 0;
    int nbits = 0;
    // Codes are packed low bit first: clear (16) then pixel 1 gives 16 | 1<<5 = 48, so byte 0x30
    // goes out and 2 bits are left over.
    auto emit = [&](int code) {
        bits |= uint32_t(code) << nbits;
        nbits += width;
        while (nbits >= 8) {
            data.push_back(uint8_t(bits & 0xff));
            bits >>= 8;
            nbits -= 8;
        }
    };
    // After a clear the table holds 18 codes; each literal after the first adds one, and
    // the width would grow at 32, so clear again every 12 literals.
    int sinceClear = 0;
    emit(clear);
    for (uint8_t p : pixels) {
        if (sinceClear == 12) {
            emit(clear);
            sinceClear = 0;
        }
        emit(p & 0x0f);
        ++sinceClear;
    }
    emit(end);
    // Flushes the last partial byte, with its high bits zero.
    if (nbits > 0) {
        data.push_back(uint8_t(bits & 0xff));
    }
    // Sub-blocks of at most 255 bytes, each led by its length, so 600 bytes become 255, 255 and
    // 90.
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = std::min<size_t>(255, data.size() - i);
        out_.push_back(uint8_t(n));
        out_.insert(out_.end(), data.begin() + long(i), data.begin() + long(i + n));
    }
    out_.push_back(0);
}

std::vector<uint8_t> GifWriter::finish() {
    out_.push_back(0x3B);
    return out_;
}
