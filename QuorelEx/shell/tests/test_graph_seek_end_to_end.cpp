// End to end: a recording made on the receiver stand-in is opened for playback through
// the link; clicks on the power curve and on the GPS track move the stand-in's
// playback, and the play position it reports comes back to the play bar.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "BarIds.h"
#include "BarsTestSupport.h"
#include "CBitmapSlider.h"
#include "CDumpPlayBar.h"
#include "CDumpRecordBar.h"
#include "CKbcButton.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "Quorel2FileUtil/CQrFileManage.h"
#include "QuorelMFC/QrProtocol.h"
#include "views/CGpsFrame.h"
#include "views/CPowerFrame.h"

namespace qrtest {
namespace {

using namespace qrex::bars;

constexpr double kSecondMs = 200;
constexpr std::uint32_t kRecordSeconds = 8;
constexpr int kPower = 1, kGps = 2;

class GraphSeekEndToEnd : public BarsFixture {
protected:
    std::uint32_t ElapsedOnWheels() {
        int d[5];
        for (int i = 0; i < 5; ++i) d[i] = RecordBar().Wheel(i)->GetPos();
        return static_cast<std::uint32_t>(d[0] * 3600 + (d[1] * 10 + d[2]) * 60 + d[3] * 10 + d[4]);
    }
    std::uint32_t PositionOnWheels() {
        int d[6];
        for (int i = 0; i < 6; ++i) d[i] = PlayBar().PositionWheel(i)->GetPos();
        return static_cast<std::uint32_t>((d[0] * 10 + d[1]) * 3600 + (d[2] * 10 + d[3]) * 60 + d[4] * 10 + d[5]);
    }
    void Click(qrex::CKbcButton* b) {
        ASSERT_FALSE(b->m_bDisabled);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // One recording with the record bar; its play-list entry from the pair's header.
    qrex::PlayListEntry_t Record(const QString& name) {
        RecordBar().NameEdit()->clear();
        QTest::keyClicks(RecordBar().NameEdit(), name);
        Click(RecordBar().Button(IDC_REC_RECORD));
        EXPECT_TRUE(WaitUntil([&] { return !RecordBar().Button(IDC_REC_STOP)->m_bDisabled; }));
        EXPECT_TRUE(WaitUntil([&] { return ElapsedOnWheels() >= kRecordSeconds; }));
        Click(RecordBar().Button(IDC_REC_STOP));
        EXPECT_TRUE(WaitUntil([&] { return sim->Recording() == qrsim::SimRecordKind::None; }));
        qr::QrProjectInfo_t info;
        EXPECT_TRUE(qr::CQrFileManage().ReadProjectHeader(RecordFolder() / (name.toStdString() + ".qpj"), 0, info));
        qrex::PlayListEntry_t e;
        e.strName = name + QStringLiteral(".qpj");
        e.strPath = QStringLiteral("D:\\QuorelData\\Record\\") + e.strName;
        e.nSizeMB = info.nIQFileSize >> 20;
        e.nIQRate = info.nIQRate;
        e.nBWType = qrex::CDialogPlayFolderList::BWTypeOf(info.nIQRate);
        e.nFreq = info.nCenterFreq;
        e.nDuration = info.nTotalSeconds;
        return e;
    }
    qrex::CDumpGraphPanel& PanelOf(int g) {
        if (g == kPower) return static_cast<qrex::CPowerFrame*>(app->m_pPowerFrame.data())->PowerView()->Panel();
        return static_cast<qrex::CGpsFrame*>(app->m_pGpsFrame.data())->GpsView()->Panel();
    }
};

TEST_F(GraphSeekEndToEnd, ClicksOnPowerAndTrackMoveTheStandInsPlayback) {
    recordIqRate = qr::CQrFileManage::kMinIQRate;
    StartConnected(0, kSecondMs);
    Ctx().RecordPlayMode = qr::MODE_CAPTURE;
    Pane().ShowRecordBar();
    app->OnViewSpectrum();
    app->OnViewPower();
    app->OnViewGps();
    ASSERT_TRUE(WaitUntil([&] {
        return app->m_bGraphCreated[0] == 1 && app->m_bGraphCreated[kPower] == 1 && app->m_bGraphCreated[kGps] == 1;
    }));
    sim->SetStreaming(true);
    const qrex::PlayListEntry_t entry = Record(QStringLiteral("drive"));
    ASSERT_FALSE(HasFailure());

    // Play mode with the recording opened (not playing, so that a busy machine cannot
    // let it run to its end before the seeks).
    Ctx().RecordPlayMode = qr::MODE_PLAY;
    std::uint8_t mode[4] = {0, 0, 0, 0};
    link->QrAddCmd(qr::CMD_RECORD_PLAY_MODE, qr::RW_REQUEST, sizeof mode, mode, frame->Handle());
    Pane().ShowPlayBar();
    Pane().EnterPlayMode(false);
    Folders().SetPlayList({entry});
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("drive.qpj"); }));
    ASSERT_GE(PlayBar().m_nTotalSec, 6u);

    // The recorded curve and track as the graphs hold them: a point each second.
    const auto& g = app->Graph();
    g.ClearData(kPower, 0);
    g.ClearData(kGps, 0);
    for (std::int32_t s = 0; s <= static_cast<std::int32_t>(PlayBar().m_nTotalSec); ++s) {
        for (std::int32_t ms : {s * 1000, s * 1000 + 400}) {
            const struct {
                float level;
                std::int32_t ms;
            } p{-40.0F, ms};
            g.SetData(kPower, 0, &p, 1, sizeof p, 1);
            const struct {
                float x, y;
                std::int32_t ms;
            } q{11.5F + static_cast<float>(ms) * 1e-6F, 48.12F, ms};
            g.SetData(kGps, 0, &q, 1, sizeof q, 1);
        }
    }

    struct Click {
        int graph;
        std::int32_t ms;
        std::uint32_t position;
    } clicks[] = {{kPower, 5'400, 4}, {kGps, 3'400, 2}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(testing::Message() << "graph " << c.graph);
        Mark();
        ASSERT_EQ(g.TimeMark(c.graph, 0, c.ms), dravin::kGraphTrue);
        qrplat::PostMessage(PanelOf(c.graph).Handle(),
                            c.graph == kPower ? qrex::WM_POWER_GRAPH_SEEK : qrex::WM_GPS_GRAPH_SEEK, 0, 0);
        ProcessEvents();
        const auto seeks = SinceWith(qr::CMD_PLAY_SEEK);
        ASSERT_EQ(seeks.size(), 1u);
        EXPECT_EQ(PayloadU32(seeks[0]), c.position);
        // The stand-in reports where it went; the play bar shows it.
        EXPECT_TRUE(WaitUntil([&] { return link->GetQrUCPtr()->LogIndex == static_cast<std::int32_t>(c.position); }))
            << "log index " << link->GetQrUCPtr()->LogIndex;
        EXPECT_TRUE(WaitUntil([&] { return PositionOnWheels() == c.position; }));
        EXPECT_EQ(PlayBar().Slider()->GetPos(), static_cast<int>(c.position));
    }
}

}  // namespace
}  // namespace qrtest
