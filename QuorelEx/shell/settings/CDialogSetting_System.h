// The settings dialog's System page: the receiver's system settings (reference, trigger, drives).
// Its controls come later; until then it is an empty page that takes part in the
// dialog's reload, apply and revert like the others.
#pragma once

#include "settings/CSettingPage.h"

namespace qrex {

class CDialogSetting_System : public CSettingPage {
    Q_OBJECT
public:
    explicit CDialogSetting_System(CQuorelExApp& app, QWidget* parent = nullptr);
};

}  // namespace qrex
