#pragma once

#include <QWidget>

namespace dravin {

class GraphInstance;

// The child widget a graph draws into. It covers the host, lets the mouse through to
// it (the host forwards input with InputUpdate) and shows the frame that Render drew.
class GraphCanvas : public QWidget {
public:
    GraphCanvas(GraphInstance* graph, QWidget* host);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GraphInstance* graph_;
};

}  // namespace dravin
