/*
 * Converts receiver positions from WGS-84 to BD-09 and passes them to the page's script functions.
 * Wgs84ToBd09 returns a position outside the bounding box unchanged. Otherwise it adds the GCJ-02
 * offset, then applies the BD-09 rotation and shift. SendPoint drops every point until the page
 * has been navigated, and while the application's Baidu shown flag is zero.
 */
#include "CBaiduMapHView.h"

#include <cmath>
#include <numbers>

#include "CQuorelExApp.h"

namespace qrex {
namespace {

using std::numbers::pi;

// China's bounding box: outside it the systems agree.
constexpr double kLonMin = 72.004, kLonMax = 137.8347, kLatMin = 0.8293, kLatMax = 55.8271;
// The x and y that DeltaLat and DeltaLon receive are degrees from this point.
constexpr double kLonOrigin = 105.0, kLatOrigin = 35.0;
// Added after the rotation, as the last step of Wgs84ToBd09.
constexpr double kBdShiftLat = 0.006, kBdShiftLon = 0.0065;
constexpr double kBdRadiusWobble = 0.00002, kBdAngleWobble = 0.000003;
constexpr double kDegrees = 180.0;

// Gives an offset in the length unit of m_dSemiMajorAxis; Wgs84ToGcj02 turns it into degrees.
double DeltaLat(double x, double y) {
    double d = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
    d += (20.0 * std::sin(6.0 * x * pi) + 20.0 * std::sin(2.0 * x * pi)) * 2.0 / 3.0;
    d += (20.0 * std::sin(y * pi) + 40.0 * std::sin(y / 3.0 * pi)) * 2.0 / 3.0;
    d += (160.0 * std::sin(y / 12.0 * pi) + 320.0 * std::sin(y * pi / 30.0)) * 2.0 / 3.0;
    return d;
}

double DeltaLon(double x, double y) {
    double d = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
    d += (20.0 * std::sin(6.0 * x * pi) + 20.0 * std::sin(2.0 * x * pi)) * 2.0 / 3.0;
    d += (20.0 * std::sin(x * pi) + 40.0 * std::sin(x / 3.0 * pi)) * 2.0 / 3.0;
    d += (150.0 * std::sin(x / 12.0 * pi) + 300.0 * std::sin(x / 30.0 * pi)) * 2.0 / 3.0;
    return d;
}

}  // namespace

CBaiduMapHView::CBaiduMapHView(CQuorelExApp& app, std::unique_ptr<IMapPage> page, QWidget* parent)
    : CMapHView(app, std::move(page), parent) {}

int CBaiduMapHView::Reachable() const { return m_App.m_pCtrlCtx != nullptr ? m_App.m_pCtrlCtx->BaiduMapReachable : 0; }

// Divides each offset by a radius times π/180 to get degrees. Latitude uses
// a(1−e²)/(1−e²sin²φ)^1.5 and longitude uses a·cosφ/√(1−e²sin²φ).
std::pair<double, double> CBaiduMapHView::Wgs84ToGcj02(double latitude, double longitude) const {
    const double x = longitude - kLonOrigin;
    const double y = latitude - kLatOrigin;
    const double dLat = DeltaLat(x, y);
    const double dLon = DeltaLon(x, y);
    const double rho = latitude / kDegrees * pi;
    const double m = 1.0 - m_dEccentricitySq * std::sin(rho) * std::sin(rho);
    const double s = std::sqrt(m);
    return {latitude + dLat * kDegrees / ((m_dSemiMajorAxis * (1.0 - m_dEccentricitySq)) / (m * s) * pi),
            longitude + dLon * kDegrees / (m_dSemiMajorAxis / s * std::cos(rho) * pi)};
}

std::pair<double, double> CBaiduMapHView::Wgs84ToBd09(double latitude, double longitude) const {
    // A point outside the box, for example at longitude 2.35, is returned as given, without the
    // GCJ-02 step.
    if (longitude < kLonMin || longitude > kLonMax || latitude < kLatMin || latitude > kLatMax)
        return {latitude, longitude};
    const auto [gLat, gLon] = Wgs84ToGcj02(latitude, longitude);
    // The GCJ-02 point's radius and angle, each nudged by a small term that depends on m_dFactor.
    const double z = std::sqrt(gLat * gLat + gLon * gLon) + kBdRadiusWobble * std::sin(m_dFactor * gLat);
    const double theta = std::atan2(gLat, gLon) + kBdAngleWobble * std::cos(m_dFactor * gLon);
    return {z * std::sin(theta) + kBdShiftLat, z * std::cos(theta) + kBdShiftLon};
}

void CBaiduMapHView::ClearMap() {
    if (m_bNavigated != 1) return;
    InvokePageScript(QStringLiteral("ClearAll"), QString());
}

void CBaiduMapHView::SendPoint(const char* function, const MapPoint& p) {
    // Needs both the navigated flag and the application's Baidu shown flag. Points arriving while
    // the view is hidden are dropped, not queued.
    if (m_bNavigated != 1 || m_App.m_bBaiduMapShown == 0) return;
    const auto [lat, lon] = Wgs84ToBd09(p.latitude, p.longitude);
    InvokePageScript(QString::fromLatin1(function), MapPointLine(p, lat, lon));
}

void CBaiduMapHView::AddRoutePoint(const MapPoint& p) { SendPoint("Drive_Route", p); }

void CBaiduMapHView::UpdateCapturePoint(const MapPoint& p) { SendPoint("Update_Capture", p); }

void CBaiduMapHView::UpdatePlayPoint(const MapPoint& p) { SendPoint("Update_Play", p); }

}  // namespace qrex
