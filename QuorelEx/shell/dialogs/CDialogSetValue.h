// The value editor "Edit": the user types a new value for one text of the spectrum
// graph (a level limit, the centre frequency, the gain or range, or the capture
// bandwidth). It shows the item's name, unit and limits and returns the text and the
// bandwidth choice; the caller converts and applies them. One object is reused for
// every run; only the bandwidth choice carries over from one run to the next.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;

namespace qrex {

class CQuorelExApp;

class CDialogSetValue : public QDialog {
    Q_OBJECT
public:
    // Bandwidth choices, in combo order.
    enum Bandwidth : int { BW_8MHZ = 0, BW_24MHZ, BW_48MHZ, BW_56MHZ, BW_USER, BW_USER_RATE, kBandwidthChoices };
    static constexpr int kItemBandwidth = 6;

    explicit CDialogSetValue(QWidget* parent = nullptr);

    void SetValueText(const QString& text) { m_strValue = text; }
    // Prepares the controls for `m_nIndex` and `m_nKey`, then runs modally.
    int DoModal();
    // What a run starts with; DoModal calls it, tests call it to look before a run.
    void OnInitDialog();
    void OnBandwidthSelChange(int choice);

    QLineEdit* ValueEdit() const { return m_pEdit; }
    QComboBox* BandwidthCombo() const { return m_cbBandwidth; }
    QString NameText() const;
    QString UnitText() const;

    int m_nIndex = -1;
    int m_nKey = 0;
    QString m_strValue;
    QString m_strMin, m_strMax;
    QComboBox* m_cbBandwidth = nullptr;
    int m_nBandwidth = 0;
    int m_nBandwidthSel = 0;
    CQuorelExApp* m_pApp = nullptr;

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FillHints(int mode);
    void RefreshBandwidthText();
    void UpdateData(bool save);

    QLineEdit* m_pEdit = nullptr;
    QLabel* m_pName = nullptr;
    QLabel* m_pUnit = nullptr;
    QLabel* m_pMinHint = nullptr;
    QLabel* m_pMaxHint = nullptr;
};

}  // namespace qrex
