/*
 * Builds the modeless "Setting" dialog: the settings tab control on top and a right-aligned row of
 * Ok, Cancel and Apply below it, each wired to the tab control's apply or revert. Enter and Escape
 * are handled here so that neither reaches QDialog's default Ok and Cancel behaviour.
 */
#include "settings/CDialogSettingTab.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "settings/CTabCtrl_Setting.h"

namespace qrex {
namespace {

QPushButton* MakeButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // Enter never presses a button of this dialog.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

CDialogSettingTab::CDialogSettingTab(CQuorelExApp& app, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Setting"));
    // Modeless, so the main window stays usable while the dialog is open.
    setModal(false);
    m_Tab = new CTabCtrl_Setting(app, this);
    m_pOk = MakeButton(QStringLiteral("Ok"), this);
    m_pCancel = MakeButton(QStringLiteral("Cancel"), this);
    m_pApply = MakeButton(QStringLiteral("Apply"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    buttons->addWidget(m_pApply);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_Tab);
    layout->addLayout(buttons);

    connect(m_pOk, &QPushButton::clicked, this, &CDialogSettingTab::OnOK);
    connect(m_pCancel, &QPushButton::clicked, this, &CDialogSettingTab::OnCancel);
    connect(m_pApply, &QPushButton::clicked, this, &CDialogSettingTab::OnApply);
    // Called last, once the page area and the buttons exist.
    m_Tab->Init();
}

void CDialogSettingTab::OnOK() {
    m_Tab->ApplyAllPages();
    // Hides instead of closing or ending a dialog loop, so the same instance can be shown again.
    hide();
}

void CDialogSettingTab::OnCancel() {
    m_Tab->RevertAllPages();
    hide();
}

// Only the page on show is applied; the other pages keep their unapplied edits.
void CDialogSettingTab::OnApply() { m_Tab->ApplyCurrentPage(); }

void CDialogSettingTab::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // What the pages leave of Enter: a focused push button ("Ok", "Apply",
            // "Rescan Disk") is pressed; anywhere else Enter never stands for Ok.
            if (auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
                button != nullptr && isAncestorOf(button) && button->isEnabled()) {
                button->click();
            }
            e->accept();
            return;
        // Swallowed because QDialog would turn Escape into `reject()`, which here reverts and
        // hides.
        case Qt::Key_Escape:
            e->accept();
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}

void CDialogSettingTab::closeEvent(QCloseEvent* e) {
    // The close box reverts like Cancel.
    m_Tab->RevertAllPages();
    // Accepted without QDialog's own handling: the window hides and stays.
    e->accept();
}

}  // namespace qrex
