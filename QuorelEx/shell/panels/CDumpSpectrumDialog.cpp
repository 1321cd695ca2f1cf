/*
 * Hosts the spectrum graph (graph 0). It forwards the mouse to the graph, opens a marker menu on a
 * right click, and turns wheel turns over a focused axis or frequency text into value steps.
 * Delayed sends run on single-shot timers keyed by id. Each takes one field of the working copy
 * m_DevStatus into the live device record and, only if that field changed, sends its command and
 * refreshes the dependent views. The menu and WM_COMMAND both end in OnMarkerCommand, and
 * OnInitDialog fills the app, the main frame and the working copy these paths read.
 */
#include "CDumpSpectrumDialog.h"

#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "ISettingPages.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "ShellIds.h"

namespace qrex {
namespace {

constexpr int kSpectrum = 0;
constexpr int kMaxMarkers = 4;
constexpr int kEnterKey = 13;
constexpr int kMode3D = 4;
constexpr int kModeMarker = 2;
constexpr int kWheelNotch = 120;
constexpr std::uint32_t kGen2FullBand = 5;

}  // namespace

CDumpSpectrumDialog::CDumpSpectrumDialog(CQuorelExApp& app, QWidget* parent)
    : QWidget(parent), m_pApp(&app), m_pTarget(std::make_unique<CQtMessageTarget>()) {
    // The graph library paints the whole window: nothing is erased beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    m_pTarget->On(WM_COMMAND, [this](qrplat::WPARAM wParam, qrplat::LPARAM) -> qrplat::LRESULT {
        // Only the low 16 bits of wParam carry the command id, as with WM_COMMAND.
        OnMarkerCommand(static_cast<qrplat::UINT>(wParam & 0xFFFF));
        return 0;
    });
}

// The message target leaves the router before the timers and the window go.
CDumpSpectrumDialog::~CDumpSpectrumDialog() { m_pTarget.reset(); }

void CDumpSpectrumDialog::OnInitDialog() {
    // The global instance wins when there is one; otherwise the constructor's app stays.
    m_pApp = CQuorelExApp::Instance() != nullptr ? CQuorelExApp::Instance() : m_pApp;
    m_pMainFrame = m_pApp->MainFrame();
    // Without a control context the working copy is left as it was.
    if (m_pApp->m_pCtrlCtx != nullptr) m_DevStatus = m_pApp->Link().CopyDevStatus();
}

qrplat::WndHandle CDumpSpectrumDialog::Handle() const { return m_pTarget->Handle(); }

bool CDumpSpectrumDialog::GraphExists() const { return m_pApp->m_bGraphCreated[kSpectrum] == 1; }

bool CDumpSpectrumDialog::SecondGeneration() const { return m_pApp->IsSecondGeneration(); }

void CDumpSpectrumDialog::paintEvent(QPaintEvent*) {
    if (!GraphExists()) emit firstPaint();
}

void CDumpSpectrumDialog::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Resizes that happen before the graph exists are not forwarded.
    if (GraphExists()) m_pApp->Graph().Resize(kSpectrum, width(), height());
}

// --- mouse

void CDumpSpectrumDialog::mousePressEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    // A right click opens the menu even before the graph exists, and skips the base handler.
    if (e->button() == Qt::RightButton) {
        ShowMarkerMenu(at);
        return;
    }
    if (e->button() != Qt::LeftButton || !GraphExists()) return QWidget::mousePressEvent(e);
    const CDravinGraphBinding& graph = m_pApp->Graph();
    graph.InputUpdate(kSpectrum, at.x(), at.y(), 0, 1, 1, 0);
    // The focus is read after the press has been handed to the graph. A press on the preamp text
    // posts its checked state to the main frame as 1 or 0.
    if (graph.GetFocusedTextIndex(kSpectrum) == kTextPreAmp && m_pMainFrame != nullptr) {
        std::int32_t checked = 0;
        graph.GetCustomTextChecked(kSpectrum, kTextPreAmp, &checked);
        qrplat::PostMessage(m_pMainFrame->Handle(), WM_PREAMP_TEXT_CLICK, checked == dravin::kGraphTrue ? 1 : 0, 0);
    }
    QWidget::mousePressEvent(e);
}

void CDumpSpectrumDialog::mouseMoveEvent(QMouseEvent* e) {
    if (GraphExists()) {
        const QPoint at = e->position().toPoint();
        const int left = (e->buttons() & Qt::LeftButton) ? 1 : 0;
        m_pApp->Graph().InputUpdate(kSpectrum, at.x(), at.y(), 0, 0, left, 1);
    }
    QWidget::mouseMoveEvent(e);
}

void CDumpSpectrumDialog::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && GraphExists()) {
        const QPoint at = e->position().toPoint();
        m_pApp->Graph().InputUpdate(kSpectrum, at.x(), at.y(), 0, 0, 0, 0);
    }
    QWidget::mouseReleaseEvent(e);
}

void CDumpSpectrumDialog::mouseDoubleClickEvent(QMouseEvent* e) {
    // A double click is Enter on the focused text, whatever is focused.
    if (e->button() == Qt::LeftButton && m_pMainFrame != nullptr) {
        const int index = m_pApp->Graph().GetFocusedTextIndex(kSpectrum);
        // The index goes through the signed LPARAM first, so an index of -1 arrives as an all-ones
        // WPARAM. The Enter key code rides in lParam.
        qrplat::PostMessage(m_pMainFrame->Handle(), SecondGeneration() ? WM_SPECTRUM_TEXT_EDIT2 : WM_SPECTRUM_TEXT_EDIT,
                            static_cast<qrplat::WPARAM>(static_cast<qrplat::LPARAM>(index)), kEnterKey);
    }
    QWidget::mouseDoubleClickEvent(e);
}

// Every path returns true, so the wheel event counts as handled even when nothing changes.
bool CDumpSpectrumDialog::OnMouseWheelEdit(int, int zDelta, int x, int y) {
    // No vertical turn (a sideways swipe, a tilt wheel, the end of a kinetic scroll) is
    // no step: it would otherwise count as one up.
    if (zDelta == 0 || !GraphExists()) return true;
    const CDravinGraphBinding& graph = m_pApp->Graph();
    const qr::_QrCtrlCtx_t& c = *m_pApp->m_pCtrlCtx;
    if (c.SpectrumMode == kMode3D) {
        // The waterfall turns with the wheel; no setting changes.
        graph.InputUpdate(kSpectrum, x, y, zDelta / kWheelNotch, 0, 0, 0);
        return true;
    }
    const int index = graph.GetFocusedTextIndex(kSpectrum);
    // Any other focused text, or none, leaves the wheel with no effect.
    if (index != kTextYMin && index != kTextYMax && index != kTextCentre && index != kTextYCentre &&
        index != kTextLevel) {
        return true;
    }
    if (SecondGeneration()) {
        // The stepping routine is chosen by unit generation and gets the current record/play mode.
        StepFocusedValue2(c.RecordPlayMode.load(), index, zDelta);
    } else {
        StepFocusedValue(c.RecordPlayMode.load(), index, zDelta);
    }
    return true;
}

// --- timers

void CDumpSpectrumDialog::StartTimer(int id, int ms) {
    // The map entry is created null on first use, so each id gets one timer, parented to the
    // dialog and deleted with it.
    QTimer*& timer = m_Timers[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    // Restarting on every call means a burst of edits sends once, after the last.
    timer->start(ms);  // a running timer starts over
}

bool CDumpSpectrumDialog::IsTimerRunning(int id) const {
    auto it = m_Timers.find(id);
    // An id never started reports false.
    return it != m_Timers.end() && it->second->isActive();
}

int CDumpSpectrumDialog::TimerInterval(int id) const {
    auto it = m_Timers.find(id);
    return it != m_Timers.end() ? it->second->interval() : 0;
}

int CDumpSpectrumDialog::PlaybackDelay() const {
    // The delay is read from the live record: kQuietPlaybackMs while RecordPlayBack is 1, kQuietMs
    // otherwise.
    return m_pApp->Link().CopyDevStatus().RecordPlayBack == 1 ? kQuietPlaybackMs : kQuietMs;
}

void CDumpSpectrumDialog::OnTimer(int id) {
    // The timer is stopped before the send runs, so IsTimerRunning reports false for it from
    // inside the send.
    if (auto it = m_Timers.find(id); it != m_Timers.end()) it->second->stop();
    switch (id) {
        // Ids 1 to 4 send first-generation commands and 5 to 8 second-generation ones. The pairs
        // 1/5, 2/6, 3/7 and 4/8 cover record frequency, play frequency, record range and play
        // gain, and 5 also sends the IQ rate. Any other id does nothing.
        case 1: SendTimer1(); break;
        case 2: SendTimer2(); break;
        case 3: SendTimer3(); break;
        case 4: SendTimer4(); break;
        case 5: SendTimer5(); break;
        case 6: SendTimer6(); break;
        case 7: SendTimer7(); break;
        case 8: SendTimer8(); break;
        default: break;
    }
}

namespace {

void SendU32(CQuorelExApp& app, std::uint32_t cmd, std::uint32_t value, qrplat::WndHandle reply) {
    std::uint8_t payload[4];
    // The value goes out as four little-endian bytes under RW_REQUEST.
    qr::PutLE32(payload, value);
    app.SendCmdAndPersist(cmd, qr::RW_REQUEST, sizeof payload, payload, reply);
}

void SendI16(CQuorelExApp& app, std::uint32_t cmd, std::int16_t value, qrplat::WndHandle reply) {
    std::uint8_t payload[2];
    // The signed value is sent as its 16-bit pattern: -1 goes out as FF FF.
    qr::PutLE16(payload, static_cast<std::uint16_t>(value));
    app.SendCmdAndPersist(cmd, qr::RW_REQUEST, sizeof payload, payload, reply);
}

// Copies one field of the working copy into the live record, in one step under the
// record's lock; false when the two were already equal.
template <class Field>
bool TakeIntoLive(qr::CQuorelMFC& link, const qr::DeviceStatus_t& working, Field qr::DeviceStatus_t::*field) {
    return link.EditDevStatus([&](qr::DeviceStatus_t& live) {
        if (live.*field == working.*field) return false;
        live.*field = working.*field;
        return true;
    });
}

}  // namespace

void CDumpSpectrumDialog::PostResetAxis() {
    // The reset goes to the link's main window handle, not through m_pMainFrame.
    qrplat::PostMessage(m_pApp->Link().GetMainWndHandle(), WM_RESET_SPECTRUM_AXIS, 0, 0);
}

void CDumpSpectrumDialog::ReloadCapture() {
    if (m_pMainFrame != nullptr && m_pMainFrame->SettingPages() != nullptr)
        m_pMainFrame->SettingPages()->ReloadCaptureValues();
}

void CDumpSpectrumDialog::ReloadPlay() {
    if (m_pMainFrame != nullptr && m_pMainFrame->SettingPages() != nullptr)
        m_pMainFrame->SettingPages()->ReloadPlayValues();
}

void CDumpSpectrumDialog::SendTimer1() {
    // An unchanged field sends nothing; otherwise the live record already holds the new value
    // before the command goes out.
    if (!TakeIntoLive(m_pApp->Link(), m_DevStatus, &qr::DeviceStatus_t::RecordFreq)) return;
    SendU32(*m_pApp, qr::CMD_RECORD_FREQ, m_DevStatus.RecordFreq, Handle());
    PostResetAxis();
    // A frequency change also resets the spectrum axis; range and gain changes only reload their
    // settings page.
    ReloadCapture();
}

void CDumpSpectrumDialog::SendTimer2() {
    if (!TakeIntoLive(m_pApp->Link(), m_DevStatus, &qr::DeviceStatus_t::PlayFreq)) return;
    SendU32(*m_pApp, qr::CMD_PLAY_FREQ, m_DevStatus.PlayFreq, Handle());
    PostResetAxis();
    ReloadPlay();
}

void CDumpSpectrumDialog::SendTimer3() {
    if (!TakeIntoLive(m_pApp->Link(), m_DevStatus, &qr::DeviceStatus_t::RecordRange)) return;
    SendI16(*m_pApp, qr::CMD_RECORD_RANGE, m_DevStatus.RecordRange, Handle());
    ReloadCapture();
}

void CDumpSpectrumDialog::SendTimer4() {
    if (!TakeIntoLive(m_pApp->Link(), m_DevStatus, &qr::DeviceStatus_t::PlayGain)) return;
    SendI16(*m_pApp, qr::CMD_PLAY_GAIN, m_DevStatus.PlayGain, Handle());
    ReloadPlay();
}

void CDumpSpectrumDialog::SendTimer5() {
    qr::_QrCtrlCtx_t& c = *m_pApp->m_pCtrlCtx;
    qr::CQuorelMFC& link = m_pApp->Link();
    // Cmd2Base offsets both second-generation record commands here and the range command of
    // SendTimer7. The play commands of SendTimer6 and SendTimer8 take no offset.
    const auto base = static_cast<std::uint32_t>(c.Cmd2Base);
    // Frequency and rate are compared and sent each on its own.
    if (TakeIntoLive(link, m_DevStatus, &qr::DeviceStatus_t::RecordFreq)) {
        SendU32(*m_pApp, qr::CMD2_FREQ + base, m_DevStatus.RecordFreq, Handle());
        PostResetAxis();
        ReloadCapture();
    }
    if (TakeIntoLive(link, m_DevStatus, &qr::DeviceStatus_t::IQRate)) {
        SendU32(*m_pApp, qr::CMD2_IQ_RATE + base, m_DevStatus.IQRate, Handle());
        ReloadCapture();
        UpdateIQGraphScale(*m_pApp, qr::MODE_CAPTURE);
        // The whole working copy is then replaced from the live record, dropping any other edits
        // not yet taken. The refreshed resolution bandwidth is then handed to the link.
        m_DevStatus = link.CopyDevStatus();
        link.UI_MFC_ResBW(static_cast<std::int32_t>(m_DevStatus.ViewerResBW));
    }
}

void CDumpSpectrumDialog::SendTimer6() {
    if (!TakeIntoLive(m_pApp->Link(), m_DevStatus, &qr::DeviceStatus_t::PlayFreq)) return;
    SendU32(*m_pApp, qr::CMD2_PLAY_FREQ, m_DevStatus.PlayFreq, Handle());
    PostResetAxis();
    ReloadPlay();
}

void CDumpSpectrumDialog::SendTimer7() {
    qr::_QrCtrlCtx_t& c = *m_pApp->m_pCtrlCtx;
    if (!TakeIntoLive(m_pApp->Link(), m_DevStatus, &qr::DeviceStatus_t::RecordRange)) return;
    SendI16(*m_pApp, qr::CMD2_RANGE + static_cast<std::uint32_t>(c.Cmd2Base), m_DevStatus.RecordRange, Handle());
    ReloadCapture();
}

void CDumpSpectrumDialog::SendTimer8() {
    if (!TakeIntoLive(m_pApp->Link(), m_DevStatus, &qr::DeviceStatus_t::PlayGain)) return;
    SendI16(*m_pApp, qr::CMD2_PLAY_GAIN, m_DevStatus.PlayGain, Handle());
    ReloadPlay();
}

// --- marker menu

void CDumpSpectrumDialog::ShowMarkerMenu(const QPoint& at) {
    struct Item {
        qrplat::UINT id;
        const char* text;
    };
    // Each action carries its command id as data, in this menu order.
    static constexpr Item kItems[] = {{ID_PEAK_SEARCH, "Peak Search"}, {ID_MARKER1, "Marker 1"},
                                      {ID_MARKER2, "Marker 2"},        {ID_MARKER3, "Marker 3"},
                                      {ID_MARKER4, "Marker 4"},        {ID_HOLD_MAX, "Hold Max"},
                                      {ID_HOLD_MIN, "Hold Min"},       {ID_CLEAR_HOLD, "Clear Hold"}};
    QMenu menu(QStringLiteral("Marker"), this);
    for (const Item& item : kItems) menu.addAction(QString::fromLatin1(item.text))->setData(item.id);
    // A dismissed menu returns no action, and nothing runs.
    if (QAction* chosen = menu.exec(mapToGlobal(at))) OnMarkerCommand(chosen->data().toUInt());
}

void CDumpSpectrumDialog::OnMarker(int k) {
    qr::_QrCtrlCtx_t& c = *m_pApp->m_pCtrlCtx;
    qr::CQuorelMFC& link = m_pApp->Link();
    if (GraphExists()) {
        const CDravinGraphBinding& graph = m_pApp->Graph();
        graph.SetMode(kSpectrum, kModeMarker);
        c.SpectrumMode = kModeMarker;
        // The texts from the first marker to first plus the current count, capped at the last, are
        // made visible. The count used is the one before this call stores k - 1, so an old count
        // of 1 shows two texts.
        const int last = std::min(kTextMarkerFirst + link.GetMarkerCounts(), kTextMarkerLast);
        for (int t = kTextMarkerFirst; t <= last; ++t) graph.SetCustomTextVisible(kSpectrum, t, dravin::kGraphTrue);
    }
    // The count stored is k - 1 in the link, the app and the setting pages, so Marker 1 stores 0
    // and Marker 4 stores 3.
    link.SetMarkerCounts(k - 1);
    m_pApp->SetSpectrumMarkerCount(k - 1);
    if (m_pMainFrame != nullptr && m_pMainFrame->SettingPages() != nullptr)
        m_pMainFrame->SettingPages()->SetMarkerCount(k - 1);
}

void CDumpSpectrumDialog::ToggleHold(bool maxHold) {
    const qr::_QrCtrlCtx_t& c = *m_pApp->m_pCtrlCtx;
    // Full band is read from the live SystemMode on second-generation units and from the
    // record/play mode on first-generation ones.
    const bool fullBand =
        SecondGeneration() ? m_pApp->Link().CopyDevStatus().SystemMode == kGen2FullBand
                           : c.RecordPlayMode.load() == qr::MODE_FULLBAND;
    ChangeDataInfo(
        [&](GraphDataInfo_t& d) {
            std::int32_t& flag = maxHold ? d.nMaxHold : d.nMinHold;
            // In full band the hold is forced off. Otherwise it toggles, with any value other than
            // false turning to false.
            flag = fullBand ? dravin::kGraphFalse
                            : (flag == dravin::kGraphFalse ? dravin::kGraphTrue : dravin::kGraphFalse);
        },
        false);
}

void CDumpSpectrumDialog::OnMarkerCommand(qrplat::UINT id) {
    switch (id) {
        case ID_PEAK_SEARCH:
            OnMarker(1);
            // Peak search is marker 1 followed by setting the control context's PeakSearch flag.
            m_pApp->m_pCtrlCtx->PeakSearch = 1;
            break;
        case ID_MARKER1: OnMarker(1); break;
        case ID_MARKER2: OnMarker(2); break;
        case ID_MARKER3: OnMarker(3); break;
        case ID_MARKER4: OnMarker(kMaxMarkers); break;
        case ID_HOLD_MAX: ToggleHold(true); break;
        case ID_HOLD_MIN: ToggleHold(false); break;
        case ID_CLEAR_HOLD:
            // Without the graph, clearing the hold does nothing.
            if (GraphExists()) m_pApp->Graph().MinMaxHoldInit(kSpectrum, 0);
            break;
        default: break;
    }
}

}  // namespace qrex
