// The Google map view: the receiver's positions as they come (WGS-84).
#pragma once

#include "CMapHView.h"

namespace qrex {

class CGoogleMapHView : public CMapHView {
    Q_OBJECT
public:
    CGoogleMapHView(CQuorelExApp& app, std::unique_ptr<IMapPage> page, QWidget* parent = nullptr);

    void ClearMap() override;
    void AddRoutePoint(const MapPoint& p) override;
    void UpdateCapturePoint(const MapPoint& p) override;
    void UpdatePlayPoint(const MapPoint& p) override;

protected:
    int Reachable() const override;

private:
    void SendPoint(const char* function, const MapPoint& p);
};

}  // namespace qrex
