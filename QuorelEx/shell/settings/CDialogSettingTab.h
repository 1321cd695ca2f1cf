// The settings dialog "Setting": a modeless window the main frame creates hidden and
// keeps until it closes. Ok applies every page, Apply the page shown, Cancel and the
// close box put back the choices not applied; all three only hide it. Enter and Escape
// never act as Ok or Cancel; Enter on a focused button presses that button.
#pragma once

#include <QDialog>

class QPushButton;

namespace qrex {

class CQuorelExApp;
class CTabCtrl_Setting;

class CDialogSettingTab : public QDialog {
    Q_OBJECT
public:
    static constexpr int kIdApply = 1254;

    explicit CDialogSettingTab(CQuorelExApp& app, QWidget* parent = nullptr);

    CTabCtrl_Setting* Tab() const { return m_Tab; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QPushButton* ApplyButton() const { return m_pApply; }

    void OnOK();
    void OnCancel();
    void OnApply();

    // The dialog's own Ok and Cancel ends: both hide, neither ends a modal loop.
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    CTabCtrl_Setting* m_Tab = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pApply = nullptr;
};

}  // namespace qrex
