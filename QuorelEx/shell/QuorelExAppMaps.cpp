// The map views' side of the application object: the start-up check of the map
// sites, the pages of the views and the relays that feed them points.
#include <QCoreApplication>

#include <cstdlib>

#include "CLiveViewFrame.h"
#include "CMainFrame.h"
#include "CQuorelExApp.h"
#include "CTileSettings.h"
#include "maps/CWebMapPage.h"
#include "maps/CBaiduMapHView.h"
#include "maps/CGoogleMapHView.h"
#include "maps/CMapSiteCheck.h"

namespace qrex {
namespace {

const char* const kMapSitesVariable = "QUOREL_MAP_SITES";

// The view of a map frame that exists and has its view, or null.
CMapHView* MapView(const QPointer<CLiveViewFrame>& frame) {
    return frame ? qobject_cast<CMapHView*>(frame->View()) : nullptr;
}

}  // namespace

QString CQuorelExApp::MapTileTemplate(bool baidu) {
    const QSettings& settings = m_Profile.Settings();
    return baidu ? CTileSettings::ReadBaiduMap(settings) : CTileSettings::ReadGoogleMap(settings);
}

QStringList CQuorelExApp::MapSites() {
    const char* overridden = std::getenv(kMapSitesVariable);
    if (overridden != nullptr) {
        const QStringList given = QString::fromLocal8Bit(overridden).split(QLatin1Char(','));
        if (given.size() == 2) return given;
    }
    return {CTileSettings::SiteOf(MapTileTemplate(false)), CTileSettings::SiteOf(MapTileTemplate(true))};
}

std::unique_ptr<IMapPage> CQuorelExApp::CreateMapPage(bool baidu) {
    if (m_fnCreateMapPage) return m_fnCreateMapPage(baidu);
    return std::make_unique<CWebMapPage>(MapTileTemplate(baidu));
}

bool CQuorelExApp::MapPagesMayLoad() const {
    // Arguments make the map views stay without their pages.
    return QCoreApplication::arguments().size() <= 1;
}

void CQuorelExApp::PrepareMainWindowForMapPages() {
    // Another page (tests) draws no web view; without a page no view ever shows one.
    if (m_fnCreateMapPage || !MapPagesMayLoad() || !m_pMainWnd) return;
    CWebMapPage::PrepareWindow(*m_pMainWnd);
}

void CQuorelExApp::StartMapSiteCheck() {
    m_bMapSitesChecked = false;
    if (!MapPagesMayLoad()) {
        m_bMapSitesChecked = true;
        return;
    }
    const QStringList sites = MapSites();
    m_pMapSiteCheck = std::make_unique<CMapSiteCheck>();
    m_pMapSiteCheck->Start(*m_pDesktop, sites[0], sites[1],
                           [this](bool google, bool baidu) { OnMapSitesAnswered(google, baidu); });
}

void CQuorelExApp::OnMapSitesAnswered(bool google, bool baidu) {
    if (m_pCtrlCtx == nullptr) return;
    m_pCtrlCtx->GoogleMapReachable = google ? 1 : 0;
    m_pCtrlCtx->BaiduMapReachable = baidu ? 1 : 0;
    m_bMapSitesChecked = true;
    // Views opened before the answer navigate now; hidden ones when next shown.
    for (const QPointer<CLiveViewFrame>* frame : {&m_pGoogleMapFrame, &m_pBaiduMapFrame}) {
        CMapHView* view = MapView(*frame);
        if (view != nullptr && view->isVisible()) view->OnInitialUpdate();
    }
}

void CQuorelExApp::WaitForMapSiteCheck() {
    if (m_pMapSiteCheck) m_pMapSiteCheck->Wait();
    QCoreApplication::processEvents();
}

void CQuorelExApp::ClearMaps() {
    if (CMapHView* v = MapView(m_pGoogleMapFrame)) v->ClearMap();
    if (CMapHView* v = MapView(m_pBaiduMapFrame)) v->ClearMap();
}

namespace {

// A relay acts only while the GPS view is shown and the map view exists.
CMapHView* RelayTarget(const CQuorelExApp& app, const QPointer<CLiveViewFrame>& frame) {
    return app.m_bGraphShown[2] != 0 ? MapView(frame) : nullptr;
}

}  // namespace

void CQuorelExApp::FeedGoogleMapRoute(const MapPoint& p) {
    if (CMapHView* v = RelayTarget(*this, m_pGoogleMapFrame)) v->AddRoutePoint(p);
}

void CQuorelExApp::FeedGoogleMapCapture(const MapPoint& p) {
    if (CMapHView* v = RelayTarget(*this, m_pGoogleMapFrame)) v->UpdateCapturePoint(p);
}

void CQuorelExApp::FeedGoogleMapPlay(const MapPoint& p) {
    if (CMapHView* v = RelayTarget(*this, m_pGoogleMapFrame)) v->UpdatePlayPoint(p);
}

void CQuorelExApp::FeedBaiduMapRoute(const MapPoint& p) {
    if (CMapHView* v = RelayTarget(*this, m_pBaiduMapFrame)) v->AddRoutePoint(p);
}

void CQuorelExApp::FeedBaiduMapCapture(const MapPoint& p) {
    if (CMapHView* v = RelayTarget(*this, m_pBaiduMapFrame)) v->UpdateCapturePoint(p);
}

void CQuorelExApp::FeedBaiduMapPlay(const MapPoint& p) {
    if (CMapHView* v = RelayTarget(*this, m_pBaiduMapFrame)) v->UpdatePlayPoint(p);
}

}  // namespace qrex
