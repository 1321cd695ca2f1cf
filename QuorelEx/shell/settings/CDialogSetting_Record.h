// The Capture page of the settings dialog: centre frequency, range, capture bandwidth
// (a bandwidth index on first-generation receivers, an IQ rate shown as 0.8 times the
// rate on second-generation ones), simultaneous playback, AGC and its speed, and how a
// manual recording stops. Each field is sent by its own one-shot timer 300 ms after
// Apply, Ok or Enter.
#pragma once

#include <QString>

#include <cstdint>
#include <map>

#include "settings/CSettingPage.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace qr {
struct DeviceStatus_t;
}

namespace qrex {

class CMySliderCtrl;
class CSpinButtons;
class CStopTimeListModel;

class CDialogSetting_Record : public CSettingPage {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kIdFrequency = 1054;
    static constexpr int kIdFrequencySpin = 1067;
    static constexpr int kIdRange = 1055;
    static constexpr int kIdRangeSpin = 1060;
    static constexpr int kIdBandwidth = 1057;
    static constexpr int kIdBandwidthMHz = 1447;
    static constexpr int kIdPlayback = 1299;
    static constexpr int kIdAgc = 1302;
    static constexpr int kIdAgcSpeed = 1310;
    static constexpr int kIdAgcSpeedLabel = 1313;
    static constexpr int kIdStopType = 1316;
    static constexpr int kIdStopTime = 1317;

    // Send timers.
    static constexpr int kTimerFrequency = 1;
    static constexpr int kTimerRange = 2;
    static constexpr int kTimerBandwidth = 5;
    static constexpr int kTimerPlayback = 6;
    static constexpr int kTimerAgc = 7;
    static constexpr int kTimerAgcSpeed = 8;
    static constexpr int kTimerStopType = 9;
    static constexpr int kTimerStopTime = 10;

    // Bandwidth list entries.
    enum Bandwidth { kBw8MHz = 0, kBw24MHz = 1, kBw48MHz = 2, kBw56MHz = 3, kBwUserInput = 4 };
    static constexpr int kStopManual = 0;
    static constexpr int kStopAuto = 1;

    explicit CDialogSetting_Record(CQuorelExApp& app, QWidget* parent = nullptr);

    void ReloadPage() override;
    void ApplyPage() override;
    void RevertPage() override;
    void EnableControls(int enable) override;
    // Frequency, range and bandwidth from the receiver settings, nothing else: for the
    // spectrum panel's sends and the main frame's value entry.
    void ReloadFrequencyRangeBandwidth();
    // The toolbar's "Simultaneous": the value it sent becomes both copies.
    void SetPlaybackPair(int value);
    // AGC on or off with every command that goes with it (the toolbar's "AGC" too).
    void ApplyAgc(int value);

    QLineEdit* FrequencyEdit() const { return m_pFreq; }
    QLineEdit* RangeEdit() const { return m_pRange; }
    CSpinButtons* FrequencySpin() const { return m_pFreqSpin; }
    CSpinButtons* RangeSpin() const { return m_pRangeSpin; }
    QComboBox* BandwidthList() const { return m_pBandwidth; }
    QLineEdit* BandwidthEdit() const { return m_pBandwidthMHz; }
    QComboBox* PlaybackList() const { return m_pPlayback; }
    QComboBox* AgcList() const { return m_pAgc; }
    CMySliderCtrl* AgcSpeedSlider() const { return m_pAgcSpeed; }
    QLabel* AgcSpeedLabel() const { return m_pAgcSpeedLabel; }
    QComboBox* StopTypeList() const { return m_pStopType; }
    QComboBox* StopTimeList() const { return m_pStopTime; }
    // The control of an id above, or null.
    QWidget* Control(int id) const;

    const SettingValuePair& BandwidthPair() const { return m_Bandwidth; }
    const SettingValuePair& PlaybackPair() const { return m_Playback; }
    const SettingValuePair& AgcPair() const { return m_Agc; }
    const SettingValuePair& AgcSpeedPair() const { return m_AgcSpeed; }
    const SettingValuePair& StopTypePair() const { return m_StopType; }
    const SettingValuePair& StopTimePair() const { return m_StopTime; }

protected:
    void OnTimer(int id) override;
    bool OnEnterKey(QWidget* focus) override;
    bool OnWheelStep(QWidget* focus, int direction) override;

private:
    void BuildControls();
    bool IsSecondGeneration() const;

    // Value entries of Apply and Enter.
    void FrequencyEntry();
    void RangeEntry();
    void BandwidthEntry();
    void StepFrequency(int direction);
    void StepRange(int direction);

    // Limits of the connected receiver.
    std::uint32_t ClampFrequency(std::int64_t hz) const;
    std::int16_t ClampRange(std::int64_t tenths) const;
    std::uint32_t FrequencyFromText() const;
    std::int16_t RangeFromText() const;

    // Bandwidth helpers.
    int BandwidthIndexFromStatus() const;
    QString MegahertzTextFor(int index) const;
    void RefillBandwidthText(int index);
    void SetBandwidthIndex(int index);

    // Selection handlers.
    void OnBandwidthSelected(int index);
    void OnStopTypeSelected(int index);
    // The user moved the AGC-speed slider: its position is the pending speed.
    void OnAgcSpeedMoved();

    // Timer handlers.
    void SendFrequency();
    void SendRange();
    void SendBandwidth();
    void SendBandwidthFirstGeneration(int index);
    void SendBandwidthSecondGeneration(int index);
    void SendPlayback();
    void SendAgcSpeed();
    void SendStopType();
    void SendStopTime();
    void SendIQRate(std::uint32_t rate);
    void ShowLevelText();
    bool IsRecording() const;

    // The choices from the page values.
    void WriteControls();
    void WriteAgcStatusPane(int value);

    QLineEdit* m_pFreq = nullptr;
    CSpinButtons* m_pFreqSpin = nullptr;
    QLineEdit* m_pRange = nullptr;
    CSpinButtons* m_pRangeSpin = nullptr;
    QComboBox* m_pBandwidth = nullptr;
    QLineEdit* m_pBandwidthMHz = nullptr;
    QComboBox* m_pPlayback = nullptr;
    QComboBox* m_pAgc = nullptr;
    CMySliderCtrl* m_pAgcSpeed = nullptr;
    QLabel* m_pAgcSpeedLabel = nullptr;
    QComboBox* m_pStopType = nullptr;
    QComboBox* m_pStopTime = nullptr;
    CStopTimeListModel* m_pStopTimeModel = nullptr;
    std::map<int, QWidget*> m_Controls;

    SettingValuePair m_Bandwidth, m_Playback, m_Agc, m_AgcSpeed, m_StopType, m_StopTime;
    QString m_strLastMHz;  // the MHz text last filled in or applied
    bool m_bEnabled = true;  // the controls are on for the operating mode
};

}  // namespace qrex
