// The scheduler dialog's gatekeeping, driven by its buttons with the prompter answering:
// the Start button's minimum gap between schedules, whatever either lasts, and the Load
// button refusing a schedule file that holds a value the entry dialog could not write.
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <optional>
#include <string>

#include "CComboListCtrl.h"
#include "CDialogSchedule.h"
#include "ScheduleDialogFixture.h"
#include "ScheduleTestEntries.h"
#include "ScopedTimeZone.h"
#include "schedule/CScheduleFile.h"
#include "schedule/ScheduleTime.h"

namespace qrtest {
namespace {

using qrex::IPrompter;
using qrex::ScheduleEntry_t;
using schedtest::Entry;
using schedtest::Local;

constexpr std::uint32_t kSecondGeneration = 9;

QStringList RowTexts(QTableWidget* list) {
    QStringList texts;
    for (int r = 0; r < list->rowCount(); ++r) {
        for (int c = 0; c < list->columnCount(); ++c) texts << (list->item(r, c) ? list->item(r, c)->text() : QString());
    }
    return texts;
}

// ------------------------------------------------------------------ Start: minimum gap

struct GapCase {
    std::int64_t firstSeconds;  // how long the earlier schedule records
    std::int64_t gap;           // from its end to the later one's start
    bool laterListedFirst;
    std::optional<std::string> refusal;  // the Start log line; nothing: monitoring starts
};

std::ostream& operator<<(std::ostream& os, const GapCase& c) {
    return os << c.firstSeconds << " s, then " << c.gap << " s apart" << (c.laterListedFirst ? ", later listed first" : "");
}

const char* const kGap12 = "[s1 and s2 is overlap]-[s1 and s2 minimum gap : 1min(60sec)]-[Schedule Stop]";
const char* const kGap21 = "[s2 and s1 is overlap]-[s2 and s1 minimum gap : 1min(60sec)]-[Schedule Stop]";
const char* const kTouch21 = "[s2 and s1 is overlap]-[Schedule Stop]";
const char* const kTouch12 = "[s1 and s2 is overlap]-[Schedule Stop]";

class ScheduleStartGap : public ScheduleDialogFixture, public ::testing::WithParamInterface<GapCase> {
protected:
    schedtest::ScopedTimeZone tz{"UTC"};
};

TEST_P(ScheduleStartGap, LessThanAMinuteBetweenEndAndNextStartFailsStart) {
    const GapCase& c = GetParam();
    const std::time_t now = Local(2026, 6, 1, 11, 30, 0);
    ASSERT_NO_FATAL_FAILURE(OpenScheduler(now));
    const std::time_t firstStart = Local(2026, 6, 1, 11, 41, 0);
    const ScheduleEntry_t earlier = Entry(firstStart, c.firstSeconds, "earlier", qrex::SCHEDULE_ONE_DAY, 0);
    const ScheduleEntry_t later =
        Entry(firstStart + c.firstSeconds + c.gap, 60, "later", qrex::SCHEDULE_ONE_DAY, 0);
    dialog->SetEntries(c.laterListedFirst ? std::vector<ScheduleEntry_t>{later, earlier}
                                          : std::vector<ScheduleEntry_t>{earlier, later});

    prompter.answers = {IPrompter::IDYES, IPrompter::IDYES};
    QTest::mouseClick(dialog->Button(qrex::CDialogSchedule::IDC_START_STOP), Qt::LeftButton);
    ProcessEvents();

    const QStringList log = LogLines();
    if (c.refusal) {
        EXPECT_EQ(dialog->State(), qrex::SCHEDULE_IDLE);
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.last().toStdString(), *c.refusal) << log.join('\n').toStdString();
        EXPECT_FALSE(dialog->TimerThreadRunning());
    } else {
        EXPECT_EQ(dialog->State(), qrex::SCHEDULE_MONITORING) << log.join('\n').toStdString();
        EXPECT_TRUE(log.filter(QStringLiteral("Schedule Stop")).isEmpty()) << log.join('\n').toStdString();
        QTest::mouseClick(dialog->Button(qrex::CDialogSchedule::IDC_START_STOP), Qt::LeftButton);
        EXPECT_EQ(dialog->State(), qrex::SCHEDULE_IDLE);
    }
}

// Touching ends keep the overlap check's text; below a minute the gap text; a minute
// exactly and more pass ("minimum gap : 1min(60sec)" makes 60 s the least allowed).
INSTANTIATE_TEST_SUITE_P(
    GapTable, ScheduleStartGap,
    ::testing::Values(GapCase{30, 0, false, kTouch21}, GapCase{30, 30, false, kGap12}, GapCase{30, 59, false, kGap12},
                      GapCase{30, 60, false, std::nullopt}, GapCase{30, 61, false, std::nullopt},
                      GapCase{600, 0, false, kTouch21}, GapCase{600, 30, false, kGap12},
                      GapCase{600, 59, false, kGap12}, GapCase{600, 60, false, std::nullopt},
                      GapCase{600, 61, false, std::nullopt}, GapCase{30, 30, true, kGap21},
                      GapCase{30, 0, true, kTouch12}, GapCase{30, 60, true, std::nullopt}));

// ------------------------------------------------------------------ Load: field checks

struct LoadCase {
    const char* what;
    std::uint32_t generation;  // of the file and of the receiver connected
    std::function<void(ScheduleEntry_t&)> damage;
    std::optional<std::string> refusal;  // the message box; nothing: the file loads unchanged
};

std::ostream& operator<<(std::ostream& os, const LoadCase& c) { return os << c.what; }

class ScheduleLoadChecks : public ScheduleDialogFixture, public ::testing::WithParamInterface<LoadCase> {
protected:
    schedtest::ScopedTimeZone tz{"UTC"};
};

TEST_P(ScheduleLoadChecks, AFileValueTheEntryDialogCouldNotWriteIsRefusedByName) {
    const LoadCase& c = GetParam();
    const std::time_t now = Local(2026, 6, 1, 12, 0, 0);
    ASSERT_NO_FATAL_FAILURE(OpenScheduler(now, c.generation == 0 ? 0 : kSecondGeneration));
    ScheduleEntry_t fine = Entry(now + 600, 60, "fine", qrex::SCHEDULE_ONE_DAY, c.generation);
    ScheduleEntry_t second = Entry(now + 1200, 60, "second", qrex::SCHEDULE_EVERY_DAY, c.generation);
    if (c.generation == 0) fine.iqRate = second.iqRate = 0;  // no such field in a first-generation record
    second.writeMode = qrex::SCHEDULE_FULL_OVER_WRITE;
    second.agc = 1, second.agcSpeed = 350, second.range = -400;
    if (c.generation == 0) second.bandwidthIndex = 1, second.preAmp = 1;
    if (c.generation != 0) second.rfPort = 1;
    second.size = qrex::ScheduleSizeMB(second);
    c.damage(second);
    const QString path = drives.filePath(QStringLiteral("plan.qrs"));
    ASSERT_EQ(qrex::CScheduleFile::Write(path.toStdString(), c.generation, {fine, second}), qrex::ScheduleFileResult::Ok);

    dialog->SetEntries({Entry(now + 3600, 60, "before", qrex::SCHEDULE_ONE_DAY, c.generation)});
    prompter.fileAnswers = {path};
    prompter.answers = {IPrompter::IDYES};
    QTest::mouseClick(dialog->Button(qrex::CDialogSchedule::IDC_LOAD), Qt::LeftButton);
    ProcessEvents();

    ASSERT_FALSE(prompter.texts.isEmpty());
    EXPECT_EQ(prompter.texts.first(), QStringLiteral("Load Schedule?"));
    if (c.refusal) {
        EXPECT_EQ(prompter.texts.last().toStdString(), *c.refusal);
        EXPECT_TRUE(dialog->Entries().empty());
        EXPECT_EQ(dialog->List()->rowCount(), 0);
    } else {
        EXPECT_EQ(prompter.texts.size(), 1) << prompter.texts.join('\n').toStdString();
        EXPECT_EQ(dialog->Entries(), (std::vector<ScheduleEntry_t>{fine, second}));
        EXPECT_FALSE(dialog->Modified());
        // The rows show the file's values as they were written.
        const QStringList loaded = RowTexts(dialog->List());
        dialog->SetEntries({fine, second});
        EXPECT_EQ(loaded.join('|').toStdString(), RowTexts(dialog->List()).join('|').toStdString());
    }
}

using E = ScheduleEntry_t;
const std::string kPortText = "s2 : RF Record Port : HF Normal, HF Low Noise, LF Normal, LF AM";

INSTANTIATE_TEST_SUITE_P(
    FieldTable, ScheduleLoadChecks,
    ::testing::Values(
        LoadCase{"valid first generation", 0, [](E&) {}, std::nullopt},
        LoadCase{"valid second generation", 1, [](E&) {}, std::nullopt},
        LoadCase{"RF port 4", 1, [](E& e) { e.rfPort = 4; }, kPortText},
        LoadCase{"RF port 7", 1, [](E& e) { e.rfPort = 7; }, kPortText},
        LoadCase{"write mode 7", 0, [](E& e) { e.writeMode = 7; }, "s2 : Save : Full Write, Over Write, Full Over Write"},
        LoadCase{"day mode 2", 0, [](E& e) { e.dayMode = 2; }, "s2 : Type : One Day, Every Day"},
        LoadCase{"duration -5", 0, [](E& e) { e.duration = -5; }, "s2 : Time : End - Start = 60 sec"},
        LoadCase{"AGC 5", 0, [](E& e) { e.agc = 5; }, "s2 : AGC : Off, On"},
        LoadCase{"AGC 5, second generation", 1, [](E& e) { e.agc = 5; }, "s2 : AGC : Off, On"},
        LoadCase{"pre-amp 9", 0, [](E& e) { e.preAmp = 9; }, "s2 : Pre-AMP : Off, On"},
        LoadCase{"bandwidth index 7", 0, [](E& e) { e.bandwidthIndex = 7; }, "s2 : BW : 8MHz, 24MHz"},
        LoadCase{"AGC speed 12345", 0, [](E& e) { e.agcSpeed = 12345; },
                 "s2 : AGC Speed(ms) : 10 ~ 1000, in steps of 10"},
        LoadCase{"AGC speed 15", 1, [](E& e) { e.agcSpeed = 15; }, "s2 : AGC Speed(ms) : 10 ~ 1000, in steps of 10"},
        LoadCase{"size off its estimate", 0, [](E& e) { e.size += 1; },
                 "s2 : Size : " + std::to_string(qrex::ScheduleSizeMB(0, 60, 1, 0)) + " MB"},
        LoadCase{"31 June", 0, [](E& e) { e.startDay = 31, e.startMonth = 6; }, "s2 : Start : Invalid Date!!"}));

}  // namespace
}  // namespace qrtest
