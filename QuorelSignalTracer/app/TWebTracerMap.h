// A tracer map on our own page (Leaflet, bundled) in a web view. The page loads only
// its own resources and tiles from the one template it is given; the program calls
// the page's functions with runJavaScript, in call order.
#pragma once

#include <QPointer>
#include <QString>
#include <QWebEngineView>
#include <QVariant>

#include <functional>

#include "ITracerMap.h"

class QWebChannel;

namespace qrex {
class CWebMapRequestInterceptor;
}

namespace qst {

class TTracerMapBridge;

class TWebTracerMap : public ITracerMap {
public:
    static constexpr const char* kPageUrl = "qrc:/tracer/tracer-map.html";

    // TileTemplate: an XYZ template; Satellite draws the marker in the moving style.
    TWebTracerMap(const QString& TileTemplate, bool Satellite, QWidget* Parent = nullptr);
    ~TWebTracerMap() override;

    QWidget* Widget() override;
    void Launch() override;
    TLaunchState LaunchState() const override { return fState; }
    void AddMarker(const QString& Title, double Latitude, double Longitude) override;
    void MoveMarker(double Latitude, double Longitude) override;
    void PanTo(double Latitude, double Longitude) override;
    void ClearMarkers() override;
    int MarkerCount() const override { return fMarkerCount; }

    // Runs a script on the page; the result arrives later on the GUI thread.
    void RunScript(const QString& Script, const std::function<void(const QVariant&)>& Result = {});
    QWebEngineView* View() const { return fView; }
    int BlockedRequests() const;

private:
    void OnLoadFinished(bool Ok);
    void Call(const QString& Function, const QString& Title, double Latitude, double Longitude);

    QString fTileTemplate;
    bool fSatellite;
    // The window that shows the view owns it; the guard, channel and bridge are its children.
    QPointer<QWebEngineView> fView;
    qrex::CWebMapRequestInterceptor* fGuard;
    QWebChannel* fChannel;
    TTracerMapBridge* fBridge;
    TLaunchState fState = TLaunchState::NotLaunched;
    int fMarkerCount = 0;
};

}  // namespace qst
