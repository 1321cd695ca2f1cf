// Dropping the link to the receiver. Connecting, and the link-state handlers, come
// with the connection handling.
#include "CMainFrame.h"
#include "CQuorelExApp.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrMessages.h"

namespace qrex {

void CMainFrame::DisconnectReceiver() {
    qr::CQuorelMFC& link = m_App.Link();
    qr::_QrCtrlCtx_t& c = *link.GetQrCCPtr();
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
}

void CMainFrame::OnResetBars() {
    // The play and record bars and the play-folder lists are reset here once they
    // exist; their placeholders hold nothing to reset.
}

}  // namespace qrex
