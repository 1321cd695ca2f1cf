// Shared pieces of the replay window's tests: the GUI application object, waiting
// with the event loop running, and a map that records what the window asks of it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <ostream>

#include "ITracerMap.h"

class QWidget;

// Readable QString values in test failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace qsttest {

// The process's QApplication (created on first use, web views allowed).
void EnsureGuiApp();

// Runs the event loop until Done() holds or TimeoutMs passes; the last Done().
bool WaitFor(const std::function<bool()>& Done, int TimeoutMs = 5000);

// A map that launches at once (or fails, when told) and records its calls as
// "add|title|lat|lon", "move|lat|lon", "pan|lat|lon" and "clear" (coordinates with 4 decimals).
class RecordingTracerMap : public qst::ITracerMap {
public:
    explicit RecordingTracerMap(bool LaunchOk = true);
    ~RecordingTracerMap() override;

    QWidget* Widget() override;
    void Launch() override;
    TLaunchState LaunchState() const override { return state; }
    void AddMarker(const QString& Title, double Latitude, double Longitude) override;
    void MoveMarker(double Latitude, double Longitude) override;
    void PanTo(double Latitude, double Longitude) override;
    void ClearMarkers() override;
    int MarkerCount() const override { return markers; }

    // Calls of one kind ("add", "pan", ...).
    QStringList Calls(const QString& kind) const;

    bool launchOk;
    int launches = 0;
    TLaunchState state = TLaunchState::NotLaunched;
    int markers = 0;
    QStringList calls;

private:
    QWidget* widget_;
};

}  // namespace qsttest
