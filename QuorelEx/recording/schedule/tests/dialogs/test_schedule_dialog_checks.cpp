// The scheduler dialog's gatekeeping, driven by its buttons with the prompter answering:
// the Start button's minimum gap between schedules, whatever either lasts, on any day
// every-day schedules meet; the Load button refusing a schedule file that holds a
// value the entry dialog could not write; and dates, through OK and through Load,
// either refused by their field or armed for their very moment.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CComboListCtrl.h"
#include "CDialogSchedule.h"
#include "CDialogScheduleDetail.h"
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

    ExpectStartVerdict(c.refusal);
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

// ------------------------------------------------------------------ Start: every-day entries

// One list row, dated from 1 June 2026 (day 0).
struct Planned {
    std::uint32_t dayMode;
    int day;  // an every-day entry's first day; made days ago unless said
    int hour, minute, second;
    std::int64_t seconds;
};

constexpr Planned Daily(int hour, int minute, int second, std::int64_t seconds) {
    return {qrex::SCHEDULE_EVERY_DAY, -10, hour, minute, second, seconds};
}
constexpr Planned DailyFrom(int day, int hour, int minute, int second, std::int64_t seconds) {
    return {qrex::SCHEDULE_EVERY_DAY, day, hour, minute, second, seconds};
}
constexpr Planned Once(int day, int hour, int minute, int second, std::int64_t seconds) {
    return {qrex::SCHEDULE_ONE_DAY, day, hour, minute, second, seconds};
}

struct Click {
    int day, hour, minute, second;
};

struct DailyCase {
    const char* what;
    std::vector<Planned> entries;
    Click start;
    std::optional<std::string> refusal;  // the Start log line; nothing: monitoring starts
};

std::ostream& operator<<(std::ostream& os, const DailyCase& c) { return os << c.what; }

std::time_t June2026(int day, int hour, int minute, int second) {
    return Local(2026, 6, 1 + day, hour, minute, second);
}

// Fifty every-day schedules of 10 s, each first recording on its own day (s1 tomorrow,
// s50 in 50 days), 25 minutes apart in the day; but s50 comes 30 s after s3 ends and s44
// 30 s before s10 starts, each pair meeting only from the later one's first day on.
std::vector<Planned> FiftyOnTheirOwnDays() {
    constexpr int kApartMinutes = 25;
    std::vector<Planned> plan;
    for (int k = 0; k < 50; ++k) {
        plan.push_back(DailyFrom(k + 1, k * kApartMinutes / 60, k * kApartMinutes % 60, 0, 10));
    }
    plan[49] = DailyFrom(50, 0, 50, 40, 10);
    plan[43] = DailyFrom(44, 3, 44, 20, 10);
    return plan;
}

class ScheduleStartEveryDay : public ScheduleDialogFixture, public ::testing::WithParamInterface<DailyCase> {
protected:
    schedtest::ScopedTimeZone tz{"UTC"};
};

TEST_P(ScheduleStartEveryDay, PairsThatMeetOnAnyDayFailStartWhereverInTheDayItIsClicked) {
    const DailyCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenScheduler(June2026(c.start.day, c.start.hour, c.start.minute, c.start.second)));
    std::vector<ScheduleEntry_t> entries;
    for (const Planned& p : c.entries) {
        const std::string name = "s" + std::to_string(entries.size() + 1);
        entries.push_back(Entry(June2026(p.day, p.hour, p.minute, p.second), p.seconds, name, p.dayMode, 0));
    }
    dialog->SetEntries(entries);

    ExpectStartVerdict(c.refusal);
}

// Start before both times of day finds both today; between them, the earlier one
// tomorrow and the later one today; after both, both tomorrow. The verdict is the same:
// from the second day on every every-day pair records on the same days.
INSTANTIATE_TEST_SUITE_P(
    DailyTable, ScheduleStartEveryDay,
    ::testing::Values(
        DailyCase{"30 s apart, before both", {Daily(11, 41, 0, 30), Daily(11, 42, 0, 30)}, {0, 11, 30, 0}, kGap12},
        DailyCase{"30 s apart, between", {Daily(11, 41, 0, 30), Daily(11, 42, 0, 30)}, {0, 11, 41, 45}, kGap12},
        DailyCase{"30 s apart, after both", {Daily(11, 41, 0, 30), Daily(11, 42, 0, 30)}, {0, 12, 0, 0}, kGap12},
        DailyCase{"30 s apart, later listed first, between", {Daily(11, 42, 0, 30), Daily(11, 41, 0, 30)},
                  {0, 11, 41, 45}, kGap21},
        DailyCase{"61 s apart, before both", {Daily(11, 41, 0, 30), Daily(11, 42, 31, 30)}, {0, 11, 30, 0},
                  std::nullopt},
        DailyCase{"61 s apart, between", {Daily(11, 41, 0, 30), Daily(11, 42, 31, 30)}, {0, 11, 41, 45}, std::nullopt},
        DailyCase{"61 s apart, after both", {Daily(11, 41, 0, 30), Daily(11, 42, 31, 30)}, {0, 12, 0, 0}, std::nullopt},
        DailyCase{"overlapping, before both", {Daily(11, 41, 0, 600), Daily(11, 45, 0, 60)}, {0, 11, 30, 0}, kTouch21},
        DailyCase{"overlapping, between", {Daily(11, 41, 0, 600), Daily(11, 45, 0, 60)}, {0, 11, 43, 0}, kTouch21},
        DailyCase{"overlapping, after both", {Daily(11, 41, 0, 600), Daily(11, 45, 0, 60)}, {0, 12, 0, 0}, kTouch21},
        // The one-day entry two days on: the daily one's next start is today or tomorrow.
        DailyCase{"one day 30 s after the daily end, before", {Daily(11, 41, 0, 30), Once(2, 11, 42, 0, 60)},
                  {0, 11, 30, 0}, kGap12},
        DailyCase{"one day 30 s after the daily end, between", {Daily(11, 41, 0, 30), Once(2, 11, 42, 0, 60)},
                  {0, 11, 41, 45}, kGap12},
        DailyCase{"one day 30 s after the daily end, after", {Daily(11, 41, 0, 30), Once(2, 11, 42, 0, 60)},
                  {0, 12, 0, 0}, kGap12},
        DailyCase{"one day 61 s after the daily end, before", {Daily(11, 41, 0, 30), Once(2, 11, 42, 31, 60)},
                  {0, 11, 30, 0}, std::nullopt},
        DailyCase{"one day 61 s after the daily end, between", {Daily(11, 41, 0, 30), Once(2, 11, 42, 31, 60)},
                  {0, 11, 41, 45}, std::nullopt},
        DailyCase{"one day 61 s after the daily end, after", {Daily(11, 41, 0, 30), Once(2, 11, 42, 31, 60)},
                  {0, 12, 0, 0}, std::nullopt},
        DailyCase{"one day tomorrow over the daily start", {Daily(11, 41, 0, 30), Once(1, 11, 40, 10, 60)},
                  {0, 11, 30, 0}, kTouch12},
        // 23:59:30 to 00:00:00 is half a minute.
        DailyCase{"across midnight, before both", {Daily(23, 59, 0, 30), Daily(0, 0, 0, 30)}, {0, 23, 50, 0}, kGap12},
        DailyCase{"across midnight, between", {Daily(23, 59, 0, 30), Daily(0, 0, 0, 30)}, {0, 23, 59, 45}, kGap12},
        DailyCase{"across midnight, after both", {Daily(23, 59, 0, 30), Daily(0, 0, 0, 30)}, {1, 0, 1, 0}, kGap12},
        DailyCase{"across midnight, 61 s", {Daily(23, 59, 0, 30), Daily(0, 0, 31, 30)}, {0, 23, 59, 45}, std::nullopt},
        // The every-day entry begins the day after the one-day entry's: they never meet.
        DailyCase{"every day from the day after a one-day entry",
                  {Once(1, 11, 41, 0, 600), DailyFrom(2, 11, 45, 0, 60)}, {0, 12, 0, 0}, std::nullopt},
        DailyCase{"every day from the one-day entry's day", {Once(1, 11, 41, 0, 600), DailyFrom(1, 11, 45, 0, 60)},
                  {0, 12, 0, 0}, kTouch21},
        // Of the two pairs, the one whose first schedule comes first in the list is named.
        DailyCase{"fifty on their own days", FiftyOnTheirOwnDays(), {0, 12, 0, 0},
                  "[s3 and s50 is overlap]-[s3 and s50 minimum gap : 1min(60sec)]-[Schedule Stop]"}));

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

// ------------------------------------------------------------------ dates the timers hold

// A schedule of ten seconds on the wall clock from a local date and time, entered
// through the entry dialog's OK or loaded from a file, on a first-generation receiver.
// Each date is either refused, naming its field, with the same text on both roads, or
// armed for its very moment once Start is clicked; in no row does a timer fire early or
// anything but Start's removals reach the receiver before it fires.
//
// At a change of the clocks a time they skip is refused; a time they repeat is its
// first coming for Start's checks and the timers alike, with or without an unrelated
// entry listed before it in the other offset (after which mktime would read the
// repeated hour in that offset).
struct FarDate {
    const char* what;
    int year, month, day, hour, minute, second;
    std::uint32_t dayMode;
    const char* refusal;  // OK's message box (Load's names the entry first); null: accepted
    const char* armed;    // accepted: the log line its arming writes, %d the entry's number
    std::time_t opened = 0;  // when the scheduler opens; 0: 09:59:00 13/12/2026
    int firesAfter = 0;      // seconds from the opening to its start; 0: none within the 40 s stepped
    // An every-day entry listed after it, made on 20/10/2027, records from 01:50:00 for
    // 50 minutes, and Start refuses with this line (%d: its number, the every-day one's).
    const char* refusedBesideDaily = nullptr;
};

enum class Road { Ok, Load };
enum class Earlier { None, Winter };

std::ostream& operator<<(std::ostream& os, const FarDate& c) { return os << c.what; }
std::ostream& operator<<(std::ostream& os, Road road) { return os << (road == Road::Ok ? "through OK" : "through Load"); }
std::ostream& operator<<(std::ostream& os, Earlier e) {
    return os << (e == Earlier::None ? "alone" : "after an entry in winter");
}

constexpr std::int64_t kFarSpan = 10;
constexpr std::uint32_t kOneDay = qrex::SCHEDULE_ONE_DAY, kEveryDay = qrex::SCHEDULE_EVERY_DAY;
const char* const kTimedOut = "[s%d : Time out]-[no monitoring]";
const char* const kStartYears = "Start : 00:00:00 1/1/1970 ~ 23:59:59 31/12/2261";
const char* const kEndYears = "End : 00:00:00 1/1/1970 ~ 23:59:59 31/12/2261";
const char* const kStartNoDate = "Start : Invalid Date!!";
const char* const kEndNoDate = "End : Invalid Date!!";

// The row's start, and its end ten seconds on as the wall clock counts them.
qrex::ScheduleLocalTime_t WallStart(const FarDate& c) { return {c.year, c.month, c.day, c.hour, c.minute, c.second}; }
qrex::ScheduleLocalTime_t WallEnd(const FarDate& c) {
    const std::time_t end = schedtest::Utc(c.year, c.month, c.day, c.hour, c.minute, c.second) + kFarSpan;
    std::tm t{};
    gmtime_r(&end, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

// First-generation entries as a file holds them.
ScheduleEntry_t FileEntry(ScheduleEntry_t e) {
    e.iqRate = 0;  // no such field in a first-generation record
    return e;
}

class ScheduleFarDates : public ScheduleDialogFixture,
                         public ::testing::WithParamInterface<std::tuple<FarDate, Road, Earlier>> {
protected:
    schedtest::ScopedTimeZone tz{schedtest::kDaylightSavingZone};

    // "+" with the entry dialog filled and OK pressed; a refused entry is cancelled.
    void AddThroughOk(const FarDate& c) {
        bool filled = false;
        QTimer::singleShot(50, [&] {
            auto* d = qobject_cast<qrex::CDialogScheduleDetail*>(QApplication::activeModalWidget());
            if (d == nullptr) return;
            filled = true;
            const qrex::ScheduleLocalTime_t start = WallStart(c), end = WallEnd(c);
            d->StartDate()->setDate(QDate(start.year, start.month, start.day));
            d->StartTime()->setTime(QTime(start.hour, start.minute, start.second));
            d->EndDate()->setDate(QDate(end.year, end.month, end.day));
            d->EndTime()->setTime(QTime(end.hour, end.minute, end.second));
            d->DayModes()->button(static_cast<int>(c.dayMode))->setChecked(true);
            d->FileName()->setText(QStringLiteral("far"));
            d->OnOK();
            if (d->result() != QDialog::Accepted) d->reject();
        });
        QTest::mouseClick(dialog->Button(qrex::CDialogSchedule::IDC_ADD), Qt::LeftButton);
        ASSERT_TRUE(filled);
    }

    // A file of `before`, the row's entry with its fields as stored, and `after`.
    void Load(const FarDate& c, std::vector<ScheduleEntry_t> entries, const std::vector<ScheduleEntry_t>& after) {
        ScheduleEntry_t e = FileEntry(Entry(0, kFarSpan, "far", c.dayMode, 0));
        const qrex::ScheduleLocalTime_t start = WallStart(c), end = WallEnd(c);
        e.startYear = start.year, e.startMonth = start.month, e.startDay = start.day;
        e.startHour = start.hour, e.startMinute = start.minute, e.startSecond = start.second;
        e.endYear = end.year, e.endMonth = end.month, e.endDay = end.day;
        e.endHour = end.hour, e.endMinute = end.minute, e.endSecond = end.second;
        entries.push_back(e);
        entries.insert(entries.end(), after.begin(), after.end());
        const QString path = drives.filePath(QStringLiteral("far.qrs"));
        ASSERT_EQ(qrex::CScheduleFile::Write(path.toStdString(), 0, entries), qrex::ScheduleFileResult::Ok);
        prompter.fileAnswers = {path};
        prompter.answers = {IPrompter::IDYES};
        QTest::mouseClick(dialog->Button(qrex::CDialogSchedule::IDC_LOAD), Qt::LeftButton);
        ProcessEvents();
    }
};

TEST_P(ScheduleFarDates, ADateIsRefusedByItsFieldOrArmedForItsMoment) {
    const auto& [c, road, earlier] = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenScheduler(c.opened != 0 ? c.opened : Local(2026, 12, 13, 9, 59, 0)));
    std::vector<ScheduleEntry_t> before, after;
    if (earlier == Earlier::Winter) {
        before.push_back(FileEntry(Entry(Local(2028, 1, 13, 10, 0, 0), 60, "winter", kOneDay, 0)));
    }
    if (c.refusedBesideDaily != nullptr) {
        after.push_back(FileEntry(Entry(Local(2027, 10, 20, 1, 50, 0), 50 * 60, "daily", kEveryDay, 0)));
    }
    const int n = static_cast<int>(before.size()) + 1;  // the row's entry in the list
    Mark();
    if (road == Road::Ok) {
        dialog->SetEntries(before);
        ASSERT_NO_FATAL_FAILURE(AddThroughOk(c));
    } else {
        ASSERT_NO_FATAL_FAILURE(Load(c, before, after));
    }

    if (c.refusal != nullptr) {
        ASSERT_FALSE(prompter.texts.isEmpty());
        EXPECT_EQ(prompter.texts.last().toStdString(),
                  road == Road::Ok ? std::string(c.refusal) : qrex::FormatText("s%d : ", n) + c.refusal);
        // OK keeps the list as it was; Load leaves it empty.
        EXPECT_EQ(dialog->Entries(), road == Road::Ok ? before : std::vector<ScheduleEntry_t>{});
        EXPECT_TRUE(CommandsSince().empty());
        return;
    }
    ASSERT_EQ(dialog->Entries().size(), before.size() + 1 + (road == Road::Load ? after.size() : 0))
        << prompter.texts.join('\n').toStdString();
    if (road == Road::Ok && !after.empty()) {
        std::vector<ScheduleEntry_t> entries = dialog->Entries();
        entries.insert(entries.end(), after.begin(), after.end());
        dialog->SetEntries(entries);
    }
    if (c.refusedBesideDaily != nullptr) {
        ExpectStartVerdict(qrex::FormatText(c.refusedBesideDaily, n, n + 1));
        return;
    }
    ConfirmedStart();
    ASSERT_EQ(dialog->State(), qrex::SCHEDULE_MONITORING) << LogLines().join('\n').toStdString();
    ASSERT_TRUE(clock->Settle());
    const QString armed = QString::fromStdString(qrex::FormatText(c.armed, n));
    EXPECT_TRUE(WaitUntil([&] { return LogLines().contains(armed); })) << LogLines().join('\n').toStdString();
    const QString detected = QString::fromStdString(
        qrex::FormatText("[s%d : Schedule detected]-[%s]", n,
                         qrex::FormatScheduleDate(c.year, c.month, c.day, c.hour, c.minute, c.second).c_str()));
    if (c.firesAfter > 0) {
        ASSERT_NO_FATAL_FAILURE(StepSeconds(c.firesAfter - 1));
        EXPECT_FALSE(LogLines().contains(detected)) << LogLines().join('\n').toStdString();
        ASSERT_NO_FATAL_FAILURE(StepSeconds(1));
        EXPECT_TRUE(WaitUntil([&] { return LogLines().contains(detected); })) << LogLines().join('\n').toStdString();
        dialog->OnStartStop();
        return;
    }
    ASSERT_NO_FATAL_FAILURE(StepSeconds(40));
    EXPECT_EQ(dialog->State(), qrex::SCHEDULE_MONITORING);
    const QStringList log = LogLines();
    for (const char* early : {"Recording ready", "Schedule detected", "Schedule running", "schedule fail"}) {
        EXPECT_TRUE(log.filter(QString::fromLatin1(early)).isEmpty()) << early << "\n" << log.join('\n').toStdString();
    }
    for (const std::uint32_t id : CommandsSince()) EXPECT_EQ(id, qr::CMD_FILE_REMOVE);
}

// Now is 13/12/2026 09:59:00, Central European time. The last second accepted is the
// last of 2261, wherever the zone lies: the timers reach 11/4/2262 23:47:16 UTC.
INSTANTIATE_TEST_SUITE_P(
    DateTable, ScheduleFarDates,
    ::testing::Combine(
        ::testing::Values(
            FarDate{"2027", 2027, 12, 13, 10, 0, 0, kOneDay, nullptr, "[s%d : Add timer]-[10:00:00 13/12/2027]"},
            FarDate{"2027 every day", 2027, 12, 13, 10, 0, 0, kEveryDay, nullptr,
                    "[s%d : Add timer]-[10:00:00 13/12/2027]"},
            FarDate{"last minute of 2261", 2261, 12, 31, 23, 59, 0, kOneDay, nullptr,
                    "[s%d : Add timer]-[23:59:00 31/12/2261]"},
            FarDate{"last minute of 2261 every day", 2261, 12, 31, 23, 59, 0, kEveryDay, nullptr,
                    "[s%d : Add timer]-[23:59:00 31/12/2261]"},
            FarDate{"2262", 2262, 1, 1, 0, 0, 0, kOneDay, kStartYears, nullptr},
            FarDate{"2262 every day", 2262, 1, 1, 0, 0, 0, kEveryDay, kStartYears, nullptr},
            FarDate{"ending in 2262", 2261, 12, 31, 23, 59, 55, kOneDay, kEndYears, nullptr},
            FarDate{"ending in 2262 every day", 2261, 12, 31, 23, 59, 55, kEveryDay, kEndYears, nullptr},
            FarDate{"past the timers' reach", 2262, 4, 12, 10, 0, 0, kOneDay, kStartYears, nullptr},
            FarDate{"2300", 2300, 12, 13, 10, 0, 0, kOneDay, kStartYears, nullptr},
            FarDate{"2300 every day", 2300, 1, 1, 10, 0, 0, kEveryDay, kStartYears, nullptr},
            FarDate{"9999", 9999, 12, 31, 23, 59, 49, kOneDay, kStartYears, nullptr},
            FarDate{"9999 every day", 9999, 12, 31, 23, 59, 49, kEveryDay, kStartYears, nullptr},
            // The moment -1 is a date like any other, not the C library's failure.
            FarDate{"1/1/1970 00:59:59", 1970, 1, 1, 0, 59, 59, kOneDay, nullptr, kTimedOut},
            FarDate{"1970 every day", 1970, 1, 1, 11, 0, 0, kEveryDay, nullptr,
                    "[s%d : Add timer]-[11:00:00 13/12/2026]"},
            FarDate{"1969", 1969, 12, 31, 23, 59, 50, kOneDay, kStartYears, nullptr}),
        ::testing::Values(Road::Ok, Road::Load), ::testing::Values(Earlier::None)));

// The clocks go forward at 02:00 on 28/3/2027 and back at 03:00 on 31/10/2027. The
// repeated 02:30:00 comes first at 00:30:00 UTC, an hour before its second coming.
INSTANTIATE_TEST_SUITE_P(
    ClockChangeTable, ScheduleFarDates,
    ::testing::Combine(
        ::testing::Values(
            FarDate{"skipped hour", 2027, 3, 28, 2, 30, 0, kOneDay, kStartNoDate, nullptr},
            FarDate{"skipped hour every day", 2027, 3, 28, 2, 30, 0, kEveryDay, kStartNoDate, nullptr},
            FarDate{"ending in the skipped hour", 2027, 3, 28, 1, 59, 55, kOneDay, kEndNoDate, nullptr},
            FarDate{"repeated hour", 2027, 10, 31, 2, 30, 0, kOneDay, nullptr,
                    "[s%d : Add timer]-[02:30:00 31/10/2027]", schedtest::Utc(2027, 10, 31, 0, 29, 0), 60},
            FarDate{"repeated hour every day", 2027, 10, 31, 2, 30, 0, kEveryDay, nullptr,
                    "[s%d : Add timer]-[02:30:00 31/10/2027]", schedtest::Utc(2027, 10, 31, 0, 29, 0), 60},
            // Its first coming lies inside the every-day recording (to 02:40 summer time);
            // the second would lie 50 minutes after it.
            FarDate{"repeated hour inside an every-day recording", 2027, 10, 31, 2, 30, 0, kOneDay, nullptr, nullptr,
                    schedtest::Utc(2027, 10, 30, 23, 40, 0), 0, "[s%d and s%d is overlap]-[Schedule Stop]"}),
        ::testing::Values(Road::Ok, Road::Load), ::testing::Values(Earlier::None, Earlier::Winter)));

}  // namespace
}  // namespace qrtest
