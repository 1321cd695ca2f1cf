// The control-bar pane in the main frame: its background tiles, which bar shows and
// when it is enabled, Escape, and what the frame hands it.
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "BarIds.h"
#include "BarLook.h"
#include "BarsTestSupport.h"
#include "CBitmapSlider.h"
#include "CDumpPlayBar.h"
#include "CDumpRecordBar.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "QuorelMFC/QrMessages.h"
#include "ShellIds.h"

namespace qrtest {
namespace {

using qrex::CPaneDialogCaptuePlayCtrlBar;
using namespace qrex::bars;

class PaneTest : public BarsFixture {};

TEST_F(PaneTest, TilesFollowTheBarsBackground) {
    // A tile begins at each x = 952 + 15k that does not exceed the width: 1000 gives four tiles,
    // 952 and 966 give only the one at 952, and 900 gives none.
    EXPECT_EQ(CPaneDialogCaptuePlayCtrlBar::TilePositions(1000), (std::vector<int>{952, 967, 982, 997}));
    EXPECT_EQ(CPaneDialogCaptuePlayCtrlBar::TilePositions(952), (std::vector<int>{952}));
    EXPECT_EQ(CPaneDialogCaptuePlayCtrlBar::TilePositions(966), (std::vector<int>{952}));
    EXPECT_TRUE(CPaneDialogCaptuePlayCtrlBar::TilePositions(900).empty());

    StartOffline();
    CPaneDialogCaptuePlayCtrlBar& pane = Pane();
    // With the record bar hidden, the grab shows only what the pane paints, so tile and background
    // pixels can be compared directly.
    pane.m_dlgRecordBar.hide();  // the pane's own painting only
    pane.resize(1000, kBarHeight);
    const QImage shot = pane.grab().toImage();
    const QImage tile = TileImage();
    // Column x + 1 of each tile in the shot is matched against column 1 of the tile image, at the
    // same row 40.
    for (int x : {952, 967, 982, 997}) EXPECT_EQ(shot.pixel(x + 1, 40), tile.pixel(1, 40)) << x;
    // x = 100 lies left of the first tile at 952, so the plain background shows there.
    EXPECT_EQ(shot.pixel(100, 40), BackgroundImage().pixel(100, 40));
}

TEST_F(PaneTest, BarsShowOneAtATimeEnabledOnlyWhileConnected) {
    StartOffline();
    CPaneDialogCaptuePlayCtrlBar& pane = Pane();
    // The start shows the record bar in its idle look.
    EXPECT_TRUE(pane.m_dlgRecordBar.isVisible());
    EXPECT_FALSE(pane.m_dlgPlayBar.isVisible());
    EXPECT_FALSE(pane.m_dlgRecordBar.isEnabled());
    // Before MarkConnected, showing either bar leaves it disabled.
    pane.ShowPlayBar();
    EXPECT_TRUE(pane.m_dlgPlayBar.isVisible());
    EXPECT_FALSE(pane.m_dlgRecordBar.isVisible());
    EXPECT_FALSE(pane.m_dlgPlayBar.isEnabled());
    MarkConnected();
    // The bar is shown again after connecting, so the check sees the enabled state that the show
    // sets.
    pane.ShowPlayBar();
    EXPECT_TRUE(pane.m_dlgPlayBar.isEnabled());
    pane.ShowRecordBar();
    EXPECT_TRUE(pane.m_dlgRecordBar.isEnabled());
    // ShowRecordBarDisabled shows the record bar but keeps it off even while connected.
    pane.ShowRecordBarDisabled();
    EXPECT_TRUE(pane.m_dlgRecordBar.isVisible());
    EXPECT_FALSE(pane.m_dlgRecordBar.isEnabled());
    // Both bars sit at the pane's origin at the fixed bar size.
    EXPECT_EQ(pane.m_dlgRecordBar.pos(), QPoint(0, 0));
    EXPECT_EQ(pane.m_dlgPlayBar.size(), QSize(kBarWidth, kBarHeight));
}

TEST_F(PaneTest, EscapeClosesNothing) {
    StartOffline();
    MarkConnected();
    CPaneDialogCaptuePlayCtrlBar& pane = Pane();
    frame->show();
    pane.ShowRecordBar();
    // Escape goes both to an edit inside the bar and to the pane itself; neither the bar, the pane
    // nor the frame may hide.
    QTest::keyClick(pane.m_dlgRecordBar.NameEdit(), Qt::Key_Escape);
    QTest::keyClick(&pane, Qt::Key_Escape);
    EXPECT_TRUE(pane.m_dlgRecordBar.isVisible());
    EXPECT_TRUE(pane.isVisible());
    pane.ShowPlayBar();
    QTest::keyClick(pane.m_dlgPlayBar.RateEdit(), Qt::Key_Escape);
    EXPECT_TRUE(pane.m_dlgPlayBar.isVisible());
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(PaneTest, FrameHandsOnResetsStorageChangesAndDiskSizes) {
    StartOffline();
    MarkConnected();
    CPaneDialogCaptuePlayCtrlBar& pane = Pane();
    pane.ShowPlayBar();
    qrex::CDialogPlayFolderList& folders = Folders();
    EXPECT_EQ(frame->m_pDlgPlayFolderList, &folders);
    // Filled-in list state gives OnResetBars something to clear; m_nOpenPending returns to -1, not
    // 0.
    folders.m_vecPlayList.resize(2);
    folders.m_nPlayCount = 2;
    folders.m_nOpenPending = 1;
    folders.m_nCheckedCount = 2;
    Ctx().PlayListCount = 2;
    pane.m_dlgPlayBar.m_strPlayFile = QStringLiteral("x.qpj");
    frame->OnResetBars();
    EXPECT_TRUE(folders.m_vecPlayList.empty());
    EXPECT_EQ(Ctx().PlayListCount, 0);
    EXPECT_EQ(folders.m_nOpenPending, -1);
    EXPECT_EQ(folders.m_nCheckedCount, 0);
    EXPECT_TRUE(pane.m_dlgPlayBar.m_strPlayFile.isEmpty());
    EXPECT_FALSE(pane.m_dlgPlayBar.isEnabled());
    EXPECT_FALSE(pane.m_dlgRecordBar.isEnabled());

    folders.m_vecPlayList.resize(1);
    pane.m_dlgPlayBar.m_nTotalSec = 50;
    // OnStorageChanged empties the play list and zeroes the total seconds.
    frame->OnStorageChanged();
    EXPECT_TRUE(folders.m_vecPlayList.empty());
    EXPECT_EQ(pane.m_dlgPlayBar.m_nTotalSec, 0U);

    // Disk sizes go to the bar of the mode.
    auto& u = const_cast<qr::QrUpdateCtx_t&>(*app->m_pUpdateCtx);
    u.DiskTotalGB = 500;
    u.DiskUsedGB = 100;
    u.DiskFreeGB = 400;
    // OnDiskInfo fills only the bar of the current RecordPlayMode: in capture mode the play bar's
    // total stays empty.
    Ctx().RecordPlayMode = qr::MODE_CAPTURE;
    frame->OnDiskInfo();
    EXPECT_EQ(pane.m_dlgRecordBar.DiskTotal()->text(), QStringLiteral("500"));
    EXPECT_EQ(pane.m_dlgRecordBar.DiskFree()->text(), QStringLiteral("400"));
    EXPECT_TRUE(pane.m_dlgPlayBar.DiskTotal()->text().isEmpty());
    Ctx().RecordPlayMode = qr::MODE_PLAY;
    u.DiskFreeGB = 399;
    frame->OnDiskInfo();
    EXPECT_EQ(pane.m_dlgPlayBar.DiskFree()->text(), QStringLiteral("399"));
    // The record bar keeps 400 from the earlier call because the play-mode call wrote only to the
    // play bar.
    EXPECT_EQ(pane.m_dlgRecordBar.DiskFree()->text(), QStringLiteral("400"));
}

}  // namespace
}  // namespace qrtest

namespace qrtest {
namespace {

// Pictures of both bars in the pane, connected, a file loaded in the play bar; saved
// beside the test program for a look.
TEST_F(PaneTest, PicturesOfBothBars) {
    StartOffline();
    MarkConnected();
    CPaneDialogCaptuePlayCtrlBar& pane = Pane();
    pane.resize(1000, kBarHeight);
    pane.ShowRecordBar();
    pane.m_dlgRecordBar.NameEdit()->setText(QStringLiteral("harbour survey"));
    pane.m_dlgRecordBar.SetElapsedTime(3'725);
    pane.m_dlgRecordBar.SetDiskSizes(931, 512);
    const QImage record = pane.grab().toImage();
    // save writes the file into the working directory under a relative name and returns false if
    // writing fails.
    EXPECT_TRUE(record.save(QStringLiteral("record-bar.png")));
    pane.ShowPlayBar();
    qrex::CDumpPlayBar& play = pane.m_dlgPlayBar;
    play.m_strPlayFile = QStringLiteral("harbour survey.qpj");
    play.FileEdit()->setText(play.m_strPlayFile);
    play.SetTimeDigits(qrex::CDumpPlayBar::kWhichTotal, 754);
    play.SetTimeDigits(qrex::CDumpPlayBar::kWhichPosition, 211);
    // The slider's maximum is set to the total of 754 so that position 211 lies within its range.
    play.Slider()->m_nMax = 754;
    play.Slider()->SetPos(211);
    play.SetDiskSizes(931, 512);
    const QImage playImage = pane.grab().toImage();
    EXPECT_TRUE(playImage.save(QStringLiteral("play-bar.png")));
    // The two grabs must differ, which shows that switching bars changed what the pane draws.
    EXPECT_NE(record, playImage);
}

}  // namespace
}  // namespace qrtest
