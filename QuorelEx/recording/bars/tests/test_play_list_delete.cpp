// Files deleted with the play-folder list's own Delete leave the play list: Prev and
// Next reach only the files that are left (no open of a deleted path reaches the
// receiver stand-in), and are off without one. A file renamed in the list is reached by
// its new name, and the loaded one, which the receiver closes, is no longer shown. And
// with no file loaded the play bar's wheels show no length or position of a file played
// before.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "BarIds.h"
#include "CDialogPlayFolderList.h"
#include "CDumpPlayBar.h"
#include "CFolderFileListCtrl.h"
#include "IPrompter.h"
#include "PlayFolderRecords.h"
#include "PlayOpenTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "ShellIds.h"

namespace qrtest {
namespace {

using namespace qrex::bars;
namespace fs = std::filesystem;

struct DeleteRow {
    const char* name;
    std::vector<const char*> deleted;
    // The files Next reaches from rec_a, one click each, back to rec_a; empty when
    // Prev and Next are off.
    std::vector<const char*> nextSteps;
    std::uint32_t catalog;
};

void PrintTo(const DeleteRow& row, std::ostream* os) { *os << row.name; }

class DeletedFromPlayList : public PlayOpenFixture, public ::testing::WithParamInterface<DeleteRow> {};

TEST_P(DeletedFromPlayList, NextAndPrevReachOnlyTheFilesLeft) {
    const DeleteRow& row = GetParam();
    Start(row.catalog);
    ASSERT_FALSE(HasFatalFailure());
    CheckOnly(row.deleted);
    ASSERT_FALSE(HasFatalFailure());
    Mark();
    prompter.answers.push_back(qrex::IPrompter::IDYES);
    QTest::mouseClick(Folders().m_pDelete, Qt::LeftButton);
    ProcessEvents();
    for (const char* base : row.deleted) {
        ASSERT_TRUE(WaitUntil([&] { return !fs::exists(DriveRecordFolder('D') / Qpj(base).toStdString()); }));
    }
    ASSERT_TRUE(SettleIfConnected());
    EXPECT_EQ(PlayBar().m_strPlayFile.toStdString(), "rec_a.qpj");

    if (row.nextSteps.empty()) {
        EXPECT_EQ(Buttons(), "EEDDD");
    } else {
        EXPECT_EQ(Buttons(), "EEDEE");
        for (const char* base : row.nextSteps) {
            ClickPlayButton(IDC_PLAY_NEXT);
            ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == Qpj(base); }))
                << "Next to " << base << ", on " << PlayBar().m_strPlayFile.toStdString();
            ASSERT_TRUE(WaitForLog(SecondsOf(Qpj(base))));
            EXPECT_EQ(sim->Status().PlayRepeat[0], SecondsOf(Qpj(base)));
        }
        // And back the other way.
        ClickPlayButton(IDC_PLAY_PREV);
        ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == Qpj(row.nextSteps[row.nextSteps.size() - 2]); }));
    }
    ASSERT_TRUE(SettleIfConnected());
    for (const auto& open : SinceWith(Id(qr::CMD_FILE_OPEN, qr::CMD2_FILE_OPEN))) {
        const QString path = PayloadText(open);
        for (const char* base : row.deleted) EXPECT_FALSE(path.endsWith(Qpj(base))) << path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Roads, DeletedFromPlayList,
    ::testing::Values(DeleteRow{"Neighbour", {"rec_b"}, {"rec_c", "rec_d", "rec_a"}, kFirstGeneration},
                      DeleteRow{"Gen2Neighbour", {"rec_b"}, {"rec_c", "rec_d", "rec_a"}, kSecondGeneration},
                      DeleteRow{"AllButTheLoaded", {"rec_b", "rec_c", "rec_d"}, {}, kFirstGeneration},
                      DeleteRow{"Gen2AllButTheLoaded", {"rec_b", "rec_c", "rec_d"}, {}, kSecondGeneration}),
    [](const ::testing::TestParamInfo<DeleteRow>& info) { return std::string(info.param.name); });

struct RenameRow {
    const char* name;
    const char* renamed;  // a file of the play list, rec_a being the loaded one
    std::uint32_t catalog;
};

void PrintTo(const RenameRow& row, std::ostream* os) { *os << row.name; }

class RenamedInPlayList : public PlayOpenFixture, public ::testing::WithParamInterface<RenameRow> {
protected:
    // The row selected, F2, the new name typed and Enter, as the user renames.
    void RenameByKeys(const char* base, const QString& to) {
        if (!Folders().isVisible()) ClickPlayButton(IDC_PLAY_OPEN);
        const int row = RowOf(Qpj(base));
        ASSERT_GE(row, 0);
        qrex::CFolderFileListCtrl* list = Folders().m_pList;
        list->setCurrentItem(list->topLevelItem(row), qrex::COL_NAME);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F2);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << "no name editor opened";
        editor->selectAll();
        QTest::keyClicks(editor, to);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_TRUE(WaitUntil([&] { return RowOf(to) == row; })) << "the rename was not confirmed";
    }
};

TEST_P(RenamedInPlayList, IsReachedByItsNewNameOrNoLongerShownWhenLoaded) {
    const RenameRow& row = GetParam();
    Start(row.catalog);
    ASSERT_FALSE(HasFatalFailure());
    const QString to = QString::fromLatin1(row.renamed) + QStringLiteral("_new.qpj");
    const std::uint32_t seconds = SecondsOf(Qpj(row.renamed));
    Mark();
    RenameByKeys(row.renamed, to);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(SettleIfConnected());
    if (std::string(row.renamed) == "rec_a") {
        // The receiver closed it: nothing to play, and no step from it.
        EXPECT_TRUE(PlayBar().m_strPlayFile.isEmpty()) << PlayBar().m_strPlayFile.toStdString();
        EXPECT_EQ(Buttons(), "EDDDD");
    } else {
        EXPECT_EQ(Buttons(), "EEDEE");
        ClickPlayButton(IDC_PLAY_NEXT);
        ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == to; })) << PlayBar().m_strPlayFile.toStdString();
        ASSERT_TRUE(WaitForLog(seconds));
        EXPECT_EQ(sim->Status().PlayRepeat[0], seconds);
    }
    for (const auto& open : SinceWith(Id(qr::CMD_FILE_OPEN, qr::CMD2_FILE_OPEN))) {
        EXPECT_FALSE(PayloadText(open).endsWith(Qpj(row.renamed))) << PayloadText(open).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, RenamedInPlayList,
                         ::testing::Values(RenameRow{"Neighbour", "rec_b", kFirstGeneration},
                                           RenameRow{"Gen2Neighbour", "rec_b", kSecondGeneration},
                                           RenameRow{"Loaded", "rec_a", kFirstGeneration},
                                           RenameRow{"Gen2Loaded", "rec_a", kSecondGeneration}),
                         [](const ::testing::TestParamInfo<RenameRow>& info) { return std::string(info.param.name); });

// A file played for a while, then the play bar loses it without a stop reply: through
// Capture and Full Band back to Play, or after a Stop whose reply is lost. With no file
// the wheels show no length and no position.
enum class Loss { ModeRoundTrip, LostStopThenRoundTrip };

struct NoFileRow {
    const char* name;
    Loss loss;
    std::uint32_t catalog;
};

void PrintTo(const NoFileRow& row, std::ostream* os) { *os << row.name; }

class NoFileTimes : public PlayOpenFixture, public ::testing::WithParamInterface<NoFileRow> {};

TEST_P(NoFileTimes, ShowNoLengthOrPosition) {
    const NoFileRow row = GetParam();
    Start(row.catalog);
    ASSERT_FALSE(HasFatalFailure());
    ClickPlayButton(IDC_PLAY_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return PositionOnWheels() >= 2; }));
    if (row.loss == Loss::LostStopThenRoundTrip) {
        sim->SetSilent(true);
        const std::size_t before = sim->Journal().size();
        ClickPlayButton(IDC_PLAY_STOP);
        ASSERT_TRUE(WaitUntil([&] { return ReceivedSince(before, Id(qr::CMD_PLAY_STOP, qr::CMD2_PLAY_STOP)); }));
        sim->SetSilent(false);
        EXPECT_GE(PositionOnWheels(), 2u);
    }
    Command(secondGeneration ? qrex::ID_MODE2_HF_NORMAL : qrex::ID_MODE_CAPTURE);
    ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Capture; }));
    Command(secondGeneration ? qrex::ID_MODE2_FULL_BAND : qrex::ID_MODE_FULL_BAND);
    ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::FullBand; }));
    Command(secondGeneration ? qrex::ID_MODE2_PLAY : qrex::ID_MODE_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Play; }));
    ASSERT_TRUE(SettleIfConnected());
    EXPECT_TRUE(PlayBar().m_strPlayFile.isEmpty());
    EXPECT_EQ(Buttons(), "EDDDD");
    EXPECT_EQ(TotalOnWheels(), 0u);
    EXPECT_EQ(PositionOnWheels(), 0u);
    EXPECT_EQ(PlayBar().m_nTotalSec, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, NoFileTimes,
    ::testing::Values(NoFileRow{"ModeRoundTrip", Loss::ModeRoundTrip, kFirstGeneration},
                      NoFileRow{"Gen2ModeRoundTrip", Loss::ModeRoundTrip, kSecondGeneration},
                      NoFileRow{"LostStopThenRoundTrip", Loss::LostStopThenRoundTrip, kFirstGeneration}),
    [](const ::testing::TestParamInfo<NoFileRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrtest
