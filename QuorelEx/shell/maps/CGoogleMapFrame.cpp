/*
 * Builds the Google map frame around a Google map view whose page the application creates with the
 * argument false.
 */
#include "CGoogleMapFrame.h"

#include "CQuorelExApp.h"
#include "maps/CWebMapPage.h"

namespace qrex {

CGoogleMapFrame::CGoogleMapFrame(CQuorelExApp& app, const LiveViewTemplate& kind, QWidget* parent)
    : CLiveViewFrame(app, kind, parent, false) {
    setWidget(new CGoogleMapHView(app, app.CreateMapPage(false)));
}

}  // namespace qrex
