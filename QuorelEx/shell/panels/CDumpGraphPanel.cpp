/*
 * Hosts one small graph and feeds it the mouse through InputUpdate once the application reports
 * the graph created. A panel built with a nonzero seek message handles that message by calling the
 * virtual OnGraphSeek. A left release in play mode posts the message to the panel's own handle, so
 * the seek runs from the message handler. SeekSecond turns a graph's mark time into a whole second
 * inside the play file, and SeekReceiver sends the play-seek command and updates the play bar.
 */
#include "CDumpGraphPanel.h"

#include <QMouseEvent>

#include <cmath>

#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "IControlBarPane.h"
#include "QuorelMFC/QrContexts.h"
#include "QuorelMFC/QrProtocol.h"

namespace qrex {
namespace {

constexpr double kMsPerSecond = 1000.0;
constexpr std::uint32_t kSeekSubId = 1;
constexpr int kNoFocusedText = -1;

}  // namespace

CDumpGraphPanel::CDumpGraphPanel(CQuorelExApp& app, int graph, qrplat::UINT seekMessage, int dragReport,
                                 QWidget* parent)
    : QWidget(parent),
      m_pApp(&app),
      m_nGraph(graph),
      m_nSeekMessage(seekMessage),
      m_nDragReport(dragReport),
      m_pTarget(std::make_unique<CQtMessageTarget>()) {
    // The graph library paints the whole window: nothing is erased beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    if (m_nSeekMessage != 0) {
        m_pTarget->On(m_nSeekMessage, [this](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
            OnGraphSeek();
            return 0;
        });
    }
}

// The message target leaves the router before the window goes.
CDumpGraphPanel::~CDumpGraphPanel() { m_pTarget.reset(); }

qrplat::WndHandle CDumpGraphPanel::Handle() const { return m_pTarget->Handle(); }

// Only the exact value 1 counts as created.
bool CDumpGraphPanel::Exists(int g) const { return m_pApp->m_bGraphCreated[g] == 1; }

void CDumpGraphPanel::RenderIfShown(int g) const {
    // Drawing needs the graph shown and rendering enabled, each exactly 1.
    if (m_pApp->m_bGraphShown[g] == 1 && m_pApp->m_bRenderEnabled == 1) m_pApp->Graph().Render(g, 0.0F);
}

void CDumpGraphPanel::paintEvent(QPaintEvent*) {
    // Emitted on every paint while the graph is missing, not only the first.
    if (!Exists(m_nGraph)) emit firstPaint();
}

void CDumpGraphPanel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && Exists(m_nGraph)) {
        const QPoint at = e->position().toPoint();
        m_pApp->Graph().InputUpdate(m_nGraph, at.x(), at.y(), 0, 1, 1, 0);
    }
    QWidget::mousePressEvent(e);
}

void CDumpGraphPanel::mouseMoveEvent(QMouseEvent* e) {
    if (Exists(m_nGraph)) {
        const QPoint at = e->position().toPoint();
        const int left = (e->buttons() & Qt::LeftButton) ? 1 : 0;
        m_pApp->Graph().InputUpdate(m_nGraph, at.x(), at.y(), 0, 0, left, m_nDragReport);
    }
    QWidget::mouseMoveEvent(e);
}

void CDumpGraphPanel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && Exists(m_nGraph)) {
        const QPoint at = e->position().toPoint();
        const CDravinGraphBinding& graph = m_pApp->Graph();
        graph.InputUpdate(m_nGraph, at.x(), at.y(), 0, 0, 0, 0);
        const qr::_QrCtrlCtx_t* c = m_pApp->m_pCtrlCtx;
        if (m_nSeekMessage != 0 && c != nullptr && c->RecordPlayMode.load() == qr::MODE_PLAY &&
            graph.GetFocusedTextIndex(m_nGraph) == kNoFocusedText) {
            qrplat::PostMessage(Handle(), m_nSeekMessage, 0, 0);
        }
    }
    QWidget::mouseReleaseEvent(e);
}

IControlBarPane* CDumpGraphPanel::PlayBarPane() const {
    CMainFrame* main = m_pApp->MainFrame();
    return main != nullptr ? main->m_pCtrlBarPane : nullptr;
}

std::optional<double> CDumpGraphPanel::MarkSecond(float markMs) {
    if (std::isnan(markMs)) return std::nullopt;
    // Fractions are dropped: 2999.5 ms gives 2, and -40 ms gives 0. An infinite time stays
    // infinite for SeekSecond to reject.
    if (markMs < 0) return 0.0;
    return std::trunc(static_cast<double>(markMs) / kMsPerSecond);
}

std::optional<std::uint32_t> CDumpGraphPanel::SeekSecond(int g) const {
    float markMs = 0;
    if (m_pApp->Graph().GetMarkData(g, 0, 0, 2, &markMs) != dravin::kGraphTrue) return std::nullopt;
    const std::optional<double> s = MarkSecond(markMs);
    IControlBarPane* pane = PlayBarPane();
    // Beyond the loaded file (an infinite time included) nothing happens.
    if (!s || pane == nullptr || *s > static_cast<double>(pane->PlayTotalSeconds())) return std::nullopt;
    return static_cast<std::uint32_t>(*s);
}

void CDumpGraphPanel::SeekReceiver(std::uint32_t second) {
    IControlBarPane* pane = PlayBarPane();
    if (pane == nullptr) return;
    const std::uint32_t p = second > 0 ? second - 1 : 0;
    const std::uint32_t cmd = m_pApp->IsSecondGeneration() ? qr::CMD2_PLAY_SEEK : qr::CMD_PLAY_SEEK;
    // Second-generation units get CMD2_PLAY_SEEK. The payload is the raw bytes of p, so seeking to
    // second 5 sends 4.
    m_pApp->SendCmdAndPersist(cmd, kSeekSubId, sizeof p, &p, pane->PlayBarHandle());
    // The play bar shows the same value that was sent.
    pane->ShowPlaySeek(p);
}

}  // namespace qrex
