/*
 * Builds the frame's recording-dialog object when the application's control-bar factory runs. The
 * constructor puts a new event dialog in the frame's slot in place of the old one. The RF-trigger
 * dialog lives on the stack for one run only. The destructor unhooks the frame's pointer only
 * while it still names this object.
 */
#include "event/CRecordingDialogs.h"

#include "CMainFrame.h"
#include "CQuorelExApp.h"
#include "event/CDialogEventRecord.h"
#include "event/CDialogInfiniteRecord.h"

namespace qrrec {

CRecordingDialogs::CRecordingDialogs(qrex::CQuorelExApp& app, qrex::CMainFrame& frame)
    : QObject(&frame), m_App(app), m_Frame(frame) {
    m_pEvent = new CDialogEventRecord(app, &frame);
    // Whatever dialog sat in the frame's slot is deleted before the new one takes the slot, so the
    // frame keeps exactly one event dialog.
    delete m_Frame.m_dlgEventRecord;
    m_Frame.m_dlgEventRecord = m_pEvent;
}

CRecordingDialogs::~CRecordingDialogs() {
    // The pointer is cleared only when the frame still points here, so a newer object installed
    // later is left alone.
    if (m_Frame.m_pRecordingDialogs == this) m_Frame.m_pRecordingDialogs = nullptr;
}

void CRecordingDialogs::Install(qrex::CQuorelExApp& app, qrex::CMainFrame& frame) {
    frame.m_pRecordingDialogs = new CRecordingDialogs(app, frame);
}

void CRecordingDialogs::RunRFTriggerRecording(qrex::RFTriggerSavedSettings& saved) {
    CDialogInfiniteRecord dialog(m_App, &m_Frame);
    // m_pTrigger points at a stack object, so it is valid only while Run lasts, and it is reset
    // before the dialog goes out of scope.
    m_pTrigger = &dialog;
    dialog.Run(saved);
    m_pTrigger = nullptr;
}

void CRecordingDialogs::RunRFEventRecording(std::int32_t& savedTrigger) { m_pEvent->Run(savedTrigger); }

void InstallRecordingDialogs(qrex::CQuorelExApp& app) {
    qrex::ControlBarPaneFactory pane = app.m_fnCreateControlBar;
    // The earlier factory is captured by value and still called after the install, so factories
    // chain; an empty one yields no pane.
    app.m_fnCreateControlBar = [&app, pane](qrex::CMainFrame& frame) -> qrex::IControlBarPane* {
        CRecordingDialogs::Install(app, frame);
        return pane ? pane(frame) : nullptr;
    };
}

}  // namespace qrrec
