// A play file's log as the user meets it, against the receiver stand-in: a file of hours
// opened from the play-folder list comes in whole at the stand-in's pace, and its box
// closes by itself; a log some of whose seconds never came shows them as missing in the
// status bar, the report, the curve, the track and the map.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <map>
#include <string>

#include "BarIds.h"
#include "CDumpPlayBar.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CQrStatusBar.h"
#include "CReportRun.h"
#include "CWorkbookReader.h"
#include "LiveDataTexts.h"
#include "PlaybackTestSupport.h"
#include "QrTestKit/QrTestIq.h"
#include "QrTestKit/QrTestProject.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"
#include "connection/CDialogWaitMessage.h"

namespace qrtest {
namespace {

constexpr std::uint32_t kFirstGeneration = 0, kSecondGeneration = 9;
constexpr std::int32_t kMs = 1000;
// IQ samples a second of the long files: their IQ files stay small.
constexpr std::uint32_t kSlowRate = 100;

class PlayLogIntake : public PlaybackFixture {
protected:
    // A recording of `seconds` seconds on D: whose project file holds the log lines
    // `edit` leaves; its IQ file lasts all the seconds.
    void SeedLog(const std::string& base, int seconds,
                 const std::function<void(std::vector<QrTestSecond>&)>& edit = {}) {
        std::filesystem::create_directories(DriveRecordFolder('D'));
        QrTestProjectSpec spec = QrTestProjectSpec::Canonical(base + ".iqq", kSlowRate, kCenter, true, seconds);
        if (edit) edit(spec.seconds);
        QrWriteTestProject(DriveRecordFolder('D') / (base + ".qpj"), spec);
        QrWriteIqPatternSeconds(DriveRecordFolder('D') / (base + ".iqq"), kSlowRate, static_cast<std::uint32_t>(seconds));
    }
    void StartInPlayMode(std::uint32_t catalog) {
        StartConnected(catalog);
        ASSERT_FALSE(HasFatalFailure());
        OpenGraphViews();
        ASSERT_FALSE(HasFatalFailure());
        Command(catalog == kFirstGeneration ? qrex::ID_MODE_PLAY : qrex::ID_MODE2_PLAY);
        ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Play; }));
    }
    // Whether the graph holds a point at that second (mark 0 lands on it exactly).
    bool PointAt(int graph, std::int32_t second) {
        return app->Graph().TimeMark(graph, 0, second * kMs) == dravin::kGraphTrue && MarkMs(graph) == second * kMs;
    }
    // The wait box, and how often it has been shown.
    qrex::CDialogWaitMessage* Box() { return frame->m_dlgWaitMessage; }
};

class LongPlayLog : public PlayLogIntake, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(LongPlayLog, ArrivesWholeAndItsBoxClosesByItself) {
    constexpr int kSeconds = 6 * 3600;
    SeedLog("long", kSeconds);
    StartInPlayMode(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    EventCounter shows(QEvent::Show);
    Box()->installEventFilter(&shows);

    OpenByClicks({QStringLiteral("long.qpj")}, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(Live().PlayRepeat[0], static_cast<std::uint32_t>(kSeconds));
    // The box came with the log and went with its end; no key was pressed.
    ASSERT_TRUE(WaitUntil([&] { return shows.count >= 1 && !Box()->isVisible(); }));
    Box()->removeEventFilter(&shows);

    const auto power = link->CopyPowerLog();
    const auto gps = link->CopyGpsLog();
    int powerHeld = 0, gpsHeld = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kSeconds); ++i) {
        powerHeld += qr::HoldsSecond(power[i], i + 1) ? 1 : 0;
        gpsHeld += qr::HoldsSecond(gps[i], i + 1) ? 1 : 0;
    }
    EXPECT_EQ(powerHeld, kSeconds);
    EXPECT_EQ(gpsHeld, kSeconds);
    EXPECT_EQ(link->LoggedLinesDropped(), 0u);
    // The curve and the track run from the first second to the last.
    EXPECT_TRUE(HoldsLog(kPowerGraph, kSeconds));
    EXPECT_TRUE(HoldsLog(kGpsGraph, kSeconds));
    EXPECT_FALSE(frame->StatusBar()->PaneText(0).contains(QStringLiteral("missing")));
}

INSTANTIATE_TEST_SUITE_P(Generations, LongPlayLog, ::testing::Values(kFirstGeneration, kSecondGeneration),
                         [](const ::testing::TestParamInfo<std::uint32_t>& info) {
                             return std::string(info.param == kFirstGeneration ? "first" : "second");
                         });

struct GapRow {
    const char* name;
    int seconds;
    std::int32_t firstMissing, lastMissing;  // the seconds that never come
    bool withoutSecond;                      // their power lines come without their second
};

void PrintTo(const GapRow& r, std::ostream* os) { *os << r.name; }

class MissingSeconds : public PlayLogIntake, public ::testing::WithParamInterface<GapRow> {
protected:
    // The report of the open file, as Log to Excel writes it: the cells of each row.
    std::map<int, std::map<int, double>> Report() {
        qrex::CReportRun& report = Pane().Report();
        report.m_nPauseMs = 0;
        const QString path = QDir(QCoreApplication::applicationDirPath())
                                 .filePath(QStringLiteral("gaps_%1.xlsx").arg(QString::fromLatin1(GetParam().name)));
        QFile::remove(path);
        prompter.fileAnswers.push_back(path);
        frame->OnLogToExcel();
        std::map<int, std::map<int, double>> rows;
        if (!WaitUntil([&] { return frame->m_bReportIdle.load() == 1 && !report.Running(); })) return rows;
        qrex::CWorkbookReader reader;
        if (!reader.Read(path) || reader.Sheets().empty()) return rows;
        for (const auto& c : reader.Sheets()[0].cells) {
            if (c.row >= 9) rows[c.row - 8][c.column] = c.number;  // row 10 holds second 1
        }
        return rows;
    }
};

TEST_P(MissingSeconds, AreShownAsMissingNeverAsValues) {
    const GapRow row = GetParam();
    SeedLog("gaps", row.seconds, [&](std::vector<QrTestSecond>& seconds) {
        const auto first = seconds.begin() + (row.firstMissing - 1), last = seconds.begin() + row.lastMissing;
        if (!row.withoutSecond) {
            seconds.erase(first, last);
            return;
        }
        for (auto it = first; it != last; ++it) it->rawPower = "$GAIN,12.5,POWER,-99.0";
    });
    UseRecordingMapPages();
    StartInPlayMode(kFirstGeneration);
    ASSERT_FALSE(HasFatalFailure());
    OpenMapViews();
    ASSERT_FALSE(HasFatalFailure());
    OpenByClicks({QStringLiteral("gaps.qpj")}, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitUntil([&] { return !Box()->isVisible(); }));

    // The status bar says how many of how many.
    const auto missing = static_cast<std::uint32_t>(row.lastMissing - row.firstMissing + 1);
    EXPECT_EQ(frame->StatusBar()->PaneText(0), qrex::LogGapsText(missing, static_cast<std::uint32_t>(row.seconds)));

    // The logs hold no entry for those seconds, and their neighbours hold their own.
    const auto gps = link->CopyGpsLog();
    const auto power = link->CopyPowerLog();
    const std::int32_t before = row.firstMissing - 1, after = row.lastMissing + 1;
    for (std::int32_t s : {row.firstMissing, row.lastMissing}) {
        EXPECT_EQ(gps[static_cast<std::size_t>(s - 1)].Index, 0) << s;
        EXPECT_EQ(power[static_cast<std::size_t>(s - 1)].Index, 0) << s;
    }
    for (std::int32_t s : {before, after}) {
        EXPECT_EQ(gps[static_cast<std::size_t>(s - 1)].Index, s);
        EXPECT_EQ(power[static_cast<std::size_t>(s - 1)].Index, s);
        EXPECT_FLOAT_EQ(power[static_cast<std::size_t>(s - 1)].Power, -40.0F - 0.25F * static_cast<float>(s));
    }

    // Neither the curve nor the track has a point there.
    for (int g : {kPowerGraph, kGpsGraph}) {
        EXPECT_TRUE(PointAt(g, before)) << g;
        EXPECT_FALSE(PointAt(g, row.firstMissing)) << g;
        EXPECT_FALSE(PointAt(g, row.lastMissing)) << g;
        EXPECT_TRUE(PointAt(g, after)) << g;
    }

    // A seek onto a missing second puts no point on the map; one onto a second that came does.
    const auto mapSeconds = [&] {
        std::vector<int> got;
        for (const auto& c : googlePage->calls)
            if (c.name == QLatin1String("Update_Play")) got.push_back(c.text.split(QLatin1Char(',')).value(3).toInt());
        return got;
    };
    // The slider moves by whole pixels: it is dragged into the gap's middle and the
    // wheels tell where it landed.
    const std::int32_t middle = (row.firstMissing + row.lastMissing) / 2;
    SeekWithSlider(static_cast<std::uint32_t>(middle));
    ASSERT_TRUE(WaitUntil([&] { return PositionOnWheels() != 0; }));
    const auto landed = static_cast<std::int32_t>(PositionOnWheels());
    ASSERT_TRUE(landed >= row.firstMissing && landed <= row.lastMissing) << landed;
    ASSERT_TRUE(WaitUntil([&] { return link->GetQrUCPtr()->LogIndex == landed; }));
    SeekWithSlider(static_cast<std::uint32_t>(after + 20));
    ASSERT_TRUE(WaitUntil([&] { return PositionOnWheels() != static_cast<std::uint32_t>(landed); }));
    const auto beyond = static_cast<std::int32_t>(PositionOnWheels());
    ASSERT_GT(beyond, row.lastMissing);
    ASSERT_TRUE(WaitUntil([&] { return LastPlaySecond(*googlePage) == beyond; }));
    const std::vector<int> placed = mapSeconds();
    for (int second : placed) EXPECT_TRUE(second < row.firstMissing || second > row.lastMissing) << second;
    EXPECT_EQ(std::count(placed.begin(), placed.end(), 0), 0);

    // The report writes the second's time and leaves its values empty.
    auto rows = Report();
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(row.seconds));
    for (std::int32_t s : {row.firstMissing, row.lastMissing}) {
        EXPECT_EQ(rows[s].size(), 1u) << s;
        EXPECT_EQ(rows[s][0], s);
    }
    for (std::int32_t s : {before, after}) {
        EXPECT_EQ(rows[s].size(), 5u) << s;
        EXPECT_NEAR(rows[s][1], -40.0 - 0.25 * s, 0.051) << s;  // kept to a tenth
    }
}

INSTANTIATE_TEST_SUITE_P(Gaps, MissingSeconds,
                         ::testing::Values(GapRow{"a_hole_in_an_hour", 3600, 1000, 1099, false},
                                           GapRow{"lines_without_their_second", 600, 300, 339, true}),
                         [](const ::testing::TestParamInfo<GapRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrtest
