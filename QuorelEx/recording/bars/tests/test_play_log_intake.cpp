// A play file's log as the user meets it, against the receiver stand-in: a file of hours
// opened from the play-folder list comes in whole at the stand-in's pace, and its box
// closes by itself; a log some of whose seconds never came shows them as missing in the
// status bar, the report, the curve, the track and the map.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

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

class LongPlayLog : public PlayLogIntake, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    // Long enough for the stand-in to send the whole log meanwhile.
    static constexpr int kBusyMs = 2000;
};

TEST_P(LongPlayLog, ArrivesWholeWhileTheWindowIsBusyAndItsBoxClosesByItself) {
    constexpr int kSeconds = 6 * 3600;
    SeedLog("long", kSeconds);
    StartInPlayMode(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    EventCounter shows(QEvent::Show);
    Box()->installEventFilter(&shows);

    // The file is opened with clicks; its log waits in the stand-in until the window's
    // thread is busy, and all of it comes while that thread does one long piece of work.
    // Nothing of the log may wait for the window meanwhile.
    sim->HoldLoggedLines(true);
    BrowseToRecordFolder(1);
    ASSERT_FALSE(HasFatalFailure());
    ClickRow(QStringLiteral("long.qpj"));
    QTest::mouseClick(Folders().m_pOpenFiles, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("long.qpj"); }));
    ASSERT_EQ(Live().PlayRepeat[0], static_cast<std::uint32_t>(kSeconds));
    // What the stand-in sent with its answer (a play position the link hands over and
    // waits for) has been handled.
    ASSERT_TRUE(SettleIfConnected());
    sim->HoldLoggedLines(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(kBusyMs));

    // The box came with the log and went with its end; no key was pressed.
    ASSERT_TRUE(WaitPastBox([&] { return shows.count >= 1 && !Box()->isVisible(); }, 20'000));
    Box()->removeEventFilter(&shows);
    EXPECT_TRUE(WaitForLog(kSeconds));  // what did come is counted below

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

// A long file's log, cut short with Escape in its box, then another file opened while
// the stand-in still sends the first one's log: the commands wait in the stand-in
// ("hold on") while the first file's lines come, then go ("hold off"). The second
// file's logs, curve, report and status count are its own.
class FileAfterEscape : public PlayLogIntake, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    static constexpr int kSeconds = 6 * 3600;
    static constexpr int kSecondHas = 100;  // the second file's log holds seconds 1..100
    static constexpr float kFirstOffset = -60.0F;  // the first file's power, below the second's

    static float SecondsPower(std::int32_t s) { return -40.0F - 0.25F * static_cast<float>(s); }
    // Leaves exactly this row checked in the open play-folder list, by clicks.
    void CheckOnly(const QString& name) {
        for (const QString& row : {QStringLiteral("first.qpj"), QStringLiteral("second.qpj")}) {
            if (Folders().CheckedNames().contains(row) != (row == name)) ClickRow(row);
        }
        ASSERT_EQ(Folders().CheckedNames(), QStringList{name});
    }
};

TEST_P(FileAfterEscape, TheNextFileTakesNoneOfTheFirstFilesSeconds) {
    SeedLog("first", kSeconds, [](std::vector<QrTestSecond>& seconds) {
        for (QrTestSecond& s : seconds) s.power += kFirstOffset;
    });
    SeedLog("second", kSeconds, [](std::vector<QrTestSecond>& seconds) { seconds.resize(kSecondHas); });
    StartInPlayMode(GetParam());
    ASSERT_FALSE(HasFatalFailure());

    // The first file's log waits in the stand-in until the file is loaded; once its box
    // is up, its lines come until Escape, and then wait again.
    sim->HoldLoggedLines(true);
    BrowseToRecordFolder(2);
    ASSERT_FALSE(HasFatalFailure());
    CheckOnly(QStringLiteral("first.qpj"));
    ASSERT_FALSE(HasFatalFailure());
    QTest::mouseClick(Folders().m_pOpenFiles, Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("first.qpj"); }));
    ASSERT_TRUE(SettleIfConnected());
    bool escaped = false;
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&] {
        if (escaped || !Box()->isVisible() || link->GetQrUCPtr()->LogIndex.load() < 1000) return;
        sim->HoldLoggedLines(true);
        QTest::keyClick(Box(), Qt::Key_Escape);
        escaped = true;
    });
    escape.start(5);
    sim->HoldLoggedLines(false);
    ASSERT_TRUE(WaitPastBox([&] { return escaped && !Box()->isVisible(); }, 20'000));
    escape.stop();
    ASSERT_TRUE(SettleIfConnected());
    const std::int32_t cutAt = link->GetQrUCPtr()->LogIndex.load();
    // The first file's log is cut short: what follows of it is still to come.
    ASSERT_LT(cutAt, kSeconds - 5000);

    // The second file is opened while the stand-in holds the commands; the first file's
    // lines come meanwhile, before the stand-in takes the open.
    ClickPlayButton(qrex::bars::IDC_PLAY_OPEN);
    ASSERT_TRUE(Folders().isVisible());
    CheckOnly(QStringLiteral("second.qpj"));
    ASSERT_FALSE(HasFatalFailure());
    sim->HoldCommands(true);
    QTest::mouseClick(Folders().m_pOpenFiles, Qt::LeftButton);
    ASSERT_TRUE(Folders().IsOpenWaiting());
    sim->HoldLoggedLines(false);
    ASSERT_TRUE(WaitUntil([&] { return link->GetQrUCPtr()->LogIndex.load() >= cutAt + 3000; }));
    const std::int32_t cameMeanwhile = link->GetQrUCPtr()->LogIndex.load();
    sim->HoldCommands(false);
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("second.qpj"); }));
    ASSERT_TRUE(WaitPastBox([&] { return link->GetQrUCPtr()->LogIndex.load() == 0 && !Box()->isVisible(); }, 20'000));
    ASSERT_TRUE(SettleIfConnected());

    // The logs hold the second file's own seconds and nothing else.
    const auto power = link->CopyPowerLog();
    const auto gps = link->CopyGpsLog();
    ASSERT_GE(power.size(), static_cast<std::size_t>(kSeconds));
    int own = 0, other = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(kSeconds); ++i) {
        const auto second = static_cast<std::int32_t>(i + 1);
        if (second <= kSecondHas) {
            own += qr::HoldsSecond(power[i], i + 1) && qr::HoldsSecond(gps[i], i + 1) &&
                   power[i].Power == SecondsPower(second);
        } else {
            other += power[i].Index != 0 || gps[i].Index != 0;
        }
    }
    EXPECT_EQ(own, kSecondHas);
    EXPECT_EQ(other, 0);
    // Its curve has no point where the first file's lines came.
    for (std::int32_t s : {kSecondHas + 1, cutAt + 1, (cutAt + cameMeanwhile) / 2, cameMeanwhile}) {
        EXPECT_FALSE(PointAt(kPowerGraph, s)) << s;
    }
    EXPECT_TRUE(PointAt(kPowerGraph, kSecondHas));
    // The status pane counts exactly the seconds the second file lacks.
    const auto missing = static_cast<std::uint32_t>(kSeconds - kSecondHas);
    EXPECT_EQ(frame->StatusBar()->PaneText(0).toStdString(),
              qrex::LogGapsText(missing, static_cast<std::uint32_t>(kSeconds)).toStdString());

    // Its report: a row of values for each of its seconds, the time alone for the rest.
    qrex::CReportRun& report = Pane().Report();
    report.m_nPauseMs = 0;
    const QString path = QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("after_escape_%1.xlsx").arg(GetParam()));
    QFile::remove(path);
    prompter.fileAnswers.push_back(path);
    frame->OnLogToExcel();
    ASSERT_TRUE(WaitPastBox([&] { return frame->m_bReportIdle.load() == 1 && !report.Running(); }, 60'000));
    qrex::CWorkbookReader reader;
    ASSERT_TRUE(reader.Read(path));
    ASSERT_FALSE(reader.Sheets().empty());
    std::map<int, int> cells;  // second -> cells in its row
    std::map<int, double> powerCells;
    for (const auto& c : reader.Sheets()[0].cells) {
        if (c.row < 9) continue;
        const int second = c.row - 8;  // row 10 holds second 1
        ++cells[second];
        if (c.column == 1) powerCells[second] = c.number;
    }
    ASSERT_EQ(cells.size(), static_cast<std::size_t>(kSeconds));
    int ownRows = 0, timeOnly = 0;
    std::vector<int> foreign;  // rows with values that are not the second file's
    for (const auto& [second, count] : cells) {
        if (count == 1) {
            ++timeOnly;
        } else if (count == 5 && second <= kSecondHas && std::abs(powerCells[second] - SecondsPower(second)) <= 0.051) {
            ++ownRows;  // kept to a tenth
        } else {
            foreign.push_back(second);
        }
    }
    EXPECT_EQ(ownRows, kSecondHas);
    EXPECT_EQ(timeOnly, kSeconds - kSecondHas);
    EXPECT_TRUE(foreign.empty()) << foreign.size() << " rows, the first of them second " << foreign.front();
}

INSTANTIATE_TEST_SUITE_P(Generations, FileAfterEscape, ::testing::Values(kFirstGeneration, kSecondGeneration),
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
