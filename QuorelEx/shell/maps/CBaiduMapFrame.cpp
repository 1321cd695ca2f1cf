/*
 * Builds the Baidu map frame around a Baidu map view whose page the application creates with the
 * argument true.
 */
#include "CBaiduMapFrame.h"

#include "CQuorelExApp.h"
#include "maps/CWebMapPage.h"

namespace qrex {

CBaiduMapFrame::CBaiduMapFrame(CQuorelExApp& app, const LiveViewTemplate& kind, QWidget* parent)
    : CLiveViewFrame(app, kind, parent, false) {
    setWidget(new CBaiduMapHView(app, app.CreateMapPage(true)));
}

}  // namespace qrex
