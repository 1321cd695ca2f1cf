/*
 * Hosts each graph instance in its own black panel, stacked with equal stretch, where m_Graphs[i]
 * pairs with m_Panels[i]. Graphs are created when the view is shown, kept the size of their panels
 * through the event filter, and freed with the view. The application's m_bGraphCreated flags
 * record which instances exist, so creating, resizing and freeing all check them first.
 */
#include "CLiveGraphView.h"

#include <QEvent>
#include <QVBoxLayout>

#include "CQuorelExApp.h"

namespace qrex {

CLiveGraphView::CLiveGraphView(CQuorelExApp& app, std::vector<int> graphs, QString designFile, QWidget* parent)
    : QWidget(parent), m_App(app), m_Graphs(std::move(graphs)), m_DesignFile(std::move(designFile)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (std::size_t i = 0; i < m_Graphs.size(); ++i) {
        auto* panel = new QWidget(this);
        panel->setAutoFillBackground(true);
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, Qt::black);
        panel->setPalette(p);
        panel->installEventFilter(this);
        layout->addWidget(panel, 1);
        m_Panels.push_back(panel);
    }
}

CLiveGraphView::~CLiveGraphView() {
    // The panels still exist here: each graph is freed before its host goes.
    for (int g : m_Graphs) {
        if (m_App.m_bGraphCreated[g] == 1) {
            m_App.Graph().FreeGraph(g);
            m_App.m_bGraphCreated[g] = 0;
        }
    }
}

void CLiveGraphView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    for (std::size_t i = 0; i < m_Graphs.size(); ++i) {
        // Every show retries the graphs not yet created, so one whose Init failed or was skipped
        // gets another chance later.
        if (m_App.m_bGraphCreated[m_Graphs[i]] != 1) SetUpGraph(i);
    }
}

void CLiveGraphView::SetUpGraph(std::size_t index) {
    const CDravinGraphBinding& graph = m_App.Graph();
    if (!graph.CanCreateGraphs()) return;
    const int g = m_Graphs[index];
    QWidget* panel = m_Panels[index];
    // A refused Init leaves the created flag at 0, so no design file is loaded and nothing is
    // drawn.
    if (graph.Init(g, panel, panel->width(), panel->height()) != dravin::kGraphTrue) return;
    m_App.m_bGraphCreated[g] = 1;
    graph.LoadInfoFromFile(g, m_DesignFile.toLatin1().constData());
    m_App.ApplyGraphColors(g);
    // The first frame is drawn only when the graph is marked shown and rendering is enabled.
    if (m_App.m_bGraphShown[g] == 1 && m_App.m_bRenderEnabled == 1) graph.Render(g, 0.0F);
}

bool CLiveGraphView::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Resize) {
        for (std::size_t i = 0; i < m_Panels.size(); ++i) {
            const int g = m_Graphs[i];
            // Only the panel that sent the resize, and only once its graph exists, passes its new
            // size to the library.
            if (watched == m_Panels[i] && m_App.m_bGraphCreated[g] == 1) {
                m_App.Graph().Resize(g, m_Panels[i]->width(), m_Panels[i]->height());
            }
        }
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace qrex
