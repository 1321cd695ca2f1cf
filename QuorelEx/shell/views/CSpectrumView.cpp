/*
 * The live spectrum view hosts graph 0 inside the spectrum panel and routes input to it. The panel
 * forwards focus to the view and has its wheel events filtered here, so keys and wheel turns reach
 * this class wherever the pointer is. The graph is created on the panel's first paint and given
 * the point count, the unit label and a copy of the current spectrum. The data record set then is
 * saved so the frame can undo a zoom. Keys are mapped to the value entry's codes and posted to the
 * main window with the focused graph text. Shift tracking tells the left Shift key apart for the
 * calibration shortcut.
 */
#include "CSpectrumView.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CMainFrame.h"
#include "CQuorelExApp.h"
#include "GraphViewGap.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"

namespace qrex {
namespace {

constexpr int kSpectrum = 0;
constexpr int kStatusTextId = 15;
constexpr double kInitialXStart = 469'000'000.0, kInitialXEnd = 479'000'000.0;
constexpr int kFontSize = 10;
constexpr std::uint32_t kXkShiftL = 0xFFE1;  // X keysym of the left Shift key
constexpr std::uint32_t kFirstGenerationMax = 1;

void SetLabel(char (&label)[32], const char* text) {
    // Zeroing first and copying at most 31 bytes keeps the 32-byte label terminated even for a
    // longer text.
    std::memset(label, 0, sizeof label);
    std::strncpy(label, text, sizeof label - 1);
}

}  // namespace

CSpectrumView::CSpectrumView(CQuorelExApp& app, QWidget* parent) : QWidget(parent), m_App(app) {
    setFocusPolicy(Qt::StrongFocus);
    // The panel and the gap below it cover the view: nothing is erased beneath them.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pPanel = new CDumpSpectrumDialog(app, this);
    // The panel is initialised here, before any event can reach it.
    m_pPanel->OnInitDialog();
    m_pPanel->setFocusPolicy(Qt::ClickFocus);
    // Clicking the panel gives focus to the view, so keyPressEvent here sees the keys.
    m_pPanel->setFocusProxy(this);
    // The filter catches wheel events that land on the panel itself, which would otherwise not
    // reach wheelEvent below.
    m_pPanel->installEventFilter(this);
    connect(m_pPanel, &CDumpSpectrumDialog::firstPaint, this, [this] {
        if (m_App.m_bGraphCreated[kSpectrum] != 1) SetUpGraph();
    });
}

CSpectrumView::~CSpectrumView() {
    // The panel still exists: the graph goes before its host.
    if (m_App.m_bGraphCreated[kSpectrum] == 1) {
        m_App.Graph().FreeGraph(kSpectrum);
        m_App.m_bGraphCreated[kSpectrum] = 0;
    }
}

void CSpectrumView::SetUpGraph() {
    const CDravinGraphBinding& graph = m_App.Graph();
    // The point count and mode come from the control context, so without it no graph is made.
    if (!graph.CanCreateGraphs() || m_App.m_pCtrlCtx == nullptr) return;
    if (graph.Init(kSpectrum, m_pPanel, m_pPanel->width(), m_pPanel->height()) != dravin::kGraphTrue) return;
    m_App.m_bGraphCreated[kSpectrum] = 1;
    graph.LoadInfoFromFile(kSpectrum, "Spectrum.dgd");
    m_App.ApplyGraphColors(kSpectrum);

    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const std::int32_t points = c.Fft.PointCnt.load();
    GraphDataInfo_t data{};
    graph.GetDataInfo(kSpectrum, &data);
    data.nPointCount = points;
    data.nBytesPerValue = sizeof(double);
    // Values are sent as doubles; 8 bytes per value matches the buffer passed to SetData below.
    data.nDataKind = -1;
    data.dXStart = kInitialXStart;
    data.dXEnd = kInitialXEnd;
    graph.SetDataInfo(kSpectrum, &data);
    // This is the record HideView restores the level axis from after a zoom.
    m_DataInfo = data;

    GraphDesignInfo_t design{};
    graph.GetDesignInfo(kSpectrum, &design);
    const auto unit = m_App.Link().GetPowerUnitdBType();
    // The Y label follows the link's power unit; any unit other than dBm or dBmV gets dBuV.
    SetLabel(design.szLabelY, unit == qr::POWER_UNIT_DBM ? "dBm" : (unit == qr::POWER_UNIT_DBMV ? "dBmV" : "dBuV"));
    SetLabel(design.szLabel4, "dB");
    design.nFirstPoint = 0;
    design.nLastPoint = points - 1;
    graph.SetDesignInfo(kSpectrum, &design);

    m_App.SetGraphMode(kSpectrum, c.SpectrumMode);
    // Outside the spectrum message the processing thread may be writing the next frame:
    // the graph gets a copy of a whole one.
    const std::vector<double> shown = m_App.Link().CopySpectrumDBm(points);
    const auto count = static_cast<std::int32_t>(shown.size());
    // The count and byte size come from the vector actually returned, not from the point count
    // asked for.
    graph.SetData(kSpectrum, 0, shown.data(), count, count * static_cast<std::int32_t>(sizeof(double)), 0);
    if (m_App.m_bGraphShown[kSpectrum] == 1 && m_App.m_bRenderEnabled == 1) graph.Render(kSpectrum, 0.0F);
    graph.SetTextFont(kSpectrum, "Arial", kFontSize);
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    // The axis is centred on the playback frequency in play mode and on the recording frequency
    // otherwise.
    const std::uint32_t centre = c.RecordPlayMode.load() == qr::MODE_PLAY ? s.PlayFreq : s.RecordFreq;
    ResetSpectrumAxis(m_App, centre, points, 0);
    graph.SetCustomTextVisible(kSpectrum, kStatusTextId, dravin::kGraphFalse);
}

void CSpectrumView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The panel is placed again when the view is shown, since its size may have changed while it
    // was hidden.
    PlacePanel();
}

void CSpectrumView::paintEvent(QPaintEvent* e) {
    PaintGraphViewGap(*this, e->region(), {m_pPanel}, GraphBackgroundColor(m_App, kSpectrum));
}

void CSpectrumView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    PlacePanel();
}

void CSpectrumView::PlacePanel() { m_pPanel->setGeometry(0, 0, width(), std::max(0, height() - kBottomGap)); }

void CSpectrumView::wheelEvent(QWheelEvent* e) {
    // The view's event position is converted into panel coordinates, as the edit routine expects.
    const QPoint at = m_pPanel->mapFrom(this, e->position().toPoint());
    m_pPanel->OnMouseWheelEdit(0, e->angleDelta().y(), at.x(), at.y());
    e->accept();
}

bool CSpectrumView::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_pPanel && e->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(e);
        // An event filtered from the panel already carries panel coordinates, so no mapping is
        // needed. Returning true stops the panel from handling it again.
        const QPoint at = wheel->position().toPoint();
        m_pPanel->OnMouseWheelEdit(0, wheel->angleDelta().y(), at.x(), at.y());
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

int CSpectrumView::KeyCode(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Top-row digits keep Qt's code, which equals the character ('5' is 53). Keypad digits become
    // 96 to 105.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return keypad ? VK_NUMPAD0 + (qtKey - Qt::Key_0) : qtKey;
    switch (qtKey) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
        case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
        case Qt::Key_Equal: return VK_OEM_PLUS;  // the plus key unshifted
        // Keys without a mapping give 0, which PreTranslateKey treats as not posted.
        default: return 0;
    }
}

bool CSpectrumView::PreTranslateKey(int qtKey, Qt::KeyboardModifiers modifiers, bool leftShift) {
    if (m_App.m_bGraphCreated[kSpectrum] != 1) return false;
    // Receivers whose catalog number is above 1 count as second generation and get the second edit
    // message.
    const bool second = m_App.Link().CopyDevStatus().ProductCatalog > kFirstGenerationMax;
    const int key = KeyCode(qtKey, modifiers);
    int posted = 0;
    if (key == VK_RETURN || (key >= VK_LEFT && key <= VK_DOWN) || (key >= '0' && key <= '9') ||
        key == VK_SUBTRACT || key == VK_OEM_MINUS) {
        posted = key;
    } else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
        // A keypad digit is posted as its character: keypad 5 is 101, and 101 - 48 = 53, which is
        // '5'.
        posted = key - '0';
    } else if (key == VK_ADD) {
        // Keypad plus acts as Enter. The main-row plus or equals key (187) is not posted and falls
        // through.
        posted = VK_RETURN;
    }
    if (posted != 0) {
        const int focused = m_App.Graph().GetFocusedTextIndex(kSpectrum);
        // wParam carries the index of the graph text that has focus, so the main frame knows which
        // value to edit.
        qrplat::PostMessage(m_App.MainWndHandle(), second ? WM_SPECTRUM_TEXT_EDIT2 : WM_SPECTRUM_TEXT_EDIT,
                            static_cast<qrplat::WPARAM>(static_cast<qrplat::LPARAM>(focused)), posted);
        return true;
    }
    // The Ctrl shortcuts return false, so the key still goes to the base handling.
    if (modifiers.testFlag(Qt::ControlModifier) && qtKey == Qt::Key_Z) m_App.Graph().Undo(kSpectrum);
    if (modifiers.testFlag(Qt::ControlModifier) && leftShift && qtKey == Qt::Key_C && second) OpenModuleCalibration();
    return false;
}

void CSpectrumView::keyPressEvent(QKeyEvent* e) {
    // A Shift press with a native key code records whether it was the left key, which moves the
    // state off -1 for good. A right Shift press sets it to 0.
    if (e->key() == Qt::Key_Shift && e->nativeVirtualKey() != 0) m_nLeftShift = e->nativeVirtualKey() == kXkShiftL;
    // Where the platform does not tell the Shift keys apart, any Shift counts as left.
    const bool shift = e->modifiers().testFlag(Qt::ShiftModifier);
    // Once the state is known, Shift counts as left only while the left key is recorded as down.
    const bool leftShift = m_nLeftShift < 0 ? shift : (shift && m_nLeftShift == 1);
    if (PreTranslateKey(e->key(), e->modifiers(), leftShift)) {
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void CSpectrumView::keyReleaseEvent(QKeyEvent* e) {
    // Only releasing the left Shift clears the state; a right-Shift release leaves it as it was.
    if (e->key() == Qt::Key_Shift && e->nativeVirtualKey() == kXkShiftL) m_nLeftShift = 0;
    QWidget::keyReleaseEvent(e);
}

void CSpectrumView::OpenModuleCalibration() {
    // The request is counted even when there is no main frame to open the dialog.
    ++m_nCalibrationRequests;
    if (CMainFrame* main = m_App.MainFrame()) main->OpenModuleCalibration();
}

}  // namespace qrex
