#include "GraphCanvas.h"

#include <QPaintEvent>
#include <QPainter>

#include "GraphInstance.h"

namespace dravin {

GraphCanvas::GraphCanvas(GraphInstance* graph, QWidget* host) : QWidget(host), graph_(graph) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void GraphCanvas::paintEvent(QPaintEvent* event) {
    // A frame of another size (first show, resize before the next render) is redrawn
    // here rather than shown stretched.
    if (graph_->Frame().size() != graph_->CanvasSize()) graph_->DrawFrame();
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (graph_->Frame().isNull()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    const QRect dirty = event->rect();
    p.drawImage(dirty.topLeft(), graph_->Frame(), dirty);
}

}  // namespace dravin
