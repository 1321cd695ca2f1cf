#include "CIQView.h"

#include <QPaintEvent>
#include <QResizeEvent>

#include "CQuorelExApp.h"
#include "GraphViewGap.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrContexts.h"

namespace qrex {
namespace {

// These graph numbers index the app's created and shown flags.
constexpr int kGraphI = 3, kGraphQ = 4;
constexpr std::int32_t kBytesPerSample = 2;
constexpr std::int32_t kSampleKind = 0;
constexpr double kFullScale = 32767.0;
constexpr std::int32_t kModeTrace = 0;
constexpr int kFontSize = 10;

}  // namespace

CIQView::CIQView(CQuorelExApp& app, QWidget* parent) : QWidget(parent), m_App(app) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pIPanel = new CDumpIDialog(app, this);
    m_pQPanel = new CDumpQDialog(app, this);
    for (CDumpGraphPanel* panel : {static_cast<CDumpGraphPanel*>(m_pIPanel), static_cast<CDumpGraphPanel*>(m_pQPanel)}) {
        // Whichever panel paints first triggers SetUpGraphs, which sets up only the graphs whose
        // created flag is not yet 1.
        connect(panel, &CDumpGraphPanel::firstPaint, this, [this] {
            if (m_App.m_bGraphCreated[kGraphI] != 1 || m_App.m_bGraphCreated[kGraphQ] != 1) SetUpGraphs();
        });
    }
}

// Clearing the flag lets a later view create the graph afresh.
CIQView::~CIQView() {
    for (int g : {kGraphI, kGraphQ}) {
        if (m_App.m_bGraphCreated[g] == 1) {
            m_App.Graph().FreeGraph(g);
            m_App.m_bGraphCreated[g] = 0;
        }
    }
}

void CIQView::SetUpGraphs() {
    if (m_App.m_bGraphCreated[kGraphI] != 1) SetUpIGraph();
    if (m_App.m_bGraphCreated[kGraphQ] != 1) SetUpQGraph();
    for (int g : {kGraphI, kGraphQ}) {
        // Only graphs that exist, are marked shown and have rendering enabled are drawn once here.
        if (m_App.m_bGraphCreated[g] == 1 && m_App.m_bGraphShown[g] == 1 && m_App.m_bRenderEnabled == 1)
            m_App.Graph().Render(g, 0.0F);
    }
}

void CIQView::SetUpIGraph() { SetUpSampleGraph(kGraphI, m_pIPanel); }

void CIQView::SetUpQGraph() { SetUpSampleGraph(kGraphQ, m_pQPanel); }

void CIQView::SetUpSampleGraph(int g, QWidget* panel) {
    const CDravinGraphBinding& graph = m_App.Graph();
    if (!graph.CanCreateGraphs()) return;
    if (graph.Init(g, panel, panel->width(), panel->height()) != dravin::kGraphTrue) return;
    m_App.m_bGraphCreated[g] = 1;
    graph.LoadInfoFromFile(g, "IQData.dgd");
    m_App.ApplyGraphColors(g);
    GraphDataInfo_t data{};
    graph.GetDataInfo(g, &data);
    data.nPointCount = kSamples;
    data.nBytesPerValue = kBytesPerSample;
    data.nDataKind = kSampleKind;
    data.dXStart = 0.0;
    data.dXEnd = kSamples;
    // The Y range spans signed 16-bit samples, matching two bytes per value.
    data.dYBottom = -kFullScale;
    data.dYTop = kFullScale;
    graph.SetDataInfo(g, &data);
    graph.SetMode(g, kModeTrace);
    graph.SetTextFont(g, "Arial", kFontSize);
    GraphDesignInfo_t design{};
    graph.GetDesignInfo(g, &design);
    std::uint32_t bandwidth = 0;
    if (const qr::_QrCtrlCtx_t* c = m_App.m_pCtrlCtx) {
        const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
        // The play bandwidth applies in play mode and the record bandwidth otherwise; without a
        // control context the bandwidth stays 0 and kShownNarrow is used.
        bandwidth = c->RecordPlayMode.load() == qr::MODE_PLAY ? s.PlayBW : s.RecordBW;
    }
    design.nLastPoint = bandwidth == 0 ? kShownNarrow : kShownWide;
    graph.SetDesignInfo(g, &design);
}

void CIQView::paintEvent(QPaintEvent* e) {
    // The gap lies below the Q panel (an odd height leaves it a line more).
    PaintGraphViewGap(*this, e->region(), {m_pIPanel, m_pQPanel}, GraphBackgroundColor(m_App, kGraphQ));
}

void CIQView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // For a height of 205, half is (205 - 4) / 2 = 100, so the panels cover rows 0 to 199 and the
    // bottom 5 rows are left for the gap.
    const int half = std::max(0, height() - kBottomGap) / 2;
    m_pIPanel->setGeometry(0, 0, width(), half);
    m_pQPanel->setGeometry(0, half, width(), half);
    // Each panel's Graph() gives the index checked here, so a graph is resized to its panel only
    // once it has been created.
    for (CDumpGraphPanel* panel : {static_cast<CDumpGraphPanel*>(m_pIPanel), static_cast<CDumpGraphPanel*>(m_pQPanel)}) {
        const int g = panel->Graph();
        if (m_App.m_bGraphCreated[g] == 1) m_App.Graph().Resize(g, panel->width(), panel->height());
    }
}

}  // namespace qrex
