// The play-folder list without a receiver: the records and the texts it shows for
// them, folder paths, names it refuses, the Find dialog's filter and backup, the
// checked total, and the Copy dialog's checks and counters.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidgetItem>

#include "BarsTestSupport.h"
#include "CDialogCopyDrive.h"
#include "CMainFrame.h"
#include "CDialogPlayFileSorting.h"
#include "CFolderFileListCtrl.h"
#include "CTreeFolderListCtrl.h"
#include "PlayFolderRecords.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrProtocol.h"

#include <memory>

namespace {

using namespace qrex;

// The first test checks that FileTimeFromCivil gives this value for the civil time in its name, so
// the expected texts can be written as that time.
constexpr std::uint64_t kFileTime20261211_0930 = 134'414'550'000'000'000ull;
// One hour in the same ticks: the sorting test uses 10'000'000 ticks per second, and 3600 of those
// seconds give this value.
constexpr std::uint64_t kTicksPerHour = 36'000'000'000ull;

// The fields of one file record, in the order the tests give them by position: name, terminated,
// size in bytes, rate, bw, freq, seconds, agc, fileTime and note. A spec with only a name has a
// terminated name, rate 10'000'000 and zeros elsewhere.
struct RecordSpec {
    RecordSpec(std::u16string n = {}, bool t = true, std::uint64_t sz = 0, std::uint32_t r = 10'000'000,
               std::uint32_t b = 0, std::uint32_t f = 0, std::uint32_t s = 0, std::uint32_t a = 0,
               std::uint64_t ft = 0, std::u16string no = {})
        : name(std::move(n)), terminated(t), size(sz), rate(r), bw(b), freq(f), seconds(s), agc(a), fileTime(ft),
          note(std::move(no)) {}
    std::u16string name;
    bool terminated = true;
    std::uint64_t size = 0;
    std::uint32_t rate = 10'000'000;
    std::uint32_t bw = 0;
    std::uint32_t freq = 0;
    std::uint32_t seconds = 0;
    std::uint32_t agc = 0;
    std::uint64_t fileTime = 0;
    std::u16string note;
};

// Builds one file record's raw bytes as the receiver sends them. Every byte first holds 0xAB, then
// each field is written little-endian at its offset, so a field the decoder reads too far runs
// into non-zero filler.
FileRecordBytes MakeRecord(const RecordSpec& s) {
    FileRecordBytes b;
    b.fill(0xAB);  // unused words hold whatever the receiver left there
    // Zeroes the whole text field, then copies at most units characters. A shorter string
    // therefore ends in zero units, while a string as long as the field fills it with no
    // terminator.
    auto text = [&](std::size_t offset, std::size_t units, const std::u16string& t, bool terminate) {
        for (std::size_t i = 0; i < units; ++i) qr::PutLE16(b.data() + offset + 2 * i, 0);
        for (std::size_t i = 0; i < std::min(units, t.size()); ++i) qr::PutLE16(b.data() + offset + 2 * i, t[i]);
        if (!terminate) return;
    };
    text(kFileNameOffset, kFileNameUnits, s.name, s.terminated);
    qr::PutLE64(b.data() + kFileSizeOffset, s.size);
    qr::PutLE32(b.data() + kFileRateOffset, s.rate);
    qr::PutLE32(b.data() + kFileBandOffset, s.bw);
    qr::PutLE32(b.data() + kFileCenterOffset, s.freq);
    qr::PutLE32(b.data() + kFileSecondsOffset, s.seconds);
    qr::PutLE32(b.data() + kFileAgcOffset, s.agc);
    qr::PutLE64(b.data() + kFileTimeOffset, s.fileTime);
    text(kFileNoteOffset, kFileNoteUnits, s.note, true);
    return b;
}

TEST(PlayFolderRecords, FileRecordsGiveTheListTexts) {
    const std::u16string full(kFileNameUnits, u'x');  // fills the field, no terminator
    struct Case {
        RecordSpec spec;
        QStringList texts;
    };
    // The cases show the rules. Size 1ull << 31 shows 2048 and (1ull << 20) - 1 shows 0, so sizes
    // are whole megabytes rounded down. agc 1 shows On and 0 shows Off. fileTime 0 shows
    // 1601-01-01 00:00:00. 9'999'999 ticks past 09:30 still shows 09:30:00, so part seconds are
    // dropped.
    const Case cases[] = {
        {{u"rec_a.qpj", true, 1ull << 31, 10'000'000, 0, 98'500'000, 60, 1, kFileTime20261211_0930, u"roof"},
         {"rec_a.qpj", "8.000M", "10000000", "98500000", "On", "2048", "60", "2026-12-11 09:30:00", "roof"}},
        {{u"b.qpj", true, (1ull << 20) - 1, 30'000'000, 1, 5, 0, 0, 0, u""},
         {"b.qpj", "24.000M", "30000000", "5", "Off", "0", "0", "1601-01-01 00:00:00", ""}},
        {{u"c.qpj", true, 5ull << 20, 12'500'000, 2, 1, 2, 0, kFileTime20261211_0930 + 9'999'999, u""},
         {"c.qpj", "10.000M", "12500000", "1", "Off", "5", "2", "2026-12-11 09:30:00", ""}},
        {{full, false, 0, 1, 3, 0, 0, 0, 0, std::u16string(kFileNoteUnits, u'n')},
         {QString(kFileNameUnits, u'x'), "", "1", "0", "Off", "0", "0", "1601-01-01 00:00:00",
          QString(kFileNoteUnits, u'n')}},
    };
    for (const Case& c : cases) {
        const FileRecordBytes bytes = MakeRecord(c.spec);
        EXPECT_EQ(FileRecordTexts(DecodeFileRecord(bytes)), c.texts) << c.texts[0].toStdString();
    }
    EXPECT_EQ(FileTimeFromCivil({2026, 12, 11, 9, 30, 0}), kFileTime20261211_0930);
}

TEST(PlayFolderRecords, RequestsAndFolderRecordsAreBoundedByTheirFields) {
    // The request puts the item id in the first four bytes and the path as UTF-16 units from byte
    // 4. The checks show that kRootPath's first unit is 'r' and its fifth is zero.
    const auto root = EncodeListRequest(kTreeRootItem, kRootPath);
    ASSERT_TRUE(root);
    EXPECT_EQ(qr::GetLE32(root->data()), kTreeRootItem);
    EXPECT_EQ(qr::GetLE16(root->data() + 4), u'r');
    EXPECT_EQ(qr::GetLE16(root->data() + 4 + 2 * 4), 0);  // terminated, the rest zero
    // A path one unit shorter than the field is encoded, which leaves room for its terminator. A
    // path as long as the field is refused.
    EXPECT_TRUE(EncodeListRequest(7, QString(kListPathUnits - 1, u'a')));
    EXPECT_FALSE(EncodeListRequest(7, QString(kListPathUnits, u'a')));  // never cut

    // The parent id comes from the first four bytes. A name that fills its field with no
    // terminator still decodes to all kListPathUnits characters.
    std::array<std::uint8_t, qr::kFolderRecordSize> folder{};
    qr::PutLE32(folder.data(), 42);
    for (std::size_t i = 0; i < kListPathUnits; ++i) qr::PutLE16(folder.data() + 4 + 2 * i, u'D');
    const FolderRecord_t r = DecodeFolderRecord(folder);
    EXPECT_EQ(r.nParent, 42u);
    EXPECT_EQ(r.strName, QString(kListPathUnits, u'D'));
}

TEST(PlayFolderRecords, FolderPathsNamesAndEventFiles) {
    // Paths join the tree texts from the top down. A text that already ends in a backslash gets no
    // separator, and one backslash always ends the path. So an empty list gives a lone backslash,
    // and a lone "D:\" gives "D:\\".
    const std::pair<QStringList, const char*> paths[] = {
        {{"D:\\", "QuorelData", "Record"}, "D:\\QuorelData\\Record\\"},
        {{}, "\\"},
        {{"D:\\"}, "D:\\\\"},
        {{"D:\\", "A\\", "B"}, "D:\\A\\B\\"},
    };
    for (const auto& [texts, path] : paths) {
        EXPECT_EQ(CDialogPlayFolderList::FolderPathOf(texts), QString::fromLatin1(path));
    }
    // Plain names may hold spaces and several dots. Empty names, dot names, either slash,
    // wildcards, a colon, a tab and a pipe are all refused.
    for (const char* name : {"new.qpj", "a b.qpj", "x.y.z"}) EXPECT_TRUE(IsPlainFileName(QString::fromLatin1(name))) << name;
    for (const char* name : {"", "..\\x", "../x", "a/b", "a\\b", "..", ".", "a*.qpj", "a?.qpj", "c:x", "a\tb", "a|b"})
        EXPECT_FALSE(IsPlainFileName(QString::fromLatin1(name))) << name;
    // Event names end in qev or bbr in any case, with or without a dot before it. Only the end
    // counts, so "a.qev.qpj" fails, and "qe" fails too.
    for (const char* name : {"a.qev", "B.BBR", "Qev", "xbbr"}) EXPECT_TRUE(IsEventFileName(QString::fromLatin1(name)));
    for (const char* name : {"a.qpj", "qe", "a.qev.qpj"}) EXPECT_FALSE(IsEventFileName(QString::fromLatin1(name)));
}

TEST(PlayFileSorting, SixRecordsSixModesTwoTypes) {
    const std::uint64_t at8 = kFileTime20261211_0930 - kTicksPerHour * 3 / 2;  // 08:00
    const std::uint64_t at12 = at8 + 4 * kTicksPerHour;
    const std::uint64_t sec = 10'000'000;
    // The times sit one second before 08:00, exactly on 08:00 and 12:00, and one second after
    // 12:00, so each mode's bounds are tested at the edge.
    const FileRecord_t records[] = {
        {"a.qpj", 0, 0, 0, 0, 0, 0, at8 - sec, ""},             // 07:59:59
        {"b.QEV", 0, 0, 0, 0, 0, 0, at8, ""},                   // 08:00
        {"c.qpj", 0, 0, 0, 0, 0, 0, at8 + 2 * kTicksPerHour, ""},  // 10:00
        {"qev", 0, 0, 0, 0, 0, 0, at12, ""},                    // 12:00, no dot
        {"e.bbr", 0, 0, 0, 0, 0, 0, at12 + sec, ""},            // 12:00:01
        {"f.qev.qpj", 0, 0, 0, 0, 0, 0, at12, ""},
    };
    struct Case {
        std::uint32_t mode;
        std::uint64_t before, after;
        const char* all;    // which records pass with all files
        const char* event;  // and with event files
    };
    // Each expected string has one digit per record, in order, and the bounds count as inside.
    // FILTER_BEFORE at12 passes d and f at 12:00 but not e at 12:00:01. FILTER_BETWEEN with before
    // at12 and after at8 passes b, c, d and f. FILTER_OUTSIDE passes what lies at or beyond either
    // bound, so it drops only c at 10:00.
    const Case cases[] = {
        {FILTER_BEFORE, at12, 0, "111101", "0101"},
        {FILTER_AFTER, 0, at8, "011111", "0101"},
        {FILTER_OUTSIDE, at8, at12, "110111", "0101"},
        {FILTER_BETWEEN, at12, at8, "011101", "0101"},
        {FILTER_AT, at12, at12, "000101", "0001"},
        {FILTER_NONE, 0, 0, "111111", "0101"},
    };
    // With the event type only b.QEV and qev can pass. The last check expects e.bbr and f.qev.qpj
    // to fail under every mode.
    for (const Case& c : cases) {
        QString all, event;
        for (const FileRecord_t& r : records) {
            all += CDialogPlayFileSorting::Passes(r, CDialogPlayFileSorting::kTypeAll, c.mode, c.before, c.after) ? '1' : '0';
            if (CDialogPlayFileSorting::Passes(r, CDialogPlayFileSorting::kTypeEvent, c.mode, c.before, c.after))
                event += '1';
            else
                event += '0';
        }
        EXPECT_EQ(all, QString::fromLatin1(c.all)) << "mode " << c.mode;
        EXPECT_EQ(event.left(4), QString::fromLatin1(c.event)) << "mode " << c.mode;
        EXPECT_EQ(event.mid(4), QStringLiteral("00")) << "mode " << c.mode;
    }
    // With both boxes checked, a before time later than the after time gives between, an earlier
    // one gives outside and an equal one gives at. One box alone gives before or after, and
    // neither gives no filter.
    EXPECT_EQ(CDialogPlayFileSorting::ModeOf(true, true, at12, at8), FILTER_BETWEEN);
    EXPECT_EQ(CDialogPlayFileSorting::ModeOf(true, true, at8, at12), FILTER_OUTSIDE);
    EXPECT_EQ(CDialogPlayFileSorting::ModeOf(true, true, at8, at8), FILTER_AT);
    EXPECT_EQ(CDialogPlayFileSorting::ModeOf(true, false, 0, 0), FILTER_BEFORE);
    EXPECT_EQ(CDialogPlayFileSorting::ModeOf(false, true, 0, 0), FILTER_AFTER);
    EXPECT_EQ(CDialogPlayFileSorting::ModeOf(false, false, 0, 0), FILTER_NONE);
}

// Each test starts with the base setup, then StartOffline.
class PlayFolderOffline : public qrtest::BarsFixture {
protected:
    void SetUp() override {
        BarsFixture::SetUp();
        StartOffline();
    }
    // A file list as the link hands it over, then its arrival.
    void Arrive(const std::vector<RecordSpec>& specs) {
        // Builds one packet per call with the given sub id and length. It copies a payload only
        // when data is given, then hands the packet to the link as a control reply.
        auto feed = [&](std::uint32_t sub, const std::uint8_t* data, std::size_t length) {
            auto p = std::make_unique<qr::_QrPacket_t>();
            p->CmdId = qr::CMD_FILE_LIST;
            p->SubId = sub;
            p->Length = static_cast<std::uint32_t>(length);
            if (data != nullptr) std::copy_n(data, length, p->Payload.begin());
            link->ProcessRxCmd(qr::QR_CTRL_RX, p.get());
        };
        // A reset, one record packet per spec and an end marker; after these the list-done handler
        // runs, so the rows are built.
        feed(qr::RW_LIST_RESET, nullptr, 0);
        for (const RecordSpec& s : specs) {
            const FileRecordBytes b = MakeRecord(s);
            feed(qr::RW_LIST_RECORD, b.data(), b.size());
        }
        feed(qr::RW_LIST_END, nullptr, 0);
        Folders().OnFileListDone();
    }
    // Reads the name column of each shown row from top to bottom, so a test sees the list after
    // filtering.
    QStringList Names() {
        QStringList n;
        for (int r = 0; r < Folders().m_pList->RowCount(); ++r) n << Folders().m_pList->Text(r, COL_NAME);
        return n;
    }
};

TEST_F(PlayFolderOffline, TheTotalCountsRecordingsOnlyAndButtonsFollowTheChecks) {
    CDialogPlayFolderList& f = Folders();
    Arrive({{u"a.qpj", true, 100ull << 20}, {u"b.qev", true, 50ull << 20}, {u"c.BBR", true, 10ull << 20},
            {u"d.qpj", true, 7ull << 20}});
    EXPECT_EQ(Names(), (QStringList{"a.qpj", "b.qev", "c.BBR", "d.qpj"}));
    EXPECT_FALSE(f.m_pDelete->isEnabled());
    // Checking a, b and c makes three checked rows but a total of only 100 MB, because the event
    // files b.qev and c.BBR add nothing. Select-all then adds d.qpj, giving 107 MB.
    for (int row : {0, 1, 2}) f.m_pList->SetChecked(row, true);
    f.OnPlaylistSelChange();
    EXPECT_EQ(f.m_pTotal->text(), QStringLiteral("Total:100 MB"));
    EXPECT_EQ(f.m_pDlgCopy->m_nCopySizeMB, 100u);
    EXPECT_EQ(f.m_nCheckedCount, 3);
    EXPECT_TRUE(f.m_pDelete->isEnabled() && f.m_pCopy->isEnabled() && f.m_pOpenFiles->isEnabled());
    f.OnSelectAll();
    EXPECT_EQ(f.m_pTotal->text(), QStringLiteral("Total:107 MB"));
    f.OnUnselectAll();
    EXPECT_EQ(f.m_pTotal->text(), QStringLiteral("Total:0 MB"));
    EXPECT_FALSE(f.m_pCopy->isEnabled());
    // A click right of the check box toggles it.
    f.OnListClick(3, 100);
    qrtest::ProcessEvents();
    EXPECT_TRUE(f.m_pList->IsChecked(3));
    EXPECT_EQ(f.m_pTotal->text(), QStringLiteral("Total:7 MB"));
}

TEST_F(PlayFolderOffline, ANewListReplacesTheBackupAndFiltersNeverBringBackOldFiles) {
    CDialogPlayFolderList& f = Folders();
    // The second arrival replaces the first list outright, so old1 and old2 return under no
    // filter.
    Arrive({{u"old1.qpj"}, {u"old2.qev"}});
    Arrive({{u"new1.qpj"}, {u"new2.QEV"}, {u"new3.bbr"}});
    EXPECT_EQ(Names(), (QStringList{"new1.qpj", "new2.QEV", "new3.bbr"}));
    // Changing the stored type and rerunning the handler filters the kept copy again. Under the
    // event type, new3.bbr stays out as well as the recordings.
    Ctx().FileSort[CDialogPlayFileSorting::SORT_TYPE] = CDialogPlayFileSorting::kTypeEvent;
    f.OnFileListDone();  // no new list: the same backup filtered again
    EXPECT_EQ(Names(), QStringList{"new2.QEV"});
    Ctx().FileSort[CDialogPlayFileSorting::SORT_TYPE] = CDialogPlayFileSorting::kTypeAll;
    f.OnFileListDone();
    EXPECT_EQ(Names(), (QStringList{"new1.qpj", "new2.QEV", "new3.bbr"}));
    // Apply re-lists; OK without a change does not.
    int lists = 0;
    // Counts Filtered signals: Apply after a change emits one, and accept with nothing changed
    // since then emits none.
    QObject::connect(f.m_pDlgSorting, &CDialogPlayFileSorting::Filtered, [&] { ++lists; });
    // Index 1 of the type box is the event type, as the names shown after Apply prove.
    f.m_pDlgSorting->m_pType->setCurrentIndex(1);
    f.m_pDlgSorting->Apply();
    EXPECT_EQ(lists, 1);
    f.m_pDlgSorting->accept();
    EXPECT_EQ(lists, 1);
    qrtest::ProcessEvents();
    EXPECT_EQ(Names(), QStringList{"new2.QEV"});
}

TEST_F(PlayFolderOffline, OpenFilesWithNothingCheckedChoosesNone) {
    CDialogPlayFolderList& f = Folders();
    Arrive({{u"a.qpj"}});
    // Nothing is checked, so the chosen name becomes "None" and no play list is built.
    f.OnOpenFiles();
    EXPECT_EQ(f.m_strChosenName, QStringLiteral("None"));
    EXPECT_TRUE(f.m_vecPlayList.empty());
}

TEST_F(PlayFolderOffline, TheCopyDialogChecksDriveFreeSpaceAndCountsFiles) {
    CDialogPlayFolderList& f = Folders();
    for (const char* drive : {"C:\\", "D:\\", "x"}) new QTreeWidgetItem(f.m_pTree, QStringList{drive});
    f.m_pTree->setCurrentItem(f.m_pTree->topLevelItem(1));
    Arrive({{u"a.qpj", true, 10ull << 20}, {u"b.qpj", true, 20ull << 20}, {u"c.qev", true, 5ull << 20}});
    // All three files count toward the file total. Only the two recordings, 10 + 20 = 30 MB, make
    // up the copy size used by the free-space check.
    f.OnSelectAll();
    CDialogCopyDrive& copy = *f.m_pDlgCopy;
    copy.InitCopyDialog();
    EXPECT_EQ(copy.m_nCopyCount, 3);
    EXPECT_EQ(copy.m_pDone->text(), QStringLiteral("0/3"));
    EXPECT_EQ(copy.m_pTotal->text(), QStringLiteral("3/3"));
    EXPECT_EQ(copy.m_pName->text(), QStringLiteral("a.qpj"));
    EXPECT_EQ(copy.m_pDrive->count(), 4);  // "Select" and the three top-level items

    // Each OnCopy follows a fresh InitCopyDialog. The first picks "Select", the second a text not
    // in drive form and the third the tree's own drive, and each refusal adds one prompt text.
    copy.m_pDrive->setCurrentIndex(0);
    copy.OnCopy();
    copy.InitCopyDialog();
    copy.m_pDrive->setCurrentText(QStringLiteral("x"));  // not of the form "X:\"
    copy.OnCopy();
    copy.InitCopyDialog();
    copy.m_pDrive->setCurrentText(QStringLiteral("D:\\"));
    copy.OnCopy();
    copy.InitCopyDialog();
    // A free size equal to the copy size is refused too, so free space must exceed it. The prompt
    // shows both figures, and the Copy button stays enabled.
    copy.OnCopyFreeSize(30);  // equal to the copy size
    EXPECT_EQ(prompter.texts, (QStringList{"Invalid!\n(Select Disk!)", "Invalid!\n(Select Disk!)",
                                           "Invalid!\n(Disk is the same!)",
                                           "Invalid!\n\nFree Size : 30 MB\nCopy Size : 30 MB"}));
    EXPECT_TRUE(copy.m_pCopy->isEnabled());

    copy.InitCopyDialog();
    // A value of 100 ends a file. After 30 and then 100, one of three files is done, the name
    // moves to b.qpj and the files bar reads 1. A value of 50 then sets the file bar to 50.
    for (std::uint32_t v : {30u, 100u}) copy.OnCopyProgress(v);
    EXPECT_EQ(copy.m_pDone->text(), QStringLiteral("1/3"));
    EXPECT_EQ(copy.m_pName->text(), QStringLiteral("b.qpj"));
    EXPECT_EQ(copy.m_pFilesProgress->value(), 1);
    copy.OnCopyProgress(50);
    EXPECT_EQ(copy.m_pFileProgress->value(), 50);
    // Two more values of 100 finish the last two files. At 3/3 the name is cleared and
    // m_nCopyCount returns to 0.
    copy.OnCopyProgress(100);
    copy.OnCopyProgress(100);
    EXPECT_EQ(copy.m_pDone->text(), QStringLiteral("3/3"));
    EXPECT_EQ(copy.m_pName->text(), QString());
    EXPECT_EQ(copy.m_nCopyCount, 0);  // done: the counters start over
    copy.OnCopyProgress(100);         // one more names nothing
    EXPECT_EQ(copy.m_nCopyDone, 0);
    EXPECT_EQ(CDialogCopyDrive::DriveIndexOf(QStringLiteral("E:\\")), 4);
    EXPECT_EQ(CDialogCopyDrive::DriveIndexOf(QStringLiteral("e:\\")), -1);
    EXPECT_EQ(CDialogCopyDrive::DriveIndexOf(QStringLiteral("Z:\\")), -1);
}

}  // namespace

namespace {

TEST_F(PlayFolderOffline, BackupShowsTheListWithoutOpenFilesAndThePlayBarBringsItBack) {
    CDialogPlayFolderList& f = Folders();
    // OnBackup opens the list in the backup role, with Open Files hidden and the root listing
    // requested once.
    frame->OnBackup();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.m_nRole, CDialogPlayFolderList::kRoleBackup);
    EXPECT_TRUE(f.m_pOpenFiles->isHidden());
    EXPECT_EQ(f.m_bRootRequested, 1);
    // The button helpers keep Open Files hidden in the backup role. After the switch to the open
    // role it shows again, but it stays disabled because nothing is checked.
    f.DisableFileButtons();
    EXPECT_TRUE(f.m_pOpenFiles->isHidden());
    f.m_nRole = CDialogPlayFolderList::kRoleOpen;
    f.EnableFileButtons();
    EXPECT_FALSE(f.m_pOpenFiles->isHidden());
    EXPECT_FALSE(f.m_pOpenFiles->isEnabled());  // nothing checked
}

TEST_F(PlayFolderOffline, PicturesOfTheFindAndCopyDialogs) {
    CDialogPlayFolderList& f = Folders();
    new QTreeWidgetItem(f.m_pTree, QStringList{"D:\\"});
    new QTreeWidgetItem(f.m_pTree, QStringList{"E:\\"});
    f.m_pTree->setCurrentItem(f.m_pTree->topLevelItem(0));
    // Two recordings are all checked, the copy stands at 40 on its first file and the before box
    // is checked, so both pictures show filled-in controls.
    Arrive({{u"20261211_093000.qpj", true, 300ull << 20}, {u"20261211_100000.qpj", true, 120ull << 20}});
    f.OnSelectAll();
    f.m_pDlgCopy->InitCopyDialog();
    f.m_pDlgCopy->OnCopyProgress(40);
    f.m_pDlgSorting->m_pBeforeCheck->setChecked(true);
    const QString folder = QCoreApplication::applicationDirPath();
    // Each dialog is sized to its contents before it is grabbed, then saved as a PNG next to the
    // test program. A failed save fails the test.
    for (auto [w, name] : {std::pair<QWidget*, const char*>{f.m_pDlgSorting, "find_dialog.png"},
                           {f.m_pDlgCopy, "copy_dialog.png"}}) {
        w->adjustSize();
        EXPECT_TRUE(w->grab().save(QDir(folder).filePath(QString::fromLatin1(name)))) << name;
    }
    EXPECT_EQ(f.m_pDlgSorting->m_pBeforeTitle->text().left(12), QStringLiteral("(File Title:"));
}

}  // namespace

namespace {

// Feeds folder-list replies instead of file lists. This Folders overload hides the base accessor
// of the same name, so the tests reach the dialog through BarsFixture::Folders().
class FolderTreeOffline : public PlayFolderOffline {
protected:
    void Folders(const std::vector<std::pair<std::uint32_t, std::u16string>>& records) {
        auto feed = [&](std::uint32_t sub, const std::uint8_t* data, std::size_t length) {
            auto p = std::make_unique<qr::_QrPacket_t>();
            p->CmdId = qr::CMD_FOLDER_LIST;
            p->SubId = sub;
            p->Length = static_cast<std::uint32_t>(length);
            if (data != nullptr) std::copy_n(data, length, p->Payload.begin());
            link->ProcessRxCmd(qr::QR_CTRL_RX, p.get());
        };
        feed(qr::RW_LIST_RESET, nullptr, 0);
        for (const auto& [parent, name] : records) {
            // The record starts zeroed, so a name shorter than the field ends in zero units. The
            // parent id goes in the first four bytes and the name at kFolderNameOffset.
            std::array<std::uint8_t, qr::kFolderRecordSize> b{};
            qr::PutLE32(b.data(), parent);
            for (std::size_t i = 0; i < name.size(); ++i) qr::PutLE16(b.data() + kFolderNameOffset + 2 * i, name[i]);
            feed(qr::RW_LIST_RECORD, b.data(), b.size());
        }
        feed(qr::RW_LIST_END, nullptr, 0);
        BarsFixture::Folders().OnFolderListDone();
    }
};

TEST_F(FolderTreeOffline, RepliesGoUnderTheirItemsAndUnknownItemsAreDropped) {
    CDialogPlayFolderList& f = BarsFixture::Folders();
    // Records whose parent is kTreeRootItem become top-level items, in order.
    Folders({{kTreeRootItem, u"C:\\"}, {kTreeRootItem, u"D:\\"}});
    ASSERT_EQ(f.TopLevelFolderTexts(), (QStringList{"C:\\", "D:\\"}));
    QTreeWidgetItem* d = f.m_pTree->topLevelItem(1);
    // ItemId gives the item an id of its own, not the root's, and returns the same id when asked
    // again, so replies can name that item.
    const std::uint32_t id = f.ItemId(d);
    EXPECT_NE(id, kTreeRootItem);
    EXPECT_EQ(f.ItemId(d), id);  // stable
    // A reply under the known id adds its child. A reply under an id that no item has is dropped.
    Folders({{id, u"QuorelData"}, {id + 1000, u"ghost"}});
    ASSERT_EQ(d->childCount(), 1);
    EXPECT_EQ(d->child(0)->text(0), QStringLiteral("QuorelData"));
    // A new top level replaces the tree, and the old ids name nothing any more.
    Folders({{kTreeRootItem, u"E:\\"}});
    EXPECT_EQ(f.TopLevelFolderTexts(), QStringList{"E:\\"});
    EXPECT_EQ(f.ItemOf(id), nullptr);
    // A late reply naming an id from the replaced tree adds nothing.
    Folders({{id, u"late"}});
    EXPECT_EQ(f.m_pTree->topLevelItem(0)->childCount(), 0);
}

}  // namespace
