// The settings dialog's Viewer page: the receiver's viewer settings (resolution bandwidth, averaging, unit, markers, speed, step).
// Its controls come later; until then it is an empty page that takes part in the
// dialog's reload, apply and revert like the others.
#pragma once

#include "settings/CSettingPage.h"

namespace qrex {

class CDialogSetting_Viewer : public CSettingPage {
    Q_OBJECT
public:
    explicit CDialogSetting_Viewer(CQuorelExApp& app, QWidget* parent = nullptr);
};

}  // namespace qrex
