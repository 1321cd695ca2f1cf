// The event dialog's UDP event server and its event log.
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <ctime>

#include "CQuorelExApp.h"
#include "IPrompter.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrMessages.h"
#include "event/CDialogEventRecord.h"
#include "event/EventLogText.h"
#include "event/EventRecMessages.h"
#include "event/EventUdpCommand.h"

namespace qrrec {
namespace {

QString PortRangeText() {
    return QStringLiteral("Port range:%1~%2").arg(kEventUdpPortMin).arg(kEventUdpPortMax);
}

bool InPortRange(std::uint16_t port) { return port >= kEventUdpPortMin && port <= kEventUdpPortMax; }

// The text's decimal value cut to 16 bits, as the port field reads it.
std::uint16_t PortOfText(const QString& text) {
    // Example: "70000" gives 70000 & 0xFFFF = 4464, and text that is not a number gives 0. A large
    // number can therefore wrap to a small port before the range check.
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(text.trimmed().toLongLong()) & 0xFFFF);
}

}  // namespace

// The click only flips the flag and the context and posts a message. The server itself starts or
// stops in OnUdpStart or OnUdpStop when that message arrives.
void CDialogEventRecord::OnUdpEnable() {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    if (m_bUdpEnabled) {
        m_bUdpEnabled = false;
        c.EvtUdpEnb = 0;
        Post(WM_EVTREC_UDP_STOP);
        return;
    }
    if (!InPortRange(PortOfText(m_editUdpPort->text()))) {
        // The click took the focus from the port field, whose apply is now due: it is
        // run here, so its box is the only one and the last good port is back.
        m_Timers[kTimerPort]->stop();
        ApplyUdpPort();
        return;
    }
    m_bUdpEnabled = true;
    c.EvtUdpEnb = 1;
    Post(WM_EVTREC_UDP_START);
}

void CDialogEventRecord::ApplyUdpPort() {
    // The flag makes a nested call do nothing while one apply is in progress, for example one
    // reached while the warning box is shown.
    if (m_bApplyingPort) return;
    m_bApplyingPort = true;
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    m_nUdpPort = PortOfText(m_editUdpPort->text());
    if (!InPortRange(m_nUdpPort)) {
        m_App.Prompter().MessageBox(PortRangeText(), qrex::IPrompter::Icon::Warning, qrex::IPrompter::Buttons::Ok, this);
        // An out-of-range port falls back to the value last stored in the context, so only a
        // checked port is written back.
        m_nUdpPort = c.EvtUdpPort;
    }
    c.EvtUdpPort = m_nUdpPort;
    m_strUdpPort = QString::number(m_nUdpPort);
    m_editUdpPort->setText(m_strUdpPort);
    m_bApplyingPort = false;
}

void CDialogEventRecord::OnUdpStart() {
    // A running server is left alone. Otherwise the pending port timer is cancelled and the field
    // applied first, so m_nUdpPort is the checked value the socket binds.
    if (m_Server.IsRunning()) return;
    m_Timers[kTimerPort]->stop();
    ApplyUdpPort();
    // The callbacks capture only the window handle, so from the receive thread they touch none of
    // the dialog's members.
    const qrplat::WndHandle self = Handle();
    // The thread reaches the dialog only through posted messages.
    m_Server.Start(
        m_nUdpPort,
        [self](EventUdpBind_e r) {
            // The bind outcome travels as wParam, which lets OnUdpFailed tell a socket failure
            // from a bind failure.
            qrplat::PostMessage(self, r == EventUdpBind_e::Bound ? WM_EVTREC_UDP_BOUND : WM_EVTREC_UDP_FAILED,
                                static_cast<qrplat::WPARAM>(r), 0);
        },
        [self] { qrplat::PostMessage(self, WM_EVTREC_UDP_DATAGRAM, 0, 0); });
    m_btnUdp->setText(QStringLiteral("Disable(UDP Event)"));
    // The port cannot be edited while the server runs on it; OnUdpStop enables the field again.
    m_editUdpPort->setEnabled(false);
}

void CDialogEventRecord::OnUdpStop() {
    if (!m_Server.IsRunning()) return;
    m_Server.Stop();
    m_btnUdp->setText(QStringLiteral("Enable(UDP Event)"));
    m_editUdpPort->setEnabled(true);
}

void CDialogEventRecord::OnUdpFailed(qrplat::WPARAM why) {
    // A failed bind turns enabling off again and posts a stop, which joins the thread and restores
    // the button and the port field.
    m_bUdpEnabled = false;
    m_App.m_pCtrlCtx->EvtUdpEnb = 0;
    Post(WM_EVTREC_UDP_STOP);
    const QString text = static_cast<EventUdpBind_e>(why) == EventUdpBind_e::SocketFailed
                             ? QStringLiteral("socket() Error")
                             : QStringLiteral("bind() Error, retry other port range:%1~%2")
                                   .arg(kEventUdpPortMin)
                                   .arg(kEventUdpPortMax);
    m_App.Prompter().MessageBox(text, qrex::IPrompter::Icon::Error, qrex::IPrompter::Buttons::Ok, this);
}

void CDialogEventRecord::ServeDatagrams() {
    // Dropped commands are logged before the remaining queue is answered. The count appears only
    // when the server has set a report, which TakeDropReport clears.
    if (const std::uint64_t dropped = m_Server.TakeDropReport(); dropped != 0) {
        m_strCurrentText = QStringLiteral("UDP: %1 commands dropped (busy)").arg(dropped);
        OnEventLog(0);
    }
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    m_Server.Serve([&](const EventUdpRequest_t& request) {
        // The file name from a SetEventFile request is stored in the context whatever the decision
        // turns out to be.
        if (request.command == EventUdpCommand_e::SetEventFile) c.EvtFileName = request.name;
        EventUdpState_t state;
        state.eventProcessing = m_App.Link().GetRFTriggerEventProcessing() != 0;
        state.recording = m_nEvtState == EVTREC_RECORDING;
        state.currentEventFile = m_App.Link().CopyEvtText(0);
        EventUdpDecision_t d = DecideEventCommand(request, state);
        if (d.raise) {
            // The reason also becomes the event file name before the event is raised. If
            // RaiseEvent refuses, the reply turns to kReplyOverlap but the name stays set.
            c.EvtFileName = d.reason;
            // Checked and raised here on the UI thread: "ok" only for an event raised.
            if (!RaiseEvent(QString::fromStdString(d.reason))) d.reply = kReplyOverlap;
        }
        return d.reply;
    });
}

void CDialogEventRecord::OpenEventLog(bool open) {
    if (!open) {
        m_LogFile.Close();
        return;
    }
    // Opening also writes the disk status block, then starts the on-screen list and its line count
    // afresh.
    m_LogFile.Open(m_App.m_pCtrlCtx->EvtLogPath);
    WriteDiskStatus();
    m_listLog->clear();
    m_nLogLines = 0;
}

void CDialogEventRecord::WriteDiskStatus() {
    const EvtStatus_t status = ReadEvtStatus(m_App.m_pUpdateCtx->EvtStatus);
    for (const std::string& line : DiskStatusLines(status)) {
        m_strCurrentText = QString::fromStdString(line);
        OnEventLog(kLogNoPrefix);
    }
}

qrplat::LRESULT CDialogEventRecord::OnEventLog(qrplat::WPARAM which) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const QString prefix = QString::fromStdString(EventLogPrefix(local));
    // Once the count has gone past kLogListMax, the list restarts empty rather than dropping its
    // oldest lines.
    if (m_nLogLines > kLogListMax) {
        m_listLog->clear();
        m_nLogLines = 0;
    }
    ++m_nLogLines;
    QString line;
    switch (which) {
    case qr::RW_EVT_WRITING_TEXT: line = prefix + QString::fromStdString(m_App.Link().CopyEvtText(1)); break;
    case qr::RW_EVT_WRITING_TEXT2: line = prefix + QString::fromStdString(m_App.Link().CopyEvtText(2)); break;
    case qr::RW_EVT_FURTHER_TEXT: line = prefix + QString::fromStdString(m_App.Link().CopyEvtText(3)); break;
    // kLogNoPrefix lines are written exactly as stored. Any other code not named above gets the
    // time prefix in front of m_strCurrentText, which the caller sets beforehand.
    case kLogNoPrefix: line = m_strCurrentText; break;
    default: line = prefix + m_strCurrentText; break;
    }
    m_listLog->addItem(line);
    // A failed file write adds a notice to the list and counts it as a line. The file stays as it
    // is and list logging goes on.
    if (m_LogFile.IsOpen() && !m_LogFile.WriteLine(line.toStdString())) {
        ++m_nLogLines;
        m_listLog->addItem(prefix + QStringLiteral("Event log file write failed; logging to this list only"));
    }
    // Keeps the newest line selected and in view.
    m_listLog->setCurrentRow(m_listLog->count() - 1);
    return 0;
}

}  // namespace qrrec
