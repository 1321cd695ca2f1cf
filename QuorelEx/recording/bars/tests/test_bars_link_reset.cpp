// The bars and the play-folder dialog across a link loss and a connect, against the
// receiver stand-in: a drop empties the dialog's lists, the next connect starts from
// nothing listed, and a connect enables both bars whatever mode was stored.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "BarIds.h"
#include "CDumpPlayBar.h"
#include "CDumpRecordBar.h"
#include "CFolderFileListCtrl.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CTreeFolderListCtrl.h"
#include "PlaybackTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"

namespace qrtest {
namespace {

class BarsLinkReset : public PlaybackFixture {
protected:
    // The dialog shows nothing of a receiver: no folders, no files, nothing checked or
    // to be opened, and its file buttons off.
    void ExpectEmptyFolderDialog() {
        qrex::CDialogPlayFolderList& f = Folders();
        EXPECT_EQ(f.m_pList->RowCount(), 0);
        EXPECT_EQ(f.m_pTree->topLevelItemCount(), 0);
        EXPECT_EQ(f.m_nCheckedCount, 0);
        EXPECT_EQ(f.m_nOpenPending, -1);
        EXPECT_EQ(f.m_bRootRequested, 0);
        EXPECT_TRUE(f.m_vecPlayList.empty());
        EXPECT_FALSE(f.m_pOpenFiles->isEnabled());
        EXPECT_FALSE(f.m_pDelete->isEnabled());
        EXPECT_FALSE(f.m_pCopy->isEnabled());
        EXPECT_EQ(f.m_pTotal->text(), QStringLiteral("Total:0 MB"));
    }
};

TEST_F(BarsLinkReset, ADropAndAReconnectLeaveThePlayFolderDialogEmpty) {
    Seed({"rec_a", "rec_b"}, 3);
    StartStandInOffline();
    ASSERT_FALSE(HasFatalFailure());
    ConnectWithAddressBox();
    ASSERT_FALSE(HasFatalFailure());
    Command(qrex::ID_MODE_PLAY);
    BrowseToRecordFolder(2);
    ASSERT_FALSE(HasFatalFailure());
    ClickRow(QStringLiteral("rec_a.qpj"));
    ClickRow(QStringLiteral("rec_b.qpj"));
    ASSERT_EQ(Folders().m_nCheckedCount, 2);
    ASSERT_TRUE(Folders().m_pDelete->isEnabled());

    // The receiver drops the link ("drop 48" on its console).
    prompter.texts.clear();
    sim->DropLink(qr::CMD_LINK_CLOSED);
    ASSERT_TRUE(WaitUntil([&] { return prompter.texts.contains(QStringLiteral("Disconnected!")); }));
    ASSERT_TRUE(WaitUntil([&] { return Ctx().LinkState.load() == qr::LINK_OFF; }));
    ProcessEvents();
    ExpectEmptyFolderDialog();
    EXPECT_FALSE(PlayBar().isEnabled());
    EXPECT_FALSE(RecordBar().isEnabled());
    Shot(&Folders(), QStringLiteral("link_reset_folders_after_drop.png"));

    // Connected again: the play bar is back, the dialog still shows nothing of the old
    // link, and Open asks for the drives anew.
    ConnectWithAddressBox();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WaitUntil([&] { return PlayBar().isVisible() && PlayBar().isEnabled(); }));
    ExpectEmptyFolderDialog();
    ClickPlayButton(qrex::bars::IDC_PLAY_OPEN);
    ASSERT_TRUE(WaitUntil([&] { return Folders().m_pTree->topLevelItemCount() >= 2; }));
    EXPECT_EQ(Folders().m_pList->RowCount(), 0);
    EXPECT_FALSE(Folders().m_pOpenFiles->isEnabled());
    EXPECT_FALSE(Folders().m_pDelete->isEnabled());
    Shot(&Folders(), QStringLiteral("link_reset_folders_after_reconnect.png"));
}

TEST_F(BarsLinkReset, AConnectEnablesBothBarsWhateverModeWasStored) {
    const struct {
        std::uint32_t catalog;
        const char* key;
        int stored;  // no mode of the receiver's generation
    } cases[] = {{0, "QrRecordPlayMode", -1}, {9, "Qr2SystemMode", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        StartStandInOffline(c.catalog);
        ASSERT_FALSE(HasFatalFailure());
        app->Profile().WriteProfileInt(QString::fromLatin1(kStandInName), QString::fromLatin1(c.key), c.stored);
        EXPECT_FALSE(RecordBar().isEnabled());
        ConnectWithAddressBox();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(WaitUntil([&] { return RecordBar().isEnabled() && PlayBar().isEnabled(); }));
        EXPECT_TRUE(RecordBar().isVisible());
        // The shown bar takes typing.
        RecordBar().NameEdit()->clear();
        QTest::keyClicks(RecordBar().NameEdit(), QStringLiteral("take"));
        EXPECT_EQ(RecordBar().NameEdit()->text(), QStringLiteral("take"));
        Command(qrex::ID_DISCONNECT);
        ASSERT_EQ(Ctx().LinkState.load(), qr::LINK_OFF);
        EXPECT_FALSE(RecordBar().isEnabled());
        StopApp();
        sim->Stop();
        sim.reset();
    }
}

}  // namespace
}  // namespace qrtest
