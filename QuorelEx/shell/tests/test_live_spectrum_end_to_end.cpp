// The live spectrum end to end: the stand-in streams its tone at centre + 1 MHz, the
// link converts the frames, the main frame shows them, and edits on the graph reach
// the stand-in.
#include <QLineEdit>
#include <QMdiArea>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "CMainFrame.h"
#include "LiveSpectrumSupport.h"
#include "StandInLink.h"
#include "dialogs/CDialogSetValue.h"
#include "panels/CDumpSpectrumDialog.h"
#include "views/CSpectrumFrame.h"

using namespace qrex;
using namespace qrtest;

class LiveSpectrumEndToEndTest : public LiveSpectrumFixture {
protected:
    void SetUp() override {
        LiveSpectrumFixture::SetUp();
        StartConnected(0, true);
        ASSERT_NE(OpenSpectrum(QSize(1000, 500)), nullptr);
        app->OnViewIQ();
        ASSERT_TRUE(WaitUntil([&] { return app->m_bGraphCreated[3] == 1 && app->m_bGraphCreated[4] == 1; }));
        frame->MdiArea();
    }
    // Peak search on the next frame; the marker's frequency and level once placed.
    void PeakSearch(float& freq, float& level) {
        Panel().OnMarkerCommand(CDumpSpectrumDialog::ID_PEAK_SEARCH);
        ASSERT_TRUE(WaitUntil([&] { return Ctx().PeakSearch == 0; }, kStandInSettleMs)) << "no spectrum arrived";
        // Hold the stream so the graph and the link's array show the same frame: the
        // last one the stand-in sent has been shown.
        sim->SetStreaming(false);
        ASSERT_TRUE(SettleWithStandIn(*app, *sim));
        app->Graph().GetMarkData(0, 0, 0, 0, &freq);
        app->Graph().GetMarkData(0, 0, 0, 1, &level);
    }
    void CheckToneAt(double centreHz) {
        float freq = 0, level = 0;
        ASSERT_NO_FATAL_FAILURE(PeakSearch(freq, level));
        const GraphDataInfo_t d = DataInfo();
        const double bin = (d.dXEnd - d.dXStart) * d.dXUnit / (d.nPointCount - 1);
        EXPECT_NEAR(freq, centreHz + 1'000'000.0, bin + 1.0);
        const std::int32_t n = Ctx().Fft.PointCnt, e = link->GetExcludeCnt();
        const auto& dbm = link->GetQrUCPtr()->SpectrumDBm;
        std::vector<double> shown(dbm.begin() + e / 2, dbm.begin() + e / 2 + (n - e));
        const double peak = *std::max_element(shown.begin(), shown.end());
        EXPECT_NEAR(level, peak, 1e-3);
        std::nth_element(shown.begin(), shown.begin() + shown.size() / 2, shown.end());
        EXPECT_GT(level, shown[shown.size() / 2] + 40.0);
        sim->SetStreaming(true);
    }
};

TEST_F(LiveSpectrumEndToEndTest, ToneIsFoundAndEditsOnTheGraphReachTheReceiver) {
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == 5; }, kStandInSettleMs));
    const std::uint32_t centre = Live().RecordFreq;
    ASSERT_NO_FATAL_FAILURE(CheckToneAt(centre));

    // Three wheel notches on the centre: one command, three steps on.
    Ctx().FrequencyStepHz = 1'000'000;
    Panel().m_DevStatus = Live();
    FocusText(CDumpSpectrumDialog::kTextCentre);
    const std::size_t before = Received(qr::CMD_RECORD_FREQ).size();
    for (int i = 0; i < 3; ++i) Panel().OnMouseWheelEdit(0, 120, 10, 10);
    ASSERT_TRUE(WaitUntil([&] { return !Panel().IsTimerRunning(1); }));
    const auto sent = Received(qr::CMD_RECORD_FREQ);
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(PayloadU32(sent.back()), centre + 3'000'000);
    ASSERT_TRUE(WaitUntil([&] { return sim->Status().RecordFreq == centre + 3'000'000; }));
    // Frames from before the retune, still on their way, are shown before the search.
    ASSERT_TRUE(SettleWithStandIn(*app, *sim));
    ASSERT_NO_FATAL_FAILURE(CheckToneAt(centre + 3'000'000.0));

    // Enter, a value and OK in the editor.
    auto* editor = frame->m_dlgSetValue;
    auto* poll = new QTimer(frame);
    QObject::connect(poll, &QTimer::timeout, frame, [&, poll] {
        if (!editor->isVisible()) return;
        poll->stop();
        editor->ValueEdit()->setText(QStringLiteral("500.25"));
        editor->accept();
    });
    poll->start(5);
    frame->OnSpectrumTextEdit(CDumpSpectrumDialog::kTextCentre, 13);
    ASSERT_TRUE(WaitUntil([&] { return !Panel().IsTimerRunning(1); }));
    const auto typed = Received(qr::CMD_RECORD_FREQ);
    ASSERT_EQ(typed.size(), before + 2);
    EXPECT_EQ(PayloadU32(typed.back()), 500'250'000U);
}

class GpsFixEndToEndTest : public LiveSpectrumFixture {};

TEST_F(GpsFixEndToEndTest, ALostFixFreezesTheTrackUntilTheFixReturns) {
    constexpr double kFastSecondMs = 50;
    constexpr int kSecondsWithoutFix = 6;
    StartConnected(0, true, 10, kFastSecondMs);
    WatchGpsSentences();
    ASSERT_NE(OpenSpectrum(), nullptr);
    app->OnViewGps();
    ASSERT_TRUE(WaitUntil([&] { return app->m_bGraphCreated[2] == 1; }));
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == 5; }, kStandInSettleMs));
    auto newest = [&] {
        float x = 0, y = 0;
        app->Graph().GetMarkData(2, 0, 0, 0, &x);
        app->Graph().GetMarkData(2, 0, 0, 1, &y);
        return std::pair{x, y};
    };
    float probe = 0;
    ASSERT_TRUE(WaitUntil([&] { return app->Graph().GetMarkData(2, 0, 0, 0, &probe) == dravin::kGraphTrue; },
                          kStandInSettleMs));
    sim->SetGpsFix(false);
    // The frame took a sentence without a fix, and all the stand-in sent by then is on the graph.
    ASSERT_TRUE(WaitUntil([&] { return handledGps && handledGps->Valid == 0; }, kStandInSettleMs));
    ASSERT_TRUE(SettleWithStandIn(*app, *sim));
    const auto frozen = newest();
    EXPECT_NE(frozen.first, 0.0F);
    // Some more seconds of the stand-in without a fix leave the track where it stood.
    const int taken = handledGpsCount;
    ASSERT_TRUE(WaitUntil([&] { return handledGpsCount >= taken + kSecondsWithoutFix; }, kStandInSettleMs));
    ASSERT_TRUE(SettleWithStandIn(*app, *sim));
    EXPECT_EQ(handledGps->Valid, 0);
    EXPECT_EQ(newest(), frozen);
    sim->SetGpsFix(true);
    EXPECT_TRUE(WaitUntil([&] { return handledGps->Valid == 1; }, kStandInSettleMs));
    EXPECT_TRUE(WaitUntil([&] { return newest() != frozen; }, kStandInSettleMs));
}
