// The graph set-up helpers kept with the main frame: they put the graph instances
// (0 spectrum, 1 power, 2 GPS, 3 I, 4 Q) into the state the operating mode, sample
// rate, power unit and receiver settings ask for. Each reads the live settings through
// the application object and calls a graph only while it exists.
//
// A rate, point count or axis unit of 0 would give an infinite or meaningless axis:
// such an update is skipped and the graph keeps its previous axis.
#pragma once

#include <cstdint>

class QWidget;

namespace qr {
struct GpsInfo_t;
}

namespace qrex {

class CQuorelExApp;

void ResetSpectrumAxis(CQuorelExApp& app, std::uint32_t centreHz, std::int32_t pointCount, int keepData);
void SetFullBandAxis(CQuorelExApp& app, std::int32_t bandwidthIndex);
void UpdateIQGraphScale(CQuorelExApp& app, std::int32_t mode);
void UpdateLevelText(CQuorelExApp& app, std::int32_t mode, std::int16_t valueTenths);
void UpdatePreAmpText(CQuorelExApp& app, int agcOn, int preAmpOn);
void UpdatePowerGraphTitle(CQuorelExApp& app, std::int32_t mode, std::uint32_t playRateHz);
void SetPowerGraphLength(CQuorelExApp& app, std::int32_t seconds);
void ClearAllGraphs(CQuorelExApp& app);
// The play file's logged power curve with its position trace and its GPS track, on the
// graphs and the maps.
void ClearPlayLogGraphs(CQuorelExApp& app);
void UpdateGpsHemisphere(CQuorelExApp& app, const qr::GpsInfo_t& gps);
// The spectrum view when it is open: 1 with `out` set, else 0 with `out` untouched.
int GetSpectrumView(CQuorelExApp& app, QWidget** out);

}  // namespace qrex
