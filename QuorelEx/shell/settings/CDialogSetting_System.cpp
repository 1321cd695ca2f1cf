#include "settings/CDialogSetting_System.h"

namespace qrex {

CDialogSetting_System::CDialogSetting_System(CQuorelExApp& app, QWidget* parent) : CSettingPage(app, parent) {
    WatchChildren();
}

}  // namespace qrex
