#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace litehtml {
class element;
}

namespace platform {

// Keeps the work of laying out a parsed page bounded. litehtml lays out a shrink-to-fit
// box (a table, a table cell, an inline block, a float) once to measure it and again to
// place it, and does so for everything inside it, so the work doubles with each such box
// nested in another; styles can make any element one, so the source alone cannot tell.
// The estimate is the sum over all elements of their own work (one unit, more for long
// text) times 2 to the number of shrink-to-fit boxes around and including each; where it
// passes the budget, the most deeply nested of them are dropped before layout.
//
// Some work grows with the square of a crowd instead: placing a float looks at every float
// before it in its box, numbering a list item counts the items before it. Floats past
// kMaxFloatsPerHolder in one box and items past kMaxListItems in one list are dropped too.
class HtmlLayoutBudget {
public:
    static constexpr uint64_t kDefaultBudget = uint64_t(1) << 20;
    static constexpr size_t kMaxFloatsPerHolder = 500;
    static constexpr size_t kMaxListItems = 2000;

    // The estimated layout work of the tree under root.
    static uint64_t estimate(const std::shared_ptr<litehtml::element>& root);
    // Removes the crowds past their limits, then the most deeply nested elements until the
    // estimate is within budget. Returns whether the tree changed; the caller
    // initialises the tree again then.
    static bool trim(const std::shared_ptr<litehtml::element>& root,
                     uint64_t budget = kDefaultBudget);
};

} // namespace platform
