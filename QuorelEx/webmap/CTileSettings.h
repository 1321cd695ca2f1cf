// Where the map pages take their tiles from: XYZ URL templates (road and
// satellite for the tracer, one per map view for QuorelEx) in the suite's settings, group "WebMap". Programs only read them here;
// a template that is not a usable http(s) XYZ address falls back to the default.
#pragma once

#include <QString>

class QSettings;

namespace qrex {

class CTileSettings {
public:
    static constexpr const char* kGroup = "WebMap";
    static constexpr const char* kRoadKey = "RoadTileUrl";
    static constexpr const char* kSatelliteKey = "SatelliteTileUrl";
    // QuorelEx's two map views, one template each (the road default when unset).
    static constexpr const char* kGoogleMapKey = "GoogleMapTileUrl";
    static constexpr const char* kBaiduMapKey = "BaiduMapTileUrl";
    // Public servers, used when nothing is set (named in the README).
    static constexpr const char* kDefaultRoad = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";
    static constexpr const char* kDefaultSatellite =
        "https://server.arcgisonline.com/ArcGIS/rest/services/World_Imagery/MapServer/tile/{z}/{y}/{x}";

    // The suite's settings store (INI under the user's config folder).
    static QString ReadRoad();
    static QString ReadSatellite();
    static QString ReadRoad(const QSettings& settings);
    static QString ReadSatellite(const QSettings& settings);
    static QString ReadGoogleMap(const QSettings& settings);
    static QString ReadBaiduMap(const QSettings& settings);

    // http or https with a host, and {z}, {x} and {y} in it.
    static bool IsValidTemplate(const QString& url);
    // "scheme://host[:port]/" of a template ("{s}" as its first subdomain), the
    // address whose reachability decides whether a map page is loaded.
    static QString SiteOf(const QString& tileTemplate);
};

}  // namespace qrex
