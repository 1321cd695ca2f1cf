// The spectrum panel after another window changed the capture settings: a scheduler's
// ready step and its restore at close, a preset, on both receiver generations. One
// wheel notch over the panel's "Range" text then sends the range the road sent, plus
// one step; the stand-in's journal is what counts.
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <optional>

#include "CMainFrame.h"
#include "CQuorelExApp.h"
#include "RealWheel.h"
#include "ScheduleDialogFixture.h"
#include "ScheduleTestEntries.h"
#include "ScopedTimeZone.h"
#include "QuorelMFC/QrBytes.h"
#include "dialogs/CDialogPreSet.h"
#include "panels/CDumpSpectrumDialog.h"
#include "views/CSpectrumFrame.h"
#include "views/CSpectrumView.h"

namespace qrtest {
namespace {

using qrex::CDumpSpectrumDialog;
using schedtest::Entry;
using schedtest::Local;

constexpr std::uint32_t kFirstGeneration = 0;
constexpr std::uint32_t kSecondGeneration = 9;
constexpr std::int16_t kRangeAtOpen = -60;  // -6 dBm, AGC off

class SpectrumPanelRoads;
struct Road;
void PrintTo(const Road& road, std::ostream* os);

struct Road {
    const char* name;
    std::uint32_t catalog;
    std::function<void(SpectrumPanelRoads&)> run;
    int notch;              // +1 up, -1 down
    std::int16_t expected;  // the range the notch sends
};

void PrintTo(const Road& road, std::ostream* os) { *os << road.name; }

class SpectrumPanelRoads : public ScheduleDialogFixture, public ::testing::WithParamInterface<Road> {
public:
    using ScheduleDialogFixture::Live;

    // Connected in capture mode at AGC off and -6 dBm, the spectrum view open, its panel
    // working from these settings. Frequency and rate stay the stand-in's, and the
    // roads below keep them, so no other change refreshes the panel on the way.
    void Open(std::uint32_t catalog, std::int16_t range = kRangeAtOpen, std::uint32_t agc = 0) {
        ASSERT_NO_FATAL_FAILURE(StartConnected(catalog));
        Ctx().RecordPlayMode = qr::MODE_CAPTURE;
        Pane().ShowRecordBar();
        link->EditDevStatus([&](qr::DeviceStatus_t& s) {
            s.RecordAGCEnb = agc, s.RecordRange = range, s.RecordPreAmp = 0, s.RecordAGCSpeed = 100;
            s.RecordBW = 0, s.RecordPlayBack = 0, s.RunState = 5;
        });
        app->OnViewSpectrum();
        spectrum = qobject_cast<qrex::CSpectrumFrame*>(app->m_pSpectrumFrame.data());
        ASSERT_NE(spectrum, nullptr);
        spectrum->resize(900, 500);
        ASSERT_TRUE(WaitUntil([&] { return app->m_bGraphCreated[0] == 1; }));
        ProcessEvents();
        Panel().m_DevStatus = Live();
    }

    // An entry 40 s ahead; the clock runs to its ready step (30 s before the start).
    void ReadyStep(qrex::ScheduleEntry_t entry) {
        ASSERT_NO_FATAL_FAILURE(OpenDialogOnly(now));
        dialog->SetEntries({entry});
        ConfirmedStart();
        ASSERT_EQ(dialog->State(), qrex::SCHEDULE_MONITORING) << LogLines().join('\n').toStdString();
        ASSERT_NO_FATAL_FAILURE(StepSeconds(11));
        ASSERT_TRUE(WaitUntil([&] { return LogLines().contains("[s1 : Recording ready completed]"); }))
            << LogLines().join('\n').toStdString();
    }

    void Close() {
        prompter.answers = {qrex::IPrompter::IDNO};
        ASSERT_TRUE(dialog->OnClose());
        ProcessEvents();
    }

    // A schedule with AGC on, as "Add Schedule" makes it for the connected receiver.
    qrex::ScheduleEntry_t AgcOnEntry(std::uint32_t generation) {
        qrex::ScheduleEntry_t e = Entry(now + 40, 60, "agc", qrex::SCHEDULE_ONE_DAY, generation);
        e.agc = 1, e.preAmp = 1, e.rfPort = Live().SystemMode - 1;
        e.frequency = Live().RecordFreq, e.iqRate = Live().IQRate;
        e.range = static_cast<std::int16_t>(generation == 0 ? 0 : Ctx().RangeMax);
        return e;
    }

    // AGC off as at opening; only the range differs.
    qrex::ScheduleEntry_t RangeOnlyEntry(std::uint32_t generation, std::int16_t range) {
        qrex::ScheduleEntry_t e = Entry(now + 40, 60, "range", qrex::SCHEDULE_ONE_DAY, generation);
        e.agc = 0, e.agcSpeed = 100, e.rfPort = Live().SystemMode - 1;
        e.frequency = Live().RecordFreq, e.iqRate = Live().IQRate;
        e.range = range;
        return e;
    }

    // "Load" from the Preset menu with the file dialog and the preset dialog answered.
    void LoadPreset(int agc, std::int16_t range) {
        qrex::CDialogPreSet::Record r;
        r.magic = qrex::CDialogPreSet::kMagic;
        r.version = 1, r.mode = 1, r.catalog = Live().ProductCatalog;
        r.freq = Live().RecordFreq, r.range = range, r.agc = agc, r.agcSpeed = 100;
        r.systemMode = static_cast<std::int32_t>(Live().SystemMode), r.iqRate = Live().IQRate;
        const auto bytes = qrex::CDialogPreSet::Encode(r);
        const QString path = folder.filePath(QStringLiteral("roads.qps"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), qrex::CDialogPreSet::kFileSize);
        f.close();
        prompter.fileAnswers.push_back(path);
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<qrex::CDialogPreSet*>(w); d != nullptr && d->isVisible()) d->ApplyButton()->click();
            }
        });
        frame->OnPresetLoad();
        ProcessEvents();
    }

    CDumpSpectrumDialog& Panel() { return spectrum->SpectrumView()->Panel(); }

    // Where the graph focuses the "Range" text when the pointer rests there.
    std::optional<QPoint> FindRangeText() {
        const auto& graph = app->Graph();
        for (int y = 0; y < Panel().height(); y += 2) {
            for (int x = 0; x < Panel().width(); x += 3) {
                graph.InputUpdate(0, x, y, 0, 0, 0, 1);
                if (graph.GetFocusedTextIndex(0) == CDumpSpectrumDialog::kTextLevel) return QPoint(x, y);
            }
        }
        return std::nullopt;
    }

    std::uint32_t RangeCmd() {
        return qr::QrIsSecondGeneration(Live().ProductCatalog) ? qr::QrCmd2Family(qr::CMD2_RANGE, Ctx().Cmd2Base)
                                                               : qr::CMD_RECORD_RANGE;
    }

    schedtest::ScopedTimeZone tz{"UTC"};
    std::time_t now = Local(2026, 6, 1, 12, 0, 0);
    qrex::CSpectrumFrame* spectrum = nullptr;
    QTemporaryDir folder;
};

TEST_P(SpectrumPanelRoads, OneNotchOnRangeSendsWhatTheRoadSentPlusOneStep) {
    const Road& road = GetParam();
    ASSERT_NO_FATAL_FAILURE(road.run(*this));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Live().RecordAGCEnb, 0U) << "the range can be stepped";

    // The pointer comes to rest over "Range", then the wheel turns one notch there.
    const std::optional<QPoint> at = FindRangeText();
    ASSERT_TRUE(at.has_value());
    app->Graph().InputUpdate(0, 0, 0, 0, 0, 0, 1);
    QTest::mouseMove(&Panel(), QPoint(1, 1));  // a move only where the pointer was not yet
    QTest::mouseMove(&Panel(), *at);
    ASSERT_EQ(app->Graph().GetFocusedTextIndex(0), CDumpSpectrumDialog::kTextLevel);
    Mark();
    RealWheelAt(&Panel(), *at, road.notch);
    const int timer = qr::QrIsSecondGeneration(road.catalog) ? 7 : 3;
    ASSERT_TRUE(Panel().IsTimerRunning(timer));
    ASSERT_TRUE(WaitUntil([&] { return !Panel().IsTimerRunning(timer); }));
    const auto sent = SinceWith(RangeCmd());
    ASSERT_EQ(sent.size(), 1U);
    ASSERT_EQ(sent[0].payload.size(), 2U);
    EXPECT_EQ(static_cast<std::int16_t>(qr::GetLE16(sent[0].payload.data())), road.expected);
    EXPECT_EQ(Live().RecordRange, road.expected);
}

// The scheduler opened at AGC off and -6 dBm; an AGC-on schedule's ready step sent AGC
// on and its range; the restore at close sent AGC off and -6 dBm back.
void ReadyThenRestore(SpectrumPanelRoads& t, std::uint32_t catalog) {
    ASSERT_NO_FATAL_FAILURE(t.Open(catalog));
    ASSERT_NO_FATAL_FAILURE(t.ReadyStep(t.AgcOnEntry(catalog == kFirstGeneration ? 0 : 1)));
    ASSERT_EQ(t.Live().RecordAGCEnb, 1U);
    ASSERT_NO_FATAL_FAILURE(t.Close());
    ASSERT_EQ(t.Live().RecordRange, kRangeAtOpen);
}

// A schedule with AGC off that differs only in its range: the ready step sent -20 dBm.
void ReadyRangeOnly(SpectrumPanelRoads& t, std::uint32_t catalog) {
    ASSERT_NO_FATAL_FAILURE(t.Open(catalog));
    ASSERT_NO_FATAL_FAILURE(t.ReadyStep(t.RangeOnlyEntry(catalog == kFirstGeneration ? 0 : 1, -200)));
    ASSERT_EQ(t.Live().RecordRange, -200);
}

// A preset with AGC off at -51 dBm over a receiver at -52 dBm (AGC `agcBefore`).
void PresetRange(SpectrumPanelRoads& t, std::uint32_t catalog, std::uint32_t agcBefore) {
    ASSERT_NO_FATAL_FAILURE(t.Open(catalog, -520, agcBefore));
    ASSERT_NO_FATAL_FAILURE(t.LoadPreset(0, -510));
    ASSERT_EQ(t.Live().RecordRange, -510);
}

const Road kRoads[] = {
    {"SchedulerRestoreFirstGeneration", kFirstGeneration, [](auto& t) { ReadyThenRestore(t, kFirstGeneration); }, 1, -50},
    {"SchedulerRestoreSecondGeneration", kSecondGeneration, [](auto& t) { ReadyThenRestore(t, kSecondGeneration); }, 1,
     -50},
    {"SchedulerReadyRangeOnlyFirstGeneration", kFirstGeneration, [](auto& t) { ReadyRangeOnly(t, kFirstGeneration); }, 1,
     -190},
    {"SchedulerReadyRangeOnlySecondGeneration", kSecondGeneration, [](auto& t) { ReadyRangeOnly(t, kSecondGeneration); },
     1, -190},
    {"PresetFirstGeneration", kFirstGeneration, [](auto& t) { PresetRange(t, kFirstGeneration, 0); }, -1, -520},
    {"PresetAgcWasOnSecondGeneration", kSecondGeneration, [](auto& t) { PresetRange(t, kSecondGeneration, 1); }, -1,
     -520},
    {"PresetRangeOnlySecondGeneration", kSecondGeneration, [](auto& t) { PresetRange(t, kSecondGeneration, 0); }, -1,
     -520},
};

INSTANTIATE_TEST_SUITE_P(Roads, SpectrumPanelRoads, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrtest
