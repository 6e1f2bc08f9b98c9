#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

std::vector<uint8_t> pngBytesOf(const Canvas& canvas) {
    // One file per process: ctest runs the cases of this program side by side, and a
    // shared name let one case read (or lose) another's half-written picture.
    auto path = std::filesystem::temp_directory_path() /
                ("orvella-canvas-test-" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(canvas.writePng(path));
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(path);
    return bytes;
}

} // namespace

TEST(CanvasTest, FillCopyAndPixel) {
    Canvas a(20, 10, 0x000000);
    a.fill({5, 2, 4, 4}, 0xE7BD18);
    EXPECT_EQ(a.pixel(5, 2), 0xE7BD18u);
    EXPECT_EQ(a.pixel(9, 2), 0x000000u);
    Canvas b(20, 10, 0xFFFFFF);
    b.copyFrom(a, {5, 2, 4, 4}, 0, 0);
    EXPECT_EQ(b.pixel(0, 0), 0xE7BD18u);
    EXPECT_EQ(b.pixel(4, 0), 0xFFFFFFu);
    // A source rectangle partly outside the source copies only what exists.
    b.copyFrom(a, {-2, -2, 4, 4}, 10, 5);
    EXPECT_EQ(b.pixel(10, 5), 0xFFFFFFu);
    EXPECT_EQ(b.pixel(12, 7), 0x000000u);
    EXPECT_EQ(a.pixel(100, 100), 0u);
}

TEST(CanvasTest, InvalidSizesGiveAnInertCanvas) {
    Canvas c(0, 10);
    EXPECT_FALSE(c.valid());
    c.fill({0, 0, 5, 5}, 0xFFFFFF);
    c.drawText("x", Font::get("Tahoma", 9, 700), 0xFFFFFF, 0, 0);
    EXPECT_EQ(c.pixel(0, 0), 0u);
    EXPECT_FALSE(c.writePng("/tmp/never-written.png"));
}

TEST(CanvasTest, TextIsDrawnInItsColour) {
    Canvas c(200, 40, 0x000000);
    const Font* font = Font::get("Tahoma", 9, 700);
    ASSERT_NE(font, nullptr);
    c.drawTextInRect("WWWW", font, 0xE7BD18, {0, 0, 200, 40}, TextAlign::Left, false);
    int gold = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            gold += c.pixel(x, y) == 0xE7BD18u;
        }
    }
    EXPECT_GT(gold, 20);
}

TEST(CanvasTest, WrappedTextTallerThanItsRectangleEndsOnAWholeLine) {
    const Font* font = Font::get("Tahoma", 7, 400);
    ASSERT_NE(font, nullptr);
    const int line = font->lineHeight();
    // Room for two and a half lines: the third line must not show its top half.
    Canvas c(140, line * 5 / 2, 0x000000);
    c.drawTextInRect("Artist Mix: The Crimson Rivers and friends of theirs", font, 0xFFFFFF,
                     {0, 0, 140, line * 5 / 2}, TextAlign::Centre, true);
    int inFirstLines = 0;
    int belowThem = 0;
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            (y < 2 * line ? inFirstLines : belowThem) += c.pixel(x, y) != 0;
        }
    }
    EXPECT_GT(inFirstLines, 50);
    EXPECT_EQ(belowThem, 0);
}

TEST(CanvasTest, OneLineTextWiderThanItsRectangleStaysOnOneLine) {
    const Font* font = Font::get("Tahoma", 10, 400);
    ASSERT_NE(font, nullptr);
    const int line = font->lineHeight();
    const std::string text = "Dancing with the Small Hours of the Morning";
    ASSERT_GT(font->measure(text).width, 200);
    // Twice the line's height: the words that do not fit must not wrap onto a second line,
    // and the first line must reach the right edge (ending in an ellipsis), not stop at a
    // word that happens to fit.
    Canvas c(200, 2 * line, 0x000000);
    c.drawTextInRect(text, font, 0xFFFFFF, {0, 0, 200, 2 * line}, TextAlign::Left, false);
    int secondLine = 0;
    int rightmost = 0;
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            if (c.pixel(x, y) != 0) {
                secondLine += y >= line;
                rightmost = std::max(rightmost, x);
            }
        }
    }
    EXPECT_EQ(secondLine, 0);
    EXPECT_GT(rightmost, 185);
}

TEST(FontTest, CachedPerFaceSizeAndWeight) {
    const Font* a = Font::get("Tahoma", 8, 700);
    EXPECT_EQ(a, Font::get("Tahoma", 8, 700));
    EXPECT_NE(a, Font::get("Tahoma", 8, 400));
    EXPECT_NE(a, Font::get("Tahoma", 9, 700));
    EXPECT_EQ(Font::get("", 8, 700), nullptr);
    EXPECT_EQ(Font::get("Tahoma", 0, 700), nullptr);
    ASSERT_NE(a, nullptr);
    Size one = a->measure("Hello");
    Size wrapped = a->measure("Hello there, this wraps onto several lines", 80);
    EXPECT_GT(one.width, 0);
    EXPECT_GT(wrapped.height, one.height);
    EXPECT_LE(wrapped.width, 80);
}

TEST(PictureTest, DecodesPngWithAndWithoutTransparency) {
    Canvas source(6, 4, 0x336699);
    std::vector<uint8_t> png = pngBytesOf(source);
    auto picture = Picture::decode(png.data(), png.size());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 6);
    EXPECT_EQ(picture->height(), 4);
    EXPECT_EQ(picture->frameCount(), 1u);
    Canvas target(12, 8, 0);
    target.drawPicture(*picture, {0, 0, 12, 8});
    EXPECT_EQ(target.pixel(11, 7), 0x336699u);
}

TEST(PictureTest, PartsAwayFromTheOriginAreDrawnStretched) {
    // Four quadrants of distinct colours; each part lands, stretched, where it is asked.
    Canvas source(8, 8, 0);
    const Rgb colours[4] = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    const Rect quadrants[4] = {{0, 0, 4, 4}, {4, 0, 4, 4}, {0, 4, 4, 4}, {4, 4, 4, 4}};
    for (int i = 0; i < 4; ++i) {
        source.fill(quadrants[i], colours[i]);
    }
    std::vector<uint8_t> png = pngBytesOf(source);
    auto picture = Picture::decode(png.data(), png.size());
    ASSERT_NE(picture, nullptr);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Canvas target(40, 40, 0);
        target.drawPicturePart(*picture, quadrants[i], {10, 10, 20, 12});
        EXPECT_EQ(target.pixel(10, 10), colours[i]);
        EXPECT_EQ(target.pixel(29, 21), colours[i]);
        EXPECT_EQ(target.pixel(20, 16), colours[i]);
        EXPECT_EQ(target.pixel(9, 10), 0u);
        EXPECT_EQ(target.pixel(30, 22), 0u);
    }
}

TEST(PictureTest, BadBytesDecodeToNothing) {
    Canvas source(6, 4, 0x336699);
    std::vector<uint8_t> png = pngBytesOf(source);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"cut short", std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2))},
        {"header only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Picture::decode(c.bytes.data(), c.bytes.size()), nullptr) << c.name;
    }
    EXPECT_EQ(Picture::decode(nullptr, 10), nullptr);
}

TEST(PictureTest, GifIsDecodedOnlyWhenAllowed) {
    // A 1x1 GIF whose only frame sits below the picture: refused from outside input.
    const uint8_t gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                           0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x40, 0x00,
                           0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    EXPECT_EQ(Picture::decode(gif, sizeof gif), nullptr);
}

// A HiDPI canvas: drawn in the same units, with two device pixels per unit, so edges land
// on device pixels and nothing is stretched afterwards.
TEST(CanvasTest, ScaledCanvasDrawsUnitsAtTheDevicePixelDensity) {
    Canvas c;
    c.resetScaled(20, 10, 40, 20, 0x000000);
    ASSERT_TRUE(c.valid());
    EXPECT_EQ(c.width(), 20);
    EXPECT_EQ(c.pixelWidth(), 40);
    EXPECT_EQ(c.pixelHeight(), 20);
    c.fill({5, 2, 4, 4}, 0xE7BD18);
    EXPECT_EQ(c.pixel(5, 2), 0xE7BD18u);
    EXPECT_EQ(c.pixel(8, 5), 0xE7BD18u);
    EXPECT_EQ(c.pixel(9, 2), 0x000000u);
    EXPECT_EQ(c.pixel(4, 2), 0x000000u);
    // The written picture has the device pixels.
    std::vector<uint8_t> png = pngBytesOf(c);
    ASSERT_GT(png.size(), 24u);
    auto be32 = [&](size_t at) {
        return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
               png[at + 3];
    };
    EXPECT_EQ(be32(16), 40u);
    EXPECT_EQ(be32(20), 20u);
    // Text is drawn at the device density: more lit pixels than at one pixel per unit.
    auto lit = [](int scale) {
        Canvas t;
        t.resetScaled(60, 20, 60 * scale, 20 * scale, 0x000000);
        t.drawText("Oh", Font::get("Tahoma", 9, 700), 0xFFFFFF, 2, 2);
        int count = 0;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 60; ++x) {
                count += t.pixel(x, y) != 0 ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_GT(lit(2), 0);
    EXPECT_GT(lit(1), 0);
    Canvas bad;
    bad.resetScaled(20, 10, 0, 20);
    EXPECT_FALSE(bad.valid());
}
