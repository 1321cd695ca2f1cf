// End to end against the receiver stand-in: two recordings made with the record bar,
// put into the play list from their headers and played with the play bar.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "BarIds.h"
#include "BarsTestSupport.h"
#include "CBitmapSlider.h"
#include "CDialogPlayTimeSet.h"
#include "CDumpPlayBar.h"
#include "CDumpRecordBar.h"
#include "CKbcButton.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "Quorel2FileUtil/CQrFileManage.h"

namespace qrtest {
namespace {

using namespace qrex::bars;

constexpr double kSecondMs = 200;
constexpr std::uint32_t kRecordSeconds = 8;

class BarsEndToEnd : public BarsFixture {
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
    void Click(int id, bool play) {
        qrex::CKbcButton* b = play ? PlayBar().Button(id) : RecordBar().Button(id);
        ASSERT_FALSE(b->m_bDisabled) << id;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // Types the name, records until the wheels passed `seconds`, stops; the entry the
    // Open Files step would make from the pair's header.
    qrex::PlayListEntry_t Record(const QString& name) {
        QLineEdit* edit = RecordBar().NameEdit();
        edit->clear();
        QTest::keyClicks(edit, name);
        Click(IDC_REC_RECORD, false);
        EXPECT_TRUE(WaitUntil([&] { return !RecordBar().Button(IDC_REC_STOP)->m_bDisabled; }));
        EXPECT_TRUE(edit->isReadOnly());
        // The wheels keep the last recording's time until the new one starts from 0.
        EXPECT_TRUE(WaitUntil([&] { return ElapsedOnWheels() < 2; }));
        EXPECT_TRUE(WaitUntil([&] { return ElapsedOnWheels() >= kRecordSeconds; }));
        Click(IDC_REC_STOP, false);
        EXPECT_TRUE(WaitUntil([&] { return !RecordBar().Button(IDC_REC_RECORD)->m_bDisabled; }));
        EXPECT_TRUE(WaitUntil([&] { return sim->Recording() == qrsim::SimRecordKind::None; }));

        const auto project = RecordFolder() / (name.toStdString() + ".qpj");
        EXPECT_TRUE(std::filesystem::exists(project));
        qr::QrProjectInfo_t info;
        EXPECT_TRUE(qr::CQrFileManage().ReadProjectHeader(project, 0, info));
        EXPECT_TRUE(std::filesystem::exists(RecordFolder() / info.szIQFileName)) << info.szIQFileName;
        EXPECT_GE(info.nTotalSeconds, kRecordSeconds - 1);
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
};

TEST_F(BarsEndToEnd, RecordTwoFilesThenPlayThemWithTheBar) {
    // The lowest rate a project header may give, so that the headers read as valid.
    recordIqRate = qr::CQrFileManage::kMinIQRate;
    StartConnected(0, kSecondMs);
    Ctx().RecordPlayMode = qr::MODE_CAPTURE;
    Pane().ShowRecordBar();
    // The spectrum handler that feeds the elapsed time runs with its graphs.
    app->OnViewSpectrum();
    app->OnViewIQ();
    ASSERT_TRUE(WaitUntil([&] { return app->m_bGraphCreated[0] == 1 && app->m_bGraphCreated[3] == 1; }));
    sim->SetStreaming(true);

    std::vector<qrex::PlayListEntry_t> entries;
    entries.push_back(Record(QStringLiteral("first take")));
    entries.push_back(Record(QStringLiteral("second")));
    ASSERT_FALSE(HasFailure());

    // Play mode, as the mode switch sets it, and the play list as Open Files makes it.
    Ctx().RecordPlayMode = qr::MODE_PLAY;
    std::uint8_t mode[4] = {0, 0, 0, 0};
    link->QrAddCmd(qr::CMD_RECORD_PLAY_MODE, qr::RW_REQUEST, sizeof mode, mode, frame->Handle());
    Pane().ShowPlayBar();
    Pane().EnterPlayMode(false);
    Folders().SetPlayList(entries);
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("first take.qpj"); }));
    EXPECT_EQ(PlayBar().FileEdit()->text(), QStringLiteral("first take.qpj"));
    EXPECT_EQ(PlayBar().m_nTotalSec, entries[0].nDuration);
    EXPECT_TRUE(PlayBar().IsButtonEnabled(IDC_PLAY_NEXT));

    // Play, pause, resume.
    Click(IDC_PLAY_PLAY, true);
    ASSERT_TRUE(WaitUntil([&] { return PositionOnWheels() >= 1; }));
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPlaying; }));
    Click(IDC_PLAY_PLAY, true);
    ASSERT_TRUE(WaitUntil([&] { return sim->Playing() == qrsim::SimPlayState::Paused; }));
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPaused; }));
    Click(IDC_PLAY_PLAY, true);
    ASSERT_TRUE(WaitUntil([&] { return sim->Playing() == qrsim::SimPlayState::Playing; }));
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPlaying; }));
    // Pause again so that the seeks below are seen where they land.
    Click(IDC_PLAY_PLAY, true);
    ASSERT_TRUE(WaitUntil([&] { return sim->Playing() == qrsim::SimPlayState::Paused; }));

    // Seek with the slider, then with the play-time entry; the wheels follow the receiver.
    PlayBar().Slider()->SetPos(4);
    emit PlayBar().Slider()->PosChanged(IDC_PLAY_SLIDER, 4);
    ASSERT_TRUE(WaitUntil([&] { return PositionOnWheels() == 4 && PlayBar().Slider()->GetPos() == 4; }));
    qrex::CDialogPlayTimeSet& timeSet = *PlayBar().TimeSetDialog();
    Click(IDC_PLAY_TIMESET, true);
    timeSet.ResetWheels();
    timeSet.OnWheelStep(IDC_TIMESET_LAST, '2');
    QTest::mouseClick(timeSet.ApplyButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return PositionOnWheels() == 2 && PlayBar().m_nPositionSec == 2; }));
    timeSet.hide();

    // Next and Prev step between the two, and playback goes on with the new file.
    Click(IDC_PLAY_PLAY, true);
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPlaying; }));
    Click(IDC_PLAY_NEXT, true);
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("second.qpj"); }));
    ASSERT_TRUE(WaitUntil([&] { return sim->Playing() == qrsim::SimPlayState::Playing; }));
    // Paused, so that the file cannot end before Prev: a paused file goes on too.
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPlaying; }));
    Click(IDC_PLAY_PLAY, true);
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == kRunPaused; }));
    Click(IDC_PLAY_PREV, true);
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("first take.qpj"); }));
    ASSERT_TRUE(WaitUntil([&] { return sim->Playing() == qrsim::SimPlayState::Playing; }));

    // Continuous play: at the end of the first the second starts by itself.
    PlayBar().ContinuousBox()->setChecked(true);
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == QStringLiteral("second.qpj"); }));
    ASSERT_TRUE(WaitUntil([&] { return sim->Playing() == qrsim::SimPlayState::Playing; }));

    // Without it the file plays to its end and stops, wheels and slider back at 0.
    PlayBar().ContinuousBox()->setChecked(false);
    ASSERT_TRUE(WaitUntil([&] { return sim->Playing() == qrsim::SimPlayState::Stopped; }));
    ASSERT_TRUE(WaitUntil([&] { return PositionOnWheels() == 0 && PlayBar().Slider()->GetPos() == 0; }));
    Wait(300);
    EXPECT_EQ(PlayBar().m_strPlayFile, QStringLiteral("second.qpj"));
    EXPECT_EQ(sim->Playing(), qrsim::SimPlayState::Stopped);
    EXPECT_EQ(PlayBar().m_nPositionSec, 0U);
    EXPECT_TRUE(PlayBar().IsButtonEnabled(IDC_PLAY_PLAY));
    EXPECT_FALSE(PlayBar().IsButtonEnabled(IDC_PLAY_STOP));
}

}  // namespace
}  // namespace qrtest
