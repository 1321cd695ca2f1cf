// "RF Event Recording": prepares the receiver's event recording, starts and stops it,
// and raises events from the Send Event button, the receiver's trigger input, the
// band power and the UDP event server. Every step goes to the log list and the event
// log file. The object lives as long as the main frame; each opening starts idle.
#pragma once

#include <QDialog>
#include <QString>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

#include "event/CEventLogFile.h"
#include "event/CEventUdpServer.h"
#include "platform/WindowMessages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace qrex {
class CQtMessageTarget;
class CQuorelExApp;
}  // namespace qrex

namespace qrrec {

enum EventRecState_e : std::int32_t {
    EVTREC_IDLE = 0,
    EVTREC_READY = 1,
    EVTREC_START_SENT = 2,
    EVTREC_RECORDING = 3,
    EVTREC_STOP_SENT = 4,
};

class CDialogEventRecord : public QDialog {
    Q_OBJECT
public:
    // Control ids that messages and tests name.
    enum ControlId : int {
        IDC_RECORD_TIME = 1350,
        IDC_RECORD = 1540,
        IDC_SEND_EVENT = 1541,
        IDC_KEEP_FILES = 1562,
        IDC_BW_ENABLE = 1563,
        IDC_MAX_POWER = 1566,
        IDC_CUR_POWER = 1569,
        IDC_MIN_POWER = 1570,
        IDC_TRIGGERED = 1571,
        IDC_READY = 1572,
        IDC_LOG_PATH = 1573,
        IDC_LOG_PATH_TEXT = 1574,
        IDC_UDP_ENABLE = 1575,
        IDC_UDP_PORT = 1576,
    };
    enum TimerId : int { kTimerTriggered = 2, kTimerMax = 5, kTimerMin = 6, kTimerPort = 7, kTimerRetry = 8 };
    static constexpr int kLogListMax = 100;

    CDialogEventRecord(qrex::CQuorelExApp& app, QWidget* parent);
    ~CDialogEventRecord() override;

    // Runs the dialog modally; the receiver's trigger input found at opening comes back.
    int Run(std::int32_t& savedTrigger);
    qrplat::WndHandle Handle() const;

    void InitControls();
    void UpdateControls();
    void OnReady();
    qrplat::LRESULT OnReadyStatus();
    void OnRecordStartStop();
    qrplat::LRESULT OnRecordState(qrplat::WPARAM state);
    qrplat::LRESULT OnRecordNameReply(qrplat::WPARAM reply, qrplat::LPARAM text);
    // True when the event was raised.
    bool RaiseEvent(const QString& reason);
    void ApplyMaxPower();
    void ApplyMinPower();
    void OnLogFilePath();
    void OnSendEvent();
    // UDP event server and event log.
    void OnUdpEnable();
    void ApplyUdpPort();
    void OnUdpStart();
    void OnUdpStop();
    // Socket or bind failure (wParam: EventUdpBind_e): UDP events off, the server stopped.
    void OnUdpFailed(qrplat::WPARAM why);
    void OpenEventLog(bool open);
    void WriteDiskStatus();
    qrplat::LRESULT OnEventLog(qrplat::WPARAM which);

    // Controls and state, for tests.
    QWidget* Control(int id) const;
    QListWidget* LogList() const { return m_listLog; }
    EventRecState_e State() const { return m_nEvtState; }
    std::uint64_t RequiredBytes() const { return m_nRequiredBytes; }
    std::uint16_t UdpPort() const { return m_nUdpPort; }
    bool IsUdpRunning() const { return m_Server.IsRunning(); }
    bool IsUdpBound() const { return m_Server.IsBound(); }

    std::int32_t m_nRecTimeSel = 0;
    std::int32_t m_nKeepFilesSel = 0;
    QString m_strMaxPower, m_strCurPower, m_strMinPower, m_strUdpPort, m_strLogPathText;
    std::int32_t m_nLogLines = 0;
    QString m_strCurrentText;
    std::int32_t m_nSavedTrigger = 0;
    bool m_bUdpEnabled = false;

protected:
    void reject() override;  // Escape and the close box
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void RegisterMessages();
    void OnClose();
    void StartTimer(int id, int ms);
    void OnTimer(int id);
    void WriteLog(const QString& text, bool prefix);
    void Post(qrplat::UINT msg, qrplat::WPARAM wParam = 0);
    unsigned SendCmd(std::uint32_t cmd, std::size_t length = 0, const void* data = nullptr,
                     qrplat::WndHandle replyWnd = qrplat::kNullWnd);
    void OnTriggerPort();
    void OnPowerHit();
    void ServeDatagrams();
    QString DefaultLogPath() const;

    qrex::CQuorelExApp& m_App;
    std::unique_ptr<qrex::CQtMessageTarget> m_pTarget;
    EventRecState_e m_nEvtState = EVTREC_IDLE;
    std::uint64_t m_nRequiredBytes = 0;
    std::uint16_t m_nUdpPort = 0;
    bool m_bApplyingPort = false;
    bool m_bClosing = false;
    CEventUdpServer m_Server;
    CEventLogFile m_LogFile;
    // A trigger-input event waiting for the recording to run.
    bool m_bTriggerPending = false;
    std::chrono::steady_clock::time_point m_TriggerDeadline{};

    QPushButton* m_btnReady = nullptr;
    QPushButton* m_btnRecord = nullptr;
    QPushButton* m_btnSendEvent = nullptr;
    QComboBox* m_cmbRecTime = nullptr;
    QComboBox* m_cmbKeepFiles = nullptr;
    QCheckBox* m_chkBwPower = nullptr;
    QLineEdit* m_editMax = nullptr;
    QLineEdit* m_editCur = nullptr;
    QLineEdit* m_editMin = nullptr;
    QLabel* m_lblTriggered = nullptr;
    QListWidget* m_listLog = nullptr;
    QPushButton* m_btnLogPath = nullptr;
    QLineEdit* m_editLogPath = nullptr;
    QPushButton* m_btnUdp = nullptr;
    QLineEdit* m_editUdpPort = nullptr;
    std::map<int, QTimer*> m_Timers;
};

}  // namespace qrrec
