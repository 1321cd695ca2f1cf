/*
 * Runs the modal RF trigger recording dialog. Run first calls InitTriggerDialog, which saves the
 * device trigger, graph, resolution-bandwidth and averaging settings into m_Saved. It then turns
 * the system trigger off, puts the spectrum graph in band-power mode with zero resolution
 * bandwidth and fixed averaging, and resets every control. Record presses drive m_nState from
 * BBREC_IDLE to BBREC_START_SENT to BBREC_RECORDING to BBREC_STOP_SENT. Device messages, delivered
 * through the handlers RegisterMessages attaches to m_pTarget, move the state on and refresh the
 * ring list, the record bar and the trigger labels. Each QTimer in m_Timers reports to OnTimer by
 * id, and OnClose stops recording and restores the trigger enables before ending the dialog.
 */
#include "event/CDialogInfiniteRecord.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "CComboListCtrl.h"
#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "IPrompter.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "SettingKeys.h"
#include "settings/CSpinButtons.h"
#include "ShellIds.h"
#include "event/EventLogText.h"
#include "event/EventRecMessages.h"
#include "event/RecordBarAccess.h"

namespace qrrec {
namespace {

constexpr int kSpectrumGraph = 0;
// InitTriggerDialog sets the spectrum graph to 2D first and then to band power, both on graph 0.
constexpr std::int32_t kGraphMode2D = 0;
constexpr std::int32_t kGraphModeBandPower = 3;
// Averaging forced while the dialog is open: type 1 with a count of 10, written to both the
// control context and the link.
constexpr std::int32_t kAverageType = 1;
constexpr std::int32_t kAverageCount = 10;
// The only WM_RECORD_STATE wParam values the handler acts on; any other value is ignored.
constexpr qrplat::WPARAM kRecordStarted = 1;
constexpr qrplat::WPARAM kRecordStopped = 3;

// Builds the confirmation text shown before a start, naming the bbr_record and bbr_event file
// patterns under QuorelData\Record on the given drive letter.
QString RemovalText(QChar drive) {
    const QString line = QStringLiteral("\n%1:\\QuorelData\\Record\\%2_*.*\n");
    return QStringLiteral("\nCaution!!\n") + line.arg(drive, QStringLiteral("bbr_record")) +
           line.arg(drive, QStringLiteral("bbr_event")) + QStringLiteral("\nRemoved.\n\nOk?\n");
}

}  // namespace

CDialogInfiniteRecord::CDialogInfiniteRecord(qrex::CQuorelExApp& app, QWidget* parent)
    : QDialog(parent), m_App(app) {
    setWindowTitle(QStringLiteral("RF Trigger Recording"));
    setModal(true);
    // Must exist before RegisterMessages attaches handlers to it and before any Handle() call,
    // because Handle() dereferences it.
    m_pTarget = std::make_unique<qrex::CQtMessageTarget>();
    BuildControls();
    RegisterMessages();
}

CDialogInfiniteRecord::~CDialogInfiniteRecord() {
    qr::CQuorelMFC& link = m_App.Link();
    // Clears the link's RF trigger window only while it still points at this dialog, so a handle
    // another window set is left alone.
    if (link.GetRFTriggerWindowHandle() == Handle()) link.SetRFTriggerWindowHandle(qrplat::kNullWnd);
}

// Messages are addressed to the message target's handle, not to the QWidget, so every reply window
// this dialog hands out is this value.
qrplat::WndHandle CDialogInfiniteRecord::Handle() const { return m_pTarget->Handle(); }

void CDialogInfiniteRecord::BuildControls() {
    auto* grid = new QGridLayout(this);
    m_listRing = new qrex::CComboListCtrl(this);
    m_listRing->SetDlgCtrlID(IDC_RING_LIST);
    m_listRing->setColumnCount(3);
    m_listRing->setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("File List"), QStringLiteral("State")});
    m_listRing->setColumnWidth(0, 40);
    m_listRing->setColumnWidth(1, 200);
    m_listRing->setColumnWidth(2, 200);
    m_listRing->verticalHeader()->hide();
    m_listRing->setShowGrid(true);
    m_listRing->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listRing->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listRing->setMinimumSize(460, 260);
    // The ring list takes column 0 across three grid rows; the Record and Trigger boxes sit beside
    // it in rows 0 and 1.
    grid->addWidget(m_listRing, 0, 0, 3, 1);

    auto* rec = new QGroupBox(QStringLiteral("Record"), this);
    auto* rg = new QGridLayout(rec);
    m_cmbUnitTime = new QComboBox(rec);
    m_cmbKeepUnits = new QComboBox(rec);
    m_btnRecord = new QPushButton(QStringLiteral("Record Start"), rec);
    m_btnSendEvent = new QPushButton(QStringLiteral("Send Event"), rec);
    rg->addWidget(new QLabel(QStringLiteral("Record Time Per Unit"), rec), 0, 0);
    rg->addWidget(m_cmbUnitTime, 0, 1);
    rg->addWidget(new QLabel(QStringLiteral("Keeping Unit After Event"), rec), 1, 0);
    rg->addWidget(m_cmbKeepUnits, 1, 1);
    rg->addWidget(m_btnRecord, 2, 0);
    rg->addWidget(m_btnSendEvent, 2, 1);
    m_lblEventStatus = new QLabel(rec);
    m_lblEventStatus->setWordWrap(true);
    rg->addWidget(m_lblEventStatus, 3, 0, 1, 2);
    grid->addWidget(rec, 0, 1);

    auto* trig = new QGroupBox(QStringLiteral("Trigger"), this);
    auto* tg = new QGridLayout(trig);
    m_chkMask = new QCheckBox(QStringLiteral("Mask"), trig);
    m_cmbStandard = new QComboBox(trig);
    m_cmbMaskBW = new QComboBox(trig);
    // The up-down pair shows no value of its own: each press moves the mask by 1 dB.
    auto* shiftBox = new QWidget(trig);
    auto* shiftRow = new QHBoxLayout(shiftBox);
    shiftRow->setContentsMargins(0, 0, 0, 0);
    m_pMaskShift = new qrex::CSpinButtons(shiftBox);
    m_pMaskShift->setToolTip(QStringLiteral("Mask Up-Down"));
    shiftRow->addWidget(m_pMaskShift);
    shiftRow->addWidget(new QLabel(QStringLiteral("Mask Up-Down"), shiftBox));
    m_lblMaskHit = new QLabel(trig);
    m_chkBWPower = new QCheckBox(QStringLiteral("BW Power(dBm)"), trig);
    m_editWidth = new QLineEdit(trig);
    m_editMax = new QLineEdit(trig);
    m_editCurr = new QLineEdit(trig);
    m_editCurr->setReadOnly(true);
    m_editMin = new QLineEdit(trig);
    m_lblPowerHit = new QLabel(trig);
    for (QLabel* l : {m_lblMaskHit, m_lblPowerHit}) l->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
    tg->addWidget(m_chkMask, 0, 0);
    tg->addWidget(m_cmbStandard, 0, 1);
    tg->addWidget(m_cmbMaskBW, 1, 1);
    tg->addWidget(shiftBox, 1, 2);
    tg->addWidget(m_lblMaskHit, 1, 0);
    tg->addWidget(m_chkBWPower, 2, 0, 1, 2);
    tg->addWidget(new QLabel(QStringLiteral("BW(MHz)"), trig), 3, 0);
    tg->addWidget(m_editWidth, 3, 1);
    tg->addWidget(new QLabel(QStringLiteral("Max"), trig), 4, 0);
    tg->addWidget(m_editMax, 4, 1);
    tg->addWidget(new QLabel(QStringLiteral("Curr"), trig), 5, 0);
    tg->addWidget(m_editCurr, 5, 1);
    tg->addWidget(new QLabel(QStringLiteral("Min"), trig), 6, 0);
    tg->addWidget(m_editMin, 6, 1);
    tg->addWidget(m_lblPowerHit, 7, 0, 1, 2);
    grid->addWidget(trig, 1, 1);

    for (QPushButton* b : {m_btnRecord, m_btnSendEvent}) b->setAutoDefault(false);
    connect(m_btnRecord, &QPushButton::clicked, this, [this] { OnRecord(); });
    connect(m_btnSendEvent, &QPushButton::clicked, this, [this] { OnSendEvent(); });
    // Index 1 ("2 min") gives 120 seconds and any other index 60. These values reach the device
    // through Param() when Record Start is pressed.
    connect(m_cmbUnitTime, &QComboBox::activated, this, [this](int i) { m_nUnitSeconds = i == 1 ? 120 : 60; });
    // Index 1 ("5 EA") keeps 5 units after an event and any other index 3.
    connect(m_cmbKeepUnits, &QComboBox::activated, this, [this](int i) { m_nKeepUnits = i == 1 ? 5 : 3; });
    // The Mask box shows or hides the mask overlay, enables the mask bandwidth and shift controls
    // with it, and writes the enable to the link.
    connect(m_chkMask, &QCheckBox::clicked, this, [this](bool on) {
        ShowMask(on);
        m_cmbMaskBW->setEnabled(on);
        m_pMaskShift->setEnabled(on);
        m_App.Link().SetRFTriggerMaskEnb(on ? 1 : 0);
    });
    connect(m_chkBWPower, &QCheckBox::clicked, this, [this](bool on) {
        ShowBandPower(on);
        m_App.Link().SetRFTriggerBWPowerEnb(on ? 1 : 0);
    });
    connect(m_cmbStandard, &QComboBox::activated, this, [this](int i) { OnStandardSelected(i); });
    connect(m_cmbMaskBW, &QComboBox::activated, this, [this](int i) { OnMaskBWSelected(i); });
    // The up arrow raises the mask: a negative position change.
    connect(m_pMaskShift, &qrex::CSpinButtons::stepped, this, [this](int direction) { ShiftMask(-direction); });
    // Finishing an edit starts a single-shot apply timer rather than applying at once; a restart
    // within kFieldApplyMs pushes the apply back.
    connect(m_editWidth, &QLineEdit::editingFinished, this, [this] { StartTimer(kTimerWidth, kFieldApplyMs); });
    connect(m_editMax, &QLineEdit::editingFinished, this, [this] { StartTimer(kTimerMax, kFieldApplyMs); });
    connect(m_editMin, &QLineEdit::editingFinished, this, [this] { StartTimer(kTimerMin, kFieldApplyMs); });
    // The filter catches Enter in the three editable fields; see eventFilter.
    for (QWidget* w : std::initializer_list<QWidget*>{m_editWidth, m_editMax, m_editMin}) w->installEventFilter(this);

    // One timer per id, each routed to OnTimer. All are single-shot except kTimerEventEnd, which
    // repeats until stopped.
    for (int id : {kTimerMaskHit, kTimerPowerHit, kTimerInitial, kTimerWidth, kTimerMax, kTimerMin, kTimerEventEnd}) {
        auto* t = new QTimer(this);
        t->setSingleShot(id != kTimerEventEnd);
        connect(t, &QTimer::timeout, this, [this, id] { OnTimer(id); });
        m_Timers[id] = t;
    }
}

void CDialogInfiniteRecord::RegisterMessages() {
    qrex::CQtMessageTarget& t = *m_pTarget;
    // Wraps each handler so it returns LRESULT 0. The outer lambda holds t by reference and is
    // only used while this method runs.
    auto on = [&t](qrplat::UINT msg, std::function<void(qrplat::WPARAM, qrplat::LPARAM)> f) {
        t.On(msg, [f = std::move(f)](qrplat::WPARAM w, qrplat::LPARAM l) {
            f(w, l);
            return qrplat::LRESULT{0};
        });
    };
    // A start or stop updates the record bar at once, then posts the dialog-side message, whose
    // handler below switches m_nState and the controls.
    on(qr::WM_RECORD_STATE, [this](qrplat::WPARAM w, qrplat::LPARAM) {
        if (w == kRecordStarted) {
            ShowRecordBarRecording(m_App);
            qrplat::PostMessage(Handle(), WM_BBREC_STARTED, 0, 0);
        } else if (w == kRecordStopped) {
            ShowRecordBarIdle(m_App);
            qrplat::PostMessage(Handle(), WM_BBREC_STOPPED, 0, 0);
        }
    });
    on(qr::WM_RECORD_NAME_REPLY, [this](qrplat::WPARAM w, qrplat::LPARAM l) {
        // lParam carries a pointer to a std::string only for RW_RECORD_NAME_TEXT; a zero lParam is
        // ignored.
        if (w == qr::RW_RECORD_NAME_TEXT && l != 0) {
            SetRecordBarName(m_App, QString::fromStdString(*reinterpret_cast<const std::string*>(l)));
        }
    });
    on(qr::WM_BBREC_RING_STATUS, [this](qrplat::WPARAM, qrplat::LPARAM) { ShowRingStatus(ReadBBRecRing(*m_App.m_pUpdateCtx)); });
    // A saved event marks its ring entry, mirrors the ring into the list, then clears the link's
    // event-processing flag.
    on(qr::WM_BBREC_EVENT_SAVED, [this](qrplat::WPARAM, qrplat::LPARAM) {
        m_Ring.MarkSaved(ReadBBRecEvent(*m_App.m_pUpdateCtx));
        MirrorRows();
        m_App.Link().SetRFTriggerEventProcessing(0);
    });
    on(qr::WM_BBREC_EVENT_END, [this](qrplat::WPARAM, qrplat::LPARAM) { OnEventEnd(); });
    on(qrex::WM_RFTRIGGER_POWER, [this](qrplat::WPARAM, qrplat::LPARAM) {
        m_editCurr->setText(QString::fromStdString(FormatOneDecimal(m_App.Link().GetRFTriggerBWPowerCurr())));
    });
    // Shows "Triggered" until the kTimerMaskHit timer fires. Mask types 1 to 5 pass through as the
    // event type and anything else becomes 0, so type 7 is sent as 0. The event needs the current
    // unit row to read "Recording".
    on(qrex::WM_RFTRIGGER_MASK_HIT, [this](qrplat::WPARAM, qrplat::LPARAM) {
        m_lblMaskHit->setText(QStringLiteral("Triggered"));
        StartTimer(kTimerMaskHit, kTriggeredShowMs);
        const std::int32_t type = m_App.Link().GetRFTriggerModulatorMaskType();
        TryEvent(type >= 1 && type <= 5 ? static_cast<std::uint32_t>(type) : 0, m_App.m_pUpdateCtx->RFHit, true);
    });
    on(qrex::WM_RFTRIGGER_REPLANNED, [this](qrplat::WPARAM, qrplat::LPARAM) { OnFftReplanned(); });
    // A band-power hit goes through the same path, with BBREC_EVENT_BAND_POWER as the type.
    on(qrex::WM_RFTRIGGER_POWER_HIT, [this](qrplat::WPARAM, qrplat::LPARAM) {
        m_lblPowerHit->setText(QStringLiteral("Triggered"));
        StartTimer(kTimerPowerHit, kTriggeredShowMs);
        TryEvent(BBREC_EVENT_BAND_POWER, m_App.m_pUpdateCtx->RFHit, true);
    });
    // While recording, the setting controls are locked and Send Event is enabled.
    on(WM_BBREC_STARTED, [this](qrplat::WPARAM, qrplat::LPARAM) {
        m_nState = BBREC_RECORDING;
        SetSettingControls(false);
        m_btnSendEvent->setEnabled(true);
        m_btnRecord->setText(QStringLiteral("Record Stop"));
        m_App.Link().SetRFTriggerEventProcessing(0);
    });
    // Sends the generation's record-end command, returns to idle and unlocks the settings. The
    // Standard combo stays disabled, as it is after InitTriggerDialog.
    on(WM_BBREC_STOPPED, [this](qrplat::WPARAM, qrplat::LPARAM) {
        SendCmd(m_App.IsSecondGeneration() ? qr::CMD2_RECORD_END : qr::CMD_RECORD_END);
        m_nState = BBREC_IDLE;
        SetSettingControls(true);
        m_btnSendEvent->setEnabled(false);
        m_cmbStandard->setEnabled(false);
        m_btnRecord->setText(QStringLiteral("Record Start"));
    });
}

QWidget* CDialogInfiniteRecord::Control(int id) const {
    // Maps a control id to its widget; an unknown id gives nullptr.
    switch (id) {
    case IDC_RING_LIST: return m_listRing;
    case IDC_UNIT_TIME: return m_cmbUnitTime;
    case IDC_RECORD: return m_btnRecord;
    case IDC_KEEP_UNITS: return m_cmbKeepUnits;
    case IDC_SEND_EVENT: return m_btnSendEvent;
    case IDC_STANDARD: return m_cmbStandard;
    case IDC_BW_MAX: return m_editMax;
    case IDC_BW_CURR: return m_editCurr;
    case IDC_BW_MIN: return m_editMin;
    case IDC_BW_WIDTH: return m_editWidth;
    case IDC_MASK_BW: return m_cmbMaskBW;
    case IDC_MASK_SHIFT: return m_pMaskShift;
    case IDC_MASK: return m_chkMask;
    case IDC_BW_POWER: return m_chkBWPower;
    case IDC_MASK_TRIGGERED: return m_lblMaskHit;
    case IDC_POWER_TRIGGERED: return m_lblPowerHit;
    default: return nullptr;
    }
}

void CDialogInfiniteRecord::SetSettingControls(bool enabled) {
    // The Record button, Send Event and the ring list are not in this set, so Record Stop stays
    // usable while the settings are locked.
    for (QWidget* w : std::initializer_list<QWidget*>{m_cmbUnitTime, m_cmbKeepUnits, m_chkMask, m_cmbStandard, m_cmbMaskBW,
                                                      m_pMaskShift, m_chkBWPower, m_editWidth, m_editMax, m_editMin}) {
        w->setEnabled(enabled);
    }
}

int CDialogInfiniteRecord::Run(qrex::RFTriggerSavedSettings& saved) {
    // Reset so OnClose works again when the same dialog object is run a second time.
    m_bClosing = false;
    InitTriggerDialog();
    const int result = exec();
    // Copied out after exec returns, i.e. after OnClose has ended the dialog.
    saved = m_Saved;
    return result;
}

void CDialogInfiniteRecord::InitTriggerDialog() {
    qr::CQuorelMFC& link = m_App.Link();
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    // The enables are saved for OnClose and then both turned off, so neither trigger fires until
    // the user ticks its box.
    m_nSavedMaskEnb = link.GetRFTriggerMaskEnb();
    m_nSavedBWPowerEnb = link.GetRFTriggerBWPowerEnb();
    link.SetRFTriggerMaskEnb(0);
    link.SetRFTriggerBWPowerEnb(0);
    link.SetRFTriggerWindowHandle(Handle());

    const qr::DeviceStatus_t s = link.CopyDevStatus();
    m_Saved.trigger = static_cast<std::int32_t>(s.SystemTrigger);
    m_Saved.graphMode = c.SpectrumMode;
    m_Saved.resBW = static_cast<std::int32_t>(s.ViewerResBW);
    m_Saved.avrType = c.AvrType.load();
    m_Saved.avrCnt = c.AvrCnt.load();
    // A system trigger of 1 is cleared in the device status, and a 4-byte zero payload is sent and
    // persisted, with the reply going to the main window.
    if (m_Saved.trigger == 1) {
        m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::SystemTrigger, 0);
        std::uint8_t off[4] = {};
        const std::uint32_t cmd = m_App.IsSecondGeneration() ? qr::CMD2_SYSTEM_TRIGGER : qr::CMD_SYSTEM_TRIGGER;
        m_App.SendCmdAndPersist(cmd, qr::RW_REQUEST, sizeof off, off, m_App.MainWndHandle());
    }
    m_App.SetGraphMode(kSpectrumGraph, kGraphMode2D);
    m_App.SetGraphMode(kSpectrumGraph, kGraphModeBandPower);

    // Resolution bandwidth goes to 0 in four places: the device status field, the persisted
    // setting slot, a 4-byte zero command and the link's UI.
    m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::ViewerResBW, 0);
    m_App.PersistSetting(qrex::SLOT_VIEWER_RES_BW);
    std::uint8_t zero[4] = {};
    SendCmd(qr::CMD_RES_BW, sizeof zero, zero, m_App.MainWndHandle());
    link.UI_MFC_ResBW(0);
    c.AvrType = kAverageType;
    c.AvrCnt = kAverageCount;
    link.SetAverageType(kAverageType, kAverageCount);
    if (qrex::CMainFrame* frame = m_App.MainFrame()) frame->RefreshSettingPages();

    // The defaults of 60 seconds and 3 units match index 0 of the two combos filled below.
    m_nState = BBREC_IDLE;
    m_nUnitSeconds = 60;
    m_nKeepUnits = 3;
    m_cmbUnitTime->clear();
    m_cmbUnitTime->addItems({QStringLiteral("1 min"), QStringLiteral("2 min")});
    m_cmbKeepUnits->clear();
    m_cmbKeepUnits->addItems({QStringLiteral("3 EA"), QStringLiteral("5 EA")});
    m_cmbUnitTime->setCurrentIndex(0);
    m_cmbKeepUnits->setCurrentIndex(0);
    m_Ring.ShowRingStatus({kBBRecNone, kBBRecNone, kBBRecNone});
    MirrorRows();

    SetSettingControls(true);
    m_btnSendEvent->setEnabled(false);
    m_btnRecord->setText(QStringLiteral("Record Start"));
    m_cmbStandard->setEnabled(false);
    const std::int32_t type = link.GetRFTriggerModulatorMaskType();
    // Only mask types from ATSC to DTMB are kept; anything else selects 0, the "UNKNOWN" item. The
    // combo index is used as the mask type value directly.
    m_nStandardSel = type >= qr::MASK_TYPE_ATSC && type <= qr::MASK_TYPE_DTMB ? type : 0;
    const std::int32_t bw = link.GetRFTriggerModulatorMaskBWType();
    // A mask bandwidth is kept only for DVB-T with bw in the 6 to 8 MHz range, stored as bw - 1 as
    // the combo index; otherwise the index is 0.
    m_nMaskBWSel = m_nStandardSel == qr::MASK_TYPE_DVBT && bw >= qr::MASK_BW_6MHZ && bw <= qr::MASK_BW_8MHZ ? bw - 1 : 0;

    ShowMask(false);
    m_cmbMaskBW->setEnabled(false);
    m_pMaskShift->setEnabled(false);
    ShowBandPower(false);
    m_cmbStandard->clear();
    m_cmbStandard->addItems({QStringLiteral("UNKNOWN"), QStringLiteral("ATSC"), QStringLiteral("DVB-T"),
                             QStringLiteral("DVB-C"), QStringLiteral("ISDBT"), QStringLiteral("DTMB")});
    m_cmbStandard->setCurrentIndex(m_nStandardSel);
    FillMaskBWCombo();

    // The link holds the width in Hz and the field shows MHz, so 8000000 is shown as 8 MHz.
    m_editWidth->setText(QString::fromStdString(FormatOneDecimal(link.GetRFTriggerBandPowerBW() / 1e6)));
    m_editMax->setText(QString::fromStdString(FormatOneDecimal(link.GetRFTriggerBWPowerMax())));
    m_editCurr->setText(QString::fromStdString(FormatOneDecimal(link.GetRFTriggerBWPowerCurr())));
    m_editMin->setText(QString::fromStdString(FormatOneDecimal(link.GetRFTriggerBWPowerMin())));
    m_lblMaskHit->clear();
    m_lblPowerHit->clear();
    m_lblEventStatus->clear();
    // Starts a single-shot kTimerInitial after kInitialDelayMs.
    StartTimer(kTimerInitial, kInitialDelayMs);
}

void CDialogInfiniteRecord::FillMaskBWCombo() {
    m_cmbMaskBW->clear();
    // DVB-T is the only standard with a choice of mask bandwidths; every other standard gets a
    // single "UnKnown" item.
    if (m_nStandardSel == qr::MASK_TYPE_DVBT) {
        m_cmbMaskBW->addItems({QStringLiteral("5MHz"), QStringLiteral("6MHz"), QStringLiteral("7MHz"), QStringLiteral("8MHz")});
    } else {
        m_cmbMaskBW->addItem(QStringLiteral("UnKnown"));
    }
    // A stored selection the combo does not have falls back to its first item.
    m_nMaskBWSel = std::clamp(m_nMaskBWSel, 0, m_cmbMaskBW->count() - 1);
    m_cmbMaskBW->setCurrentIndex(m_nMaskBWSel);
}

void CDialogInfiniteRecord::OnRecord() {
    if (m_nState == BBREC_IDLE) {
        // The drive letter is offset from 'A' by RecordDrive, so RecordDrive 3 gives 'D'.
        const QChar drive(static_cast<char16_t>(u'A' + m_App.Link().CopyDevStatus().RecordDrive));
        const QString text = RemovalText(drive);
        qrex::IPrompter& p = m_App.Prompter();
        // Both prompts must return Yes; either No leaves the state idle and sends nothing.
        if (p.MessageBox(text, qrex::IPrompter::Icon::Question, qrex::IPrompter::Buttons::YesNo, this) !=
            qrex::IPrompter::IDYES) {
            return;
        }
        if (p.MessageBox(text + QStringLiteral("\nAgain Ok?\n"), qrex::IPrompter::Icon::Question,
                         qrex::IPrompter::Buttons::YesNo, this) != qrex::IPrompter::IDYES) {
            return;
        }
        ShowRingStatus({kBBRecNone, kBBRecNone, kBBRecNone});
        m_lblEventStatus->clear();
        m_nState = BBREC_START_SENT;
        // Name replies for CMD_RECORD_NAME are routed to this dialog, which forwards them to the
        // record bar in the WM_RECORD_NAME_REPLY handler.
        m_App.Link().QrSetWindowHandleFromCmd(qr::CMD_RECORD_NAME, Handle());
        const auto param = EncodeBBRecParam(Param());
        // The unit seconds and keep count are sent before the start command so the recording uses
        // them.
        SendCmd(qr::CMD_BBREC_PARAM, param.size(), param.data());
        SendCmd(m_App.IsSecondGeneration() ? qr::CMD2_BBREC_START : qr::CMD_BBREC_START);
    } else if (m_nState == BBREC_RECORDING) {
        m_nState = BBREC_STOP_SENT;
        SendCmd(m_App.IsSecondGeneration() ? qr::CMD2_BBREC_STOP : qr::CMD_BBREC_STOP);
        m_listRing->clearSelection();
        m_Ring.MarkStopped();
        MirrorRows();
    }
}

unsigned CDialogInfiniteRecord::SendCmd(std::uint32_t cmd, std::size_t length, const void* data, qrplat::WndHandle reply) {
    // kNullWnd means replies come back to this dialog's own handle.
    return m_App.Link().QrAddCmd(cmd, qr::RW_REQUEST, length, data, reply == qrplat::kNullWnd ? Handle() : reply);
}

void CDialogInfiniteRecord::StartTimer(int id, int ms) {
    // An id with no timer is ignored, and start() restarts a timer that is already running.
    if (auto it = m_Timers.find(id); it != m_Timers.end()) it->second->start(ms);
}

bool CDialogInfiniteRecord::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter starts the field's apply timer and is consumed, so it never reaches the dialog's
        // default-button handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_editWidth) StartTimer(kTimerWidth, kFieldApplyMs);
            if (watched == m_editMax) StartTimer(kTimerMax, kFieldApplyMs);
            if (watched == m_editMin) StartTimer(kTimerMin, kFieldApplyMs);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDialogInfiniteRecord::reject() {
    // Escape is swallowed; the close box ends the dialog.
}

void CDialogInfiniteRecord::closeEvent(QCloseEvent* e) {
    // Closing always goes through OnClose and is accepted.
    OnClose();
    e->accept();
}

void CDialogInfiniteRecord::OnClose() {
    // A second call is a no-op until Run resets the flag.
    if (m_bClosing) return;
    m_bClosing = true;
    qr::CQuorelMFC& link = m_App.Link();
    // Only a start in flight or a running recording is stopped. The record-end reply goes to the
    // record bar because this dialog is about to end.
    if (m_nState == BBREC_START_SENT || m_nState == BBREC_RECORDING) {
        const bool second = m_App.IsSecondGeneration();
        SendCmd(second ? qr::CMD2_BBREC_STOP : qr::CMD_BBREC_STOP);
        SendCmd(second ? qr::CMD2_RECORD_END : qr::CMD_RECORD_END, 0, nullptr, RecordBarHandle(m_App));
        ShowRecordBarIdle(m_App);
    }
    // Stopping every timer keeps OnTimer from running after close; a pending event end is dropped
    // with them.
    for (auto& [id, timer] : m_Timers) timer->stop();
    m_bEventEndPending = false;
    m_Ring.Clear();
    MirrorRows();
    ShowMask(false);
    // The trigger enables go back to what they were at opening.
    link.SetRFTriggerMaskEnb(m_nSavedMaskEnb);
    link.SetRFTriggerBWPowerEnb(m_nSavedBWPowerEnb);
    link.SetRFTriggerEventProcessing(0);
    if (link.GetRFTriggerWindowHandle() == Handle()) link.SetRFTriggerWindowHandle(qrplat::kNullWnd);
    // Ends exec() with Accepted whatever the state was.
    done(QDialog::Accepted);
}

}  // namespace qrrec
