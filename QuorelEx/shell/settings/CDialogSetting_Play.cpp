#include "settings/CDialogSetting_Play.h"

namespace qrex {

CDialogSetting_Play::CDialogSetting_Play(CQuorelExApp& app, QWidget* parent) : CSettingPage(app, parent) {
    WatchChildren();
}

}  // namespace qrex
