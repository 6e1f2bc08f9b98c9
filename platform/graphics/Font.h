#pragma once

#include "platform/graphics/Geometry.h"

#include <string_view>

typedef struct _PangoFontDescription PangoFontDescription;

namespace platform {

enum class TextAlign { Left, Centre, Right };

// A font of the process-wide cache. Fonts are made once per (face, size, weight) and live
// until the process ends, so a pointer to one stays valid everywhere.
class Font {
public:
    // The cached font, or null when it cannot be made (an empty face, a size that is not
    // positive, or no font at all on the system).
    static const Font* get(std::string_view face, int points, int weight);
    // The cached font of a height in pixels rather than points (web pages size their
    // text in pixels). face may be a comma-separated list of families; weight is 100 to
    // 900. Null for the same reasons as get().
    static const Font* getPixels(std::string_view face, int pixels, int weight, bool italic);

    // Pixels per inch used to turn points into pixels. The handset's 480-pixel screen
    // has 192; hosts may set another value before the first font is made.
    static void setPixelsPerInch(int ppi);
    static int pixelsPerInch();

    // Extent of text (UTF-8). maxWidth > 0 wraps at word boundaries within that width.
    Size measure(std::string_view utf8, int maxWidth = -1, TextAlign align = TextAlign::Left) const;
    int lineHeight() const { return lineHeight_; }
    // Distance from the top of a line to its baseline, and from the baseline down.
    int ascent() const { return ascent_; }
    int descent() const { return descent_; }
    int pixelSize() const { return pixelSize_; }
    PangoFontDescription* description() const { return description_; }

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

private:
    Font(PangoFontDescription* description, int pixelSize);

    PangoFontDescription* description_;
    int pixelSize_;
    int lineHeight_ = 0;
    int ascent_ = 0;
    int descent_ = 0;
};

} // namespace platform
