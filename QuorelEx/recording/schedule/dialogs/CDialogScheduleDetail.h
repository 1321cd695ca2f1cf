// One schedule entry, added or edited: its start and end, write and day mode, the
// receiver settings it records with and its file name. OK checks the values against the
// connected receiver's limits and keeps the dialog open with a message on the first fault.
#pragma once

#include <QDialog>

#include <cstdint>

#include "schedule/ScheduleEntry.h"
#include "schedule/ScheduleEntryForm.h"

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTimeEdit;

namespace qrex {

class CQuorelExApp;

class CDialogScheduleDetail : public QDialog {
    Q_OBJECT
public:
    static constexpr int kAgcSpeedItems = 100;  // 10 to 1000 ms
    static constexpr int kAgcSpeedStep = 10;

    CDialogScheduleDetail(CQuorelExApp& app, QWidget* parent = nullptr);

    // The values of the dialog (its members), read from and written to the controls.
    ScheduleEntryForm_t m_Form;
    QString m_strTitle;

    void LoadEntry(const ScheduleEntry_t& entry);
    ScheduleEntry_t BuildEntry() const;
    // Fills the combos and the controls from the members and applies the enabling rules.
    void InitControls();

    void OnSelchangeAgc();
    void OnSelchangeBandwidth();
    // Reads the controls, checks them and closes with OK when they make an entry.
    void OnOK();

    // The controls, for tests.
    QDateEdit* StartDate() const { return m_pStartDate; }
    QTimeEdit* StartTime() const { return m_pStartTime; }
    QDateEdit* EndDate() const { return m_pEndDate; }
    QTimeEdit* EndTime() const { return m_pEndTime; }
    QButtonGroup* WriteModes() const { return m_pWriteMode; }
    QButtonGroup* DayModes() const { return m_pDayMode; }
    QComboBox* RfPort() const { return m_pRfPort; }
    QLineEdit* Frequency() const { return m_pFreq; }
    QLineEdit* Range() const { return m_pRange; }
    QComboBox* Bandwidth() const { return m_pBw; }
    QLineEdit* BandwidthMHz() const { return m_pBwMHz; }
    QComboBox* Agc() const { return m_pAgc; }
    QComboBox* PreAmp() const { return m_pPreAmp; }
    QComboBox* AgcSpeed() const { return m_pAgcSpeed; }
    QLineEdit* FileName() const { return m_pFileName; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    bool SecondGeneration() const;
    void ApplyAgcEnabling();
    void ReadControls();
    void WriteControls();

    CQuorelExApp& m_App;
    bool m_bInitDone = false;
    QDateEdit* m_pStartDate = nullptr;
    QTimeEdit* m_pStartTime = nullptr;
    QDateEdit* m_pEndDate = nullptr;
    QTimeEdit* m_pEndTime = nullptr;
    QButtonGroup* m_pWriteMode = nullptr;
    QButtonGroup* m_pDayMode = nullptr;
    QComboBox* m_pRfPort = nullptr;
    QLineEdit* m_pFreq = nullptr;
    QLineEdit* m_pRange = nullptr;
    QComboBox* m_pBw = nullptr;
    QLineEdit* m_pBwMHz = nullptr;
    QComboBox* m_pAgc = nullptr;
    QComboBox* m_pPreAmp = nullptr;
    QComboBox* m_pAgcSpeed = nullptr;
    QLineEdit* m_pFileName = nullptr;
};

}  // namespace qrex
