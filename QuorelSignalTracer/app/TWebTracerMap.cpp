/*
 * Shows a bundled map page in a web view and drives it by script. The constructor attaches a
 * request interceptor given the tile template, plus a web channel and a bridge, all as children of
 * the view; the bridge forwards the page's marker clicks and errors to OnMarkerClick and OnError.
 * Launch loads the page, and OnLoadFinished sends the tiles, sets the state to Launched or Failed
 * and calls OnLaunched. Marker and pan calls become script calls and do nothing until the page is
 * launched.
 */
#include "TWebTracerMap.h"

#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include "CWebMapRequestInterceptor.h"
#include "TTracerMapBridge.h"
#include "WebMapScript.h"

namespace qst {

namespace {

constexpr const char* kBridgeName = "tracerBridge";
constexpr int kCoordinateDecimals = 7;

using qrex::JsStringLiteral;

// Seven decimals, locale-free: 35.68 becomes 35.6800000, always with a point in the script.
QString JsNumber(double v) { return QString::number(v, 'f', kCoordinateDecimals); }

}  // namespace

TWebTracerMap::TWebTracerMap(const QString& TileTemplate, bool Satellite, QWidget* Parent)
    : fTileTemplate(TileTemplate), fSatellite(Satellite), fView(new QWebEngineView(Parent)) {
    fGuard = new qrex::CWebMapRequestInterceptor(fView);
    fGuard->SetTileTemplates({fTileTemplate});
    QWebEnginePage* page = fView->page();
    page->setUrlRequestInterceptor(fGuard);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    fBridge = new TTracerMapBridge(fView);
    fChannel = new QWebChannel(fView);
    fChannel->registerObject(QString::fromLatin1(kBridgeName), fBridge);
    page->setWebChannel(fChannel);
    // Each connection has fView as context, so it ends with the view; the lambdas capture this,
    // which the destructor has to handle.
    QObject::connect(fView, &QWebEngineView::loadFinished, fView, [this](bool ok) { OnLoadFinished(ok); });
    QObject::connect(fBridge, &TTracerMapBridge::MarkerClicked, fView, [this](const QString& title) {
        if (OnMarkerClick) OnMarkerClick(title);
    });
    QObject::connect(fBridge, &TTracerMapBridge::PageError, fView, [this](const QString& message) {
        if (OnError) OnError(message);
    });
}

TWebTracerMap::~TWebTracerMap() {
    // fView is a QPointer and is null once its window has destroyed the view; a view without a
    // parent is deleted here.
    if (!fView) return;
    // The view may outlive this object inside its window: nothing may call back here.
    QObject::disconnect(fView, nullptr, nullptr, nullptr);
    QObject::disconnect(fBridge, nullptr, nullptr, nullptr);
    if (fView->parent() == nullptr) delete fView;
}

QWidget* TWebTracerMap::Widget() { return fView; }

void TWebTracerMap::Launch() {
    // A Launch while loading or launched is ignored; after a failure the page can be loaded again.
    if (!fView || fState == TLaunchState::Loading || fState == TLaunchState::Launched) return;
    fState = TLaunchState::Loading;
    fMarkerCount = 0;
    fView->load(QUrl(QString::fromLatin1(kPageUrl)));
}

void TWebTracerMap::OnLoadFinished(bool Ok) {
    // Load results outside a launch in progress are ignored; OnLaunched is called on failure too.
    if (fState != TLaunchState::Loading) return;
    if (Ok) {
        RunScript(QStringLiteral("tracer.setTiles(%1, %2)")
                      .arg(JsStringLiteral(fTileTemplate), fSatellite ? QStringLiteral("true") : QStringLiteral("false")));
    }
    fState = Ok ? TLaunchState::Launched : TLaunchState::Failed;
    if (OnLaunched) OnLaunched(Ok);
}

void TWebTracerMap::Call(const QString& Function, const QString& Title, double Latitude, double Longitude) {
    RunScript(QStringLiteral("tracer.%1(%2, %3, %4)")
                  .arg(Function, JsStringLiteral(Title), JsNumber(Latitude), JsNumber(Longitude)));
}

void TWebTracerMap::AddMarker(const QString& Title, double Latitude, double Longitude) {
    if (!Launched()) return;
    Call(QStringLiteral("addMarker"), Title, Latitude, Longitude);
    // The count rises once the script is queued, not when the page has drawn the marker.
    ++fMarkerCount;
}

void TWebTracerMap::MoveMarker(double Latitude, double Longitude) {
    if (!Launched() || fMarkerCount < 1) return;
    RunScript(QStringLiteral("tracer.moveMarker(%1, %2)").arg(JsNumber(Latitude), JsNumber(Longitude)));
}

void TWebTracerMap::PanTo(double Latitude, double Longitude) {
    if (!Launched()) return;
    RunScript(QStringLiteral("tracer.panTo(%1, %2)").arg(JsNumber(Latitude), JsNumber(Longitude)));
}

void TWebTracerMap::ClearMarkers() {
    // Reset even when not launched, so MoveMarker stays silent until a marker is added again.
    fMarkerCount = 0;
    if (!Launched()) return;
    RunScript(QStringLiteral("tracer.clearMarkers()"));
}

void TWebTracerMap::RunScript(const QString& Script, const std::function<void(const QVariant&)>& Result) {
    if (!fView) return;
    if (Result)
        fView->page()->runJavaScript(Script, Result);
    else
        fView->page()->runJavaScript(Script);
}

int TWebTracerMap::BlockedRequests() const { return fGuard ? fGuard->BlockedCount() : 0; }

}  // namespace qst
