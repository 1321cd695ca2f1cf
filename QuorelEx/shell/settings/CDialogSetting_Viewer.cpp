#include "settings/CDialogSetting_Viewer.h"

namespace qrex {

CDialogSetting_Viewer::CDialogSetting_Viewer(CQuorelExApp& app, QWidget* parent) : CSettingPage(app, parent) {
    WatchChildren();
}

}  // namespace qrex
