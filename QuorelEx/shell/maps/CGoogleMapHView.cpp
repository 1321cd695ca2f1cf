/*
 * Passes positions unchanged to the Google page's script functions and clears the map with two
 * page commands. Every call is skipped until the page has been navigated. Point updates are also
 * skipped while the application's Google shown flag is zero.
 */
#include "CGoogleMapHView.h"

#include "CQuorelExApp.h"

namespace qrex {

CGoogleMapHView::CGoogleMapHView(CQuorelExApp& app, std::unique_ptr<IMapPage> page, QWidget* parent)
    : CMapHView(app, std::move(page), parent) {}

// Returns 0 without a control context, so OnInitialUpdate never navigates in that case.
int CGoogleMapHView::Reachable() const {
    return m_App.m_pCtrlCtx != nullptr ? m_App.m_pCtrlCtx->GoogleMapReachable : 0;
}

void CGoogleMapHView::ClearMap() {
    if (m_bNavigated != 1) return;
    // Markers first, then the track line.
    InvokePageScript(QStringLiteral("command"), QStringLiteral("3"));
    InvokePageScript(QStringLiteral("command"), QStringLiteral("6"));
}

void CGoogleMapHView::SendPoint(const char* function, const MapPoint& p) {
    if (m_bNavigated != 1 || m_App.m_bGoogleMapShown == 0) return;
    InvokePageScript(QString::fromLatin1(function), MapPointLine(p, p.latitude, p.longitude));
}

void CGoogleMapHView::AddRoutePoint(const MapPoint& p) { SendPoint("Drive_Route", p); }

void CGoogleMapHView::UpdateCapturePoint(const MapPoint& p) { SendPoint("Update_Capture", p); }

void CGoogleMapHView::UpdatePlayPoint(const MapPoint& p) { SendPoint("Update_Play", p); }

}  // namespace qrex
