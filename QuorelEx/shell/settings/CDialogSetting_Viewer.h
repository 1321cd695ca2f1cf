// The Viewer page of the settings dialog: how the live spectrum is computed and shown
// (resolution bandwidth, averaging, power unit, markers, update speed, frequency step)
// and, on second-generation receivers, the full-band sweep range. Most of these are
// settings of the link object; only the resolution bandwidth, the update speed and the
// full-band range are told to the receiver.
#pragma once

#include <QString>

#include <cstdint>
#include <map>

#include "settings/CSettingPage.h"

class QComboBox;
class QLineEdit;

namespace qr {
struct DeviceStatus_t;
}

namespace qrex {

class CSpinButtons;

class CDialogSetting_Viewer : public CSettingPage {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kIdResBW = 1071;
    static constexpr int kIdAvrType = 1073;
    static constexpr int kIdAvrCount = 1072;
    static constexpr int kIdAvrSpin = 1083;
    static constexpr int kIdUnit = 1290;
    static constexpr int kIdMarker = 1293;
    static constexpr int kIdUpdateSpeed = 1295;
    static constexpr int kIdFrequencyStep = 1297;
    static constexpr int kIdFullBandStart = 1056;
    static constexpr int kIdFullBandEnd = 1058;

    // Send timers.
    static constexpr int kTimerAveraging = 2;
    static constexpr int kTimerUpdateSpeed = 5;
    static constexpr int kTimerFullBand = 7;

    static constexpr int kAvrOff = 0;
    static constexpr int kAvrExponential = 1;
    static constexpr std::uint32_t kAvrCountMax = 100;

    explicit CDialogSetting_Viewer(CQuorelExApp& app, QWidget* parent = nullptr);

    void ReloadPage() override;
    void ApplyPage() override;
    void RevertPage() override;
    // The spectrum panel's marker menu: the marker count (index) it set, current and
    // applied, shown in the list.
    void SetMarkerCount(int count);
    // The averaging count a text stands for: 1..100, anything else clamped.
    static std::uint32_t ClampAveragingCount(const QString& text);
    static std::uint32_t ClampAveragingCount(std::int64_t count);

    QComboBox* ResBWList() const { return m_pResBW; }
    QComboBox* AvrTypeList() const { return m_pAvrType; }
    QLineEdit* AvrCountEdit() const { return m_pAvrCount; }
    CSpinButtons* AvrSpin() const { return m_pAvrSpin; }
    QComboBox* UnitList() const { return m_pUnit; }
    QComboBox* MarkerList() const { return m_pMarker; }
    QComboBox* UpdateSpeedList() const { return m_pUpdateSpeed; }
    QComboBox* FrequencyStepList() const { return m_pFrequencyStep; }
    QLineEdit* FullBandStartEdit() const { return m_pFullBandStart; }
    QLineEdit* FullBandEndEdit() const { return m_pFullBandEnd; }
    QWidget* Control(int id) const;

    const SettingValuePair& ResBWPair() const { return m_ResBW; }
    const SettingValuePair& AvrTypePair() const { return m_AvrType; }
    const SettingValuePair& AvrCountPair() const { return m_AvrCount; }
    const SettingValuePair& UnitPair() const { return m_Unit; }
    const SettingValuePair& MarkerPair() const { return m_Marker; }
    const SettingValuePair& UpdateSpeedPair() const { return m_UpdateSpeed; }
    const SettingValuePair& FrequencyStepPair() const { return m_FrequencyStep; }

protected:
    void OnTimer(int id) override;
    bool OnEnterKey(QWidget* focus) override;
    bool OnWheelStep(QWidget* focus, int direction) override;

private:
    void BuildControls();
    bool IsSecondGeneration() const;

    void OnAvrTypeSelected(int index);
    void ShowAveragingCount();
    void AveragingCountEntry();
    void StepAveragingCount(int direction);
    void ApplyFullBand();

    void SendAveraging();
    // Asks the link for this averaging and stores it.
    void RequestAveraging(int type, int count);
    // Asks the link for this power unit and stores it.
    void RequestUnit(int unit);
    void SendUpdateSpeed();
    void SendFullBand();
    void WriteControls();

    QComboBox* m_pResBW = nullptr;
    QComboBox* m_pAvrType = nullptr;
    QLineEdit* m_pAvrCount = nullptr;
    CSpinButtons* m_pAvrSpin = nullptr;
    QComboBox* m_pUnit = nullptr;
    QComboBox* m_pMarker = nullptr;
    QComboBox* m_pUpdateSpeed = nullptr;
    QComboBox* m_pFrequencyStep = nullptr;
    QLineEdit* m_pFullBandStart = nullptr;
    QLineEdit* m_pFullBandEnd = nullptr;
    std::map<int, QWidget*> m_Controls;

    SettingValuePair m_ResBW, m_AvrType, m_AvrCount, m_Unit, m_Marker, m_UpdateSpeed, m_FrequencyStep;
    QString m_strFullBandStart, m_strFullBandEnd;  // the full-band texts last applied
};

}  // namespace qrex
