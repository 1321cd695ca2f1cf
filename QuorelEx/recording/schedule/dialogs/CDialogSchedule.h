// The recording scheduler: a list of schedules to add, edit, remove, load and save, and
// once started the monitoring that makes the connected receiver record each of them at
// its time. Its timer threads only report what fired; this dialog applies the rules on
// its own thread, writes every step to its log list and is the reply window of the
// record commands it sends while it is open.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QuorelMFC/DeviceStatus.h"
#include "platform/IQrClock.h"
#include "platform/WindowMessages.h"
#include "schedule/CScheduleEventQueue.h"
#include "schedule/CScheduleRun.h"
#include "schedule/CScheduleSteps.h"
#include "schedule/CScheduleTimers.h"
#include "schedule/ScheduleEntry.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace qrex {

class CComboListCtrl;
class CDumpRecordBar;
class CQtMessageTarget;
class CQuorelExApp;
class IScheduleMainFrame;

class CDialogSchedule : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxLogLines = 100;  // above this the log list starts again
    static constexpr int kDiskFullCode = 6924;

    // `recordBar` may be null (no control-bar pane): the record name is then kept here.
    CDialogSchedule(CQuorelExApp& app, IScheduleMainFrame& frame, CDumpRecordBar* recordBar, qrplat::IQrClock& clock,
                    QWidget* parent = nullptr);
    ~CDialogSchedule() override;

    qrplat::WndHandle Handle() const;
    // The folder the schedule files are offered in, made when missing.
    static QString ScheduleFolder();

    // Buttons and list.
    void OnAdd();
    void OnListDblClk(int row);
    void OnRemove();
    void OnRemoveAll();
    void OnStartStop();
    void OnSave();
    void OnLoad();
    // Closing: false when the user kept the dialog open.
    bool OnClose();

    void OnScheduleLog(const std::string& line);
    void StopSchedule();

    // Link messages.
    qrplat::LRESULT OnRecordNameReply(qrplat::WPARAM reply, qrplat::LPARAM text);
    qrplat::LRESULT OnRecordState(qrplat::WPARAM state);
    qrplat::LRESULT OnRecordLimit(qrplat::WPARAM limit);

    // Takes what the timer threads reported so far (also run by itself when they post).
    void DrainTimerEvents();

    ScheduleState_e State() const { return m_Run.State(); }
    const std::vector<ScheduleEntry_t>& Entries() const { return m_vecEntries; }
    // Replaces the list, as a load does (for tests and the load itself).
    void SetEntries(const std::vector<ScheduleEntry_t>& entries);
    bool Modified() const { return m_bModified != 0; }
    bool TimerThreadRunning() const { return m_pTimers->ScheduleRunning(); }
    bool ClockThreadRunning() const { return m_pTimers->ClockRunning(); }
    QString RecordName() const;

    CComboListCtrl* List() const { return m_pList; }
    QListWidget* Log() const { return m_pLog; }
    QLabel* ClockLine() const { return m_pClock; }
    QPushButton* Button(int id) const;

    // Control ids of the buttons.
    static constexpr int IDC_ADD = 1332, IDC_REMOVE = 1327, IDC_REMOVE_ALL = 1328, IDC_LOAD = 1330,
                         IDC_SAVE = 1329, IDC_START_STOP = 1331;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void InitScheduleList();
    void AddRowTexts(const ScheduleEntry_t& entry);
    void SetRowTexts(int row, const ScheduleEntry_t& entry, int firstColumn);
    void RenumberRows();
    void StartScheduleThread();
    void SetRunButtons(bool running);
    void OnTimerEvent(const ScheduleTimerEvent_t& event);
    void OnScheduleAbort(ScheduleAbort_e reason);
    void OnScheduleStart();
    void OnScheduleRestore();
    void SendBare(std::uint32_t first, std::uint32_t second, qrplat::WndHandle reply);
    void Log(const std::string& line) { OnScheduleLog(line); }
    char DriveLetter() const;
    std::time_t Now() const;
    // The live status record, a copy taken under its lock.
    qr::DeviceStatus_t Live() const;
    std::uint32_t DiskFreeGB();
    void ShowRecordingLook();
    void ShowIdleLook();
    void SetRecordName(const QString& name);
    int Ask(const QString& text, int buttons);

    CQuorelExApp& m_App;
    IScheduleMainFrame& m_Frame;
    QPointer<CDumpRecordBar> m_pRecordBar;
    qrplat::IQrClock& m_Clock;
    std::unique_ptr<CQtMessageTarget> m_pTarget;
    CScheduleEventQueue m_Queue;
    CScheduleRun m_Run;
    CScheduleSteps m_Steps;
    std::unique_ptr<CScheduleTimers> m_pTimers;  // after the queue: joined before it goes

    std::vector<ScheduleEntry_t> m_vecEntries;
    int m_nLogLines = 0;
    int m_bModified = 0;
    bool m_bClosed = false;
    qr::DeviceStatus_t m_devStatusAtOpen{};
    std::uint32_t m_nRecordDriveAtOpen = 0;
    QString m_strRecordNameNoBar;

    CComboListCtrl* m_pList = nullptr;
    QListWidget* m_pLog = nullptr;
    QLabel* m_pClock = nullptr;
    QPushButton* m_pAdd = nullptr;
    QPushButton* m_pRemove = nullptr;
    QPushButton* m_pRemoveAll = nullptr;
    QPushButton* m_pLoad = nullptr;
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pStartStop = nullptr;
};

}  // namespace qrex
