#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/window/Window.h"

#include <string>
#include <vector>

namespace platform {

// The screen as text for a terminal: each control that shows something becomes a piece of
// text at the row and column that correspond to its place on the 480 x 800 screen, and the
// soft keys go on the last row. What a control is shows in its decoration ("[field]",
// "< button >", "> selected row"); the host adds colour for focus.
class ConsoleLayout {
public:
    struct Piece {
        int row = 0;
        int column = 0;
        std::u32string text;
        bool focused = false;
        bool enabled = true;
        bool softKey = false;
        bool operator==(const Piece&) const = default;
    };

    // Pieces for a terminal of columns x rows (at least 20 x 5 is assumed; smaller ones get
    // what fits). Pieces never overlap and never leave the terminal: one that would land on
    // another moves down to the next free row, and is left out when none is free.
    static std::vector<Piece> layOut(const std::vector<ControlInfo>& controls, Size screen,
                                     int columns, int rows);

    // The pieces as the terminal's rows of text (spaces where nothing is).
    static std::vector<std::u32string> render(const std::vector<Piece>& pieces, int columns,
                                              int rows);

    // Text broken into lines of at most width characters, at spaces where it can; a line
    // end in the text ends a line.
    static std::vector<std::u32string> wrap(const std::u32string& text, size_t width);

    static std::u32string fromUtf8(const std::string& utf8);
    static std::string toUtf8(const std::u32string& text);
};

} // namespace platform
