// The scheduler's monitoring: Start and Stop, what the timer threads report, the
// recording steps they trigger and the receiver's answers to the record commands.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "BarIds.h"
#include "CComboListCtrl.h"
#include "CDialogSchedule.h"
#include "CDumpRecordBar.h"
#include "CKbcButton.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "IPrompter.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrMessages.h"
#include "QuorelMFC/QrProtocol.h"
#include "platform/QrUnicode.h"
#include "schedule/IScheduleMainFrame.h"
#include "schedule/ScheduleChecks.h"
#include "schedule/ScheduleText.h"

namespace qrex {

// A whole copy of the status, so fields read from it together belong to one moment even while the
// link updates the record.
qr::DeviceStatus_t CDialogSchedule::Live() const { return m_App.Link().CopyDevStatus(); }

std::uint32_t CDialogSchedule::DiskFreeGB() { return m_App.Link().GetQrUCPtr()->DiskFreeGB; }

// The letter comes from the receiver's current record drive, not from any schedule entry.
char CDialogSchedule::DriveLetter() const { return ScheduleDriveLetter(m_App.Link().CopyDevStatus().RecordDrive); }

std::time_t CDialogSchedule::Now() const { return CScheduleTimers::Seconds(m_Clock.Now()); }

// Without a record bar the dialog keeps the name itself, so SetRecordName and RecordName still
// pair up.
QString CDialogSchedule::RecordName() const {
    return m_pRecordBar ? m_pRecordBar->m_strRecordName : m_strRecordNameNoBar;
}

void CDialogSchedule::SetRecordName(const QString& name) {
    if (!m_pRecordBar) {
        m_strRecordNameNoBar = name;
        return;
    }
    // Both the bar's member and its edit are set, so what is shown matches what RecordName
    // returns.
    m_pRecordBar->m_strRecordName = name;
    m_pRecordBar->NameEdit()->setText(name);
}

// The record bar looks as its own handling of a started recording leaves it.
void CDialogSchedule::ShowRecordingLook() {
    if (!m_pRecordBar) return;
    // Stop is enabled and Record disabled; each button is repainted because only its flag changed.
    for (const auto& [id, disabled] : {std::pair{bars::IDC_REC_STOP, false}, std::pair{bars::IDC_REC_RECORD, true}}) {
        if (CKbcButton* b = m_pRecordBar->Button(id)) {
            b->m_bDisabled = disabled;
            b->update();
        }
    }
    m_pRecordBar->NameEdit()->setReadOnly(true);
}

void CDialogSchedule::ShowIdleLook() {
    if (m_pRecordBar) m_pRecordBar->SetIdleState();
}

void CDialogSchedule::SendBare(std::uint32_t first, std::uint32_t second, qrplat::WndHandle reply) {
    // A request with no payload; the second-generation id is chosen when the application reports a
    // second-generation receiver.
    m_App.Link().QrAddCmd(m_App.IsSecondGeneration() ? second : first, qr::RW_REQUEST, 0, nullptr, reply);
}

// ------------------------------------------------------------------ Start and Stop

void CDialogSchedule::OnStartStop() {
    if (m_vecEntries.empty()) {
        m_App.Prompter().MessageBox(QStringLiteral("No Schedule"), IPrompter::Icon::Warning, IPrompter::Buttons::Ok, this);
        return;
    }
    // While a run is active, the same button stops it instead.
    if (m_Run.State() != SCHEDULE_IDLE) {
        StopSchedule();
        return;
    }
    const char drive = DriveLetter();
    // Two confirmations, the second with its again flag set; a No on either cancels before
    // anything is logged or sent.
    for (bool again : {false, true}) {
        const QString text = QString::fromStdString(ScheduleStartConfirmText(m_vecEntries, drive, again));
        if (m_App.Prompter().MessageBox(text, IPrompter::Icon::Warning, IPrompter::Buttons::YesNo, this) !=
            IPrompter::IDYES) {
            return;
        }
    }
    m_pLog->clear();
    m_nLogLines = 0;
    // A start check may ask for files to be removed. Each pattern goes out as UTF-16LE bytes in a
    // file-remove request answered to this dialog.
    const auto remove = [this](const std::string& pattern) {
        const std::string bytes = qrplat::QrEncodeUtf16Le(pattern);
        m_App.Link().QrAddCmd(qr::CMD_FILE_REMOVE, qr::RW_REQUEST, bytes.size(), bytes.data(), Handle());
    };
    // The timer thread starts only when the checks pass; the checks write their lines to the log
    // through the second callback.
    if (!RunScheduleStartChecks(m_vecEntries, Now(), drive, DiskFreeGB(), remove,
                                [this](const std::string& line) { Log(line); })) {
        return;
    }
    StartScheduleThread();
}

void CDialogSchedule::StartScheduleThread() {
    // A Start while the timer thread runs does nothing, so a run never gets a second thread.
    if (m_pTimers->ScheduleRunning()) return;
    Log("[Schedule timer thread start]-[" + FormatScheduleTime(Now()) + "]");
    // The id from the timers goes into m_Run, so that events of an earlier run can be told apart
    // in OnTimerEvent.
    const std::uint32_t runId = m_pTimers->StartSchedule(m_vecEntries);
    m_Run.Begin(m_vecEntries, runId);
}

void CDialogSchedule::StopSchedule() {
    // A record stop is sent only when a recording is under way.
    if (m_Run.State() == SCHEDULE_RECORDING) {
        SendBare(qr::CMD_RECORD_STOP, qr::CMD2_RECORD_STOP, Handle());
        Log("[Recording stop]-[" + RecordName().toStdString() + ".qpj]");
    }
    m_Run.End();
    if (m_pTimers->ScheduleRunning()) {
        m_pTimers->StopSchedule();
        Log("[Schedule timer thread stop]-[" + FormatScheduleTime(Now()) + "]");
    }
    // The buttons return to their idle look even when no thread was running.
    SetRunButtons(false);
}

void CDialogSchedule::SetRunButtons(bool running) {
    m_pStartStop->setText(running ? QStringLiteral("Stop") : QStringLiteral("Start"));
    for (QPushButton* b : {m_pAdd, m_pRemove, m_pRemoveAll, m_pSave, m_pLoad}) b->setEnabled(!running);
}

// ------------------------------------------------------------------ timer events

void CDialogSchedule::DrainTimerEvents() {
    for (const ScheduleTimerEvent_t& e : m_Queue.Drain()) OnTimerEvent(e);
}

void CDialogSchedule::OnTimerEvent(const ScheduleTimerEvent_t& e) {
    switch (e.kind) {
        case ScheduleTimerEvent_t::ThreadStarted:
            // A start report turns the buttons to Stop only for the current run and only while its
            // thread still runs.
            if (e.runId == m_Run.RunId() && m_pTimers->ScheduleRunning()) SetRunButtons(true);
            break;
        case ScheduleTimerEvent_t::ThreadStopped:
            // Checked because a new run's thread may already be running when an old one reports
            // that it stopped.
            if (!m_pTimers->ScheduleRunning()) SetRunButtons(false);
            break;
        case ScheduleTimerEvent_t::Log:
            // Lines of a run already stopped are still its record; they stay.
            Log(e.text);
            break;
        case ScheduleTimerEvent_t::ClockTick: {
            const auto tick = m_Run.OnClockTick(e.firedAt, Live().RecordDrive, DiskFreeGB());
            m_pClock->setText(QString::fromStdString(tick.clockLine));
            // Aborts are posted, not handled here, so the stop runs outside this tick's handling.
            // Several reasons from one tick make several posts, and OnScheduleAbort's idle check
            // lets only the first of them stop the run.
            for (ScheduleAbort_e reason : tick.aborts) {
                qrplat::PostMessage(Handle(), WM_SCHEDULE_ABORT, static_cast<qrplat::WPARAM>(reason), 0);
            }
            break;
        }
        case ScheduleTimerEvent_t::Ready:
            // The ready step runs only when m_Run accepts the event and hands back its entry.
            if (const ScheduleEntry_t* entry = m_Run.OnReadyTimer(e)) m_Steps.Ready(*entry, e.index);
            break;
        case ScheduleTimerEvent_t::Start:
            if (m_Run.OnStartTimer(e)) {
                m_pList->setCurrentCell(e.index, 0);
                m_pList->selectRow(e.index);
                m_pList->setFocus();
                // The start itself goes through the message queue and reaches OnScheduleStart.
                qrplat::PostMessage(Handle(), WM_SCHEDULE_START, 0, 0);
            }
            break;
    }
}

void CDialogSchedule::OnScheduleStart() {
    // While m_Run reports true the message is posted again, so the start runs as a chain of passes
    // through the queue instead of a loop inside one call.
    if (m_Run.OnScheduleStart(m_Steps)) qrplat::PostMessage(Handle(), WM_SCHEDULE_START, 0, 0);
}

void CDialogSchedule::OnScheduleAbort(ScheduleAbort_e reason) {
    // A second abort of the same tick finds the scheduler idle already.
    if (m_Run.State() == SCHEDULE_IDLE && !m_pTimers->ScheduleRunning()) return;
    StopSchedule();
    Log(CScheduleRun::AbortLogText(reason, DiskFreeGB()));
    m_App.Prompter().MessageBox(QString::fromStdString(CScheduleRun::AbortBoxText(reason)), IPrompter::Icon::Warning,
                                IPrompter::Buttons::Ok, this);
}

// Puts the receiver back to the status copied when the dialog opened.
void CDialogSchedule::OnScheduleRestore() { m_Steps.Restore(m_devStatusAtOpen); }

// ------------------------------------------------------------------ link messages

qrplat::LRESULT CDialogSchedule::OnRecordNameReply(qrplat::WPARAM reply, qrplat::LPARAM text) {
    switch (m_Run.OnRecordNameReply(static_cast<std::uint32_t>(reply))) {
        case CScheduleRun::NameReaction::PassAgain:
            qrplat::PostMessage(Handle(), WM_SCHEDULE_START, 0, 0);
            break;
        case CScheduleRun::NameReaction::TakeName:
            // The text lives only while the link's message is handled.
            if (text != 0) SetRecordName(QString::fromStdString(*reinterpret_cast<const std::string*>(text)));
            break;
        case CScheduleRun::NameReaction::StartRecording:
            SendBare(qr::CMD_RECORD_START, qr::CMD2_RECORD_START, Handle());
            break;
        case CScheduleRun::NameReaction::None:
            break;
    }
    return 0;
}

qrplat::LRESULT CDialogSchedule::OnRecordState(qrplat::WPARAM state) {
    // The drive and name are passed along with the state so m_Run can use them in its reaction.
    const auto r = m_Run.OnRecordState(static_cast<std::uint32_t>(state), DriveLetter(), RecordName().toStdString());
    if (r.showRecording) ShowRecordingLook();
    if (r.showIdle) ShowIdleLook();
    if (r.sendRecordEnd) {
        // The end request is answered to the record bar when there is one, so the bar handles the
        // reply itself; otherwise this dialog gets it.
        SendBare(qr::CMD_RECORD_END, qr::CMD2_RECORD_END, m_pRecordBar ? m_pRecordBar->Handle() : Handle());
    }
    return 0;
}

qrplat::LRESULT CDialogSchedule::OnRecordLimit(qrplat::WPARAM limit) {
    const auto r = m_Run.OnRecordLimit(static_cast<std::uint32_t>(limit), Live().RunState, DiskFreeGB());
    if (r.sendRecordStop) SendBare(qr::CMD_RECORD_STOP, qr::CMD2_RECORD_STOP, Handle());
    // Pane 0 of the status bar shows kDiskFullCode when m_Run judges the limit to be a full disk.
    if (r.showDiskFull) m_Frame.SetStatusPane(0, kDiskFullCode);
    return 0;
}

}  // namespace qrex
