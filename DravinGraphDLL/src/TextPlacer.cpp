/*
 * Picks for each text one of its candidate rectangles, or -1 to leave it out, so that no two
 * picked rectangles overlap. Option 0 is the text's own place. Texts whose option sets can touch
 * are linked, and each linked group is solved on its own. Groups up to kMaxSearchGroup get an
 * exact branch-and-bound search; larger ones get a first-fit pass. Texts with no options always
 * stay at -1.
 */
#include "TextPlacer.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

namespace dravin {

namespace {

// Weight left out first, then the number of texts moved off their own place.
using Cost = std::pair<long long, int>;

// Only pairs for which this is true can ever collide, so only they are linked.
bool Meet(const TextPlacer::Entry& a, const TextPlacer::Entry& b) {
    for (const QRectF& ra : a.options) {
        for (const QRectF& rb : b.options) {
            if (ra.intersects(rb)) return true;
        }
    }
    return false;
}

}  // namespace

std::vector<int> TextPlacer::Place(const std::vector<Entry>& entries) {
    const std::size_t n = entries.size();
    std::vector<int> chosen(n, -1);
    std::vector<std::vector<int>> links(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (Meet(entries[i], entries[j])) {
                links[i].push_back(static_cast<int>(j));
                links[j].push_back(static_cast<int>(i));
            }
        }
    }
    std::vector<bool> seen(n, false);
    for (std::size_t start = 0; start < n; ++start) {
        // A text with no options neither starts a group nor joins one, so it keeps -1.
        if (seen[start] || entries[start].options.empty()) continue;
        // The group of texts that can reach each other, in the design's order.
        std::vector<int> group;
        std::vector<int> todo{static_cast<int>(start)};
        seen[start] = true;
        while (!todo.empty()) {
            const int k = todo.back();
            todo.pop_back();
            group.push_back(k);
            for (int m : links[static_cast<std::size_t>(k)]) {
                if (!seen[static_cast<std::size_t>(m)] && !entries[static_cast<std::size_t>(m)].options.empty()) {
                    seen[static_cast<std::size_t>(m)] = true;
                    todo.push_back(m);
                }
            }
        }
        // The stack walk visits texts out of order; sorting restores index order for both solvers.
        std::sort(group.begin(), group.end());
        // A lone text has no rival, so it takes its own place.
        if (group.size() == 1) chosen[static_cast<std::size_t>(group[0])] = 0;
        else if (group.size() <= kMaxSearchGroup) Search(entries, group, chosen);
        else Greedy(entries, group, chosen);
    }
    return chosen;
}

void TextPlacer::Search(const std::vector<Entry>& entries, const std::vector<int>& group, std::vector<int>& chosen) {
    const std::size_t n = group.size();
    std::vector<int> pick(n, -1);
    std::vector<int> best(n, -1);
    // Costs compare as pairs: less weight left out wins first, then fewer moved texts. So {0,2}
    // beats {5,0}.
    Cost bestCost{std::numeric_limits<long long>::max(), 0};
    const auto fits = [&](std::size_t depth, const QRectF& box) {
        for (std::size_t d = 0; d < depth; ++d) {
            if (pick[d] < 0) continue;
            const Entry& e = entries[static_cast<std::size_t>(group[d])];
            if (e.options[static_cast<std::size_t>(pick[d])].intersects(box)) return false;
        }
        return true;
    };
    std::function<void(std::size_t, Cost)> step = [&](std::size_t depth, Cost cost) {
        // Both parts of the cost only grow with depth, so this prune is exact. On a tie the
        // earlier result found stays.
        if (!(cost < bestCost)) return;  // costs only grow: this branch cannot win
        if (depth == n) {
            bestCost = cost;
            best = pick;
            return;
        }
        const Entry& e = entries[static_cast<std::size_t>(group[depth])];
        // Options are tried in order before the leave-out branch, so places earlier in the list
        // win ties.
        for (std::size_t o = 0; o < e.options.size(); ++o) {
            if (!fits(depth, e.options[o])) continue;
            pick[depth] = static_cast<int>(o);
            step(depth + 1, {cost.first, cost.second + (o == 0 ? 0 : 1)});
        }
        pick[depth] = -1;
        // Leaving the text out always fits, so the search always reaches depth n and fills best.
        step(depth + 1, {cost.first + e.weight, cost.second});
    };
    step(0, {0, 0});
    for (std::size_t d = 0; d < n; ++d) chosen[static_cast<std::size_t>(group[d])] = best[d];
}

// Takes each text's first option that misses every rectangle already taken. A text with no free
// option keeps its -1 from Place. The result is not guaranteed to be the least costly.
void TextPlacer::Greedy(const std::vector<Entry>& entries, const std::vector<int>& group, std::vector<int>& chosen) {
    std::vector<QRectF> taken;
    for (int k : group) {
        const Entry& e = entries[static_cast<std::size_t>(k)];
        for (std::size_t o = 0; o < e.options.size(); ++o) {
            bool free = true;
            for (const QRectF& r : taken) free = free && !r.intersects(e.options[o]);
            if (!free) continue;
            chosen[static_cast<std::size_t>(k)] = static_cast<int>(o);
            taken.push_back(e.options[o]);
            break;
        }
    }
}

}  // namespace dravin
