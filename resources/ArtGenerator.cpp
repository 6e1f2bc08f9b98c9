// Draws the client's artwork at build time and embeds it: every picture is made here with
// cairo, written as a PNG (or GIF) file for people to look at, and emitted as a C++ source
// with the bytes, keyed by resource id and type. The text resources (HTML templates and
// their style sheet) are written by hand; they are read here and embedded as UTF-16.
//   orvella-artgen OUTPUT_DIR GENERATED_CPP [ID=TEXT_FILE ...]
#include "GifWriter.h"

#include <cairo.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr double kGold[3] = {231 / 255.0, 189 / 255.0, 24 / 255.0};

struct Art {
    int id;
    std::string type; // "PNG" or "GIF"
    std::vector<unsigned char> bytes;
};

void gold(cairo_t* cr, double a = 1.0) {
    cairo_set_source_rgba(cr, kGold[0], kGold[1], kGold[2], a);
}
void grey(cairo_t* cr, double v, double a = 1.0) {
    cairo_set_source_rgba(cr, v, v, v, a);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

cairo_status_t collect(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

std::vector<unsigned char> png(int w, int h, const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    draw(cr);
    cairo_destroy(cr);
    std::vector<unsigned char> bytes;
    if (cairo_surface_write_to_png_stream(s, collect, &bytes) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "artgen: cannot encode a picture\n");
        std::exit(1);
    }
    cairo_surface_destroy(s);
    return bytes;
}

// The radio-wave emblem of the logo: a dot with arcs either side.
void emblem(cairo_t* cr, double cx, double cy, double r) {
    gold(cr);
    cairo_arc(cr, cx, cy, r * 0.22, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_line_width(cr, r * 0.12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 1; i <= 2; ++i) {
        double rr = r * (0.25 + 0.35 * i);
        cairo_arc(cr, cx, cy, rr, -M_PI / 4, M_PI / 4);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, rr, 3 * M_PI / 4, 5 * M_PI / 4);
        cairo_stroke(cr);
    }
}

void wordmark(cairo_t* cr, double x, double baseline, double size, const char* text) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    grey(cr, 1.0);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text);
}

std::vector<unsigned char> logo(int w, int h) {
    return png(w, h, [w, h](cairo_t* cr) {
        double r = h * 0.42;
        // Centred in a picture wider than the emblem and the word need.
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, h * 0.40);
        cairo_text_extents_t word;
        cairo_text_extents(cr, "Orvella", &word);
        double natural = r * 2.45 + word.x_advance;
        cairo_translate(cr, std::max(0.0, std::floor((w - natural) / 2)), 0);
        emblem(cr, r * 1.15, h / 2.0, r);
        wordmark(cr, r * 2.45, h * 0.60, h * 0.40, "Orvella");
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, h * 0.16);
        grey(cr, 0.6);
        cairo_move_to(cr, r * 2.5, h * 0.85);
        cairo_show_text(cr, "R A D I O");
    });
}

// One of the three-part button looks: 0 normal, 1 pressed, 2 on. part: 0 left cap,
// 1 middle, 2 right cap, 3 separator.
std::vector<unsigned char> buttonPart(int look, int part) {
    const int h = 56;
    const int capW = 14;
    int w = part == 1 ? 1 : capW;
    return png(w, h, [=](cairo_t* cr) {
        // Draw the whole pill on a wider canvas area and keep the slice we need.
        double x0 = part == 0 ? 0 : (part == 1 ? -capW : -(60 - capW));
        cairo_translate(cr, x0, 0);
        cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, h);
        if (look == 0) {
            cairo_pattern_add_color_stop_rgb(fill, 0, 0.28, 0.28, 0.28);
            cairo_pattern_add_color_stop_rgb(fill, 1, 0.12, 0.12, 0.12);
        } else if (look == 1) {
            cairo_pattern_add_color_stop_rgb(fill, 0, 0.98, 0.84, 0.30);
            cairo_pattern_add_color_stop_rgb(fill, 1, kGold[0] * 0.8, kGold[1] * 0.8, kGold[2]);
        } else {
            cairo_pattern_add_color_stop_rgb(fill, 0, 0.55, 0.44, 0.05);
            cairo_pattern_add_color_stop_rgb(fill, 1, 0.35, 0.28, 0.03);
        }
        if (part == 3) {
            // Two separators meet where two buttons of a group join: each carries on the
            // border rows of the pill and the fill of its own button, and the change of
            // fill is the division, so no line is drawn across.
            cairo_identity_matrix(cr);
            cairo_rectangle(cr, 0, 2, capW, h - 4);
            cairo_set_source(cr, fill);
            cairo_fill(cr);
            gold(cr, look == 0 ? 0.9 : 1.0);
            cairo_rectangle(cr, 0, 1, capW, 2);
            cairo_rectangle(cr, 0, h - 3, capW, 2);
            cairo_fill(cr);
            cairo_pattern_destroy(fill);
            return;
        }
        roundedRect(cr, 1, 2, 58, h - 4, 12);
        cairo_set_source(cr, fill);
        cairo_fill_preserve(cr);
        gold(cr, look == 0 ? 0.9 : 1.0);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        if (part == 1) {
            // The middle slice must match the caps' border rows exactly.
            cairo_identity_matrix(cr);
        }
        cairo_pattern_destroy(fill);
    });
}

std::vector<unsigned char> icon(int w, int h, const std::function<void(cairo_t*)>& draw) {
    return png(w, h, draw);
}

void note(cairo_t* cr, double cx, double cy, double s) {
    cairo_arc(cr, cx - s * 0.3, cy + s * 0.35, s * 0.22, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_rectangle(cr, cx - s * 0.12, cy - s * 0.5, s * 0.1, s * 0.85);
    cairo_fill(cr);
    cairo_move_to(cr, cx - s * 0.12, cy - s * 0.5);
    cairo_line_to(cr, cx + s * 0.35, cy - s * 0.3);
    cairo_line_to(cr, cx + s * 0.35, cy - s * 0.1);
    cairo_line_to(cr, cx - s * 0.02, cy - s * 0.28);
    cairo_fill(cr);
}

void heart(cairo_t* cr, double cx, double cy, double s) {
    cairo_move_to(cr, cx, cy + s * 0.45);
    cairo_curve_to(cr, cx - s * 0.9, cy - s * 0.1, cx - s * 0.35, cy - s * 0.75, cx, cy - s * 0.25);
    cairo_curve_to(cr, cx + s * 0.35, cy - s * 0.75, cx + s * 0.9, cy - s * 0.1, cx, cy + s * 0.45);
    cairo_close_path(cr);
}

void star(cairo_t* cr, double cx, double cy, double r) {
    for (int i = 0; i < 10; ++i) {
        double a = -M_PI / 2 + i * M_PI / 5;
        double rr = (i % 2) ? r * 0.45 : r;
        if (i == 0) {
            cairo_move_to(cr, cx + rr * cos(a), cy + rr * sin(a));
        } else {
            cairo_line_to(cr, cx + rr * cos(a), cy + rr * sin(a));
        }
    }
    cairo_close_path(cr);
}

void thumb(cairo_t* cr, double cx, double cy, double s, bool down) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    if (down) {
        cairo_scale(cr, 1, -1);
    }
    roundedRect(cr, -s * 0.5, -s * 0.05, s * 0.2, s * 0.5, 3);
    cairo_fill(cr);
    cairo_move_to(cr, -s * 0.25, -s * 0.05);
    cairo_line_to(cr, -s * 0.05, -s * 0.5);
    cairo_curve_to(cr, 0, -s * 0.62, s * 0.15, -s * 0.55, s * 0.1, -s * 0.3);
    cairo_line_to(cr, s * 0.05, -s * 0.12);
    cairo_line_to(cr, s * 0.42, -s * 0.12);
    cairo_curve_to(cr, s * 0.55, -s * 0.1, s * 0.55, s * 0.05, s * 0.45, s * 0.1);
    cairo_line_to(cr, s * 0.35, s * 0.42);
    cairo_line_to(cr, -s * 0.25, s * 0.45);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

using Drawer = std::function<void(cairo_t*)>;

std::vector<Art> makeArt() {
    std::vector<Art> art;
    auto add = [&art](int id, std::vector<unsigned char> bytes) {
        art.push_back({id, "PNG", std::move(bytes)});
    };

    // 145: the screen background's top, a dark band fading into black with a gold rule.
    add(145, png(480, 120, [](cairo_t* cr) {
            cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 120);
            cairo_pattern_add_color_stop_rgb(p, 0, 0.16, 0.16, 0.16);
            cairo_pattern_add_color_stop_rgb(p, 1, 0, 0, 0);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
            gold(cr, 0.9);
            cairo_rectangle(cr, 0, 0, 480, 3);
            cairo_fill(cr);
        }));
    add(146, logo(320, 110));
    // As wide as the sign-in form, whose "Sign In" button lines up with its right edge.
    add(147, logo(396, 90));
    add(148, logo(150, 52));
    // 149-160: three-part button looks: normal, pressed, on; then the separators.
    int id = 149;
    for (int look = 0; look < 3; ++look) {
        for (int part = 0; part < 3; ++part) {
            add(id++, buttonPart(look, part));
        }
    }
    for (int look = 0; look < 3; ++look) {
        add(id++, buttonPart(look, 3));
    }
    // 161: edit frame, 8-pixel corners around one-pixel middles.
    add(161, png(17, 17, [](cairo_t* cr) {
            roundedRect(cr, 1, 1, 15, 15, 5);
            grey(cr, 0.10);
            cairo_fill_preserve(cr);
            grey(cr, 0.85);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
        }));
    // 162, 163: list row and selected row.
    add(162, png(8, 75, [](cairo_t* cr) {
            cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 75);
            cairo_pattern_add_color_stop_rgb(p, 0, 0.11, 0.11, 0.11);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.04, 0.04, 0.04);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
            grey(cr, 0.22);
            cairo_rectangle(cr, 0, 74, 8, 1);
            cairo_fill(cr);
        }));
    add(163, png(8, 69, [](cairo_t* cr) {
            cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 69);
            cairo_pattern_add_color_stop_rgb(p, 0, 0.62, 0.50, 0.07);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.40, 0.32, 0.04);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
        }));
    add(164, icon(20, 30, [](cairo_t* cr) {
            grey(cr, 0.6);
            cairo_set_line_width(cr, 3);
            cairo_move_to(cr, 5, 5);
            cairo_line_to(cr, 15, 15);
            cairo_line_to(cr, 5, 25);
            cairo_stroke(cr);
        }));
    // 165-170: category icons.
    std::vector<Drawer> categories = {
        [](cairo_t* cr) { // recently played: a clock
            gold(cr);
            cairo_set_line_width(cr, 4);
            cairo_arc(cr, 24, 24, 18, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_move_to(cr, 24, 12);
            cairo_line_to(cr, 24, 24);
            cairo_line_to(cr, 33, 29);
            cairo_stroke(cr);
        },
        [](cairo_t* cr) {
            gold(cr);
            heart(cr, 24, 26, 36);
            cairo_fill(cr);
        },
        [](cairo_t* cr) {
            gold(cr);
            star(cr, 24, 25, 21);
            cairo_fill(cr);
        },
        [](cairo_t* cr) { emblem(cr, 24, 24, 22); },
        [](cairo_t* cr) { // top stations: bars
            gold(cr);
            for (int i = 0; i < 4; ++i) {
                cairo_rectangle(cr, 6 + i * 10, 40 - (i + 1) * 8, 7, (i + 1) * 8);
            }
            cairo_fill(cr);
        },
        [](cairo_t* cr) {
            gold(cr);
            note(cr, 24, 22, 34);
        },
    };
    for (size_t i = 0; i < categories.size(); ++i) {
        add(165 + int(i), icon(48, 48, categories[i]));
    }
    add(171, png(140, 140, [](cairo_t* cr) {
            roundedRect(cr, 0, 0, 140, 140, 10);
            grey(cr, 0.16);
            cairo_fill(cr);
            grey(cr, 0.4);
            note(cr, 70, 66, 70);
        }));
    add(172, png(384, 384, [](cairo_t* cr) {
            grey(cr, 0.12);
            cairo_paint(cr);
            grey(cr, 0.04);
            cairo_arc(cr, 192, 192, 150, 0, 2 * M_PI);
            cairo_fill(cr);
            grey(cr, 0.18);
            cairo_set_line_width(cr, 1);
            for (int r = 60; r < 150; r += 8) {
                cairo_arc(cr, 192, 192, r, 0, 2 * M_PI);
                cairo_stroke(cr);
            }
            gold(cr);
            cairo_arc(cr, 192, 192, 48, 0, 2 * M_PI);
            cairo_fill(cr);
            grey(cr, 0.04);
            cairo_arc(cr, 192, 192, 6, 0, 2 * M_PI);
            cairo_fill(cr);
        }));
    add(173, png(480, 72, [](cairo_t* cr) {
            cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 72);
            cairo_pattern_add_color_stop_rgb(p, 0, 0.20, 0.20, 0.20);
            cairo_pattern_add_color_stop_rgb(p, 1, 0.06, 0.06, 0.06);
            cairo_set_source(cr, p);
            cairo_paint(cr);
            cairo_pattern_destroy(p);
        }));
    add(174, png(96, 72, [](cairo_t* cr) {
            roundedRect(cr, 4, 4, 88, 64, 10);
            gold(cr, 0.45);
            cairo_fill(cr);
        }));
    auto control = [&add](int pngId, const Drawer& glyph, bool lit) {
        add(pngId, icon(96, 72, [glyph, lit](cairo_t* cr) {
                if (lit) {
                    gold(cr);
                } else {
                    grey(cr, 0.92);
                }
                glyph(cr);
            }));
    };
    Drawer play = [](cairo_t* cr) {
        cairo_move_to(cr, 38, 20);
        cairo_line_to(cr, 62, 36);
        cairo_line_to(cr, 38, 52);
        cairo_close_path(cr);
        cairo_fill(cr);
    };
    Drawer pause = [](cairo_t* cr) {
        cairo_rectangle(cr, 36, 20, 9, 32);
        cairo_rectangle(cr, 52, 20, 9, 32);
        cairo_fill(cr);
    };
    Drawer skip = [](cairo_t* cr) {
        for (int i = 0; i < 2; ++i) {
            cairo_move_to(cr, 30 + i * 16, 22);
            cairo_line_to(cr, 48 + i * 16, 36);
            cairo_line_to(cr, 30 + i * 16, 50);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        cairo_rectangle(cr, 64, 22, 4, 28);
        cairo_fill(cr);
    };
    control(175, play, false);
    control(176, pause, false);
    control(177, skip, false);
    add(178, icon(96, 72, [skip](cairo_t* cr) {
            grey(cr, 0.45);
            skip(cr);
        }));
    control(
        179, [](cairo_t* cr) { thumb(cr, 48, 38, 40, false); }, false);
    control(
        180, [](cairo_t* cr) { thumb(cr, 48, 38, 40, false); }, true);
    control(
        181, [](cairo_t* cr) { thumb(cr, 48, 34, 40, true); }, false);
    control(
        182, [](cairo_t* cr) { thumb(cr, 48, 34, 40, true); }, true);
    for (int pressed = 0; pressed < 2; ++pressed) {
        add(183 + pressed, png(124, 72, [pressed](cairo_t* cr) {
                roundedRect(cr, 6, 14, 112, 44, 10);
                gold(cr, pressed ? 0.7 : 1.0);
                cairo_fill(cr);
                cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                                       CAIRO_FONT_WEIGHT_BOLD);
                cairo_set_font_size(cr, 17);
                grey(cr, 0.05);
                cairo_move_to(cr, 23, 42);
                cairo_show_text(cr, "Upgrade");
            }));
    }
    for (int pressed = 0; pressed < 2; ++pressed) {
        add(185 + pressed, png(48, 48, [pressed](cairo_t* cr) {
                if (pressed) {
                    gold(cr);
                } else {
                    grey(cr, 0.9);
                }
                cairo_set_line_width(cr, 3);
                cairo_arc(cr, 24, 24, 19, 0, 2 * M_PI);
                cairo_stroke(cr);
                cairo_arc(cr, 24, 14, 3, 0, 2 * M_PI);
                cairo_fill(cr);
                cairo_rectangle(cr, 21.5, 20, 5, 16);
                cairo_fill(cr);
            }));
    }
    // 187, 188: a check mark and a cross for yes/no states.
    add(187, icon(32, 32, [](cairo_t* cr) {
            gold(cr);
            cairo_set_line_width(cr, 4);
            cairo_move_to(cr, 6, 17);
            cairo_line_to(cr, 13, 24);
            cairo_line_to(cr, 26, 8);
            cairo_stroke(cr);
        }));
    add(188, icon(32, 32, [](cairo_t* cr) {
            grey(cr, 0.6);
            cairo_set_line_width(cr, 4);
            cairo_move_to(cr, 8, 8);
            cairo_line_to(cr, 24, 24);
            cairo_move_to(cr, 24, 8);
            cairo_line_to(cr, 8, 24);
            cairo_stroke(cr);
        }));
    add(189, png(16, 12, [](cairo_t* cr) {
            grey(cr, 0.25);
            cairo_rectangle(cr, 0, 3, 16, 6);
            cairo_fill(cr);
        }));
    add(190, png(16, 12, [](cairo_t* cr) {
            gold(cr);
            cairo_rectangle(cr, 0, 3, 16, 6);
            cairo_fill(cr);
        }));
    add(191, png(480, 4, [](cairo_t* cr) {
            gold(cr);
            cairo_rectangle(cr, 0, 1, 480, 2);
            cairo_fill(cr);
        }));
    add(197, png(480, 3, [](cairo_t* cr) {
            grey(cr, 0.3);
            cairo_rectangle(cr, 0, 1, 480, 1);
            cairo_fill(cr);
        }));
    add(198, icon(48, 48, [](cairo_t* cr) {
            gold(cr);
            cairo_set_line_width(cr, 4);
            cairo_arc(cr, 20, 20, 12, 0, 2 * M_PI);
            cairo_stroke(cr);
            cairo_set_line_width(cr, 6);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_move_to(cr, 29, 29);
            cairo_line_to(cr, 40, 40);
            cairo_stroke(cr);
        }));
    add(199, icon(48, 48, [](cairo_t* cr) {
            gold(cr);
            note(cr, 24, 22, 34);
        }));
    add(200, icon(48, 48, [](cairo_t* cr) {
            gold(cr);
            cairo_arc(cr, 24, 16, 9, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_arc(cr, 24, 44, 17, M_PI, 2 * M_PI);
            cairo_fill(cr);
        }));
    return art;
}

// 192: the busy indicator, eight frames of a ring of dots with one bright dot going round.
Art busyAnimation() {
    const int size = 48;
    std::vector<uint32_t> palette = {0x000000, 0xE7BD18, 0x8A7210, 0x463A08, 0x303030};
    GifWriter gif(size, size, palette, 0);
    for (int frame = 0; frame < 8; ++frame) {
        std::vector<uint8_t> pixels(size * size, 0);
        for (int dot = 0; dot < 8; ++dot) {
            double a = dot * M_PI / 4 - M_PI / 2;
            double cx = 24 + 16 * cos(a);
            double cy = 24 + 16 * sin(a);
            int age = (frame - dot + 8) % 8;
            uint8_t colour = age == 0 ? 1 : age == 1 ? 2 : age == 2 ? 3 : 4;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= 16) {
                        pixels[size_t(y * size + x)] = colour;
                    }
                }
            }
        }
        gif.addFrame(pixels, 8);
    }
    return {192, "GIF", gif.finish()};
}

// A UTF-8 file as UTF-16 little-endian bytes: the program keeps its texts in UTF-16, so
// the conversion happens once, here. Malformed input stops the build.
bool textResource(const std::string& spec, Art& art) {
    size_t eq = spec.find('=');
    if (eq == std::string::npos) {
        return false;
    }
    art.id = std::stoi(spec.substr(0, eq));
    art.type = "HTML";
    std::ifstream in(spec.substr(eq + 1), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        return false;
    }
    auto unit = [&art](uint32_t u) {
        art.bytes.push_back(static_cast<unsigned char>(u & 0xFF));
        art.bytes.push_back(static_cast<unsigned char>(u >> 8));
    };
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + size_t(extra) >= text.size()) {
            return false;
        }
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            auto t = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((t & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (t & 0x3F);
        }
        i += size_t(extra) + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR GENERATED_CPP [ID=TEXT_FILE ...]\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    std::vector<Art> art = makeArt();
    art.push_back(busyAnimation());
    for (int i = 3; i < argc; ++i) {
        Art text;
        if (!textResource(argv[i], text)) {
            std::fprintf(stderr, "artgen: cannot read the text resource %s\n", argv[i]);
            return 1;
        }
        art.push_back(std::move(text));
    }
    std::ofstream cpp(argv[2]);
    cpp << "// Generated by orvella-artgen at build time. Do not edit.\n"
           "#include \"resources/OVResourceData.h\"\n\n";
    for (const Art& a : art) {
        std::string file = dir + "/" + std::to_string(a.id) +
                           (a.type == "PNG"   ? ".png"
                            : a.type == "GIF" ? ".gif"
                                              : ".utf16");
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(a.bytes.data()), std::streamsize(a.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "artgen: cannot write %s\n", file.c_str());
            return 1;
        }
        cpp << "static const unsigned char k" << a.type << a.id << "[] = {";
        for (size_t i = 0; i < a.bytes.size(); ++i) {
            cpp << (i % 24 == 0 ? "\n" : "") << int(a.bytes[i]) << ",";
        }
        cpp << "\n};\n";
    }
    cpp << "\nconst OVResourceEntry kOVResourceEntries[] = {\n";
    for (const Art& a : art) {
        cpp << "    {" << a.id << ", u\"" << a.type << "\", k" << a.type << a.id << ", sizeof(k"
            << a.type << a.id << ")},\n";
    }
    cpp << "};\nconst unsigned kOVResourceEntryCount = " << art.size() << ";\n";
    return cpp ? 0 : 1;
}
