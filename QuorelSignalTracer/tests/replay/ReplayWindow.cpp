/*
 * Builds the replay window for tests: each map the caller does not pass becomes a
 * RecordingTracerMap whose pointer is kept in road or satellite, and every dependency, the manual
 * clock included, goes to a TMainForm shown at once. Open feeds a file name to the recording
 * prompter and reports whether the file-name box changed; TickTo advances the clock by one wake
 * and waits for the track bar.
 */
#include "ReplayWindow.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSlider>

namespace qsttest {

ReplayWindow::ReplayWindow(bool launchOk, std::unique_ptr<qst::ITracerMap> roadMap,
                           std::unique_ptr<qst::ITracerMap> satelliteMap) {
    EnsureGuiApp();
    qst::TMainForm::TDeps deps;
    deps.Prompter = &prompter;
    deps.LogForm = &logForm;
    deps.Clock = clock;
    if (roadMap) {
        deps.RoadMap = std::move(roadMap);
    } else {
        auto r = std::make_unique<RecordingTracerMap>(launchOk);
        // Stays null when the caller passes its own map; the form owns the map either way.
        road = r.get();
        deps.RoadMap = std::move(r);
    }
    if (satelliteMap) {
        deps.SatelliteMap = std::move(satelliteMap);
    } else {
        auto s = std::make_unique<RecordingTracerMap>(launchOk);
        satellite = s.get();
        deps.SatelliteMap = std::move(s);
    }
    form = std::make_unique<qst::TMainForm>(std::move(deps));
    form->show();
    // The timer's first tick comes at once; let it through before the test moves the clock.
    WaitFor([this] { return clock->Sleepers() > 0; });
}

bool ReplayWindow::Open(const std::filesystem::path& file) {
    // Queued before the click so the open dialog answers with this path.
    prompter.fileAnswers.push_back(QString::fromStdString(file.string()));
    const QString before = form->findChild<QLineEdit*>("FileNameEdit")->text();
    form->OpenBtnClick();
    // Reopening the file already shown also reports false, since the text does not change.
    return form->findChild<QLineEdit*>("FileNameEdit")->text() != before;
}

void ReplayWindow::TickTo(int expectedPosition) {
    // A failed ASSERT here leaves only TickTo, not the calling test.
    ASSERT_TRUE(clock->AdvanceToNextWake());
    ASSERT_TRUE(WaitFor([&] { return form->TrackBar()->value() == expectedPosition; }))
        << "position " << form->TrackBar()->value() << ", expected " << expectedPosition;
}

}  // namespace qsttest
