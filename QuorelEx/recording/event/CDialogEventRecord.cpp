/*
 * Drives the receiver's event recording from a modal dialog through the states idle, ready, start
 * sent, recording and stop sent. Button handlers send commands through SendCmd, and replies arrive
 * as window messages on the message target's handle, where RegisterMessages routes them to
 * handlers that move m_nEvtState and call UpdateControls. Events from the button, the trigger
 * input, a power hit and UDP all pass through RaiseEvent, which lets one event run at a time using
 * the link's event-processing flag. Edited fields apply after a single-shot timer, and OnClose
 * sends any needed stop, applies and persists settings and releases the trigger window.
 */
#include "event/CDialogEventRecord.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "IPrompter.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "SettingKeys.h"
#include "ShellIds.h"
#include "event/EventLogText.h"
#include "event/EventRecMessages.h"
#include "event/RecordBarAccess.h"
#include "platform/QrUnicode.h"

namespace qrrec {
namespace {

// Record time per file in seconds: combo index i maps to (i + 1) * 60, so index 0 is 60 and index
// 1 is 120.
constexpr std::uint32_t kSecondsStep = 60;
constexpr std::uint32_t kKeepFilesBase = 3;
// Kept files after an event: combo index i maps to 3 + 2 * i, giving 3 or 5 to match the combo
// labels.
constexpr std::uint32_t kKeepFilesStep = 2;
// WPARAM values of WM_RECORD_STATE that OnRecordState acts on; any other value is ignored.
constexpr qrplat::WPARAM kRecordStarted = 1;
constexpr qrplat::WPARAM kRecordStopped = 3;

}  // namespace

CDialogEventRecord::CDialogEventRecord(qrex::CQuorelExApp& app, QWidget* parent) : QDialog(parent), m_App(app) {
    setWindowTitle(QStringLiteral("RF Event Recording"));
    setModal(true);
    // The message target must exist before RegisterMessages and Handle(), which both dereference
    // it.
    m_pTarget = std::make_unique<qrex::CQtMessageTarget>();
    BuildControls();
    RegisterMessages();
}

CDialogEventRecord::~CDialogEventRecord() {
    // Stops the UDP server and closes the log file even when OnClose never ran.
    m_Server.Stop();
    m_LogFile.Close();
}

qrplat::WndHandle CDialogEventRecord::Handle() const { return m_pTarget->Handle(); }

void CDialogEventRecord::BuildControls() {
    auto* grid = new QGridLayout(this);
    auto* params = new QGroupBox(QStringLiteral("Event Record"), this);
    auto* pg = new QGridLayout(params);
    m_cmbRecTime = new QComboBox(params);
    m_cmbKeepFiles = new QComboBox(params);
    m_btnReady = new QPushButton(QStringLiteral("Ready"), params);
    m_btnRecord = new QPushButton(QStringLiteral("Record Start"), params);
    m_btnSendEvent = new QPushButton(QStringLiteral("Send Event"), params);
    pg->addWidget(new QLabel(QStringLiteral("Record Time(Per File) :"), params), 0, 0);
    pg->addWidget(m_cmbRecTime, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("Keeping Files(After Event) :"), params), 1, 0);
    pg->addWidget(m_cmbKeepFiles, 1, 1);
    pg->addWidget(m_btnReady, 2, 0);
    // Ready and Record Start share one cell; UpdateControls shows Ready only while idle and Record
    // Start otherwise, so only one of them is visible.
    pg->addWidget(m_btnRecord, 2, 0);
    pg->addWidget(m_btnSendEvent, 2, 1);
    grid->addWidget(params, 0, 0);

    auto* power = new QGroupBox(QStringLiteral("BW Power Event"), this);
    auto* wg = new QGridLayout(power);
    m_chkBwPower = new QCheckBox(QStringLiteral("Enable BW Power Event"), power);
    m_editMax = new QLineEdit(power);
    m_editCur = new QLineEdit(power);
    m_editCur->setReadOnly(true);
    m_editMin = new QLineEdit(power);
    m_lblTriggered = new QLabel(power);
    m_lblTriggered->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold"));
    wg->addWidget(m_chkBwPower, 0, 0, 1, 2);
    wg->addWidget(new QLabel(QStringLiteral("Max(dBm)"), power), 1, 0);
    wg->addWidget(m_editMax, 1, 1);
    wg->addWidget(new QLabel(QStringLiteral("Curr(dBm)"), power), 2, 0);
    wg->addWidget(m_editCur, 2, 1);
    wg->addWidget(new QLabel(QStringLiteral("Min(dBm)"), power), 3, 0);
    wg->addWidget(m_editMin, 3, 1);
    wg->addWidget(m_lblTriggered, 4, 0, 1, 2);
    grid->addWidget(power, 0, 1);

    m_listLog = new QListWidget(this);
    m_listLog->setMinimumSize(520, 200);
    grid->addWidget(m_listLog, 1, 0, 1, 2);

    m_btnLogPath = new QPushButton(QStringLiteral("Log File Path"), this);
    m_editLogPath = new QLineEdit(this);
    m_editLogPath->setReadOnly(true);
    m_btnUdp = new QPushButton(QStringLiteral("Enable(UDP Event)"), this);
    m_editUdpPort = new QLineEdit(this);
    auto* bottom = new QGridLayout;
    bottom->addWidget(m_btnLogPath, 0, 0);
    bottom->addWidget(m_editLogPath, 0, 1, 1, 3);
    bottom->addWidget(m_btnUdp, 1, 0);
    bottom->addWidget(new QLabel(QStringLiteral("Rx Port :"), this), 1, 1);
    bottom->addWidget(m_editUdpPort, 1, 2);
    grid->addLayout(bottom, 2, 0, 1, 2);

    // With auto-default off, Enter in an edit field presses no button; eventFilter handles Enter
    // instead.
    for (QPushButton* b : {m_btnReady, m_btnRecord, m_btnSendEvent, m_btnLogPath, m_btnUdp}) b->setAutoDefault(false);
    connect(m_btnReady, &QPushButton::clicked, this, [this] { OnReady(); });
    connect(m_btnRecord, &QPushButton::clicked, this, [this] { OnRecordStartStop(); });
    connect(m_btnSendEvent, &QPushButton::clicked, this, [this] { OnSendEvent(); });
    connect(m_btnLogPath, &QPushButton::clicked, this, [this] { OnLogFilePath(); });
    connect(m_btnUdp, &QPushButton::clicked, this, [this] { OnUdpEnable(); });
    // The check box writes the enable flag straight to the link; InitControls blocks this signal
    // while it loads the flag.
    connect(m_chkBwPower, &QCheckBox::toggled, this,
            [this](bool on) { m_App.Link().SetRFTriggerBWPowerEnb(on ? 1 : 0); });
    // activated fires only on a user choice, not on setCurrentIndex in InitControls, so loading
    // the combos leaves the control context untouched.
    connect(m_cmbRecTime, &QComboBox::activated, this, [this](int i) {
        m_nRecTimeSel = i;
        m_App.m_pCtrlCtx->EvtRecTime = static_cast<std::uint32_t>(i) * kSecondsStep + kSecondsStep;
    });
    connect(m_cmbKeepFiles, &QComboBox::activated, this, [this](int i) {
        m_nKeepFilesSel = i;
        m_App.m_pCtrlCtx->EvtKeepFiles = static_cast<std::uint32_t>(i) * kKeepFilesStep + kKeepFilesBase;
    });
    // editingFinished and Enter both restart the same single-shot timer, so one edit is applied
    // once, kFieldApplyMs later, from OnTimer.
    connect(m_editMax, &QLineEdit::editingFinished, this, [this] { StartTimer(kTimerMax, kFieldApplyMs); });
    connect(m_editMin, &QLineEdit::editingFinished, this, [this] { StartTimer(kTimerMin, kFieldApplyMs); });
    connect(m_editUdpPort, &QLineEdit::editingFinished, this, [this] { StartTimer(kTimerPort, kFieldApplyMs); });
    for (QWidget* w : std::initializer_list<QWidget*>{m_editMax, m_editMin, m_editUdpPort}) w->installEventFilter(this);

    // One timer per TimerId is kept in m_Timers; only the retry timer repeats, and the others fire
    // once per start.
    for (int id : {kTimerTriggered, kTimerMax, kTimerMin, kTimerPort, kTimerRetry}) {
        auto* t = new QTimer(this);
        t->setSingleShot(id != kTimerRetry);
        connect(t, &QTimer::timeout, this, [this, id] { OnTimer(id); });
        m_Timers[id] = t;
    }
}

void CDialogEventRecord::RegisterMessages() {
    qrex::CQtMessageTarget& t = *m_pTarget;
    // Replies from the link and messages posted by this dialog arrive on the message target's
    // handle and are dispatched from here.
    t.On(qr::WM_RECORD_STATE, [this](qrplat::WPARAM w, qrplat::LPARAM) { return OnRecordState(w); });
    t.On(qr::WM_RECORD_NAME_REPLY, [this](qrplat::WPARAM w, qrplat::LPARAM l) { return OnRecordNameReply(w, l); });
    t.On(qr::WM_EVTREC_TRIGGER_PORT, [this](qrplat::WPARAM, qrplat::LPARAM) {
        OnTriggerPort();
        return 0;
    });
    // The link reports the event finished; clearing the processing flag lets RaiseEvent accept the
    // next event.
    t.On(qr::WM_EVTREC_EVENT_DONE, [this](qrplat::WPARAM, qrplat::LPARAM) {
        m_App.Link().SetRFTriggerEventProcessing(0);
        return 0;
    });
    t.On(qr::WM_EVTREC_STATUS, [this](qrplat::WPARAM, qrplat::LPARAM) { return OnReadyStatus(); });
    t.On(qr::WM_EVTREC_LOG, [this](qrplat::WPARAM w, qrplat::LPARAM) { return OnEventLog(w); });
    t.On(qrex::WM_RFTRIGGER_POWER, [this](qrplat::WPARAM, qrplat::LPARAM) {
        // The current band power is shown to one decimal in the read-only field.
        m_strCurPower = QString::fromStdString(FormatOneDecimal(m_App.Link().GetRFTriggerBWPowerCurr()));
        m_editCur->setText(m_strCurPower);
        return 0;
    });
    t.On(qrex::WM_RFTRIGGER_POWER_HIT, [this](qrplat::WPARAM, qrplat::LPARAM) {
        OnPowerHit();
        return 0;
    });
    // Posted by OnRecordState; the processing flag is cleared so RaiseEvent can accept events once
    // recording runs.
    t.On(WM_EVTREC_STARTED, [this](qrplat::WPARAM, qrplat::LPARAM) {
        m_nEvtState = EVTREC_RECORDING;
        UpdateControls();
        m_App.Link().SetRFTriggerEventProcessing(0);
        return 0;
    });
    // Recording ended: CMD2_RECORD_END goes to the main window, and the dialog returns to idle so
    // Ready shows again.
    t.On(WM_EVTREC_STOPPED, [this](qrplat::WPARAM, qrplat::LPARAM) {
        SendCmd(qr::CMD2_RECORD_END, 0, nullptr, m_App.MainWndHandle());
        m_nEvtState = EVTREC_IDLE;
        UpdateControls();
        return 0;
    });
    t.On(WM_EVTREC_UDP_START, [this](qrplat::WPARAM, qrplat::LPARAM) {
        OnUdpStart();
        return 0;
    });
    t.On(WM_EVTREC_UDP_STOP, [this](qrplat::WPARAM, qrplat::LPARAM) {
        OnUdpStop();
        return 0;
    });
    // After binding, the field shows the port stored in the control context.
    t.On(WM_EVTREC_UDP_BOUND, [this](qrplat::WPARAM, qrplat::LPARAM) {
        m_editUdpPort->setText(QString::number(m_App.m_pCtrlCtx->EvtUdpPort));
        return 0;
    });
    t.On(WM_EVTREC_UDP_FAILED, [this](qrplat::WPARAM w, qrplat::LPARAM) {
        OnUdpFailed(w);
        return 0;
    });
    t.On(WM_EVTREC_UDP_DATAGRAM, [this](qrplat::WPARAM, qrplat::LPARAM) {
        ServeDatagrams();
        return 0;
    });
}

// Maps the control ids to their widgets; an unknown id gives nullptr.
QWidget* CDialogEventRecord::Control(int id) const {
    switch (id) {
    case IDC_RECORD_TIME: return m_cmbRecTime;
    case IDC_RECORD: return m_btnRecord;
    case IDC_SEND_EVENT: return m_btnSendEvent;
    case IDC_KEEP_FILES: return m_cmbKeepFiles;
    case IDC_BW_ENABLE: return m_chkBwPower;
    case IDC_MAX_POWER: return m_editMax;
    case IDC_CUR_POWER: return m_editCur;
    case IDC_MIN_POWER: return m_editMin;
    case IDC_TRIGGERED: return m_lblTriggered;
    case IDC_READY: return m_btnReady;
    case IDC_LOG_PATH: return m_btnLogPath;
    case IDC_LOG_PATH_TEXT: return m_editLogPath;
    case IDC_UDP_ENABLE: return m_btnUdp;
    case IDC_UDP_PORT: return m_editUdpPort;
    default: return nullptr;
    }
}

// Each opening clears the closing guard and reloads the controls; savedTrigger is filled only
// after exec returns, with the value InitControls read.
int CDialogEventRecord::Run(std::int32_t& savedTrigger) {
    m_bClosing = false;
    InitControls();
    const int result = exec();
    savedTrigger = m_nSavedTrigger;
    return result;
}

QString CDialogEventRecord::DefaultLogPath() const {
    // Creates the Log folder under the application data location when it is missing, so the log
    // file can be created there.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Log");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/EventLog.log");
}

void CDialogEventRecord::InitControls() {
    qr::CQuorelMFC& link = m_App.Link();
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    // The dialog takes the RF trigger messages for its own handle; OnClose hands them back only if
    // the handle is still this one.
    link.SetRFTriggerMaskEnb(0);
    link.SetRFTriggerWindowHandle(Handle());
    m_nSavedTrigger = static_cast<std::int32_t>(m_App.Link().CopyDevStatus().SystemTrigger);
    // When the system trigger is on, it is turned off both in the cached device status and on the
    // receiver, with four zero bytes; the command id depends on the receiver generation.
    if (m_nSavedTrigger == 1) {
        m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::SystemTrigger, 0);
        std::uint8_t off[4] = {};
        const std::uint32_t cmd = m_App.IsSecondGeneration() ? qr::CMD2_SYSTEM_TRIGGER : qr::CMD_SYSTEM_TRIGGER;
        m_App.SendCmdAndPersist(cmd, qr::RW_REQUEST, sizeof off, off, m_App.MainWndHandle());
    }
    if (qrex::CMainFrame* frame = m_App.MainFrame()) frame->RefreshSettingPages();
    m_App.LoadEventRecordSettings();
    m_nUdpPort = c.EvtUdpPort;
    // An empty log path, or one naming no existing file, falls back to EventLog.log in the
    // application data Log folder.
    if (c.EvtLogPath.empty() || !QFileInfo::exists(QString::fromStdString(c.EvtLogPath))) {
        c.EvtLogPath = DefaultLogPath().toStdString();
    }
    // Only exact matches select the second item: EvtRecTime 120 gives index 1 and any other value
    // gives 0; EvtKeepFiles 5 gives index 1 and anything else gives 0.
    m_nRecTimeSel = c.EvtRecTime == 2 * kSecondsStep ? 1 : 0;
    m_nKeepFilesSel = c.EvtKeepFiles == kKeepFilesBase + kKeepFilesStep ? 1 : 0;
    m_cmbRecTime->clear();
    m_cmbRecTime->addItems({QStringLiteral("1 min"), QStringLiteral("2 min")});
    m_cmbRecTime->setCurrentIndex(m_nRecTimeSel);
    m_cmbKeepFiles->clear();
    m_cmbKeepFiles->addItems({QStringLiteral("3 EA"), QStringLiteral("5 EA")});
    m_cmbKeepFiles->setCurrentIndex(m_nKeepFilesSel);
    m_listLog->clear();
    m_nLogLines = 0;
    {
        // Blocks toggled so that loading the check box does not write the flag back to the link.
        const QSignalBlocker block(m_chkBwPower);
        m_chkBwPower->setChecked(link.GetRFTriggerBWPowerEnb() == 1);
    }
    m_strMaxPower = QString::fromStdString(FormatOneDecimal(link.GetRFTriggerBWPowerMax()));
    m_strCurPower = QString::fromStdString(FormatOneDecimal(link.GetRFTriggerBWPowerCurr()));
    m_strMinPower = QString::fromStdString(FormatOneDecimal(link.GetRFTriggerBWPowerMin()));
    m_strUdpPort = QString::number(c.EvtUdpPort);
    m_strLogPathText = QString::fromStdString(c.EvtLogPath);
    m_editMax->setText(m_strMaxPower);
    m_editCur->setText(m_strCurPower);
    m_editMin->setText(m_strMinPower);
    m_editUdpPort->setText(m_strUdpPort);
    m_editLogPath->setText(m_strLogPathText);
    m_lblTriggered->clear();

    // Every opening starts idle with no trigger waiting, whatever state the previous opening ended
    // in.
    m_nEvtState = EVTREC_IDLE;
    m_bTriggerPending = false;
    UpdateControls();
    // RecordDrive counts from drive A: a value of 2 shows Disk(C:\).
    const QChar drive(static_cast<char16_t>(u'A' + m_App.Link().CopyDevStatus().RecordDrive));
    m_strCurrentText = QStringLiteral("Disk(%1:\\)").arg(drive);
    OnEventLog(kLogNoPrefix);
    m_bUdpEnabled = c.EvtUdpEnb == 1;
    // The UDP server is started through a posted message, so it runs after InitControls returns.
    if (m_bUdpEnabled) Post(WM_EVTREC_UDP_START);
}

void CDialogEventRecord::UpdateControls() {
    // Buttons follow the state: Record is disabled in START_SENT and STOP_SENT so no second
    // command goes out before the receiver answers, and the settings combos change only while
    // idle.
    const EventRecState_e s = m_nEvtState;
    const bool idle = s == EVTREC_IDLE;
    m_btnReady->setVisible(idle);
    m_btnRecord->setVisible(!idle);
    m_btnRecord->setEnabled(s == EVTREC_READY || s == EVTREC_RECORDING);
    m_btnRecord->setText(s == EVTREC_RECORDING ? QStringLiteral("Record Stop") : QStringLiteral("Record Start"));
    m_btnSendEvent->setVisible(!idle);
    m_btnSendEvent->setEnabled(s == EVTREC_RECORDING);
    m_cmbRecTime->setEnabled(idle);
    m_cmbKeepFiles->setEnabled(idle);
    m_btnLogPath->setEnabled(idle || s == EVTREC_READY);
}

void CDialogEventRecord::Post(qrplat::UINT msg, qrplat::WPARAM wParam) {
    // Queued to the dialog's own handle, so the handler runs later from the message loop and not
    // inside the caller.
    qrplat::PostMessage(Handle(), msg, wParam, 0);
}

unsigned CDialogEventRecord::SendCmd(std::uint32_t cmd, std::size_t length, const void* data, qrplat::WndHandle reply) {
    // Without an explicit reply window, answers come back to this dialog.
    return m_App.Link().QrAddCmd(cmd, qr::RW_REQUEST, length, data, reply == qrplat::kNullWnd ? Handle() : reply);
}

void CDialogEventRecord::OnReady() {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    m_strCurrentText = QStringLiteral("Please wait...");
    OnEventLog(kLogNoPrefix);
    // The context values are recomputed from the selections: indexes 1 and 1 give 120 seconds and
    // 5 files. Both then go out as little-endian 32-bit words, time first.
    c.EvtRecTime = static_cast<std::uint32_t>(m_nRecTimeSel) * kSecondsStep + kSecondsStep;
    c.EvtKeepFiles = static_cast<std::uint32_t>(m_nKeepFilesSel) * kKeepFilesStep + kKeepFilesBase;
    std::uint8_t param[8];
    qr::PutLE32(param, c.EvtRecTime);
    qr::PutLE32(param + 4, c.EvtKeepFiles);
    SendCmd(qr::CMD_EVTREC_PARAM, sizeof param, param);
    // Required bytes come from the same time, IQ rate and file count and are kept for
    // OnReadyStatus, which handles WM_EVTREC_STATUS.
    m_nRequiredBytes = EventRequiredBytes(c.EvtRecTime, m_App.Link().CopyDevStatus().IQRate, c.EvtKeepFiles);
    SendCmd(qr::CMD_EVTREC_READY);
}

qrplat::LRESULT CDialogEventRecord::OnReadyStatus() {
    const EvtStatus_t status = ReadEvtStatus(m_App.m_pUpdateCtx->EvtStatus);
    // With enough room the state becomes READY and Record Start is enabled; without it the dialog
    // stays idle and the prompt shows the missing bytes.
    if (EventHasRoom(m_nRequiredBytes, status)) {
        m_strCurrentText = QStringLiteral("Ready Ok");
        OnEventLog(0);
        m_nEvtState = EVTREC_READY;
    } else {
        m_nEvtState = EVTREC_IDLE;
        UpdateControls();
        m_App.Prompter().MessageBox(QStringLiteral("No Free Space!\r\n(%1 Bytes are required)")
                                        .arg(EventShortfallBytes(m_nRequiredBytes, status)),
                                    qrex::IPrompter::Icon::Warning, qrex::IPrompter::Buttons::Ok, this);
    }
    UpdateControls();
    return 0;
}

void CDialogEventRecord::OnRecordStartStop() {
    if (m_nEvtState == EVTREC_READY) {
        // The log file is opened before the start goes out, and CMD_RECORD_NAME replies are routed
        // here so OnRecordNameReply can put the file name on the record bar.
        OpenEventLog(true);
        m_nEvtState = EVTREC_START_SENT;
        UpdateControls();
        m_App.Link().QrSetWindowHandleFromCmd(qr::CMD_RECORD_NAME, Handle());
        SendCmd(qr::CMD_EVTREC_START);
        m_strCurrentText = QStringLiteral("Start");
        OnEventLog(0);
    } else if (m_nEvtState == EVTREC_RECORDING) {
        // Stop is logged before the log file is closed.
        m_nEvtState = EVTREC_STOP_SENT;
        UpdateControls();
        SendCmd(qr::CMD_EVTREC_STOP);
        m_strCurrentText = QStringLiteral("Stop");
        OnEventLog(0);
        OpenEventLog(false);
    }
}

qrplat::LRESULT CDialogEventRecord::OnRecordState(qrplat::WPARAM state) {
    // The record bar changes at once, while the dialog's state change waits for the posted
    // message.
    if (state == kRecordStarted) {
        ShowRecordBarRecording(m_App);
        Post(WM_EVTREC_STARTED);
    } else if (state == kRecordStopped) {
        ShowRecordBarIdle(m_App);
        Post(WM_EVTREC_STOPPED);
    }
    return 0;
}

qrplat::LRESULT CDialogEventRecord::OnRecordNameReply(qrplat::WPARAM reply, qrplat::LPARAM text) {
    // LPARAM carries a pointer to a std::string only with RW_RECORD_NAME_TEXT; other replies and a
    // zero pointer are ignored.
    if (reply != qr::RW_RECORD_NAME_TEXT || text == 0) return 0;
    SetRecordBarName(m_App, QString::fromStdString(*reinterpret_cast<const std::string*>(text)));
    return 0;
}

bool CDialogEventRecord::RaiseEvent(const QString& reason) {
    qr::CQuorelMFC& link = m_App.Link();
    // One event at a time: the link's processing flag is set before the command goes out, and in
    // this file it is cleared by WM_EVTREC_EVENT_DONE, WM_EVTREC_STARTED or OnClose.
    if (m_nEvtState != EVTREC_RECORDING || link.GetRFTriggerEventProcessing() != 0) return false;
    link.SetRFTriggerEventProcessing(1);
    m_strCurrentText = reason;
    OnEventLog(0);
    // The reason is sent as UTF-16LE bytes.
    const std::string payload = qrplat::QrEncodeUtf16Le(reason.toStdString());
    SendCmd(qr::CMD_EVTREC_EVENT, payload.size(), payload.data());
    return true;
}

void CDialogEventRecord::OnSendEvent() { RaiseEvent(QString::fromLatin1(kReasonButton)); }

void CDialogEventRecord::OnTriggerPort() {
    // While an event is processing, a trigger is dropped, not queued.
    if (m_App.Link().GetRFTriggerEventProcessing() != 0) return;
    if (m_nEvtState == EVTREC_RECORDING) {
        RaiseEvent(QString::fromLatin1(kReasonTriggerPort));
        return;
    }
    // The recording may be about to run: wait for it, on a timer and not for ever.
    if (m_nEvtState != EVTREC_READY && m_nEvtState != EVTREC_START_SENT) return;
    // A second trigger while one is pending neither restarts the timer nor extends the deadline:
    // the wait lasts at most kEventRetryLimitMs from the first trigger and is checked every
    // kEventRetryMs.
    if (!m_bTriggerPending) {
        m_bTriggerPending = true;
        m_TriggerDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEventRetryLimitMs);
        m_Timers[kTimerRetry]->start(kEventRetryMs);
    }
}

void CDialogEventRecord::OnPowerHit() {
    m_lblTriggered->setText(QStringLiteral("Triggered"));
    StartTimer(kTimerTriggered, kTriggeredShowMs);
    // The Triggered label shows and clears after kTriggeredShowMs even when RaiseEvent refuses the
    // event because no recording runs.
    const double* hit = m_App.m_pUpdateCtx->RFHit;  // maximum, current, minimum
    RaiseEvent(QString::fromStdString(PowerEventReason(hit[1], hit[2], hit[0])));
}

void CDialogEventRecord::StartTimer(int id, int ms) {
    // Unknown ids are ignored; starting a timer that is already active restarts its interval.
    if (auto it = m_Timers.find(id); it != m_Timers.end()) it->second->start(ms);
}

void CDialogEventRecord::OnTimer(int id) {
    switch (id) {
    case kTimerTriggered: m_lblTriggered->clear(); break;
    case kTimerMax: ApplyMaxPower(); break;
    case kTimerMin: ApplyMinPower(); break;
    case kTimerPort: ApplyUdpPort(); break;
    case kTimerRetry: {
        const bool waiting = m_nEvtState == EVTREC_READY || m_nEvtState == EVTREC_START_SENT;
        // Once recording, the pending trigger is replayed through OnTriggerPort, which raises the
        // event unless another one is processing.
        if (m_nEvtState == EVTREC_RECORDING) {
            m_bTriggerPending = false;
            m_Timers[kTimerRetry]->stop();
            OnTriggerPort();
        } else if (!waiting || std::chrono::steady_clock::now() >= m_TriggerDeadline) {
            m_bTriggerPending = false;
            m_Timers[kTimerRetry]->stop();
        }
        break;
    }
    default: break;
    }
}

void CDialogEventRecord::ApplyMaxPower() {
    // The text is normalised to one decimal and written back, so the field shows the value sent to
    // the link.
    const double v = ParseDecimal(m_editMax->text().toStdString());
    m_strMaxPower = QString::fromStdString(FormatOneDecimal(v));
    m_editMax->setText(m_strMaxPower);
    m_App.Link().SetRFTriggerBWPowerMax(v);
}

void CDialogEventRecord::ApplyMinPower() {
    const double v = ParseDecimal(m_editMin->text().toStdString());
    m_strMinPower = QString::fromStdString(FormatOneDecimal(v));
    m_editMin->setText(m_strMinPower);
    m_App.Link().SetRFTriggerBWPowerMin(v);
}

void CDialogEventRecord::OnLogFilePath() {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    // An empty answer means the save dialog was cancelled, and the old path is kept.
    QString path = m_App.Prompter().GetSaveFileName(QString(), QString::fromStdString(c.EvtLogPath),
                                                    QStringLiteral("event log(*.log)"), this);
    if (path.isEmpty()) return;
    // A name with no suffix gets .log, so run becomes run.log.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".log");
    c.EvtLogPath = path.toStdString();
}

bool CDialogEventRecord::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter in one of the three edits schedules that field's apply and is consumed, so it goes
        // no further to the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_editMax) StartTimer(kTimerMax, kFieldApplyMs);
            if (watched == m_editMin) StartTimer(kTimerMin, kFieldApplyMs);
            if (watched == m_editUdpPort) StartTimer(kTimerPort, kFieldApplyMs);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog::reject is not called, so Escape leaves exec running.
void CDialogEventRecord::reject() {
    // Escape is swallowed; only the close box ends the dialog.
}

void CDialogEventRecord::closeEvent(QCloseEvent* e) {
    // OnClose ends exec through done, and the close event is then accepted.
    OnClose();
    e->accept();
}

void CDialogEventRecord::OnClose() {
    // The flag, reset by Run, makes OnClose act only once per opening.
    if (m_bClosing) return;
    m_bClosing = true;
    qr::CQuorelMFC& link = m_App.Link();
    OnUdpStop();
    const qrplat::WndHandle bar = RecordBarHandle(m_App);
    // A recording that was started or is running is stopped and its end is sent to the record bar;
    // after a stop was sent, only the end goes out; from idle or ready nothing is sent.
    if (m_nEvtState == EVTREC_START_SENT || m_nEvtState == EVTREC_RECORDING) {
        SendCmd(qr::CMD_EVTREC_STOP);
        SendCmd(qr::CMD2_RECORD_END, 0, nullptr, bar);
        ShowRecordBarIdle(m_App);
        OpenEventLog(false);
    } else if (m_nEvtState == EVTREC_STOP_SENT) {
        SendCmd(qr::CMD2_RECORD_END, 0, nullptr, bar);
    }
    // The power fields are applied directly, because stopping the timers below would drop a
    // pending apply.
    ApplyMaxPower();
    ApplyMinPower();
    // Persists every settings slot from SLOT_EVT_KEEP_FILES to SLOT_EVT_LOG_PATH inclusive, which
    // relies on their numeric order.
    for (int slot = qrex::SLOT_EVT_KEEP_FILES; slot <= qrex::SLOT_EVT_LOG_PATH; ++slot) m_App.PersistSetting(slot);
    for (auto& [id, timer] : m_Timers) timer->stop();
    m_bTriggerPending = false;
    link.SetRFTriggerEventProcessing(0);
    // The trigger window is released only if no other window has taken it.
    if (link.GetRFTriggerWindowHandle() == Handle()) link.SetRFTriggerWindowHandle(qrplat::kNullWnd);
    m_nEvtState = EVTREC_IDLE;
    // Ends exec with Accepted, which Run returns as its result.
    done(QDialog::Accepted);
}

}  // namespace qrrec
