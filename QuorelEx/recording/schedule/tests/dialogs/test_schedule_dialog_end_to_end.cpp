// The scheduler dialog end to end: a second-generation receiver stand-in in LF Normal
// that counts its seconds fast, the real link on loopback and the dialog on a driven
// clock. A Full Write and an Over Write schedule of 3 s, 70 s apart, record their files;
// the journal shows each schedule's settings before its start and the restore at close.
// Two every-day schedules record on the day Start is clicked and on the next.
#include <algorithm>
#include <map>
#include <set>

#include <QImage>
#include <QLineEdit>

#include "CDumpRecordBar.h"
#include "Quorel2FileUtil/CQrFileManage.h"
#include "ScheduleDialogFixture.h"
#include "ScheduleTestEntries.h"
#include "ScopedTimeZone.h"
#include "schedule/ScheduleText.h"

namespace qrtest {
namespace {

using schedtest::Entry;
using schedtest::Local;

constexpr std::uint32_t kSecondGeneration = 9;
constexpr std::uint32_t kLfNormal = 3;
constexpr double kSecondMs = 20;

qrex::ScheduleEntry_t LfEntry(std::time_t start, const std::string& name, std::uint32_t writeMode, std::uint32_t freq,
                              std::uint32_t rate, std::int16_t range) {
    qrex::ScheduleEntry_t e = Entry(start, 3, name);
    e.rfPort = kLfNormal - 1;
    e.writeMode = writeMode;
    e.frequency = freq;
    e.iqRate = rate;
    e.range = range;
    e.size = qrex::ScheduleSizeMB(e);
    return e;
}

class ScheduleDialogEndToEnd : public ScheduleDialogFixture {};

TEST_F(ScheduleDialogEndToEnd, FullWriteAndOverWriteSchedulesRecordThroughTheDialog) {
    schedtest::ScopedTimeZone tz("UTC");
    recordIqRate = 1'250'000;  // the smallest rate the file manager lists
    ASSERT_NO_FATAL_FAILURE(StartConnected(kSecondGeneration, kSecondMs));
    Ctx().RecordPlayMode = qr::MODE_CAPTURE;
    Pane().ShowRecordBar();
    link->EditDevStatus([](qr::DeviceStatus_t& s) {
        s.SystemMode = kLfNormal, s.RecordFreq = 24'000'000, s.IQRate = 10'000'000;
        s.RecordRange = -100;
        s.RecordAGCEnb = 0, s.RecordStopType = 0, s.RecordStopTime = 0, s.RecordDrive = 3, s.RunState = 5;
    });
    const std::time_t now = Local(2026, 6, 1, 12, 0, 0);
    ASSERT_NO_FATAL_FAILURE(OpenDialogOnly(now));
    dialog->SetEntries({LfEntry(now + 60, "alpha", qrex::SCHEDULE_FULL_WRITE, 20'000'000, 1'250'000, -150),
                        LfEntry(now + 133, "beta", qrex::SCHEDULE_OVER_WRITE, 22'000'000, 2'500'000, -120)});

    Mark();
    ConfirmedStart();
    ASSERT_EQ(dialog->State(), qrex::SCHEDULE_MONITORING) << LogLines().join('\n').toStdString();
    const auto removals = SinceWith(qr::CMD_FILE_REMOVE);
    ASSERT_EQ(removals.size(), 2U);
    EXPECT_EQ(PayloadText(removals[0]), QStringLiteral("D:\\QuorelData\\Record\\alpha_s*.*"));
    Mark();

    ASSERT_NO_FATAL_FAILURE(RecordThrough(140));
    const QStringList log = LogLines();
    EXPECT_TRUE(dialog->grab().toImage().save(QStringLiteral("recording-scheduler.png")));
    ASSERT_TRUE(dialog->OnClose());

    qr::CQrFileManage files;
    files.ScanFolder(RecordFolder());
    std::vector<std::string> names;
    for (const auto& p : files.m_vecProject) {
        names.push_back(p.szProjectName);
        EXPECT_EQ(p.nTotalSeconds, 3U) << p.szProjectName;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alpha_s1_record_0.qpj", "beta_s2_record.qpj"}));

    // Settings (frequency 73, IQ rate 81, range 77, stop type 52, stop time 53), rescan
    // 59, name 16, start 93, end 99; at close the settings found at opening.
    const std::set<std::uint32_t> watched = {73, 77, 81, 52, 53, 59, 16, 93, 94, 99};
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id : CommandsSince()) {
        if (watched.contains(id)) ids.push_back(id);
    }
    const std::vector<std::uint32_t> want = {73, 81, 77, 53, 52, 59, 16, 93, 99,  // alpha
                                             73, 81, 77, 59, 16, 93, 99,          // beta
                                             73, 81, 77, 52, 53};                 // restore
    EXPECT_EQ(ids, want);
    for (const char* line : {"[s1 : Recording start]-[D:\\QuorelData\\Record\\alpha_s1_record_0.qpj]",
                             "[s2 : Recording stop]-[D:\\QuorelData\\Record\\beta_s2_record.qpj]"}) {
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line << "\n" << log.join('\n').toStdString();
    }
    EXPECT_EQ(Live().RecordFreq, 24'000'000U);
    EXPECT_FALSE(RecordBar().NameEdit()->isReadOnly());
}

// Two every-day schedules with Start clicked between their times of day: the later one
// records today, both tomorrow. Half a minute apart they are refused, as from tomorrow
// on the later one's settings would go out while the earlier one records; 61 s apart
// each records with its own settings on both days.
TEST_F(ScheduleDialogEndToEnd, EveryDayPairStartedBetweenItsTimesRecordsEachWithItsOwnSettingsNextDay) {
    schedtest::ScopedTimeZone tz("UTC");
    recordIqRate = 1'250'000;
    ASSERT_NO_FATAL_FAILURE(StartConnected(kSecondGeneration, kSecondMs));
    Ctx().RecordPlayMode = qr::MODE_CAPTURE;
    Pane().ShowRecordBar();
    link->EditDevStatus([](qr::DeviceStatus_t& s) {
        s.SystemMode = kLfNormal, s.RecordFreq = 24'000'000, s.IQRate = 10'000'000;
        s.RecordRange = -100;
        s.RecordAGCEnb = 0, s.RecordStopType = 0, s.RecordStopTime = 0, s.RecordDrive = 3, s.RunState = 5;
    });
    ASSERT_NO_FATAL_FAILURE(OpenDialogOnly(Local(2026, 6, 1, 12, 0, 10)));
    const auto daily = [](int second, const std::string& name, std::uint32_t freq, std::uint32_t rate,
                          std::int16_t range) {
        // Made days ago; alpha records 12:00:00 to 12:00:03.
        qrex::ScheduleEntry_t e =
            LfEntry(Local(2026, 5, 20, 12, 0, second), name, qrex::SCHEDULE_FULL_WRITE, freq, rate, range);
        e.dayMode = qrex::SCHEDULE_EVERY_DAY;
        return e;
    };
    const qrex::ScheduleEntry_t alpha = daily(0, "alpha", 20'000'000, 1'250'000, -150);

    dialog->SetEntries({alpha, daily(33, "beta", 22'000'000, 2'500'000, -120)});
    ConfirmedStart();
    EXPECT_EQ(dialog->State(), qrex::SCHEDULE_IDLE);
    ASSERT_FALSE(LogLines().isEmpty());
    EXPECT_EQ(LogLines().last().toStdString(),
              "[s1 and s2 is overlap]-[s1 and s2 minimum gap : 1min(60sec)]-[Schedule Stop]");

    dialog->SetEntries({alpha, daily(64, "beta", 22'000'000, 2'500'000, -120)});
    Mark();
    ConfirmedStart();
    ASSERT_EQ(dialog->State(), qrex::SCHEDULE_MONITORING) << LogLines().join('\n').toStdString();
    // The schedule thread arms the timers on its own: alpha's for tomorrow, beta's today.
    ASSERT_TRUE(clock->Settle());
    EXPECT_TRUE(WaitUntil([&] { return LogLines().contains(QStringLiteral("[s2 : Add timer]-[12:01:04 1/6/2026]")); }))
        << LogLines().join('\n').toStdString();
    EXPECT_TRUE(LogLines().contains(QStringLiteral("[s1 : Add timer]-[12:00:00 2/6/2026]")))
        << LogLines().join('\n').toStdString();

    ASSERT_NO_FATAL_FAILURE(RecordThrough(80));  // to 12:01:30, beta's first recording
    // Nothing is due until 11:59:30: the hours pass an hour at a time, the clock ticking
    // each second all the same.
    for (int left = 86'400 - 80 - 60; left > 0; left -= 3600) {
        ASSERT_TRUE(clock->Step(std::min(left, 3600)));
        ProcessEvents();
        ASSERT_EQ(dialog->State(), qrex::SCHEDULE_MONITORING) << LogLines().join('\n').toStdString();
    }
    ASSERT_NO_FATAL_FAILURE(RecordThrough(150));  // 11:59:00 to 12:01:30 of the second day
    const QStringList log = LogLines();
    ASSERT_TRUE(dialog->OnClose());

    EXPECT_TRUE(log.filter(QStringLiteral("ready error")).isEmpty()) << log.join('\n').toStdString();
    EXPECT_TRUE(log.filter(QStringLiteral("schedule fail")).isEmpty()) << log.join('\n').toStdString();
    for (const char* line : {"[s2 : Recording start]-[D:\\QuorelData\\Record\\beta_s2_record_0.qpj]",
                             "[s1 : Recording start]-[D:\\QuorelData\\Record\\alpha_s1_record_0.qpj]",
                             "[s2 : Recording start]-[D:\\QuorelData\\Record\\beta_s2_record_1.qpj]"}) {
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line << "\n" << log.join('\n').toStdString();
    }
    // Each file was recorded at its own schedule's frequency.
    qr::CQrFileManage files;
    files.ScanFolder(RecordFolder());
    std::map<std::string, std::uint32_t> centres;
    for (const auto& p : files.m_vecProject) {
        centres[p.szProjectName] = p.nCenterFreq;
        EXPECT_EQ(p.nTotalSeconds, 3U) << p.szProjectName;
    }
    EXPECT_EQ(centres, (std::map<std::string, std::uint32_t>{{"alpha_s1_record_0.qpj", 20'000'000},
                                                             {"beta_s2_record_0.qpj", 22'000'000},
                                                             {"beta_s2_record_1.qpj", 22'000'000}}));
    // The frequencies sent before the three recordings (LF Normal's frequency id 73),
    // then the one found at opening.
    std::vector<std::uint32_t> frequencies;
    for (const auto& e : SinceWith(73)) frequencies.push_back(PayloadU32(e));
    EXPECT_EQ(frequencies, (std::vector<std::uint32_t>{22'000'000, 20'000'000, 22'000'000, 24'000'000}));
}

}  // namespace
}  // namespace qrtest
