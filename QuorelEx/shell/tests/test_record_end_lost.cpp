// A recording stopped while the receiver's answer to the host's record end is lost:
// the receiver has reported the recording stopped and streams again, and capture must
// draw, the scheduler open and full band draw, whichever road stopped the recording.
// With the frame's render tick running the stopped state is over after a short wait;
// choosing capture or full band ends it at once (the tick is stopped for those rows).
#include <QTest>

#include <ctime>
#include <memory>

#include "BarIds.h"
#include "CDialogSchedule.h"
#include "CDumpRecordBar.h"
#include "CMainFrame.h"
#include "CScheduleMainFrameLink.h"
#include "CaptureRoadsSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ScheduleTestEntries.h"
#include "platform/CQrTestClock.h"
#include "schedule/CScheduleTimers.h"

namespace qrtest {
namespace {

constexpr double kSecondMs = 100;
constexpr int kScheduleSeconds = 3;
// Longer than the frame waits for a record-end answer, with room for a slow machine.
constexpr int kOverdueMs = 8000;

enum class Stopper { RecordBar, Schedule };
enum class Then { Wait, ChooseCapture, ChooseFullBand };

struct Row {
    const char* name;
    std::uint32_t catalog;
    Stopper stopper;
    Then then;
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class RecordEndLostTest : public CaptureRoadsTable<Row> {
protected:
    void TearDown() override {
        scheduler.reset();
        frameLink.reset();
        clock.reset();
        CaptureRoadsFixture::TearDown();
    }

    void StopWithTheBar() {
        RecordWithTheBar(QStringLiteral("lost_end"));
        ASSERT_FALSE(HasFatalFailure());
        sim->LoseNextAnswer(RecordEndCommand());
        Click(RecordBar().Button(qrex::bars::IDC_REC_STOP));
    }

    // A schedule of a few seconds on a driven clock records and ends; the scheduler is
    // closed once the receiver has the record end.
    void StopBySchedule() {
        const std::time_t now = std::time(nullptr);
        clock = std::make_unique<qrplat::CQrTestClock>(qrex::CScheduleTimers::At(now));
        frameLink = std::make_unique<qrex::CScheduleMainFrameLink>(*app);
        scheduler = std::make_unique<qrex::CDialogSchedule>(*app, *frameLink, &RecordBar(), *clock, frame);
        scheduler->show();
        scheduler->SetEntries({schedtest::Entry(now + 2, kScheduleSeconds, "lost_end", qrex::SCHEDULE_ONE_DAY,
                                                Second() ? 2 : 1)});
        prompter.answers = {qrex::IPrompter::IDYES, qrex::IPrompter::IDYES};
        scheduler->OnStartStop();
        ProcessEvents();
        ASSERT_EQ(scheduler->State(), qrex::SCHEDULE_MONITORING);
        sim->LoseNextAnswer(RecordEndCommand());
        const std::size_t from = sim->Journal().size();
        bool recorded = false;
        for (int second = 0; second < 2 + kScheduleSeconds + 2; ++second) {
            ASSERT_TRUE(clock->Step(1));
            recorded = recorded || WaitUntil([&] { return sim->Recording() == qrsim::SimRecordKind::Manual; }, 200);
            ProcessEvents();
        }
        ASSERT_TRUE(recorded) << "the schedule never recorded";
        ASSERT_TRUE(WaitUntil([&] { return ReceivedSince(from, RecordEndCommand()); }));
        ASSERT_TRUE(scheduler->OnClose());
        scheduler.reset();
    }

    std::unique_ptr<qrplat::CQrTestClock> clock;
    std::unique_ptr<qrex::CScheduleMainFrameLink> frameLink;
    std::unique_ptr<qrex::CDialogSchedule> scheduler;
};

TEST_P(RecordEndLostTest, CaptureDrawsTheSchedulerOpensAndFullBandDraws) {
    const Row& row = GetParam();
    StartStreamingInCapture(kSecondMs);
    ASSERT_FALSE(HasFatalFailure());
    // Without the tick only the mode choice can end the stopped state.
    if (row.then != Then::Wait) frame->KillTimer(qrex::CMainFrame::kTimerRender);

    const std::size_t from = sim->Journal().size();
    if (row.stopper == Stopper::RecordBar) {
        StopWithTheBar();
    } else {
        StopBySchedule();
    }
    ASSERT_FALSE(HasFatalFailure());
    // The receiver took the record end and streams again; its answer never came.
    ASSERT_TRUE(WaitUntil([&] { return ReceivedSince(from, RecordEndCommand()); }));
    ASSERT_TRUE(WaitUntil([&] { return sim->Recording() == qrsim::SimRecordKind::None; }));
    ASSERT_TRUE(SettleIfConnected());
    if (row.then != Then::Wait) {
        ASSERT_EQ(Live().RunState, qr::RUN_RECORD_STOPPED);
    }

    switch (row.then) {
        case Then::Wait:
            ExpectNextFrameDrawn("capture", kOverdueMs);
            ExpectSchedulerOpens();
            Command(FullBandCommand());
            ExpectNextFrameDrawn("full band");
            break;
        case Then::ChooseCapture:
            Command(CaptureCommand());
            ExpectNextFrameDrawn("capture chosen again");
            ExpectSchedulerOpens();
            break;
        case Then::ChooseFullBand:
            Command(FullBandCommand());
            ExpectNextFrameDrawn("full band chosen");
            break;
    }
}

constexpr std::uint32_t kFirst = CaptureRoadsFixture::kFirstGeneration;
constexpr std::uint32_t kSecond = CaptureRoadsFixture::kSecondGeneration;

INSTANTIATE_TEST_SUITE_P(
    BothGenerations, RecordEndLostTest,
    ::testing::Values(Row{"First_RecordBar_Wait", kFirst, Stopper::RecordBar, Then::Wait},
                      Row{"First_Schedule_Wait", kFirst, Stopper::Schedule, Then::Wait},
                      Row{"First_RecordBar_ChooseCapture", kFirst, Stopper::RecordBar, Then::ChooseCapture},
                      Row{"First_Schedule_ChooseFullBand", kFirst, Stopper::Schedule, Then::ChooseFullBand},
                      Row{"Second_RecordBar_Wait", kSecond, Stopper::RecordBar, Then::Wait},
                      Row{"Second_Schedule_Wait", kSecond, Stopper::Schedule, Then::Wait},
                      Row{"Second_Schedule_ChooseCapture", kSecond, Stopper::Schedule, Then::ChooseCapture},
                      Row{"Second_RecordBar_ChooseFullBand", kSecond, Stopper::RecordBar, Then::ChooseFullBand}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrtest
