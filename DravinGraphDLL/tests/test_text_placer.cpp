// The placer that keeps a graph's texts apart, on boxes alone.

#include <gtest/gtest.h>

#include <vector>

#include "TextPlacer.h"

namespace {

using dravin::TextPlacer;

// Rows start 16 apart and boxes are 15 tall, so a box on row 0 (230 to 245) never touches one on
// row 1 (from 246).
constexpr double kRow0 = 230;
constexpr double kRow1 = 246;
constexpr double kHeight = 15;

// Takes left and right edges rather than a width; for example, Box(62, 200, kRow0) is 138 wide.
QRectF Box(double left, double right, double top) { return QRectF(left, top, right - left, kHeight); }

// Options are the candidate boxes for one text, in order. The placer's answer per text is an
// option index, or -1 when the text is left out.
TextPlacer::Entry Text(std::vector<QRectF> options, int weight = 1) {
    TextPlacer::Entry e;
    e.options = std::move(options);
    e.weight = weight;
    return e;
}

TEST(TextPlacerTest, ChoosesTheArrangementThatLeavesOutLeastThenMovesLeast) {
    const struct {
        const char* what;
        std::vector<TextPlacer::Entry> entries;
        std::vector<int> expected;
    } cases[] = {
        {"all fit where designed",
         {Text({Box(62, 200, kRow0)}), Text({Box(300, 400, kRow0), Box(300, 400, kRow1)}), Text({Box(62, 150, kRow1)})},
         {0, 0, 0}},
        {"the middle one moves to the row below, where it has room",
         {Text({Box(62, 210, kRow0)}), Text({Box(183, 341, kRow0), Box(183, 341, kRow1)}, 3),
          Text({Box(315, 463, kRow0)}), Text({Box(62, 155, kRow1)}), Text({Box(349, 463, kRow1)}, 2)},
         {0, 1, 0, 0, 0}},
        {"no room anywhere: the two light ones give way to the heavy one",
         {Text({Box(62, 200, kRow0)}), Text({Box(112, 252, kRow0), Box(112, 252, kRow1)}, 3),
          Text({Box(165, 303, kRow0)}), Text({Box(62, 155, kRow1)}), Text({Box(193, 303, kRow1)}, 2)},
         {-1, 0, -1, 0, 0}},
        {"equal weights: the earlier one stays",
         {Text({Box(0, 100, kRow0)}), Text({Box(50, 150, kRow0)})},
         {0, -1}},
        {"a text with no place is left out",
         {Text({}), Text({Box(0, 10, kRow0)})},
         {-1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextPlacer::Place(c.entries), c.expected) << c.what;
    }
}

TEST(TextPlacerTest, LargeGroupsArePlacedInOrderWithoutOverlap) {
    // A chain of overlapping texts longer than the searched group size.
    std::vector<TextPlacer::Entry> entries;
    // Each box is 25 wide and starts 10 after the previous one, so every box overlaps the next two
    // and the chain links all 30.
    for (int i = 0; i < 30; ++i) entries.push_back(Text({Box(i * 10.0, i * 10.0 + 25, kRow0)}));
    const std::vector<int> chosen = TextPlacer::Place(entries);
    std::vector<QRectF> shown;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (chosen[i] >= 0) shown.push_back(entries[i].options[static_cast<std::size_t>(chosen[i])]);
    }
    ASSERT_FALSE(shown.empty());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) EXPECT_FALSE(shown[i].intersects(shown[j]));
    }
    // The first text of the chain keeps its designed place.
    EXPECT_EQ(chosen[0], 0);
}

}  // namespace
