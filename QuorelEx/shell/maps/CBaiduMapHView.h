// The Baidu map view: positions converted from WGS-84 to BD-09 (through GCJ-02), the
// system of the maps it is meant for; outside China they pass unchanged.
#pragma once

#include <utility>

#include "CMapHView.h"

namespace qrex {

class CBaiduMapHView : public CMapHView {
    Q_OBJECT
public:
    CBaiduMapHView(CQuorelExApp& app, std::unique_ptr<IMapPage> page, QWidget* parent = nullptr);

    void ClearMap() override;
    void AddRoutePoint(const MapPoint& p) override;
    void UpdateCapturePoint(const MapPoint& p) override;
    void UpdatePlayPoint(const MapPoint& p) override;

    // (latitude, longitude) in degrees.
    std::pair<double, double> Wgs84ToBd09(double latitude, double longitude) const;
    std::pair<double, double> Wgs84ToGcj02(double latitude, double longitude) const;

    const double m_dFactor = 52.35987755982988;  // 3000 pi / 180
    const double m_dSemiMajorAxis = 6378245.0;
    const double m_dEccentricitySq = 0.006693421622965943;

protected:
    int Reachable() const override;

private:
    void SendPoint(const char* function, const MapPoint& p);
};

}  // namespace qrex
