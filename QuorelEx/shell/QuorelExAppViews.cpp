// The View commands, the one-view-per-kind opening and the About box.
#include <QMdiArea>

#include "CAboutDlg.h"
#include "CLiveViewFrame.h"
#include "CMainFrame.h"
#include "CQuorelExApp.h"
#include "IPrompter.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"

namespace qrex {

// Returns false, leaving the flags and the frame untouched, in three cases: there is no control
// context, the link is not connected, or no template is named docName (only this last case shows
// notFoundText). Otherwise it returns true even if OpenLiveView yields null, so frame can be empty
// after a true result.
bool CQuorelExApp::OpenViewCommand(const QString& docName, const QString& notFoundText,
                                   std::initializer_list<int*> flags, QPointer<CLiveViewFrame>& frame) {
    // Live views exist only for a connected receiver.
    if (m_pCtrlCtx == nullptr || m_pCtrlCtx->LinkState.load() != qr::LINK_CONNECTED) return false;
    LiveViewTemplate* kind = m_Templates.Find(docName);
    if (kind == nullptr) {
        m_pPrompter->MessageBox(notFoundText);
        return false;
    }
    // Every flag is set to 1 before the open is attempted; SetViewPlacements later shows only the
    // views whose flag is 1.
    for (int* flag : flags) *flag = 1;
    frame = OpenLiveView(*kind, true);
    return true;
}

void CQuorelExApp::OnViewSpectrum() {
    // The axis reset is posted only when the command succeeded, so the main window handles it
    // after this handler returns.
    if (OpenViewCommand(QStringLiteral("Spectrum"), QStringLiteral("Spectrom template not found"), {&m_bGraphShown[0]},
                        m_pSpectrumFrame)) {
        qrplat::PostMessage(MainWndHandle(), WM_RESET_SPECTRUM_AXIS, 0, 0);
    }
}

void CQuorelExApp::OnViewPower() {
    OpenViewCommand(QStringLiteral("Power"), QStringLiteral("Power template not found"), {&m_bGraphShown[1]},
                    m_pPowerFrame);
}

void CQuorelExApp::OnViewGps() {
    OpenViewCommand(QStringLiteral("Gps"), QStringLiteral("GPS template not found"), {&m_bGraphShown[2]}, m_pGpsFrame);
}

void CQuorelExApp::OnViewIQ() {
    // The IQ view marks two graph flags, entries 3 and 4.
    OpenViewCommand(QStringLiteral("IQ"), QStringLiteral("IQ template not found"),
                    {&m_bGraphShown[3], &m_bGraphShown[4]}, m_pIQFrame);
}

void CQuorelExApp::OnViewGoogleMap() {
    OpenViewCommand(QStringLiteral("Google Map"), QStringLiteral("Goolge Map template not found"), {&m_bGoogleMapShown},
                    m_pGoogleMapFrame);
}

void CQuorelExApp::OnViewBaiduMap() {
    OpenViewCommand(QStringLiteral("Baidu Map"), QStringLiteral("Baidu Map template not found"), {&m_bBaiduMapShown},
                    m_pBaiduMapFrame);
}

// A template gets its frame once. While kind.Frame is empty, a new one is built (by MakeFrame if
// set), added to the MDI area, placed at its stored rectangle and kept in kind.Frame for later
// calls. Null comes back when there is no main frame or the frame has no view; otherwise the frame
// is restored and made active.
CLiveViewFrame* CQuorelExApp::OpenLiveView(LiveViewTemplate& kind, bool makeVisible) {
    CMainFrame* main = MainFrame();
    if (main == nullptr) return nullptr;
    if (!kind.Frame) {
        auto* frame = kind.MakeFrame ? kind.MakeFrame(*this, kind) : new CLiveViewFrame(*this, kind);
        main->MdiArea()->addSubWindow(frame);
        frame->MoveToStoredRect();
        kind.Frame = frame;
        if (makeVisible) frame->show();
    }
    CLiveViewFrame* frame = kind.Frame.data();
    if (frame->View() == nullptr) return nullptr;
    frame->showNormal();
    main->MdiArea()->setActiveSubWindow(frame);
    return frame;
}

void CQuorelExApp::OnAppAbout() {
    CAboutDlg about(m_pLink->GetSWVer(), *m_pDesktop, MainFrame());
    about.exec();
}

}  // namespace qrex
