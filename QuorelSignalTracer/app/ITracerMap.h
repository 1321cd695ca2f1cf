// What the replay window asks of a map: load its page, add, move and clear numbered
// markers, pan, and tell about marker clicks and page errors. The window holds two
// (road and satellite); tests give it maps that record the calls.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace qst {

class ITracerMap {
public:
    enum class TLaunchState { NotLaunched, Loading, Launched, Failed };

    virtual ~ITracerMap() = default;

    virtual QWidget* Widget() = 0;
    // Starts loading the page unless it is loading or loaded; OnLaunched tells the end.
    virtual void Launch() = 0;
    virtual TLaunchState LaunchState() const = 0;
    bool Launched() const { return LaunchState() == TLaunchState::Launched; }

    // Positions in degrees, latitude -90..90, longitude -180..180.
    virtual void AddMarker(const QString& Title, double Latitude, double Longitude) = 0;
    // Moves the map's first marker (nothing without one).
    virtual void MoveMarker(double Latitude, double Longitude) = 0;
    virtual void PanTo(double Latitude, double Longitude) = 0;
    virtual void ClearMarkers() = 0;
    virtual int MarkerCount() const = 0;

    std::function<void(bool Ok)> OnLaunched;
    std::function<void(const QString& Title)> OnMarkerClick;
    std::function<void(const QString& Message)> OnError;
};

}  // namespace qst
