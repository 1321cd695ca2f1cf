// The scheduler's engine end to end, without its dialog: timer threads on a stepped
// clock, the UI-side rules, the recording steps over a real link to a receiver
// stand-in in LF Normal. A Full Write and an Over Write schedule of 3 s, 70 s apart,
// record their files; the stand-in's journal shows each schedule's settings before its
// start, and the settings found at the beginning sent back at the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include "Quorel2FileUtil/CQrFileManage.h"
#include "ScheduleLinkFixture.h"
#include "ScheduleTestEntries.h"
#include "ScopedTimeZone.h"
#include "platform/CQrTestClock.h"
#include "platform/QrUnicode.h"
#include "schedule/CScheduleEventQueue.h"
#include "schedule/CScheduleRun.h"
#include "schedule/CScheduleSteps.h"
#include "schedule/CScheduleTimers.h"

using namespace qrex;
using namespace schedtest;
using Event = ScheduleTimerEvent_t;

namespace {

constexpr std::uint32_t kSecondGeneration = 9;
constexpr std::uint32_t kLfNormal = 3;
constexpr std::uint32_t kDriveD = 3;
constexpr std::uint32_t kListedRate = 1'250'000;  // the smallest rate the file manager lists
// The record states the link reports to the reply window.
constexpr std::uint32_t kRecordStopped = 3;
constexpr std::uint32_t kRecordEnded = 4;

ScheduleEntry_t LfEntry(std::time_t start, const std::string& name, std::uint32_t writeMode, std::uint32_t freq,
                        std::uint32_t rate, std::int16_t range) {
    ScheduleEntry_t e = Entry(start, 3, name, SCHEDULE_ONE_DAY, 1);
    e.rfPort = kLfNormal - 1;
    e.writeMode = writeMode;
    e.frequency = freq;
    e.iqRate = rate;
    e.range = range;
    e.size = ScheduleSizeMB(e);
    return e;
}

}  // namespace

class ScheduleRunEndToEnd : public ScheduleLinkTest {
protected:
    // Plays the scheduler dialog's part: takes what the timers posted and what the link
    // reported, in order, and applies the engine's rules to them.
    void Pump() {
        for (const Event& e : queue.Drain()) {
            switch (e.kind) {
                case Event::Log: log.push_back(e.text); break;
                case Event::ClockTick: {
                    const auto tick = run->OnClockTick(e.firedAt, Live().RecordDrive, link->GetQrUCPtr()->DiskFreeGB);
                    EXPECT_TRUE(tick.aborts.empty()) << tick.clockLine;
                    break;
                }
                case Event::Ready:
                    if (const ScheduleEntry_t* entry = run->OnReadyTimer(e)) steps->Ready(*entry, e.index);
                    break;
                case Event::Start:
                    if (run->OnStartTimer(e)) StartPasses();
                    break;
                default: break;
            }
        }
        const auto messages = reply.Messages();
        for (; seen < messages.size(); ++seen) {
            const auto& m = messages[seen];
            if (m.msg == qr::WM_RECORD_NAME_REPLY) {
                switch (run->OnRecordNameReply(static_cast<std::uint32_t>(m.wParam))) {
                    case CScheduleRun::NameReaction::PassAgain: StartPasses(); break;
                    case CScheduleRun::NameReaction::TakeName: {
                        std::lock_guard lock(nameMutex);
                        recordName = takenName;
                        break;
                    }
                    case CScheduleRun::NameReaction::StartRecording:
                        link->QrAddCmd(qr::CMD2_RECORD_START, qr::RW_REQUEST, 0, nullptr, reply.Handle());
                        break;
                    case CScheduleRun::NameReaction::None: break;
                }
            } else if (m.msg == qr::WM_RECORD_STATE) {
                stops += m.wParam == kRecordStopped ? 1 : 0;
                ends += m.wParam == kRecordEnded ? 1 : 0;
                const auto r = run->OnRecordState(static_cast<std::uint32_t>(m.wParam), 'D', recordName);
                if (r.sendRecordEnd) link->QrAddCmd(qr::CMD2_RECORD_END, qr::RW_REQUEST, 0, nullptr, bar.Handle());
            }
        }
    }

    void StartPasses() {
        while (run->OnScheduleStart(*steps)) {}
    }

    // Real time for the stand-in to record, with the stepped clock held.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + kStandInWait;
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            if (done()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    CScheduleEventQueue queue;
    qrplat::RecordingWindow bar;
    std::unique_ptr<CScheduleRun> run;
    std::unique_ptr<CScheduleSteps> steps;
    std::vector<std::string> log;
    std::size_t seen = 0;
    int stops = 0, ends = 0;  // record states taken
    std::mutex nameMutex;
    std::string takenName, recordName;
};

TEST_F(ScheduleRunEndToEnd, FullWriteAndOverWriteSchedulesRecordOnADrivenClock) {
    ScopedTimeZone tz("UTC");
    ASSERT_NO_FATAL_FAILURE(Connect(kSecondGeneration, kListedRate));
    reply.SetHook([this](const qrplat::RecordingWindow::Message& m) -> qrplat::LRESULT {
        if (m.msg == qr::WM_RECORD_NAME_REPLY && m.wParam == qr::RW_RECORD_NAME_TEXT) {
            std::lock_guard lock(nameMutex);
            takenName = *reinterpret_cast<const std::string*>(m.lParam);  // valid during the call only
        }
        return 0;
    });
    link->EditDevStatus([](qr::DeviceStatus_t& s) {
        s.SystemMode = kLfNormal, s.RecordFreq = 24'000'000, s.IQRate = 10'000'000, s.RecordRange = -100;
        s.RecordAGCEnb = 0, s.RecordStopType = 0, s.RecordStopTime = 0, s.RecordDrive = kDriveD;
    });
    const qr::DeviceStatus_t atOpen = Live();

    const std::time_t now = Local(2026, 6, 1, 12, 0, 0);
    const std::vector<ScheduleEntry_t> entries = {
        LfEntry(now + 60, "alpha", SCHEDULE_FULL_WRITE, 20'000'000, 1'250'000, -150),
        LfEntry(now + 133, "beta", SCHEDULE_OVER_WRITE, 22'000'000, 2'500'000, -120),  // 70 s after alpha's end
    };
    qrplat::CQrTestClock clock(CScheduleTimers::At(now));
    CScheduleTimers timers(clock, queue);
    run = std::make_unique<CScheduleRun>([this](const std::string& l) { log.push_back(l); }, now, kDriveD);
    steps = std::make_unique<CScheduleSteps>(*link, frame, reply.Handle(),
                                             [this](const std::string& l) { log.push_back(l); });
    timers.StartClock();

    // Start: the checks, the removals, then monitoring.
    const auto removals = Capture([&] {
        ASSERT_TRUE(RunScheduleStartChecks(entries, now, 'D', link->GetQrUCPtr()->DiskFreeGB,
                                           [&](const std::string& pattern) {
                                               const std::string bytes = qrplat::QrEncodeUtf16Le(pattern);
                                               link->QrAddCmd(qr::CMD_FILE_REMOVE, qr::RW_REQUEST, bytes.size(),
                                                              bytes.data(), reply.Handle());
                                           },
                                           [&](const std::string& l) { log.push_back(l); }));
    });
    EXPECT_EQ(removals, (std::vector<Sent>{Text(58, "D:\\QuorelData\\Record\\alpha_s*.*"),
                                           Text(58, "D:\\QuorelData\\Record\\beta_s*.*")}));
    run->Begin(entries, timers.StartSchedule(entries));
    Mark();
    const std::size_t journalAtStart = mark;

    for (int second = 0; second < 140; ++second) {
        ASSERT_TRUE(clock.Step(1));
        Pump();
        if (run->State() == SCHEDULE_STARTING || run->State() == SCHEDULE_RECORDING) {
            ASSERT_TRUE(PumpUntil([&] { return run->State() == SCHEDULE_MONITORING; }))
                << "no recording ended at second " << second;
            // The stand-in's answer to the record end comes long before the next schedule
            // on a real clock; the stepped clock waits for it.
            ASSERT_TRUE(PumpUntil([&] { return ends >= stops; })) << "no record end at second " << second;
        }
    }
    run->End();
    timers.StopSchedule();
    const auto restore = Capture([&] { steps->Restore(atOpen); });
    timers.StopClock();

    // The files, 3 s each.
    qr::CQrFileManage files;
    files.ScanFolder(dir.Path() / "drives" / "D" / "QuorelData" / "Record");
    std::vector<std::string> names;
    for (const auto& p : files.m_vecProject) {
        names.push_back(p.szProjectName);
        EXPECT_EQ(p.nTotalSeconds, 3u) << p.szProjectName;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"alpha_s1_record_0.qpj", "beta_s2_record.qpj"}));

    // Each schedule's settings went out before its name.
    const auto journal = sim->Journal();
    std::vector<std::uint32_t> ids;
    for (std::size_t i = journalAtStart; i < journal.size(); ++i) {
        if (journal[i].cmd != qr::CMD_ECHO) ids.push_back(journal[i].cmd);
    }
    const std::vector<std::uint32_t> want = {73, 81, 77, 53, 52, 59, 16, 93, 99,  // alpha
                                             73, 81, 77, 59, 16, 93, 99,          // beta
                                             73, 81, 77, 52, 53};                 // restore
    EXPECT_EQ(ids, want);
    EXPECT_EQ(restore, (std::vector<Sent>{U32(73, 24'000'000), U32(81, 10'000'000), I16(77, -100), U32(52, 0),
                                          U32(53, 0)}));
    const std::vector<std::string> wantLog = {
        "[s1 : Recording start]-[D:\\QuorelData\\Record\\alpha_s1_record_0.qpj]",
        "[s2 : Recording stop]-[D:\\QuorelData\\Record\\beta_s2_record.qpj]",
    };
    for (const std::string& line : wantLog) EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
}
