// The System page of the settings dialog: the 10 MHz reference, the trigger input,
// the storage the receiver records to (its own or an external drive it lists), the
// trigger-out level and the disk rescan. The reference goes out at once on Apply and
// the storage at the click; the others by one-shot timers.
#pragma once

#include <QString>

#include <cstdint>

#include "settings/CSettingPage.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace qr {
struct DeviceStatus_t;
}

namespace qrex {

class CDialogSetting_System : public CSettingPage {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kIdReference = 1071;
    static constexpr int kIdTrigger = 1297;
    static constexpr int kIdInternal = 1229;
    static constexpr int kIdExternal = 1230;
    static constexpr int kIdDrive = 1232;
    static constexpr int kIdRescan = 1351;
    static constexpr int kIdTrigOutLabel = 1361;
    static constexpr int kIdTrigOut = 1350;

    // Send timers.
    static constexpr int kTimerTrigger = 4;
    static constexpr int kTimerRescan = 5;
    static constexpr int kTimerTrigOut = 6;

    static constexpr int kStorageInternal = 0;
    static constexpr int kStorageExternal = 1;
    static constexpr int kInternalDrive = 3;  // D:

    explicit CDialogSetting_System(CQuorelExApp& app, QWidget* parent = nullptr);

    void ReloadPage() override;
    void ApplyPage() override;
    void RevertPage() override;

    // The storage radio buttons' handler; the bars' mode entries call it too, after
    // SetStorageAndDrive.
    void OnStorageRadio();
    // Sends the chosen drive when it differs from the receiver's.
    void SendDrive();
    // The bars' mode entries: the page's storage and drive from the receiver settings,
    // shown at once.
    void SetStorageAndDrive(int storage, int drive);
    // "%c:\" of a drive index.
    static QString DriveText(int drive);

    QComboBox* ReferenceList() const { return m_pReference; }
    QComboBox* TriggerList() const { return m_pTrigger; }
    QRadioButton* InternalRadio() const { return m_pInternal; }
    QRadioButton* ExternalRadio() const { return m_pExternal; }
    QComboBox* DriveList() const { return m_pDrive; }
    QPushButton* RescanButton() const { return m_pRescan; }
    QLabel* TrigOutLabel() const { return m_pTrigOutLabel; }
    QComboBox* TrigOutList() const { return m_pTrigOut; }
    int StorageValue() const { return m_nStorage; }
    int ChosenDrive() const { return m_nDrive; }
    int AppliedDrive() const { return m_nAppliedDrive; }
    int DriveEntryCount() const { return m_nDriveEntries; }

    const SettingValuePair& ReferencePair() const { return m_Reference; }
    const SettingValuePair& TriggerPair() const { return m_Trigger; }
    const SettingValuePair& TrigOutPair() const { return m_TrigOut; }

protected:
    void OnTimer(int id) override;
    bool OnEnterKey(QWidget* focus) override;

private:
    void BuildControls();
    bool IsSecondGeneration() const;

    // Replies of the storage command.
    void OnDriveEntry(std::uint32_t value);
    void OnDriveListReset();
    void OnDriveSelected(int index);
    void ResetDriveList();

    void SendReference();
    void SendTrigger();
    void SendRescan();
    void SendTrigOut();
    void WriteControls();

    QComboBox* m_pReference = nullptr;
    QComboBox* m_pTrigger = nullptr;
    QRadioButton* m_pInternal = nullptr;
    QRadioButton* m_pExternal = nullptr;
    QButtonGroup* m_pStorageGroup = nullptr;
    QComboBox* m_pDrive = nullptr;
    QPushButton* m_pRescan = nullptr;
    QLabel* m_pTrigOutLabel = nullptr;
    QComboBox* m_pTrigOut = nullptr;

    SettingValuePair m_Reference, m_Trigger, m_TrigOut;
    int m_nStorage = kStorageInternal;  // the radio value
    int m_nAppliedStorage = kStorageInternal;
    int m_nDrive = kInternalDrive;  // the chosen drive
    int m_nAppliedDrive = kInternalDrive;
    int m_nDriveEntries = 0;  // drive entries after "Select"
};

}  // namespace qrex
