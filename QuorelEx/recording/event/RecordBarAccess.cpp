/*
 * Reaches the record bar through the main frame's control-bar pane and sets its buttons, its name
 * field and its stored name. Each function does nothing, or returns null or kNullWnd, when the
 * frame is missing or the pane is not of that type.
 */
#include "event/RecordBarAccess.h"

#include <QLineEdit>

#include "BarIds.h"
#include "CDumpRecordBar.h"
#include "CKbcButton.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CQuorelExApp.h"

namespace qrrec {
namespace {

// Absent buttons are skipped; update() repaints so the new m_bDisabled shows at once.
void SetDisabled(qrex::CKbcButton* button, bool disabled) {
    if (button == nullptr) return;
    button->m_bDisabled = disabled;
    button->update();
}

}  // namespace

qrex::CDumpRecordBar* RecordBarOf(qrex::CQuorelExApp& app) {
    qrex::CMainFrame* frame = app.MainFrame();
    if (frame == nullptr) return nullptr;
    // The pane must be a CPaneDialogCaptuePlayCtrlBar; any other pane type yields no bar.
    auto* pane = dynamic_cast<qrex::CPaneDialogCaptuePlayCtrlBar*>(frame->m_pCtrlBarPane);
    return pane != nullptr ? &pane->m_dlgRecordBar : nullptr;
}

void ShowRecordBarRecording(qrex::CQuorelExApp& app) {
    qrex::CDumpRecordBar* bar = RecordBarOf(app);
    if (bar == nullptr) return;
    SetDisabled(bar->Button(qrex::bars::IDC_REC_STOP), false);
    SetDisabled(bar->Button(qrex::bars::IDC_REC_RECORD), true);
    bar->NameEdit()->setReadOnly(true);
}

void ShowRecordBarIdle(qrex::CQuorelExApp& app) {
    qrex::CDumpRecordBar* bar = RecordBarOf(app);
    if (bar == nullptr) return;
    SetDisabled(bar->Button(qrex::bars::IDC_REC_STOP), true);
    SetDisabled(bar->Button(qrex::bars::IDC_REC_RECORD), false);
    bar->NameEdit()->setReadOnly(false);
}

void SetRecordBarName(qrex::CQuorelExApp& app, const QString& name) {
    qrex::CDumpRecordBar* bar = RecordBarOf(app);
    if (bar == nullptr) return;
    // Both the stored name and the field text are set, so the two cannot drift apart.
    bar->m_strRecordName = name;
    bar->NameEdit()->setText(name);
}

qrplat::WndHandle RecordBarHandle(qrex::CQuorelExApp& app) {
    qrex::CDumpRecordBar* bar = RecordBarOf(app);
    return bar != nullptr ? bar->Handle() : qrplat::kNullWnd;
}

}  // namespace qrrec
