// A replay window built for tests: recording maps, a recording prompter, a log
// window, and a replay timer on a clock the test moves.
#pragma once

#include <filesystem>
#include <memory>

#include "QuorelSignalTracer/TManualTimerClock.h"
#include "RecordingPrompter.h"
#include "ReplayTestSupport.h"
#include "TLogForm.h"
#include "TMainForm.h"

namespace qsttest {

struct ReplayWindow {
    explicit ReplayWindow(bool launchOk = true, std::unique_ptr<qst::ITracerMap> road = nullptr,
                          std::unique_ptr<qst::ITracerMap> satellite = nullptr);

    // Opens a file through the open dialog.
    bool Open(const std::filesystem::path& file);
    // Lets the replay timer deliver its next tick and waits until it changed the track bar.
    void TickTo(int expectedPosition);

    // First: the application object exists before any widget member.
    struct AppFirst {
        AppFirst() { EnsureGuiApp(); }
    } appFirst;
    qrtest::RecordingPrompter prompter;
    std::shared_ptr<qst::TManualTimerClock> clock = std::make_shared<qst::TManualTimerClock>();
    qst::TLogForm logForm;
    RecordingTracerMap* road = nullptr;
    RecordingTracerMap* satellite = nullptr;
    std::unique_ptr<qst::TMainForm> form;
};

}  // namespace qsttest
