// The settings dialog's Play page: the receiver's play settings (frequency, gain, bandwidth, spectral inversion).
// Its controls come later; until then it is an empty page that takes part in the
// dialog's reload, apply and revert like the others.
#pragma once

#include "settings/CSettingPage.h"

namespace qrex {

class CDialogSetting_Play : public CSettingPage {
    Q_OBJECT
public:
    explicit CDialogSetting_Play(CQuorelExApp& app, QWidget* parent = nullptr);
};

}  // namespace qrex
