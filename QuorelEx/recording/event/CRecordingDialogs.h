// The frame's way to the RF-trigger and event recording dialogs. Made with the frame:
// the event dialog takes the place of the frame's placeholder and lives as long as
// the frame; the RF-trigger dialog is made for each run.
#pragma once

#include <QObject>

#include "IRecordingDialogs.h"

namespace qrex {
class CMainFrame;
class CQuorelExApp;
}  // namespace qrex

namespace qrrec {

class CDialogEventRecord;
class CDialogInfiniteRecord;

class CRecordingDialogs : public QObject, public qrex::IRecordingDialogs {
    Q_OBJECT
public:
    CRecordingDialogs(qrex::CQuorelExApp& app, qrex::CMainFrame& frame);
    ~CRecordingDialogs() override;

    // Gives the frame its dialogs; the object is the frame's child.
    static void Install(qrex::CQuorelExApp& app, qrex::CMainFrame& frame);

    void RunRFTriggerRecording(qrex::RFTriggerSavedSettings& saved) override;
    void RunRFEventRecording(std::int32_t& savedTrigger) override;

    CDialogEventRecord* EventDialog() const { return m_pEvent; }
    // The RF-trigger dialog while it runs, else null.
    CDialogInfiniteRecord* TriggerDialog() const { return m_pTrigger; }

private:
    qrex::CQuorelExApp& m_App;
    qrex::CMainFrame& m_Frame;
    CDialogEventRecord* m_pEvent = nullptr;
    CDialogInfiniteRecord* m_pTrigger = nullptr;
};

// Adds the dialogs to the control-bar factory the application already has, so that
// every frame it builds gets both.
void InstallRecordingDialogs(qrex::CQuorelExApp& app);

}  // namespace qrrec
