#include "settings/CDialogSetting_Graph.h"

namespace qrex {

CDialogSetting_Graph::CDialogSetting_Graph(CQuorelExApp& app, QWidget* parent) : CSettingPage(app, parent) {
    WatchChildren();
}

}  // namespace qrex
