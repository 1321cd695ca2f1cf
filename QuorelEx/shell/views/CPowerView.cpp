/*
 * Hosts graph 1 in the power panel. The constructor makes the panel and waits for its first paint
 * to create and set up the graph. Resizing keeps the panel and the graph's own size in step, and
 * the destructor frees the graph. Every graph call after creation is guarded by the app's
 * m_bGraphCreated[1] flag, which SetUpGraph raises once Init succeeds and the destructor clears.
 * The wheel reaches the graph only while a level-axis text has focus.
 */
#include "CPowerView.h"

#include <QPaintEvent>
#include <QResizeEvent>
#include <QWheelEvent>

#include "CQuorelExApp.h"
#include "GraphViewGap.h"

namespace qrex {
namespace {

constexpr int kPower = 1;
constexpr double kYBottom = -90.0, kYTop = 10.0;
constexpr std::int32_t kTimeAxis = 1;
constexpr std::int32_t kModeTime = 2;
constexpr std::int32_t kPositionLayer = 1;
constexpr std::uint32_t kPositionColour = 0x7FFF0000;
constexpr int kFontSize = 10;
constexpr int kTitleTextId = 9;
constexpr double kInitialBandwidthMHz = 10.0;

}  // namespace

CPowerView::CPowerView(CQuorelExApp& app, QWidget* parent) : QWidget(parent), m_App(app) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pPanel = new CDumpPowerDialog(app, this);
    // The flag check stops a second set-up if the signal fires again while the graph exists.
    connect(m_pPanel, &CDumpGraphPanel::firstPaint, this, [this] {
        if (m_App.m_bGraphCreated[kPower] != 1) SetUpGraph();
    });
}

CPowerView::~CPowerView() {
    // The panel still exists: the graph goes before its host.
    if (m_App.m_bGraphCreated[kPower] == 1) {
        m_App.Graph().FreeGraph(kPower);
        m_App.m_bGraphCreated[kPower] = 0;
    }
}

void CPowerView::SetUpGraph() {
    const CDravinGraphBinding& graph = m_App.Graph();
    if (!graph.CanCreateGraphs()) return;
    // Init needs the panel's current size, so this waits for the first paint rather than running
    // in the constructor. On failure the flag stays down and later calls skip the graph.
    if (graph.Init(kPower, m_pPanel, m_pPanel->width(), m_pPanel->height()) != dravin::kGraphTrue) return;
    // The flag is raised right after Init, before the remaining set-up calls, so the destructor
    // frees the graph whatever those calls return.
    m_App.m_bGraphCreated[kPower] = 1;
    graph.LoadInfoFromFile(kPower, "Power.dgd");
    m_App.ApplyGraphColors(kPower);
    // Each record is read first and then written back with only the fields changed here, so the
    // values loaded from Power.dgd survive.
    GraphDataInfo_t data{};
    graph.GetDataInfo(kPower, &data);
    data.dYBottom = kYBottom;
    data.dYTop = kYTop;
    graph.SetDataInfo(kPower, &data);
    GraphDesignInfo_t design{};
    graph.GetDesignInfo(kPower, &design);
    design.nTimeAxis = kTimeAxis;
    graph.SetDesignInfo(kPower, &design);
    graph.SetMode(kPower, kModeTime);
    // Drawn only when the view is shown and rendering is enabled. The layer, font and title added
    // after this appear on a later render.
    if (m_App.m_bGraphShown[kPower] == 1 && m_App.m_bRenderEnabled == 1) graph.Render(kPower, 0.0F);
    graph.AddNewLayer(kPower, kPositionLayer, kPositionColour);
    graph.SetTextFont(kPower, "Arial", kFontSize);
    // With the 10.0 MHz start value the text reads "IQ Power @10.0MHz BW". It is converted to
    // Latin-1 because the graph takes a plain char string.
    const QByteArray title =
        QStringLiteral("IQ Power @%1MHz BW").arg(QString::number(kInitialBandwidthMHz, 'f', 1)).toLatin1();
    graph.SetCustomText(kPower, kTitleTextId, title.constData());
}

void CPowerView::paintEvent(QPaintEvent* e) {
    PaintGraphViewGap(*this, e->region(), {m_pPanel}, GraphBackgroundColor(m_App, kPower));
}

void CPowerView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The max keeps the height from going negative when the view is shorter than the gap. For
    // example, a view 3 px high gives a panel 0 px high.
    m_pPanel->setGeometry(0, 0, width(), std::max(0, height() - kBottomGap));
    // The graph is resized to the panel, not the view, so it never draws over the gap strip.
    if (m_App.m_bGraphCreated[kPower] == 1) m_App.Graph().Resize(kPower, m_pPanel->width(), m_pPanel->height());
}

void CPowerView::wheelEvent(QWheelEvent* e) {
    if (m_App.m_bGraphCreated[kPower] == 1) {
        const CDravinGraphBinding& graph = m_App.Graph();
        const int focused = graph.GetFocusedTextIndex(kPower);
        const int delta = e->angleDelta().y();
        // A wheel event without a vertical turn (sideways or kinetic) steps nothing.
        if (delta != 0 && (focused == kTextYMin || focused == kTextYMax || focused == kTextYCentre)) {
            // The graph takes panel coordinates. Only the sign of the turn is passed, so each
            // event steps one unit whatever its size.
            const QPoint at = m_pPanel->mapFrom(this, e->position().toPoint());
            graph.InputUpdate(kPower, at.x(), at.y(), delta > 0 ? 1 : -1, 0, 0, 0);
        }
    }
    // The base handler runs even after the graph has stepped.
    QWidget::wheelEvent(e);
}

}  // namespace qrex
