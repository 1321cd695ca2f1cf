#pragma once

class QPainter;

namespace dravin {

class GraphInstance;
class GraphLayout;

// Draws the shown marks: numbered flags on a spectrum or sample trace, the play-position
// cursor of the power graph and the position ring of the GPS track, each with a value
// tag where the design asks for one.
class MarkPainter {
public:
    static void Draw(QPainter& p, const GraphInstance& g, const GraphLayout& layout);
};

}  // namespace dravin
