// The Viewer page: the full-band range rule (alone and at the stand-in), the averaging
// count's clamps and the link settings it sets.
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ISettingPages.h"
#include "SettingsTestSupport.h"
#include "ShellIds.h"
#include "settings/CDialogSetting_Play.h"
#include "settings/CDialogSetting_Viewer.h"
#include "settings/CSpinButtons.h"
#include "settings/FullBandRange.h"

using namespace qrex;
using namespace qrtest;
using namespace std::chrono_literals;
using Viewer = CDialogSetting_Viewer;

namespace {

// Ranges in the tests are written in MHz and scaled by this to Hz.
constexpr std::int64_t kMHz = 1'000'000;
constexpr std::uint32_t kNarrowFullBand = 6;  // a second-generation model that sweeps up to 1000 MHz

// With the start changed, 100..200 needs three 48 MHz tiles, so the end becomes 100 + 144 = 244.
// With the end kept, 100..500 gives 500 − 9 × 48 = 68. With 56 MHz tiles, 48..162 becomes 162 − 2
// × 56 = 50, which stays at or above the 48 MHz limit. Starts beyond the limits are brought back
// inside them.
TEST(FullBandRangeTest, TheEndIsTheStartPlusWholeTiles) {
    const std::uint32_t limits48[4] = {48'000'000, 904'000'000, 144'000'000, 1'000'000'000};
    const std::uint32_t limits56[4] = {48'000'000, 888'000'000, 160'000'000, 1'000'000'000};
    const struct {
        std::int64_t start, end;
        bool startChanged;
        std::int64_t tile;
        const std::uint32_t* limits;
        std::int64_t wantStart, wantEnd;
    } cases[] = {
        {100, 200, true, fullband::kTile48MHz, limits48, 100, 244},
        {100, 500, false, fullband::kTile48MHz, limits48, 68, 500},
        {950, 1000, true, fullband::kTile48MHz, limits48, 904, 1000},
        {48, 162, false, fullband::kTile56MHz, limits56, 50, 162},
        {0, 0, true, fullband::kTile48MHz, limits48, 48, 144},
        {4294, 4294, false, fullband::kTile56MHz, limits56, 888, 1000},
    };
    for (const auto& c : cases) {
        // Start, end and tile are 64-bit, so 4294 MHz, which is past INT32_MAX in Hz, is held
        // exactly.
        const fullband::Range r = fullband::Adjust(c.start * kMHz, c.end * kMHz, c.startChanged, c.tile, c.limits);
        EXPECT_EQ(r.start, c.wantStart * kMHz) << c.start << ".." << c.end;
        EXPECT_EQ(r.end, c.wantEnd * kMHz) << c.start << ".." << c.end;
    }
}

// The text is in MHz. Negative, unparsable, NaN and underflowing texts give 0. Infinite and
// overflowing texts give UINT32_MAX. Leading spaces are accepted, so " 2.5" gives 2'500'000.
TEST(FullBandRangeTest, TextsSaturate) {
    const struct {
        const char* text;
        std::uint32_t hz;
    } cases[] = {{"100", 100'000'000}, {" 2.5", 2'500'000}, {"-5", 0},          {"abc", 0},
                 {"nan", 0},           {"1e-400", 0},       {"inf", UINT32_MAX}, {"1e400", UINT32_MAX},
                 {"99999999999", UINT32_MAX}};
    for (const auto& c : cases) EXPECT_EQ(fullband::HzFromText(QString::fromLatin1(c.text)), c.hz) << c.text;
}

// "0" and text that is no number give 1, while "-1" and anything above 100 give 100.
TEST(AveragingCountTest, CountsClampToOneToHundred) {
    const struct {
        const char* text;
        std::uint32_t count;
    } cases[] = {{"0", 1}, {"250", 100}, {"-1", 100}, {"abc", 1}, {"37", 37}, {"100", 100}};
    for (const auto& c : cases) EXPECT_EQ(Viewer::ClampAveragingCount(QString::fromLatin1(c.text)), c.count) << c.text;
}

class ViewerPageTest : public SettingsFixture {
protected:
    void Start(std::uint32_t catalog, std::uint8_t pumpMinor = 1) {
        adjustSim = [pumpMinor](qrsim::SimOptions& o) { o.pumpVersion = {2, pumpMinor, 1, 2}; };
        qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
        StartConnected(catalog, &s);
        page = Tab()->m_pPageViewer;
        Reopen();
    }
    void Reopen() {
        ASSERT_TRUE(frame->OnCommand(ID_SETTING_VIEWER));
        ProcessEvents();
    }
    // setCurrentIndex alone does not emit activated, so it is emitted here as a user's choice
    // would emit it.
    static void Choose(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    void ApplyAndSettle() {
        // Apply can start sends that finish later, and SettleSends waits for this page's pending
        // ones.
        dialog->OnApply();
        SettleSends(*page);
    }
    // The link's range is written into the context, then the page is reopened so that its edits
    // show it.
    void SetFullBand(std::uint32_t start, std::uint32_t end) {
        link->GetQrCCPtr()->FullBandStart = start;
        link->GetQrCCPtr()->FullBandEnd = end;
        Reopen();
    }
    // `missing` is returned when the key is absent from the receiver section.
    std::uint32_t Stored(const char* name, std::uint32_t missing = 0xDEAD) {
        return app->Profile().GetProfileInt(app->ReceiverSection(), QString::fromLatin1(name), missing);
    }

    Viewer* page = nullptr;
};

TEST_F(ViewerPageTest, FullBandRangesReachTheStandIn) {
    const struct {
        std::uint8_t pumpMinor;
        std::uint32_t fromStart, fromEnd;  // MHz shown before
        const char* start;
        const char* end;
        std::uint32_t wantStart, wantEnd;  // MHz
    } cases[] = {
        {1, 48, 144, "100", "200", 100, 244},
        {1, 100, 244, "100", "500", 68, 500},
        {1, 48, 144, "950", "144", 904, 1000},
        {2, 48, 160, "48", "162", 50, 162},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start + std::string("..") + c.end);
        Start(kNarrowFullBand, c.pumpMinor);
        SetFullBand(c.fromStart * kMHz, c.fromEnd * kMHz);
        page->FullBandStartEdit()->setText(QString::fromLatin1(c.start));
        page->FullBandEndEdit()->setText(QString::fromLatin1(c.end));
        // Enter never takes the texts; only Apply and Ok do.
        QTest::keyClick(page->FullBandEndEdit(), Qt::Key_Return);
        EXPECT_FALSE(page->IsTimerArmed(Viewer::kTimerFullBand));
        ApplyAndSettle();
        EXPECT_EQ(sim->FullBandRange(), std::make_pair(c.wantStart * std::uint32_t{kMHz}, c.wantEnd * std::uint32_t{kMHz}));
        EXPECT_EQ(page->FullBandStartEdit()->text(), QString::number(c.wantStart));
        EXPECT_EQ(page->FullBandEndEdit()->text(), QString::number(c.wantEnd));
        EXPECT_EQ(Stored("Qr2FullBandStart"), c.wantStart * kMHz);
        EXPECT_EQ(Stored("Qr2FullBandEnd"), c.wantEnd * kMHz);
        // The same texts again: nothing.
        MarkJournal();
        ApplyAndSettle();
        EXPECT_EQ(CountSent(qr::CMD_FULLBAND_RANGE), 0);
        StopApp();
        sim.reset();
        link = std::make_unique<qr::CQuorelMFC>(LoopbackConfig());
    }
}

// In full band (system mode 5) the capture frequency edit is disabled. Ok sends the range alone. A
// start of 148 keeps 244, because 244 − 148 = 96 is two whole 48 MHz tiles.
TEST_F(ViewerPageTest, OkInFullBandSendsTheRangeAndRetunesNothingElse) {
    Start(kSecondGeneration);
    // Capture last ran in LF Normal at 10 MHz; the play frequency is below the
    // full-band limits too.
    SetSystemMode(3);
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, 10'000'000);
    link->SetDevStatusField(&qr::DeviceStatus_t::PlayFreq, 1'000'000);
    frame->OnSystemMode(5);
    SetFullBand(100 * kMHz, 244 * kMHz);
    ASSERT_FALSE(Tab()->m_pPageCapture->FrequencyEdit()->isEnabled());
    // The LF frequency is read before Ok so that any later store over it would show.
    const std::uint32_t storedLf = Stored("Qr2FREQLF");
    MarkJournal();
    page->FullBandStartEdit()->setText("148");
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // Ok applies every page, so each page that could send is settled before the journal is read.
    SettleSends(*Tab()->m_pPageCapture);
    SettleSends(*Tab()->m_pPagePlay);
    SettleSends(*page);
    EXPECT_EQ(SentIds(), std::vector<std::uint32_t>{qr::CMD_FULLBAND_RANGE});
    EXPECT_EQ(sim->FullBandRange(), std::make_pair(148 * std::uint32_t{kMHz}, 244 * std::uint32_t{kMHz}));
    EXPECT_EQ(Status().RecordFreq, 10'000'000u);
    EXPECT_EQ(Status().PlayFreq, 1'000'000u);
    EXPECT_EQ(Stored("Qr2FREQLF"), storedLf) << "the LF frequency is not stored over";
}

TEST_F(ViewerPageTest, LimitsThatLeaveNoRangeKeepTheAppliedOneAndSendNothing) {
    Start(kSecondGeneration);
    SetFullBand(100 * kMHz, 244 * kMHz);
    std::uint32_t* limits = link->GetQrCCPtr()->FullBandLimit;
    // With all four limits at 100 MHz no range can be formed. The prompt appears, the context
    // keeps 100..244, and the start edit returns to "100".
    for (int i = 0; i < 4; ++i) limits[i] = 100 * kMHz;
    page->FullBandStartEdit()->setText("120");
    ApplyAndSettle();
    EXPECT_TRUE(prompter.texts.contains("Freq Error(Start == End)"));
    EXPECT_EQ(CountSent(qr::CMD_FULLBAND_RANGE), 0);
    EXPECT_EQ(link->GetQrCCPtr()->FullBandStart, 100 * kMHz);
    EXPECT_EQ(link->GetQrCCPtr()->FullBandEnd, 244 * kMHz);
    EXPECT_EQ(page->FullBandStartEdit()->text(), "100");
}

TEST_F(ViewerPageTest, FirstGenerationShowsAFixedBandAndSendsNone) {
    Start(kFirstGeneration);
    // The first generation shows a fixed 30..990 band that cannot be edited. Typed text is never
    // sent.
    EXPECT_EQ(page->FullBandStartEdit()->text(), "30");
    EXPECT_EQ(page->FullBandEndEdit()->text(), "990");
    EXPECT_FALSE(page->FullBandStartEdit()->isEnabled());
    page->FullBandStartEdit()->setText("100");
    ApplyAndSettle();
    EXPECT_EQ(CountSent(qr::CMD_FULLBAND_RANGE), 0);
}

TEST_F(ViewerPageTest, AveragingCountEntryStepsAndApply) {
    Start(kSecondGeneration);
    Choose(page->AvrTypeList(), Viewer::kAvrExponential);
    EXPECT_TRUE(page->AvrCountEdit()->isEnabled());
    // Return clamps the typed count and arms the averaging timer. The timer is killed after each
    // check so that the next text arms it afresh.
    for (const char* typed : {"0", "250", "-1", "abc"}) {
        page->AvrCountEdit()->setText(QString::fromLatin1(typed));
        QTest::keyClick(page->AvrCountEdit(), Qt::Key_Return);
        EXPECT_EQ(page->AvrCountEdit()->text(),
                  QString::number(Viewer::ClampAveragingCount(QString::fromLatin1(typed))));
        EXPECT_TRUE(page->IsTimerArmed(Viewer::kTimerAveraging));
        page->KillTimer(Viewer::kTimerAveraging);
    }
    // Steps clamp and arm nothing.
    page->AvrCountEdit()->setText("100");
    // Stepping clamps at 100 and at 1, and stepping down from 0 gives 100. No step arms a timer.
    emit page->AvrSpin()->stepped(1);
    EXPECT_EQ(page->AvrCountEdit()->text(), "100");
    page->AvrCountEdit()->setText("1");
    emit page->AvrSpin()->stepped(-1);
    EXPECT_EQ(page->AvrCountEdit()->text(), "1");
    page->AvrCountEdit()->setText("0");
    emit page->AvrSpin()->stepped(-1);
    EXPECT_EQ(page->AvrCountEdit()->text(), "100");
    EXPECT_FALSE(page->AnyTimerArmed());

    page->AvrCountEdit()->setText("20");
    // The requests go into atomic fields of the control context, which are read with load().
    dialog->OnApply();
    EXPECT_EQ(link->GetQrCCPtr()->AvrTypeReq.load(), Viewer::kAvrExponential);
    EXPECT_EQ(link->GetQrCCPtr()->AvrCntReq.load(), 20);
    // Off shows 0 and keeps the count.
    Choose(page->AvrTypeList(), Viewer::kAvrOff);
    dialog->OnApply();
    EXPECT_EQ(page->AvrCountEdit()->text(), "0");
    EXPECT_FALSE(page->AvrCountEdit()->isEnabled());
    // The applied count stays 20 while Off shows 0.
    EXPECT_EQ(page->AvrCountPair().applied, 20);
    EXPECT_EQ(link->GetQrCCPtr()->AvrTypeReq.load(), Viewer::kAvrOff);
}

TEST_F(ViewerPageTest, LinkSettingsAndWhatIsStoredOrSent) {
    Start(kSecondGeneration);
    // The unit is read before the change to show that the stored value really moves.
    const std::uint32_t unitBefore = Stored("QrViewerUnitdB");
    Choose(page->ResBWList(), 2);
    Choose(page->UnitList(), 1);
    Choose(page->MarkerList(), 2);
    Choose(page->UpdateSpeedList(), 3);
    Choose(page->FrequencyStepList(), 7);
    ApplyAndSettle();
    EXPECT_EQ(sim->Status().ViewerResBW, 2u);
    EXPECT_EQ(Stored("QrViewerResBW"), 2u);
    // The link takes the unit over at its next frame; the choice is stored at once.
    EXPECT_EQ(static_cast<int>(link->GetQrCCPtr()->Fft.UnitdBReq.load()), 1);
    EXPECT_NE(unitBefore, 1u);
    EXPECT_EQ(Stored("QrViewerUnitdB"), 1u);
    EXPECT_EQ(link->GetMarkerCounts(), 2);
    EXPECT_EQ(Stored("QrViewerMarker"), 2u);
    EXPECT_EQ(sim->Status().UpdateSpeed, 3u);
    EXPECT_EQ(Stored("QrUpdateSpeed"), 3u);
    EXPECT_EQ(link->GetQrCCPtr()->FrequencyStepIdx, 7);
    EXPECT_EQ(Stored("QrFrequencyStep"), 7u);
    // Of these five settings, only resolution bandwidth and update speed send commands, in that
    // order.
    EXPECT_EQ(SentIds(), (std::vector<std::uint32_t>{qr::CMD_RES_BW, qr::CMD_UPDATE_SPEED}));

    // The spectrum panel's marker menu sets both copies and the list, through the frame.
    ASSERT_NE(frame->SettingPages(), nullptr);
    // One call through the frame sets the list index and both the pending and applied copies.
    frame->SettingPages()->SetMarkerCount(3);
    EXPECT_EQ(page->MarkerList()->currentIndex(), 3);
    EXPECT_EQ(page->MarkerPair().pending, 3);
    EXPECT_EQ(page->MarkerPair().applied, 3);
}

TEST_F(ViewerPageTest, UnitAndAveragingAreStoredWhenAskedForAndStayOnceTheLinkTookThem) {
    Start(kSecondGeneration);
    // Unit index 2 is the one the link later reports as dBuV. The exponential averaging type is
    // stored as 1.
    Choose(page->UnitList(), 2);
    Choose(page->AvrTypeList(), Viewer::kAvrExponential);
    page->AvrCountEdit()->setText("20");
    dialog->OnApply();
    // Stored before any frame: without frames (play without a file) a reload of the
    // stored settings would otherwise ask for the old ones again.
    EXPECT_EQ(Stored("QrViewerUnitdB"), 2u);
    EXPECT_EQ(Stored("QrViewerAvrCnt"), 20u);
    EXPECT_NE(link->GetPowerUnitdBType(), qr::POWER_UNIT_DBUV);
    // The link takes them over at its next frame and tells the frame, which stores them again.
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, sim->Status().RunState);  // previewing
    sim->SetStreaming(true);
    const qr::_QrCtrlCtx_t& c = *link->GetQrCCPtr();
    QElapsedTimer clock;
    clock.start();
    while ((c.Fft.UnitdB.load() != qr::POWER_UNIT_DBUV || c.AvrCnt.load() != 20) && clock.elapsed() < 5000) Pump(10ms);
    // Streaming stops before the final checks, so no later frame can change what is read.
    sim->SetStreaming(false);
    EXPECT_EQ(link->GetPowerUnitdBType(), qr::POWER_UNIT_DBUV);
    EXPECT_EQ(Stored("QrViewerUnitdB"), 2u);
    EXPECT_EQ(Stored("QrViewerAvrType"), 1u);
    EXPECT_EQ(Stored("QrViewerAvrCnt"), 20u);
}

}  // namespace
