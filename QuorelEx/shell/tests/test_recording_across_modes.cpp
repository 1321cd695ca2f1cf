// A recording made with the record bar goes on on the receiver while the user visits
// another mode and comes back to capture. The bar shows it: Stop is live and stops it,
// Record is off, and nothing offers to delete, or deletes, the file being written, not
// even a file-exists answer that comes meanwhile. A recording that ends while another
// mode is shown leaves the bar idle.
#include <QLineEdit>
#include <QTest>

#include "BarIds.h"
#include "CDumpRecordBar.h"
#include "CKbcButton.h"
#include "CMainFrame.h"
#include "CaptureRoadsSupport.h"
#include "QuorelMFC/CQuorelMFC.h"

namespace qrtest {
namespace {

using namespace qrex::bars;

constexpr double kSecondMs = 100;
constexpr const char* kName = "running";

enum class Visit { Play, FullBand };

struct Row {
    const char* name;
    std::uint32_t catalog;
    Visit visit;
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class RecordingAcrossModesTest : public CaptureRoadsTable<Row> {
protected:
    void VisitAndComeBack() {
        const bool play = GetParam().visit == Visit::Play;
        Command(play ? PlayCommand() : FullBandCommand());
        ASSERT_TRUE(WaitUntil([&] {
            return sim->Stream() == (play ? qrsim::SimStream::Play : qrsim::SimStream::FullBand);
        }));
        Command(CaptureCommand());
        ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Capture; }));
        ASSERT_TRUE(SettleIfConnected());
    }
};

TEST_P(RecordingAcrossModesTest, StopIsLiveAndNoDeleteReachesTheRunningFile) {
    StartStreamingInCapture(kSecondMs);
    ASSERT_FALSE(HasFatalFailure());
    RecordWithTheBar(QString::fromLatin1(kName));
    ASSERT_FALSE(HasFatalFailure());
    Mark();
    prompter.texts.clear();

    VisitAndComeBack();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(sim->Recording(), qrsim::SimRecordKind::Manual) << "the visit ended the recording";
    EXPECT_FALSE(RecordBar().Button(IDC_REC_STOP)->m_bDisabled);
    EXPECT_TRUE(RecordBar().Button(IDC_REC_RECORD)->m_bDisabled);
    EXPECT_TRUE(RecordBar().NameEdit()->isReadOnly());
    EXPECT_EQ(RecordBar().NameEdit()->text().toStdString(), kName);
    Shot(&RecordBar(), QStringLiteral("record-bar-back-in-capture-%1.png").arg(QString::fromLatin1(GetParam().name)));

    // Record clicked anyway, and a file-exists answer that comes meanwhile.
    QTest::mouseClick(RecordBar().Button(IDC_REC_RECORD), Qt::LeftButton);
    ASSERT_TRUE(sim->SendToHost(qr::CMD_RECORD_NAME, qr::RW_RECORD_FILE_EXISTS, nullptr, 0));
    ASSERT_TRUE(SettleIfConnected());
    EXPECT_TRUE(prompter.texts.isEmpty()) << prompter.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(SinceWith(qr::CMD_FILE_DELETE).empty());
    EXPECT_TRUE(SinceWith(qr::CMD_RECORD_NAME).empty());
    EXPECT_EQ(sim->Recording(), qrsim::SimRecordKind::Manual);

    Click(RecordBar().Button(IDC_REC_STOP));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(WaitUntil([&] { return sim->Recording() == qrsim::SimRecordKind::None; })) << "Stop did not stop it";
    EXPECT_TRUE(WaitUntil([&] { return !RecordBar().Button(IDC_REC_RECORD)->m_bDisabled; }));
    EXPECT_FALSE(RecordBar().NameEdit()->isReadOnly());
    EXPECT_TRUE(SinceWith(qr::CMD_FILE_DELETE).empty());
}

// The recording ends while another mode is shown: the receiver's disk limit stops it
// (its stop report comes to the bar), or a stop report reaches no window (the window
// that started the recording has gone) and the frame's wait for the record-end answer
// takes the idle state. Full Band's disabled bar shows the idle look at once, and back
// in capture the bar is idle and Record records again.
enum class StopReport { ToTheBar, ToNoWindow };

struct EndRow {
    const char* name;
    std::uint32_t catalog;
    Visit visit;
    StopReport report;
};
void PrintTo(const EndRow& r, std::ostream* os) { *os << r.name; }

class RecordingEndsDuringAVisitTest : public CaptureRoadsTable<EndRow> {
protected:
    std::uint32_t StartCommand() const { return Second() ? qr::CMD2_RECORD_START : qr::CMD_RECORD_START; }
    std::uint32_t StopCommand() const { return Second() ? qr::CMD2_RECORD_STOP : qr::CMD_RECORD_STOP; }
    bool BarIdle() {
        return RecordBar().Button(IDC_REC_STOP)->m_bDisabled && !RecordBar().Button(IDC_REC_RECORD)->m_bDisabled &&
               !RecordBar().NameEdit()->isReadOnly();
    }
};

TEST_P(RecordingEndsDuringAVisitTest, TheBarIsIdleAndRecordWorksBackInCapture) {
    const EndRow& row = GetParam();
    const bool fullBand = row.visit == Visit::FullBand;
    StartStreamingInCapture(kSecondMs);
    ASSERT_FALSE(HasFatalFailure());
    RecordWithTheBar(QString::fromLatin1(kName));
    ASSERT_FALSE(HasFatalFailure());
    Command(fullBand ? FullBandCommand() : PlayCommand());
    ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == (fullBand ? qrsim::SimStream::FullBand : qrsim::SimStream::Play); }));
    ASSERT_TRUE(SettleIfConnected());
    ASSERT_EQ(sim->Recording(), qrsim::SimRecordKind::Manual);
    if (fullBand) {
        ASSERT_FALSE(RecordBar().Button(IDC_REC_STOP)->m_bDisabled) << "full band shows the recording";
    }
    Mark();

    if (row.report == StopReport::ToTheBar) {
        // Without the render tick the frame's wait never ends the stopped state: only
        // the report can move the bar.
        frame->KillTimer(qrex::CMainFrame::kTimerRender);
        sim->SendRecordLimit(qr::RW_RECORD_LIMIT2);  // the console's "limit 153"
    } else {
        link->QrSetWindowHandleFromCmd(StartCommand(), qrplat::kNullWnd);
        link->QrAddCmd(StopCommand(), qr::RW_REQUEST, 0, nullptr, qrplat::kNullWnd);
    }
    ASSERT_TRUE(WaitUntil([&] { return sim->Recording() == qrsim::SimRecordKind::None; }));
    if (fullBand) {
        EXPECT_TRUE(WaitUntil([&] { return BarIdle(); })) << "the bar still shows a recording";
        EXPECT_FALSE(RecordBar().isEnabled());
        Shot(&RecordBar(), QStringLiteral("record-bar-ended-in-full-band-%1.png").arg(QString::fromLatin1(row.name)));
        if (row.report == StopReport::ToTheBar) {
            EXPECT_EQ(Live().RunState, qr::RUN_RECORD_STOPPED) << "the report, not the wait, moved the bar";
        }
    }
    EXPECT_TRUE(SinceWith(RecordEndCommand()).empty()) << "only capture sends the record end";

    Command(CaptureCommand());
    ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Capture; }));
    ASSERT_TRUE(SettleIfConnected());
    EXPECT_TRUE(RecordBar().isEnabled());
    EXPECT_TRUE(BarIdle());
    RecordWithTheBar(QStringLiteral("again"));
    ASSERT_FALSE(HasFatalFailure());
    Click(RecordBar().Button(IDC_REC_STOP));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(WaitUntil([&] { return sim->Recording() == qrsim::SimRecordKind::None; }));
}

constexpr std::uint32_t kFirst = CaptureRoadsFixture::kFirstGeneration;
constexpr std::uint32_t kSecond = CaptureRoadsFixture::kSecondGeneration;

INSTANTIATE_TEST_SUITE_P(BothGenerations, RecordingAcrossModesTest,
                         ::testing::Values(Row{"First_Play", kFirst, Visit::Play},
                                           Row{"First_FullBand", kFirst, Visit::FullBand},
                                           Row{"Second_Play", kSecond, Visit::Play},
                                           Row{"Second_FullBand", kSecond, Visit::FullBand}),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    BothGenerations, RecordingEndsDuringAVisitTest,
    ::testing::Values(EndRow{"First_FullBand_ReportToTheBar", kFirst, Visit::FullBand, StopReport::ToTheBar},
                      EndRow{"First_FullBand_ReportToNoWindow", kFirst, Visit::FullBand, StopReport::ToNoWindow},
                      EndRow{"First_Play_ReportToTheBar", kFirst, Visit::Play, StopReport::ToTheBar},
                      EndRow{"Second_FullBand_ReportToTheBar", kSecond, Visit::FullBand, StopReport::ToTheBar},
                      EndRow{"Second_FullBand_ReportToNoWindow", kSecond, Visit::FullBand, StopReport::ToNoWindow},
                      EndRow{"Second_Play_ReportToTheBar", kSecond, Visit::Play, StopReport::ToTheBar}),
    [](const ::testing::TestParamInfo<EndRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrtest
