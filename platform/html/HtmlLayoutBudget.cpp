#include "platform/html/HtmlLayoutBudget.h"

#include <litehtml.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

bool shrinksToFit(const litehtml::element& el) {
    switch (el.get_display()) {
    case litehtml::display_inline_block:
    case litehtml::display_inline_table:
    case litehtml::display_table:
    case litehtml::display_table_cell:
    case litehtml::display_table_caption:
        return true;
    default:
        return el.get_float() != litehtml::float_none;
    }
}

// Weights above this are all the same to the trimming: 2^62 still sums without overflow
// for any tree that fits in memory once counts are capped the same way.
constexpr int kMaxLevel = 62;

// Walks the tree without recursion (the tree may be deep) and hands each element with
// the number of shrink-to-fit boxes around and including it to visit.
template <typename Visit>
void walk(const litehtml::element::ptr& root, Visit visit) {
    std::vector<std::pair<litehtml::element::ptr, int>> pending;
    pending.emplace_back(root, 0);
    while (!pending.empty()) {
        auto [el, outer] = std::move(pending.back());
        pending.pop_back();
        int level = std::min(kMaxLevel, outer + (shrinksToFit(*el) ? 1 : 0));
        if (!visit(el, level)) {
            continue;
        }
        for (size_t i = el->get_children_count(); i-- > 0;) {
            pending.emplace_back(el->get_child(int(i)), level);
        }
    }
}

uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

uint64_t saturatingMultiply(uint64_t a, uint64_t b) {
    return b != 0 && a > UINT64_MAX / b ? UINT64_MAX : a * b;
}

// Measuring a word costs about as much as placing a box once it is a few dozen bytes long.
uint64_t elementUnits(litehtml::element& el) {
    if (el.get_children_count() != 0) {
        return 1;
    }
    std::string text;
    el.get_text(text);
    return 1 + text.size() / 32;
}

void dropAll(const std::vector<litehtml::element::ptr>& drop) {
    for (const litehtml::element::ptr& el : drop) {
        if (litehtml::element::ptr parent = el->parent()) {
            parent->removeChild(el);
        }
    }
}

// Floats past the limit in one box that holds floats, and list items past the limit in one
// list, are dropped: placing a float looks at every float placed before it in its box, and
// numbering a list item counts the items before it.
bool thinCrowds(const litehtml::element::ptr& root) {
    struct Pending {
        litehtml::element::ptr el;
        size_t holder;
    };
    std::vector<size_t> floats{0};
    std::vector<Pending> pending{{root, 0}};
    std::vector<litehtml::element::ptr> drop;
    while (!pending.empty()) {
        Pending next = std::move(pending.back());
        pending.pop_back();
        const litehtml::element::ptr& el = next.el;
        if (el != root && el->get_float() != litehtml::float_none &&
            ++floats[next.holder] > HtmlLayoutBudget::kMaxFloatsPerHolder) {
            drop.push_back(el);
            continue;
        }
        size_t holder = next.holder;
        if (el != root && el->is_floats_holder()) {
            holder = floats.size();
            floats.push_back(0);
        }
        size_t items = 0;
        size_t count = el->get_children_count();
        std::vector<Pending> children;
        children.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            litehtml::element::ptr child = el->get_child(int(i));
            if (child->get_display() == litehtml::display_list_item &&
                ++items > HtmlLayoutBudget::kMaxListItems) {
                drop.push_back(child);
                continue;
            }
            children.push_back({std::move(child), holder});
        }
        // Last first, so that elements are taken in document order.
        pending.insert(pending.end(), std::make_move_iterator(children.rbegin()),
                       std::make_move_iterator(children.rend()));
    }
    dropAll(drop);
    return !drop.empty();
}

// The units of the elements at each level, and what laying each level out costs.
std::map<int, uint64_t> unitsByLevel(const litehtml::element::ptr& root) {
    std::map<int, uint64_t> units;
    walk(root, [&](const litehtml::element::ptr& el, int level) {
        units[level] = saturatingAdd(units[level], elementUnits(*el));
        return true;
    });
    return units;
}

uint64_t levelWork(int level, uint64_t units) {
    return saturatingMultiply(units, uint64_t(1) << level);
}

// Drops the most deeply nested shrink-to-fit boxes until the estimate fits the budget.
bool trimDepth(const litehtml::element::ptr& root, uint64_t budget) {
    // The deepest level whose elements, with all those at shallower levels, fit the budget.
    std::map<int, uint64_t> units = unitsByLevel(root);
    uint64_t total = 0;
    int keep = -1;
    for (const auto& [level, count] : units) {
        total = saturatingAdd(total, levelWork(level, count));
        if (total > budget) {
            break;
        }
        keep = level;
    }
    if (keep == units.rbegin()->first) {
        return false;
    }
    // Levels only grow going down, so the elements past the kept level are whole subtrees:
    // drop each at its top. The root itself always stays.
    std::vector<litehtml::element::ptr> drop;
    walk(root, [&](const litehtml::element::ptr& el, int level) {
        if (level > keep && el != root) {
            drop.push_back(el);
            return false;
        }
        return true;
    });
    dropAll(drop);
    return true;
}

} // namespace

uint64_t HtmlLayoutBudget::estimate(const litehtml::element::ptr& root) {
    uint64_t total = 0;
    if (root) {
        for (const auto& [level, count] : unitsByLevel(root)) {
            total = saturatingAdd(total, levelWork(level, count));
        }
    }
    return total;
}

bool HtmlLayoutBudget::trim(const litehtml::element::ptr& root, uint64_t budget) {
    if (!root) {
        return false;
    }
    bool thinned = thinCrowds(root);
    return trimDepth(root, budget) || thinned;
}

} // namespace platform
