#pragma once

#include <QRectF>
#include <vector>

namespace dravin {

// Keeps the texts of a graph from running into each other. Each text offers the places
// it may take (its own first, then other rows); where two texts cannot both have room,
// the lighter one is left out. Among the arrangements that leave out the least weight,
// the one that moves the fewest texts wins, so a graph with room keeps its design.
class TextPlacer {
public:
    struct Entry {
        int weight = 1;
        std::vector<QRectF> options;  // boxes; options[0] is the text's own place
    };

    // Texts that compete with each other are searched together; a group larger than
    // this is placed greedily, in order (no design has one).
    static constexpr std::size_t kMaxSearchGroup = 10;

    // For each entry, the chosen option or -1 (left out).
    static std::vector<int> Place(const std::vector<Entry>& entries);

private:
    static void Search(const std::vector<Entry>& entries, const std::vector<int>& group,
                       std::vector<int>& chosen);
    static void Greedy(const std::vector<Entry>& entries, const std::vector<int>& group,
                       std::vector<int>& chosen);
};

}  // namespace dravin
