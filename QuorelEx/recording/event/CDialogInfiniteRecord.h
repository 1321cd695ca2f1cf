// "RF Trigger Recording": the receiver records without end into a ring of units and
// keeps the units around each event. Events come from the Send Event button, the
// broadcast-standard mask, the band power and the receiver; the list shows the ring
// with the unit being recorded, the units with events and the saved units.
#pragma once

#include <QDialog>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

#include "IRecordingDialogs.h"
#include "event/BBRecRecords.h"
#include "event/CBBRecRingList.h"
#include "platform/WindowMessages.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace qrex {
class CComboListCtrl;
class CSpinButtons;
class CQtMessageTarget;
class CQuorelExApp;
}  // namespace qrex

namespace qrrec {

class CDialogInfiniteRecord : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int {
        IDC_RING_LIST = 1326,
        IDC_UNIT_TIME = 1350,
        IDC_RECORD = 1351,
        IDC_KEEP_UNITS = 1358,
        IDC_SEND_EVENT = 1360,
        IDC_STANDARD = 1428,
        IDC_BW_MAX = 1429,
        IDC_BW_CURR = 1430,
        IDC_BW_MIN = 1431,
        IDC_BW_WIDTH = 1435,
        IDC_MASK_BW = 1436,
        IDC_MASK_SHIFT = 1437,
        IDC_MASK = 1438,
        IDC_BW_POWER = 1439,
        IDC_MASK_TRIGGERED = 1445,
        IDC_POWER_TRIGGERED = 1446,
    };
    enum TimerId : int {
        kTimerMaskHit = 1, kTimerPowerHit = 2, kTimerInitial = 3, kTimerWidth = 4, kTimerMax = 5, kTimerMin = 6,
        kTimerEventEnd = 7,
    };
    static constexpr int kInitialDelayMs = 500;
    static constexpr std::int32_t kWidthFloorHz = 1'000'000;
    static constexpr std::int32_t kWidthWideHz = 24'000'000;
    static constexpr std::int32_t kWidthNarrowHz = 8'000'000;

    CDialogInfiniteRecord(qrex::CQuorelExApp& app, QWidget* parent = nullptr);
    ~CDialogInfiniteRecord() override;

    // Runs the dialog modally and hands back what it saved at opening.
    int Run(qrex::RFTriggerSavedSettings& saved);
    qrplat::WndHandle Handle() const;

    void InitTriggerDialog();
    void ApplyInitialTrigger();
    void OnRecord();
    void OnSendEvent();
    void ShowRingStatus(const BBRecRing_t& ring);
    void ShowMask(bool show);
    void ShowBandPower(bool show);
    void ShiftMask(int delta);
    // After a new FFT plan: a mask built for another point count is built again, the
    // band-power area is worked out for the new count, and a shown mask layer and a
    // shown band-power area are set for it.
    void OnFftReplanned();
    void ApplyBandPowerBW();
    void OnStandardSelected(int index);
    void OnMaskBWSelected(int index);
    void OnClose();

    QWidget* Control(int id) const;
    qrex::CComboListCtrl* RingList() const { return m_listRing; }
    // Why the last Send Event press was refused, or that it went.
    QLabel* EventStatus() const { return m_lblEventStatus; }
    const CBBRecRingList& Ring() const { return m_Ring; }
    BBRecState_e State() const { return m_nState; }
    BBRecParam_t Param() const { return {m_nUnitSeconds, m_nKeepUnits}; }

    // The values saved at opening.
    qrex::RFTriggerSavedSettings m_Saved;
    std::int32_t m_nSavedMaskEnb = 0;
    std::int32_t m_nSavedBWPowerEnb = 0;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void RegisterMessages();
    void StartTimer(int id, int ms);
    void OnTimer(int id);
    void SetSettingControls(bool enabled);
    void FillMaskBWCombo();
    void SetMaskLayer();
    void MirrorRows();
    void MarkCurrentRow();
    // Accepts the event and sends it; `needRecordingRow`: the frame's unit row must
    // read "Recording". True when sent.
    bool TryEvent(std::uint32_t type, const double values[3], bool needRecordingRow);
    void OnEventEnd();
    std::int32_t WidthCapHz(bool useIqRate) const;
    void ApplyWidth(bool useIqRate, bool rewriteAlways);
    void ApplyLimit(QLineEdit* edit, bool maximum);
    unsigned SendCmd(std::uint32_t cmd, std::size_t length = 0, const void* data = nullptr,
                     qrplat::WndHandle replyWnd = qrplat::kNullWnd);

    qrex::CQuorelExApp& m_App;
    std::unique_ptr<qrex::CQtMessageTarget> m_pTarget;
    BBRecState_e m_nState = BBREC_IDLE;
    std::uint32_t m_nUnitSeconds = 60;
    std::uint32_t m_nKeepUnits = 3;
    std::int32_t m_nStandardSel = 0;
    std::int32_t m_nMaskBWSel = 0;
    CBBRecRingList m_Ring;
    bool m_bClosing = false;
    bool m_bEventEndPending = false;
    std::chrono::steady_clock::time_point m_EventEndDeadline{};

    qrex::CComboListCtrl* m_listRing = nullptr;
    QComboBox* m_cmbUnitTime = nullptr;
    QComboBox* m_cmbKeepUnits = nullptr;
    QPushButton* m_btnRecord = nullptr;
    QPushButton* m_btnSendEvent = nullptr;
    QCheckBox* m_chkMask = nullptr;
    QCheckBox* m_chkBWPower = nullptr;
    QComboBox* m_cmbStandard = nullptr;
    QComboBox* m_cmbMaskBW = nullptr;
    qrex::CSpinButtons* m_pMaskShift = nullptr;
    QLineEdit* m_editWidth = nullptr;
    QLineEdit* m_editMax = nullptr;
    QLineEdit* m_editCurr = nullptr;
    QLineEdit* m_editMin = nullptr;
    QLabel* m_lblMaskHit = nullptr;
    QLabel* m_lblPowerHit = nullptr;
    QLabel* m_lblEventStatus = nullptr;
    std::map<int, QTimer*> m_Timers;
};

}  // namespace qrrec
