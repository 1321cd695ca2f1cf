// The service tool of second-generation receivers: reads and writes the three
// calibration values of the RF module and sets its attenuator through the receiver's
// console. One modeless window for the program's run, opened from the spectrum view.
#pragma once

#include <QDialog>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/WindowMessages.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qrex {

class CQuorelExApp;
class CQtMessageTarget;
class CSpinButtons;

class CDialogModuleCal : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRows = 3;
    static constexpr std::uint32_t kGetSubIdFirst = 171;  // 171..173
    static constexpr std::uint32_t kSetSubIdFirst = 168;  // 168..170
    // Control ids of the rows and lists.
    static constexpr int kEditIds[kRows] = {1496, 1497, 1498};
    static constexpr int IDC_LF_FREQ = 1501, IDC_LF_LEVEL = 1520, IDC_HF_FREQ = 1516, IDC_HF_LEVEL = 1521;
    static constexpr int IDC_UPC_FREQ = 1350, IDC_HF_HP_FREQ = 1494, IDC_HF_LP_FREQ = 1495, IDC_LF_FREQ2 = 1499,
                         IDC_LF_AM_FREQ = 1500, IDC_DOC_LEVEL = 1493, IDC_DOC_LEVEL2 = 1502, IDC_ATT_LEVEL = 1492,
                         IDC_ATT_LEVEL2 = 1514;

    explicit CDialogModuleCal(CQuorelExApp& app, QWidget* parent = nullptr);
    ~CDialogModuleCal() override;

    // Values and lists back to their start; the receiver's debug console switched on.
    void Init();
    void OnGet(int row);
    void OnSet(int row);
    void OnLFSet();
    void OnHFSet();
    // One tenth up (+1) or down (-1) from the value the edit shows, as the spin and
    // the wheel step.
    void StepValue(int row, int direction);
    qrplat::LRESULT OnModuleCalData(qrplat::WPARAM row, qrplat::LPARAM value);

    qrplat::WndHandle Handle() const;
    std::int32_t Value(int row) const { return m_nValue[row]; }
    QLineEdit* Edit(int row) const { return m_pEdit[row]; }
    CSpinButtons* Spin(int row) const { return m_pSpin[row]; }
    QPushButton* GetButton(int row) const { return m_pGet[row]; }
    QPushButton* SetButton(int row) const { return m_pSet[row]; }
    QPushButton* LFSetButton() const { return m_pLFSet; }
    QPushButton* HFSetButton() const { return m_pHFSet; }
    QComboBox* List(int id) const;

    // The console text as it goes on the wire: UTF-16LE without a terminator.
    static std::vector<std::uint8_t> ConsolePayload(const QString& text);
    // "%08X" of the 32-bit pattern of a value.
    static QString Hex8(std::int32_t value);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FillLists();
    void SendConsole(const QString& text);
    void SendAttenuator(std::int32_t freqTenthsMHz, std::int32_t levelTenthsDbm);
    void ShowValue(int row);
    void ReadEdit(int row);
    // The edit's text in tenths, or nothing when it is no number.
    std::optional<std::int32_t> TypedTenths(int row) const;

    CQuorelExApp& m_App;
    std::unique_ptr<CQtMessageTarget> m_pTarget;
    std::int32_t m_nValue[kRows] = {};
    QLineEdit* m_pEdit[kRows] = {};
    CSpinButtons* m_pSpin[kRows] = {};
    QPushButton* m_pGet[kRows] = {};
    QPushButton* m_pSet[kRows] = {};
    QPushButton* m_pLFSet = nullptr;
    QPushButton* m_pHFSet = nullptr;
    std::vector<std::pair<int, QComboBox*>> m_Lists;
    // List entries: frequencies in tenths of a MHz, levels in tenths of a dBm.
    std::vector<std::int32_t> m_LFFreq, m_LFLevel, m_HFFreq, m_HFLevel;
    int m_nLFFreqSel = 0, m_nLFLevelSel = 0, m_nHFFreqSel = 0, m_nHFLevelSel = 0;
};

}  // namespace qrex
