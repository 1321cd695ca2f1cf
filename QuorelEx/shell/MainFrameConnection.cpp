// Connecting to a receiver and losing or dropping the link: the Connect and Disconnect
// commands, the IP combo's command and its history, the link-state messages and their
// follow-ups, and the wait box.
#include <QAction>
#include <QPointer>

#include <sys/resource.h>

#include <chrono>
#include <thread>

#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "IPrompter.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "ShellIds.h"
#include "connection/CDialogQuorelIP.h"
#include "connection/CDialogWaitMessage.h"
#include "connection/ReceiverAddress.h"
#include "toolbar/CIPComboBox.h"
#include "toolbar/CToolBarMain.h"
#include "views/CSpectrumView.h"

namespace qrex {
namespace {

// Nice values for the two priority classes the link states ask for.
constexpr int kNiceNormal = 0;
constexpr int kNiceHigh = -5;
// The toolbars whose reset rebuilds the combos: the main one and the live views' own.
constexpr qrplat::UINT kResetToolbarIds[] = {108, 115, 118, 128, 311, 312, 313};

// Best effort: an unprivileged process may not raise its priority, which changes nothing
// else. On Linux this is the calling (GUI) thread's nice value.
void SetPriority(bool high) { (void)::setpriority(PRIO_PROCESS, 0, high ? kNiceHigh : kNiceNormal); }

// The view commands a connect opens, in the order they are posted.
constexpr qrplat::UINT kViewCommands[] = {ID_VIEW_SPECTRUM, ID_VIEW_POWER,      ID_VIEW_GPS,
                                          ID_VIEW_IQ,       ID_VIEW_GOOGLE_MAP, ID_VIEW_BAIDU_MAP};

// Stored operating mode to the command that applies it.
constexpr qrplat::UINT kSystemModeCommands[] = {ID_MODE2_HF_NORMAL, ID_MODE2_HF_LOW_NOISE, ID_MODE2_LF_NORMAL,
                                                ID_MODE2_LF_AM,     ID_MODE2_FULL_BAND,    ID_MODE2_PLAY};

}  // namespace

void CMainFrame::OnMessage(qrplat::UINT msg, std::function<qrplat::LRESULT(qrplat::WPARAM, qrplat::LPARAM)> handler) {
    m_pTarget->On(msg, [this, handler = std::move(handler)](qrplat::WPARAM w, qrplat::LPARAM l) {
        const qrplat::LRESULT result = handler(w, l);
        UpdateToolbarUI();
        return result;
    });
}

void CMainFrame::RegisterConnection() {
    m_Commands.On(
        ID_CONNECT, [this] { OnConnect(); },
        [this](CCommandMap::UiState& ui) { UpdateFromTable(ID_CONNECT, ui); });
    m_Commands.On(ID_IP_COMBO, [this] { OnIPCombo(); });

    OnMessage(qr::WM_LINK_STATE, [this](qrplat::WPARAM w, qrplat::LPARAM) { return OnLinkState(w); });
    OnMessage(qr::WM_LINK_STATE2, [this](qrplat::WPARAM w, qrplat::LPARAM) { return OnLinkState2(w); });
    OnMessage(WM_APPLY_MODE, [this](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        OnApplyMode();
        return 0;
    });
    OnMessage(WM_RESET_BARS, [this](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        OnResetBars();
        return 0;
    });
    m_pTarget->On(WM_WAITBOX_SHOW, [this](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        OnWaitBoxShow();
        return 0;
    });
    m_pTarget->On(WM_WAITBOX_CLOSE, [this](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        OnWaitBoxClose();
        return 0;
    });
}

void CMainFrame::UpdateToolbarUI() {
    if (m_wndToolBar == nullptr) return;
    for (QAction* action : m_wndToolBar->ButtonActions()) {
        const auto id = action->data().toUInt();
        if (id == ID_IP_COMBO || id == ID_MODE_COMBO) continue;  // the combos stay usable
        UpdateCommandUI(action);
    }
}

// ------------------------------------------------------------------ connecting

void CMainFrame::OnConnect() {
    qr::_QrCtrlCtx_t& c = *m_App.Link().GetQrCCPtr();
    CDialogQuorelIP dialog(m_App.Link(), m_App.Prompter(), this);
    const int result = dialog.exec();
    // Discovery set the link connecting only to hear the replies; no receiver was asked
    // for a link, so the one left before (still in DeviceIP) must not be told of a
    // disconnect by the connect that follows.
    c.LinkState = qr::LINK_OFF;
    if (result == QDialog::Accepted && dialog.m_nSelected != -1) {
        m_strPendingIP = dialog.m_strSelectedIP;
        qrplat::PostMessage(Handle(), WM_COMMAND, ID_IP_COMBO, 0);
    }
}

void CMainFrame::OnIPCombo() {
    CIPComboBox* combo = m_wndToolBar != nullptr ? m_wndToolBar->IPCombo() : nullptr;
    if (combo == nullptr) return;
    QString address;
    if (!m_strPendingIP.isEmpty()) {
        address = m_strPendingIP;
        m_strPendingIP.clear();
        combo->setEditText(address);
    } else {
        address = combo->currentText();
    }
    AddIPHistory(combo, address);
}

int CMainFrame::AddIPHistory(CIPComboBox* combo, const QString& address) {
    if (address.isEmpty()) return 0;
    // Only an address that is tried is kept: refused texts would push receivers out.
    std::uint32_t device = 0;
    if (!CheckReceiverAddress(address, device)) return 0;
    if (m_lstIPHistory.contains(address, Qt::CaseSensitive)) {
        MoveIPHistoryToTop(combo, address);
    } else {
        if (m_lstIPHistory.size() >= kIPHistorySize) {
            m_lstIPHistory.removeLast();
            combo->removeItem(kIPHistorySize - 1);
        }
        m_lstIPHistory.prepend(address);
        combo->insertItem(0, address);
        // The new item becomes the current one. Left on an older item, the drop above
        // could remove that current item, and the combo would then show another
        // receiver's address in its edit, which the next Enter connects to.
        combo->setCurrentIndex(0);
    }
    ConnectToReceiver(address);
    return 1;
}

void CMainFrame::MoveIPHistoryToTop(CIPComboBox* combo, const QString& address) {
    const auto i = m_lstIPHistory.indexOf(address);
    if (i < 0) return;
    m_lstIPHistory.removeAt(i);
    m_lstIPHistory.prepend(address);
    combo->removeItem(static_cast<int>(i));
    combo->insertItem(0, address);
    combo->setCurrentIndex(0);
}

bool CMainFrame::CheckReceiverAddress(const QString& address, std::uint32_t& device) {
    if (IsReceiverAddress(address, device)) return true;
    m_App.Prompter().MessageBox(QStringLiteral("Invalid receiver address: %1").arg(address), IPrompter::Icon::Warning,
                                IPrompter::Buttons::Ok, this);
    return false;
}

void CMainFrame::ConnectToReceiver(const QString& address) {
    std::uint32_t device = 0;
    // Checked before anything changes: a text that is no address would drop the link and
    // aim every later command at no receiver (or at the broadcast address).
    if (!CheckReceiverAddress(address, device)) return;
    qr::CQuorelMFC& link = m_App.Link();
    qr::_QrCtrlCtx_t& c = *link.GetQrCCPtr();
    // The disconnect goes to the receiver being left, which would otherwise keep this
    // host's lock; the new receiver gets only the connect.
    DisconnectReceiver();
    c.DeviceIP = device;
    std::this_thread::sleep_for(std::chrono::milliseconds(kReconnectPauseMs));
    // The link has shown why it could not start; nothing is connecting then.
    if (link.BeginConnectedUDPThread() != qr::kQrDone) return;
    c.LinkState = qr::LINK_CONNECTING;
    std::uint8_t port[2];
    qr::PutLE16(port, link.GetQrUCPtr()->DataPort.load());
    m_App.SendCmdAndPersist(qr::CMD_CONNECT, qr::RW_REQUEST, sizeof port, port, Handle());
    UpdateToolbarUI();
}

void CMainFrame::DisconnectReceiver() {
    qr::CQuorelMFC& link = m_App.Link();
    qr::_QrCtrlCtx_t& c = *link.GetQrCCPtr();
    // Still under the receiver's own settings section, whichever way the link ends.
    ReleaseFullBandResBW();
    link.CreateUDP_TxSocket();
    const int state = c.LinkState.load();
    if (state == qr::LINK_CONNECTING || state == qr::LINK_CONNECTED) {
        link.SendCmdData(qr::CMD_DISCONNECT, qr::RW_REQUEST, 0, nullptr);
    }
    c.LinkState = qr::LINK_OFF;
    link.CloseConnectedUDPThread();
    SetStatusPane(1, qr::LINK_OFF);
    OnResetBars();
    qrplat::PostMessage(Handle(), qr::WM_LINK_STATE, qr::LINK_OFF, 0);
    UpdateToolbarUI();
}

// ------------------------------------------------------------------ link states

qrplat::LRESULT CMainFrame::OnLinkState(qrplat::WPARAM state) {
    if (state == static_cast<qrplat::WPARAM>(qr::LINK_CONNECTED)) {
        OnLinkConnected(false);
    } else {
        OnLinkStateCommon(state);
    }
    return 0;
}

qrplat::LRESULT CMainFrame::OnLinkState2(qrplat::WPARAM state) {
    if (state == static_cast<qrplat::WPARAM>(qr::LINK_CONNECTED)) {
        OnLinkConnected(true);
    } else {
        OnLinkStateCommon(state);
    }
    return 0;
}

void CMainFrame::OnLinkConnected(bool secondGeneration) {
    qr::_QrCtrlCtx_t& c = *m_App.Link().GetQrCCPtr();
    c.LinkState = qr::LINK_CONNECTED;
    m_App.SendCmdAndPersist(qr::CMD_STATUS, qr::RW_REQUEST, 0, nullptr, Handle());
    SetPriority(secondGeneration);
    if (secondGeneration) {
        m_App.LoadSettings2();
    } else {
        m_App.LoadSettings();
    }
    TakeLeftOverResBW();
    for (qrplat::UINT id : kViewCommands) qrplat::PostMessage(Handle(), WM_COMMAND, id, 0);
    if (secondGeneration) m_wndToolBar->ResetModeCombo(true);
    UpdateToolbarUI();
    m_App.Prompter().MessageBox(QStringLiteral("Connected!"), IPrompter::Icon::Information, IPrompter::Buttons::Ok,
                                this);
    SetStatusPane(1, qr::LINK_CONNECTED);
    qrplat::PostMessage(Handle(), WM_APPLY_MODE, 0, 0);
    if (!secondGeneration) m_wndToolBar->ResetModeCombo(false);
    ShowModeMenu(secondGeneration);
}

void CMainFrame::OnLinkStateCommon(qrplat::WPARAM state) {
    if (state == static_cast<qrplat::WPARAM>(qr::LINK_OFF)) {
        SetStatusPane(1, qr::LINK_OFF);
        qrplat::PostMessage(Handle(), WM_RESET_BARS, 0, 0);
    } else if (state == static_cast<qrplat::WPARAM>(qr::LINK_LOST)) {
        m_App.Link().GetQrCCPtr()->LinkState = qr::LINK_LOST;
        // The disconnect runs next, while the box is up, and sends nothing: the link is lost.
        qrplat::PostMessage(Handle(), WM_COMMAND, ID_DISCONNECT, 0);
        UpdateToolbarUI();
        m_App.Prompter().MessageBox(QStringLiteral("Disconnected!"), IPrompter::Icon::Information,
                                    IPrompter::Buttons::Ok, this);
    }
}

void CMainFrame::OnApplyMode() {
    const qr::_QrCtrlCtx_t& c = *m_App.Link().GetQrCCPtr();
    QWidget* view = nullptr;
    if (GetSpectrumView(m_App, &view) == 1) {
        if (auto* spectrum = qobject_cast<CSpectrumView*>(view))
            spectrum->Panel().m_DevStatus = m_App.Link().CopyDevStatus();
    }
    // Enabled before the mode command, which may show the other bar: a stored mode that
    // sends no command still leaves both usable.
    if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->EnableBars();
    qrplat::UINT command = 0;
    if (m_App.IsSecondGeneration()) {
        const std::uint32_t mode = m_App.Link().CopyDevStatus().SystemMode;
        if (mode >= 1 && mode <= std::size(kSystemModeCommands)) command = kSystemModeCommands[mode - 1];
    } else {
        switch (c.RecordPlayMode.load()) {
            case qr::MODE_CAPTURE:
                command = ID_MODE_CAPTURE;
                break;
            case qr::MODE_PLAY:
                command = ID_MODE_PLAY;
                break;
            case qr::MODE_FULLBAND:
                command = ID_MODE_FULL_BAND;
                break;
            default:
                break;
        }
    }
    if (command != 0) qrplat::SendMessage(Handle(), WM_COMMAND, command, 0);
}

void CMainFrame::OnResetBars() {
    if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->ResetBars();
    emit BarsReset();
}

qrplat::LRESULT CMainFrame::OnToolbarReset(qrplat::UINT toolbarId) {
    for (qrplat::UINT id : kResetToolbarIds) {
        if (id == toolbarId && m_wndToolBar != nullptr) m_wndToolBar->ResetModeCombo(m_App.IsSecondGeneration());
    }
    return 0;
}

// ------------------------------------------------------------------ wait box

void CMainFrame::OnWaitBoxShow() {
    // The box's own loop runs here until it closes. A request while the box is up does
    // nothing. One that comes after a close, while that loop is still returning (the
    // close and the show were handled in one pass of it), cannot run the box inside it:
    // the box runs again here once the loop has returned.
    if (m_bWaitBoxRunning) {
        if (!m_dlgWaitMessage->isVisible()) m_bWaitBoxShowAgain = true;
        return;
    }
    const QPointer<CMainFrame> self(this);  // the frame may go while the loop runs
    m_bWaitBoxRunning = true;
    do {
        m_bWaitBoxShowAgain = false;
        m_dlgWaitMessage->exec();
        if (self.isNull()) return;
    } while (m_bWaitBoxShowAgain);
    m_bWaitBoxRunning = false;
}

void CMainFrame::OnWaitBoxClose() {
    if (m_dlgWaitMessage->isVisible()) {
        m_dlgWaitMessage->close();
    } else {
        m_bWaitBoxShowAgain = false;  // a show still waiting for the loop to return is taken back
    }
}

}  // namespace qrex
