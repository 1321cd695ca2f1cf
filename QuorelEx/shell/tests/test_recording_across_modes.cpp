// A recording made with the record bar goes on on the receiver while the user visits
// another mode and comes back to capture. The bar shows it: Stop is live and stops it,
// Record is off, and nothing offers to delete, or deletes, the file being written, not
// even a file-exists answer that comes meanwhile.
#include <QLineEdit>
#include <QTest>

#include "BarIds.h"
#include "CDumpRecordBar.h"
#include "CKbcButton.h"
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

class RecordingAcrossModesTest : public CaptureRoadsFixture, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override {
        CaptureRoadsFixture::SetUp();
        UseGeneration(GetParam().catalog);
    }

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

constexpr std::uint32_t kFirst = CaptureRoadsFixture::kFirstGeneration;
constexpr std::uint32_t kSecond = CaptureRoadsFixture::kSecondGeneration;

INSTANTIATE_TEST_SUITE_P(BothGenerations, RecordingAcrossModesTest,
                         ::testing::Values(Row{"First_Play", kFirst, Visit::Play},
                                           Row{"First_FullBand", kFirst, Visit::FullBand},
                                           Row{"Second_Play", kSecond, Visit::Play},
                                           Row{"Second_FullBand", kSecond, Visit::FullBand}),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrtest
