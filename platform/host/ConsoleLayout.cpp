/*
 * Turns the window tree's controls into text placed on a terminal grid, then into the terminal's
 * rows. layOut decodes each visible control's UTF-8 text with fromUtf8, scales its rectangle from
 * screen units to cells, decorates it by kind and hands it to place, which claims cells so pieces
 * never overlap. Controls earlier in the list win contested cells; later ones move down or are
 * dropped. render writes the pieces into blank rows, and toUtf8 encodes text back for the
 * terminal; wrap breaks page text into lines.
 */
#include "platform/host/ConsoleLayout.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// Kinds that only hold other controls, and pictures: nothing to show as text.
bool isContainer(const ControlInfo& c) {
    return c.kind == "DIALOG" || c.kind == "Orvella" || c.kind == "IMAGE" || c.kind == "ANIMATION";
}

// Line ends and tabs become single spaces, so a control's text stays on its one row and keeps its
// character count for centring.
std::u32string oneLine(const std::u32string& text) {
    std::u32string out;
    for (char32_t c : text) {
        out += (c == U'\n' || c == U'\r' || c == U'\t') ? U' ' : c;
    }
    return out;
}

} // namespace

std::vector<std::u32string> ConsoleLayout::wrap(const std::u32string& text, size_t width) {
    std::vector<std::u32string> lines;
    std::u32string line;
    std::u32string word;
    auto flushWord = [&] {
        // A word wider than the line ends the current line and is cut into width-sized lines; with
        // width 4, "abcdefghij" gives "abcd" and "efgh", and "ij" goes on.
        while (word.size() > width) {
            if (!line.empty()) {
                lines.push_back(line);
                line.clear();
            }
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        // The word joins the current line only if it fits with its separating space; otherwise the
        // line is ended first.
        if (line.size() + (line.empty() ? 0 : 1) + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        if (!word.empty()) {
            line += (line.empty() ? U"" : U" ") + word;
        }
        word.clear();
    };
    for (char32_t c : text) {
        if (c == U' ' || c == U'\n') {
            flushWord();
            if (c == U'\n') {
                lines.push_back(line);
                line.clear();
            }
        } else {
            word += c;
        }
    }
    flushWord();
    // An empty last line is dropped, so text ending in a line end gives no blank final line.
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::u32string ConsoleLayout::fromUtf8(const std::string& utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        int extra = lead < 0x80         ? 0
                    : (lead >> 5) == 6  ? 1
                    : (lead >> 4) == 14 ? 2
                    : (lead >> 3) == 30 ? 3
                                        : -1;
        // A sequence of extra continuation bytes ends at index i + extra, so reaching the string's
        // size means it was cut short.
        if (extra < 0 || i + size_t(extra) >= utf8.size()) {
            // Not UTF-8 (or cut short): shown as a replacement character.
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // The lead keeps only its payload bits: 0x3F >> 1 is 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + size_t(k)]);
            valid = valid && (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            out += U'\uFFFD';
            // Only the lead byte is skipped, so the bytes after it are decoded again on their own.
            ++i;
            continue;
        }
        out += c;
        i += size_t(extra) + 1;
    }
    return out;
}

// Each code point becomes one to four bytes by range; U+00E9 gives 0xC3 0xA9.
std::string ConsoleLayout::toUtf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::vector<ConsoleLayout::Piece> ConsoleLayout::layOut(const std::vector<ControlInfo>& controls,
                                                        Size screen, int columns, int rows) {
    std::vector<Piece> pieces;
    // Empty or negative sizes give no pieces, which also keeps the divisions by the screen size
    // below from dividing by zero.
    if (columns <= 0 || rows <= 0 || screen.width <= 0 || screen.height <= 0) {
        return pieces;
    }
    // The last row is the soft-key bar; the rest stands for the screen above it.
    const int bodyRows = std::max(1, rows - 1);
    // One flag per cell; a cell claimed by a placed piece is never reused.
    std::vector<std::vector<bool>> taken(size_t(rows), std::vector<bool>(size_t(columns), false));
    auto fits = [&](int row, int column, size_t length) {
        for (size_t k = 0; k < length; ++k) {
            if (taken[size_t(row)][size_t(column) + k]) {
                return false;
            }
        }
        return true;
    };
    // Clamps the column, trims the text at the right edge, then tries rows from the piece's own
    // down to lastRow; the first row whose cells are all free takes it, and with none free the
    // piece is left out.
    auto place = [&](Piece piece, int lastRow) {
        if (piece.text.empty()) {
            return;
        }
        piece.column = std::clamp(piece.column, 0, columns - 1);
        if (piece.text.size() > size_t(columns - piece.column)) {
            piece.text.resize(size_t(columns - piece.column));
        }
        for (int row = std::clamp(piece.row, 0, lastRow); row <= lastRow; ++row) {
            if (fits(row, piece.column, piece.text.size())) {
                for (size_t k = 0; k < piece.text.size(); ++k) {
                    taken[size_t(row)][size_t(piece.column) + k] = true;
                }
                piece.row = row;
                pieces.push_back(std::move(piece));
                return;
            }
        }
    };

    for (const ControlInfo& c : controls) {
        if (!c.visible || isContainer(c)) {
            continue;
        }
        // Screens covered by another slide out of the screen: only what is on it counts.
        const bool onScreen = c.rect.x < screen.width && c.rect.y < screen.height &&
                              c.rect.x + std::max(1, c.rect.width) > 0 &&
                              c.rect.y + std::max(1, c.rect.height) > 0;
        if (!onScreen) {
            continue;
        }
        std::u32string text = oneLine(fromUtf8(c.text));
        // Integer scaling: on a 480-wide screen and 80 columns, x 240 and width 120 give column 40
        // and span 20.
        const int left = c.rect.x * columns / screen.width;
        const int span = std::max(1, c.rect.width * columns / screen.width);
        const int middle = c.rect.y + c.rect.height / 2;
        Piece piece;
        // The row follows the control's vertical middle: middle 400 of an 800-high screen with 23
        // body rows gives row 11.
        piece.row = std::clamp(middle, 0, screen.height - 1) * bodyRows / screen.height;
        piece.column = left;
        piece.focused = c.focused;
        piece.enabled = c.enabled;
        if (c.kind == "SOFTKEY") {
            // "F1 Sign In" on the left, "F2 Settings" on the right, as the keys press them.
            const bool isLeft = c.state.find("left") != std::string::npos;
            piece.text = (isLeft ? U"F1 " : U"F2 ") + text;
            piece.softKey = true;
            piece.row = rows - 1;
            // The right one ends a column short of the edge: a terminal cannot take a
            // character in its bottom-right cell without scrolling, so curses refuses it.
            piece.column = isLeft ? 0 : std::max(0, columns - 1 - int(piece.text.size()));
            place(std::move(piece), rows - 1);
            continue;
        }
        if (c.kind == "DISPLAYCLASS" || c.kind == "OVWebView") {
            // A page: its text wrapped to the view's width, from the view's top row for as
            // many rows as the view covers.
            const int top = std::clamp(c.rect.y, 0, screen.height - 1) * bodyRows / screen.height;
            const int bottom = std::clamp(c.rect.y + c.rect.height - 1, 0, screen.height - 1) *
                               bodyRows / screen.height;
            int row = top;
            // Pages wrap to at least ten columns even in a narrower view; lines past the view's
            // bottom row are dropped, and place never pushes one below it.
            for (std::u32string& line : wrap(fromUtf8(c.text), size_t(std::max(10, span)))) {
                if (row > bottom) {
                    break;
                }
                Piece lineOfPage = piece;
                lineOfPage.row = row++;
                lineOfPage.text = std::move(line);
                place(std::move(lineOfPage), bottom);
            }
            continue;
        }
        if (c.kind == "OVProgressBarView") {
            // A text bar: as much of it filled as the bar is.
            const size_t at = c.state.find("fill=");
            // The fill is read after the five characters of "fill=", in the bar's own screen
            // units; missing means empty.
            const int fill = at == std::string::npos ? 0 : std::atoi(c.state.c_str() + at + 5);
            const int inside = std::max(4, span - 2);
            // With rect width 200, fill 100 and 18 cells inside, 9 cells show '#'.
            const int filled =
                std::clamp(c.rect.width > 0 ? fill * inside / c.rect.width : 0, 0, inside);
            piece.text = U"[" + std::u32string(size_t(filled), U'#') +
                         std::u32string(size_t(inside - filled), U'-') + U"]";
            place(std::move(piece), bodyRows - 1);
            continue;
        }
        if (c.kind == "EDIT") {
            // A field shows its width, so an empty one can still be found.
            const size_t inside = size_t(std::max(4, span - 2));
            if (text.size() < inside) {
                text.append(inside - text.size(), U'_');
            }
            piece.text = U"[" + text + U"]";
        } else if (c.kind == "BUTTON") {
            // A button without text is left out rather than shown as an empty "<  >".
            if (text.empty()) {
                continue;
            }
            piece.text = U"< " + text + U" >";
            // Centred in its span; decoration wider than the span starts at the control's left
            // column.
            piece.column = left + std::max(0, (span - int(piece.text.size())) / 2);
        } else if (c.kind == "ROW") {
            const bool selected = c.state.find("selected") != std::string::npos;
            piece.text = (selected ? U"> " : U"  ") + text;
        } else {
            if (text.empty()) {
                continue;
            }
            // Labels are centred in their place, as the screens draw most of them.
            piece.text = text;
            piece.column = left + std::max(0, (span - int(text.size())) / 2);
        }
        // Body pieces stop at the row above the soft-key bar, so they never take the keys' row
        // when there is more than one row.
        place(std::move(piece), bodyRows - 1);
    }
    return pieces;
}

std::vector<std::u32string> ConsoleLayout::render(const std::vector<Piece>& pieces, int columns,
                                                  int rows) {
    // Pieces off the grid are skipped and long ones cut at the right edge, so pieces laid out for
    // a larger terminal never write past a row's end.
    std::vector<std::u32string> out(size_t(std::max(0, rows)),
                                    std::u32string(size_t(std::max(0, columns)), U' '));
    for (const Piece& p : pieces) {
        if (p.row < 0 || p.row >= rows || p.column < 0 || p.column >= columns) {
            continue;
        }
        const size_t n = std::min(p.text.size(), size_t(columns - p.column));
        out[size_t(p.row)].replace(size_t(p.column), n, p.text.substr(0, n));
    }
    return out;
}

} // namespace platform
