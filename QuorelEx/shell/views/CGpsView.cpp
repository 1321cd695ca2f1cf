#include "CGpsView.h"

#include <QPaintEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include <cstring>

#include "CQuorelExApp.h"
#include "GraphViewGap.h"

namespace qrex {
namespace {

constexpr int kGps = 2;
constexpr std::int32_t kModeTrack = 2;
constexpr int kFontSize = 10;
constexpr std::size_t kHemisphereBytes = 3;

}  // namespace

CGpsView::CGpsView(CQuorelExApp& app, QWidget* parent) : QWidget(parent), m_App(app) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pPanel = new CDumpGpsDialog(app, this);
    connect(m_pPanel, &CDumpGraphPanel::firstPaint, this, [this] {
        if (m_App.m_bGraphCreated[kGps] != 1) SetUpGraph();
    });
}

CGpsView::~CGpsView() {
    if (m_App.m_bGraphCreated[kGps] == 1) {
        m_App.Graph().FreeGraph(kGps);
        m_App.m_bGraphCreated[kGps] = 0;
    }
}

void CGpsView::SetUpGraph() {
    const CDravinGraphBinding& graph = m_App.Graph();
    if (!graph.CanCreateGraphs()) return;
    if (graph.Init(kGps, m_pPanel, m_pPanel->width(), m_pPanel->height()) != dravin::kGraphTrue) return;
    m_App.m_bGraphCreated[kGps] = 1;
    graph.LoadInfoFromFile(kGps, "GPS.dgd");
    m_App.ApplyGraphColors(kGps);
    graph.SetMode(kGps, kModeTrack);
    if (m_App.m_bGraphShown[kGps] == 1 && m_App.m_bRenderEnabled == 1) graph.Render(kGps, 0.0F);
    GraphDesignInfo_t design{};
    graph.GetDesignInfo(kGps, &design);
    // Only the hemisphere letters are set here; the rest of each label stays as the
    // design file made it. The received position later names the real hemispheres.
    std::memcpy(design.szLabelX, " E ", kHemisphereBytes);
    std::memcpy(design.szLabelY, " N ", kHemisphereBytes);
    std::memcpy(design.szLabel3, "  ", kHemisphereBytes);
    std::memcpy(design.szLabel4, "  ", kHemisphereBytes);
    graph.SetDesignInfo(kGps, &design);
    graph.SetTextFont(kGps, "Arial", kFontSize);
}

void CGpsView::paintEvent(QPaintEvent* e) {
    PaintGraphViewGap(*this, e->region(), {m_pPanel}, GraphBackgroundColor(m_App, kGps));
}

void CGpsView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    m_pPanel->setGeometry(0, 0, width(), std::max(0, height() - kBottomGap));
    if (m_App.m_bGraphCreated[kGps] == 1) m_App.Graph().Resize(kGps, m_pPanel->width(), m_pPanel->height());
}

void CGpsView::wheelEvent(QWheelEvent* e) {
    // The track's texts take no wheel steps: the focus is asked for and nothing follows.
    if (m_App.m_bGraphCreated[kGps] == 1) m_App.Graph().GetFocusedTextIndex(kGps);
    QWidget::wheelEvent(e);
}

}  // namespace qrex
