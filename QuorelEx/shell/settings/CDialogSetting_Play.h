// The Play page of the settings dialog: play frequency, play gain, the repeat range
// inside the open play file, spectral inversion and, on receivers that have one, the
// noise generator. Each field is sent by its own one-shot timer 300 ms after Apply,
// Ok or Enter.
#pragma once

#include <cstdint>
#include <map>

#include "settings/CSettingPage.h"

class QComboBox;
class QLineEdit;

namespace qr {
struct DeviceStatus_t;
}

namespace qrex {

class CRepeatListModel;
class CSpinButtons;

class CDialogSetting_Play : public CSettingPage {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kIdFrequency = 1063;
    static constexpr int kIdFrequencySpin = 1066;
    static constexpr int kIdGain = 1064;
    static constexpr int kIdGainSpin = 1065;
    static constexpr int kIdRepeatFrom = 1282;
    static constexpr int kIdRepeatTo = 1284;
    static constexpr int kIdSpectInv = 1301;
    static constexpr int kIdNoise = 1302;
    static constexpr int kIdSignal = 1303;
    static constexpr int kIdNoiseSource = 1304;
    static constexpr int kIdNoiseLevel = 1305;

    // Send timers.
    static constexpr int kTimerFrequency = 0;
    static constexpr int kTimerGain = 1;
    static constexpr int kTimerRepeat = 3;
    static constexpr int kTimerSpectInv = 4;
    static constexpr int kTimerNoise = 5;
    static constexpr int kTimerNoiseLevel = 7;

    // Noise levels: entry i is -i/10 dB.
    static constexpr int kNoiseLevels = 801;

    explicit CDialogSetting_Play(CQuorelExApp& app, QWidget* parent = nullptr);

    void ReloadPage() override;
    void ApplyPage() override;
    void RevertPage() override;
    void EnableControls(int enable) override;
    // After a play file was chosen (the caller has set the repeat record to the file).
    void ReloadPlayValues();
    // Builds the repeat lists for a file of `total` seconds (only when the length
    // changed) and selects `start` and `end`; a selection beyond the lists is none.
    void FillRepeatLists(std::uint32_t total, std::uint32_t start, std::uint32_t end);
    // The word that sets the noise generator to level entry `entry`.
    static std::uint32_t NoiseLevelWord(int entry);

    QLineEdit* FrequencyEdit() const { return m_pFreq; }
    QLineEdit* GainEdit() const { return m_pGain; }
    CSpinButtons* FrequencySpin() const { return m_pFreqSpin; }
    CSpinButtons* GainSpin() const { return m_pGainSpin; }
    QComboBox* RepeatFromList() const { return m_pRepeatFrom; }
    QComboBox* RepeatToList() const { return m_pRepeatTo; }
    QComboBox* SpectInvList() const { return m_pSpectInv; }
    QComboBox* NoiseList() const { return m_pNoise; }
    QComboBox* NoiseLevelList() const { return m_pNoiseLevel; }
    QWidget* Control(int id) const;
    std::int64_t RepeatEntryCount() const { return m_nRepeatTotal; }

    const SettingValuePair& SpectInvPair() const { return m_SpectInv; }
    const SettingValuePair& NoisePair() const { return m_Noise; }
    const SettingValuePair& NoiseLevelPair() const { return m_NoiseLevel; }

protected:
    void OnTimer(int id) override;
    bool OnEnterKey(QWidget* focus) override;
    bool OnWheelStep(QWidget* focus, int direction) override;

private:
    void BuildControls();
    QWidget* BuildPlayGroup();
    QWidget* BuildNoiseGroup();
    bool IsSecondGeneration() const;
    bool HasNoiseGenerator() const { return m_bNoiseGenerator; }

    // Value entries of Apply and Enter.
    void FrequencyEntry();
    void GainEntry();
    void StepFrequency(int direction);
    void StepGain(int direction);
    std::uint32_t ClampFrequency(std::int64_t hz) const;
    std::int16_t ClampGain(std::int64_t tenths) const;
    std::uint32_t FrequencyFromText() const;
    std::int16_t GainFromText() const;

    // Timer handlers.
    void SendFrequency();
    void SendGain();
    void SendRepeat();
    void SendSpectInv();
    void SendNoise();
    void SendNoiseLevel();

    void WriteControls();
    void SelectRepeat(QComboBox* list, int entry);

    QLineEdit* m_pFreq = nullptr;
    CSpinButtons* m_pFreqSpin = nullptr;
    QLineEdit* m_pGain = nullptr;
    CSpinButtons* m_pGainSpin = nullptr;
    QComboBox* m_pRepeatFrom = nullptr;
    QComboBox* m_pRepeatTo = nullptr;
    CRepeatListModel* m_pRepeatModel = nullptr;
    QComboBox* m_pSpectInv = nullptr;
    QComboBox* m_pNoise = nullptr;
    QComboBox* m_pSignal = nullptr;
    QComboBox* m_pNoiseSource = nullptr;
    QComboBox* m_pNoiseLevel = nullptr;
    std::map<int, QWidget*> m_Controls;

    SettingValuePair m_SpectInv, m_Noise, m_NoiseLevel;
    std::int64_t m_nRepeatTotal = -1;  // the file length the lists were built for
    int m_nRepeatStart = -1;           // selected entries; -1 for none
    int m_nRepeatEnd = -1;
    bool m_bNoiseGenerator = false;    // the receiver has a noise generator
    bool m_bEnabled = true;            // the controls are on for the operating mode
};

}  // namespace qrex
