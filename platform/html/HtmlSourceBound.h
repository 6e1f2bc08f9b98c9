#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Keeps a page within what the layout engine can take. litehtml builds, lays out and
// draws its element tree recursively, so a page nested deeply enough (by accident or by
// design) would exhaust the stack. Before parsing, the source is scanned with a rough
// model of the HTML parser's stack of open elements that never guesses too shallow: where
// the estimated depth passes the limit, the source is cut and the parser closes what is
// open, so the page shows what came before.
class HtmlSourceBound {
public:
    // The longest prefix of source whose estimated nesting stays within maxDepth and
    // whose tables nest at most maxTables deep. Tables get their own limit because the
    // engine lays a table's cells out several times, once per pass, so the work doubles
    // with each table nested inside another: forty nested tables take hours.
    static std::string_view limitDepth(std::string_view source, size_t maxDepth,
                                       size_t maxTables = kMaxTableNesting);

    // Lowers every colspan and rowspan written in a tag past maxSpan to maxSpan: the engine
    // makes a slot for every row and column a cell spans, so a few cells spanning
    // thousands would take gigabytes. Returns whether anything changed.
    static bool capSpans(std::string& source, size_t maxSpan = kMaxSpan);

    static constexpr size_t kMaxTableNesting = 8;
    static constexpr size_t kMaxSpan = 100;
};

} // namespace platform
