// The play bar and its play-time entry against the receiver stand-in: what Play sends by
// run state, Prev and Next, the play rate, the clocks, the button states and both
// play-mode entries.
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "BarIds.h"
#include "BarsTestSupport.h"
#include "CBitmapSlider.h"
#include "CDialogPlayTimeSet.h"
#include "CDumpPlayBar.h"
#include "CKbcButton.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CQrStatusBar.h"
#include "QuorelMFC/QrMessages.h"
#include "toolbar/CIPComboBox.h"
#include "toolbar/CToolBarMain.h"

namespace qrtest {
namespace {

using namespace qrex::bars;
using qrex::CDumpPlayBar;

qrex::PlayListEntry_t Entry(const QString& name, std::uint32_t duration) {
    qrex::PlayListEntry_t e;
    e.strName = name;
    e.strPath = QStringLiteral("D:\\QuorelData\\Record\\") + name;
    e.nSizeMB = 12;
    e.nIQRate = 10'000'000;
    e.nBWType = 0;
    e.nFreq = 98'000'000;
    e.nDuration = duration;
    return e;
}

class PlayBarTest : public BarsFixture {
protected:
    void StartPlay(std::uint32_t catalog = 0) {
        StartConnected(catalog);
        Ctx().RecordPlayMode = qr::MODE_PLAY;
        Pane().ShowPlayBar();
    }
    // A play list of `count` entries with the first chosen, as a confirmed open leaves it.
    void ChooseFirst(int count) {
        Folders().m_vecPlayList.clear();
        for (int i = 0; i < count; ++i)
            Folders().m_vecPlayList.push_back(Entry(QStringLiteral("f%1.qpj").arg(i), 100 + i));
        Folders().m_nPlayCount = count;
        Folders().m_nPlayIndex = 0;
        Folders().m_strChosenName = Folders().m_vecPlayList[0].strName;
        Folders().m_nChosenDuration = Folders().m_vecPlayList[0].nDuration;
        Folders().m_nChosenSizeMB = 12;
        Folders().m_nChosenIQRate = 10'000'000;
        Folders().m_nChosenFreq = 98'000'000;
        Ctx().PlayListCount = count;
        Pane().PlayFileSelected();
    }
    // Lets every answer of the stand-in arrive, so that nothing it reports overwrites a
    // run state the test sets next.
    void Settle() { ASSERT_TRUE(SettleIfConnected()); }
    std::string Buttons() {
        std::string s;
        for (int id : {IDC_PLAY_OPEN, IDC_PLAY_PLAY, IDC_PLAY_STOP, IDC_PLAY_PREV, IDC_PLAY_NEXT, IDC_PLAY_TIMESET})
            s += PlayBar().IsButtonEnabled(id) ? 'E' : 'D';
        return s;
    }
    // What the stand-in received since the mark (optionally of one command), without
    // the frame's status requests and the markers; read while it answers nothing.
    std::vector<qrsim::SimJournalEntry> JournalSince(std::uint32_t cmd = 0) {
        std::vector<qrsim::SimJournalEntry> out;
        const auto j = sim->Journal();
        for (std::size_t i = mark; i < j.size(); ++i) {
            if (j[i].cmd == qr::CMD_STATUS || j[i].cmd == qr::CMD_ECHO) continue;
            if (cmd == 0 || j[i].cmd == cmd) out.push_back(j[i]);
        }
        return out;
    }
    std::array<int, 6> Wheels(bool total) {
        std::array<int, 6> d{};
        for (int i = 0; i < 6; ++i) d[static_cast<std::size_t>(i)] =
            (total ? PlayBar().TotalWheel(i) : PlayBar().PositionWheel(i))->GetPos();
        return d;
    }
};

TEST_F(PlayBarTest, PlaySendsByRunStateAndFromTheRepeatStart) {
    struct Case {
        std::uint32_t catalog;
        std::uint32_t runState;
        std::uint32_t repeatStart;
        std::vector<std::uint32_t> sent;
    };
    const Case cases[] = {
        {0, kRunPlaying, 0, {qr::CMD_PLAY_PAUSE}},
        {0, kRunPaused, 7, {qr::CMD_PLAY_RESUME}},
        {0, kRunPlayStopped, 0, {qr::CMD_PLAY_START}},
        {0, 13, 7, {qr::CMD_PLAY_SEEK, qr::CMD_PLAY_START}},
        {9, kRunPlaying, 0, {qr::CMD2_PLAY_PAUSE}},
        {9, kRunPaused, 0, {qr::CMD2_PLAY_RESUME}},
        {9, kRunPlayStopped, 3, {qr::CMD2_PLAY_SEEK, qr::CMD2_PLAY_START}},
    };
    std::uint32_t started = 99;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "catalog " << c.catalog << ", run state " << c.runState);
        if (c.catalog != started) {
            if (sim) {
                TearDown();
                SetUp();
            }
            StartPlay(c.catalog);
            started = c.catalog;
        }
        ChooseFirst(1);
        Settle();
        Mark();
        link->SetDevStatusField(&qr::DeviceStatus_t::RunState, c.runState);
        link->EditDevStatus([&](qr::DeviceStatus_t& s) { s.PlayRepeat[1] = c.repeatStart; });
        PlayBar().OnPlay();
        const auto sent = Since();
        std::vector<std::uint32_t> ids;
        for (const auto& e : sent) ids.push_back(e.cmd);
        EXPECT_EQ(ids, c.sent);
        if (ids.size() == 2) {
            EXPECT_EQ(PayloadU32(sent[0]), c.repeatStart);
        }
        EXPECT_EQ(Buttons().substr(0, 3), "DEE");  // Open off, Stop on, Play as it was
    }
}

TEST_F(PlayBarTest, NextAndPrevStopWaitAndOpenTheNeighbour) {
    StartPlay();
    ChooseFirst(3);
    struct Case {
        bool next;
        std::uint32_t runState;
        int from;
        int opened;
        int pending;
    };
    const Case cases[] = {{true, kRunPlaying, 0, 1, 1}, {true, kRunPaused, 2, 0, 1},
                          {false, kRunPlayStopped, 0, 2, 0}, {false, 5, 2, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.next ? "Next" : "Prev") << " from " << c.from);
        Folders().m_nPlayIndex = c.from;
        Folders().m_nOpenPending = -1;
        Settle();
        Mark();
        link->SetDevStatusField(&qr::DeviceStatus_t::RunState, c.runState);
        Ctx().PlayNextPending = 0;
        // The receiver holds its answers back: what the bar does until it confirms.
        sim->SetSilent(true);
        QElapsedTimer t;
        t.start();
        if (c.next) {
            PlayBar().OnNext();
        } else {
            PlayBar().OnPrev();
        }
        // The wait runs with the bar live; only Stop can be clicked meanwhile.
        EXPECT_TRUE(PlayBar().IsSteppingFile());
        EXPECT_EQ(Buttons(), "DDEDDE");
        EXPECT_EQ(Folders().m_nOpenPending, -1);
        ASSERT_TRUE(WaitUntil([&] { return Folders().m_nOpenPending == 1; }));
        EXPECT_GE(t.elapsed(), CDumpPlayBar::kFileStepWaitMs);
        EXPECT_EQ(Ctx().PlayNextPending.load(), c.pending);
        EXPECT_EQ(Live().RunState, kRunPlayStopped);
        // Asked for, not yet chosen.
        EXPECT_EQ(Folders().PendingIndex(), c.opened);
        EXPECT_EQ(Folders().m_nPlayIndex, c.from);
        ASSERT_TRUE(WaitUntil([&] { return !JournalSince(qr::CMD_FILE_OPEN).empty(); }));
        const auto sent = JournalSince();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front().cmd, qr::CMD_PLAY_STOP);
        const auto opens = JournalSince(qr::CMD_FILE_OPEN);
        ASSERT_EQ(opens.size(), 1U);
        const QString name = QStringLiteral("f%1.qpj").arg(c.opened);
        EXPECT_EQ(PayloadText(opens[0]), QStringLiteral("D:\\QuorelData\\Record\\") + name);
        // The receiver confirms: the entry is chosen and on the bar. A file that played
        // waits to be started, Stop still live; a stopped one is only loaded.
        qrplat::PostMessage(Folders().Handle(), qr::WM_FILE_OPENED, qrex::CDialogPlayFolderList::kOpenConfirmed, 0);
        ASSERT_TRUE(WaitUntil([&] { return PlayBar().m_strPlayFile == name; }));
        EXPECT_EQ(Folders().m_nPlayIndex, c.opened);
        EXPECT_EQ(PlayBar().IsSteppingFile(), c.pending == 1);
        EXPECT_EQ(Buttons().substr(0, 3), c.pending == 1 ? "DDE" : "EED");
        sim->SetSilent(false);
    }
}

// A Stop while the bar moves to another file ends the move: nothing is opened, and a
// start the link had already posted for the new file is dropped.
TEST_F(PlayBarTest, AStopEndsAStepAndDropsItsStart) {
    StartPlay();
    ChooseFirst(3);
    Settle();
    Mark();
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, kRunPlaying);
    QTest::mouseClick(PlayBar().Button(IDC_PLAY_NEXT), Qt::LeftButton);
    ASSERT_TRUE(PlayBar().IsSteppingFile());
    QTest::mouseClick(PlayBar().Button(IDC_PLAY_STOP), Qt::LeftButton);
    EXPECT_FALSE(PlayBar().IsSteppingFile());
    EXPECT_EQ(Buttons(), "EEDEEE");
    EXPECT_EQ(Ctx().PlayNextPending.load(), 0);
    // The link's start comes in as it would after the new file's log.
    Pane().PressPlay();
    Settle();
    const auto sent = CommandsSince();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), qr::CMD_FILE_OPEN), 0);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), qr::CMD_PLAY_START), 0);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), qr::CMD_PLAY_STOP), 2);
    EXPECT_EQ(Folders().m_nPlayIndex, 0);
}

// The start the link posts for a stepped-to file waits until that file is on the bar,
// so that Stop is never left off while it plays.
TEST_F(PlayBarTest, AStepStartsItsFileOnlyOnceItIsLoaded) {
    StartPlay();
    ChooseFirst(3);
    Settle();
    Mark();
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, kRunPlaying);
    // The receiver holds its answers back, so that the start comes first.
    sim->SetSilent(true);
    PlayBar().OnNext();
    ASSERT_TRUE(WaitUntil([&] { return !JournalSince(qr::CMD_FILE_OPEN).empty(); }));
    const std::size_t opened = JournalSince().size();
    Pane().PressPlay();  // the log came in before the file's open was confirmed
    ProcessEvents();
    std::size_t ignored = 0;
    ASSERT_TRUE(AwaitSentSoFar(*app, *sim, ignored, kStandInSettleMs, true));
    EXPECT_EQ(JournalSince().size(), opened);
    EXPECT_EQ(Buttons(), "DDEDDE");
    // The open confirmed: the file is loaded and started, Stop live.
    qrplat::PostMessage(Folders().Handle(), qr::WM_FILE_OPENED, qrex::CDialogPlayFolderList::kOpenConfirmed, 0);
    ASSERT_TRUE(WaitUntil([&] { return !JournalSince(qr::CMD_PLAY_START).empty(); }));
    const auto sent = JournalSince();
    EXPECT_EQ(sent.back().cmd, qr::CMD_PLAY_START);
    EXPECT_EQ(PlayBar().m_strPlayFile, QStringLiteral("f1.qpj"));
    EXPECT_FALSE(PlayBar().IsSteppingFile());
    EXPECT_EQ(Buttons(), "DEEEEE");
    sim->SetSilent(false);
}

TEST_F(PlayBarTest, RateIsClampedReadBackFromItsTextAndApplied) {
    StartPlay();
    link->SetDevStatusField(&qr::DeviceStatus_t::PlayIQRate, 10'000'000);
    PlayBar().RateEdit()->setFocus();
    PlayBar().RateEdit()->setText(QStringLiteral("4.6875"));
    Mark();
    QTest::keyClick(PlayBar().RateEdit(), Qt::Key_Return);
    EXPECT_EQ(PlayBar().RateEdit()->text(), QStringLiteral("4.688"));
    EXPECT_TRUE(PlayBar().IsRateTimerRunning());
    ASSERT_TRUE(WaitUntil([&] { return Live().PlayIQRate == 4'688'000; }));
    auto rates = SinceWith(qr::CMD_PLAY_IQ_RATE);
    ASSERT_EQ(rates.size(), 1U);
    EXPECT_EQ(PayloadU32(rates[0]), 4'688'000U);

    // Leaving the edit applies the typed rate, clamped too; the same rate sends nothing.
    struct Case {
        QString text;
        std::uint32_t expected;
        bool sent;
    };
    const Case cases[] = {{QStringLiteral("50"), 30'000'000, true},
                          {QStringLiteral("30.0000"), 30'000'000, false},
                          {QStringLiteral("0"), 4'687'502, true},
                          {QStringLiteral("12,5"), 4'687'502, false}};  // no locale comma: read as nothing
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        PlayBar().RateEdit()->setText(c.text);
        Mark();
        PlayBar().ApplyPlayRate();
        EXPECT_EQ(Live().PlayIQRate, c.expected);
        rates = SinceWith(qr::CMD_PLAY_IQ_RATE);
        EXPECT_EQ(rates.size(), c.sent ? 1U : 0U);
    }
}

// However the user ends the edit, the rate box shows the rate the receiver was sent,
// not the text typed: out of range by clicking elsewhere, Tab or Enter.
TEST_F(PlayBarTest, RateBoxShowsTheRateSentWhicheverWayTheEditEnds) {
    StartPlay();
    frame->show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    QLineEdit* rate = PlayBar().RateEdit();
    QLineEdit* elsewhere = frame->ToolBar()->IPCombo()->lineEdit();
    enum class End { ClickElsewhere, Tab, Enter };
    struct Case {
        const char* typed;
        End end;
        std::uint32_t sent;
    };
    const Case cases[] = {
        {"0", End::ClickElsewhere, 4'687'502}, {"0", End::Tab, 4'687'502},   {"0", End::Enter, 4'688'000},
        {"50", End::ClickElsewhere, 30'000'000}, {"50", End::Tab, 30'000'000}, {"50", End::Enter, 30'000'000},
    };
    for (const Case& c : cases) {
        const char* const ends[] = {"a click elsewhere", "Tab", "Enter"};
        SCOPED_TRACE(::testing::Message() << c.typed << " ended by " << ends[static_cast<int>(c.end)]);
        link->SetDevStatusField(&qr::DeviceStatus_t::PlayIQRate, 10'000'000);
        Settle();
        Mark();
        QTest::mouseClick(rate, Qt::LeftButton);
        ASSERT_TRUE(rate->hasFocus());
        rate->selectAll();
        QTest::keyClicks(rate, QString::fromLatin1(c.typed));
        ASSERT_EQ(rate->text(), QString::fromLatin1(c.typed));
        switch (c.end) {
            case End::ClickElsewhere:
                QTest::mouseClick(elsewhere, Qt::LeftButton);
                break;
            case End::Tab:
                QTest::keyClick(rate, Qt::Key_Tab);
                break;
            case End::Enter:
                QTest::keyClick(rate, Qt::Key_Return);
                break;
        }
        ASSERT_TRUE(WaitUntil([&] { return Live().PlayIQRate == c.sent && !PlayBar().IsRateTimerRunning(); }))
            << Live().PlayIQRate;
        const auto sent = SinceWith(qr::CMD_PLAY_IQ_RATE);
        ASSERT_EQ(sent.size(), 1U);
        EXPECT_EQ(PayloadU32(sent[0]), c.sent);
        EXPECT_EQ(rate->text().toStdString(), QString::number(c.sent / 1e6, 'f', 3).toStdString());
        EXPECT_EQ(PlayBar().m_strPlayRate.toStdString(), rate->text().toStdString());
    }
}

TEST_F(PlayBarTest, TotalTimeFollowsTheRateAndARateOfZeroLeavesItAlone) {
    StartOffline();
    PlayBar().m_nSizeMB = 1000;
    link->SetDevStatusField(&qr::DeviceStatus_t::PlayIQRate, 10'000'000);
    PlayBar().OnPlayRateChanged(0);
    EXPECT_EQ(PlayBar().m_nTotalSec, 26U);
    EXPECT_EQ(Wheels(true), (std::array<int, 6>{0, 0, 0, 0, 2, 6}));
    EXPECT_EQ(PlayBar().Slider()->m_nMax, 26);
    link->SetDevStatusField(&qr::DeviceStatus_t::PlayIQRate, 0);
    PlayBar().OnPlayRateChanged(0);
    EXPECT_EQ(PlayBar().m_nTotalSec, 26U);
}

TEST_F(PlayBarTest, TimeDigitsAndPositionReports) {
    StartOffline();
    struct Case {
        std::uint32_t seconds;
        std::array<int, 6> digits;
    };
    const Case cases[] = {{0, {0, 0, 0, 0, 0, 0}},         {59, {0, 0, 0, 0, 5, 9}},
                          {3'661, {0, 1, 0, 1, 0, 1}},     {35'999, {0, 9, 5, 9, 5, 9}},
                          {359'999, {9, 9, 5, 9, 5, 9}},  {360'000, {9, 0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        PlayBar().SetTimeDigits(CDumpPlayBar::kWhichTotal, c.seconds);
        EXPECT_EQ(Wheels(true), c.digits);
        EXPECT_EQ(Wheels(false), (std::array<int, 6>{}));
    }
    PlayBar().Slider()->m_nMax = 1000;
    const_cast<qr::QrUpdateCtx_t*>(app->m_pUpdateCtx)->LogIndex = 75;
    PlayBar().OnPlayPosition(qr::RW_PLAY_POSITION);
    EXPECT_EQ(PlayBar().Slider()->GetPos(), 75);
    EXPECT_EQ(Wheels(false), (std::array<int, 6>{0, 0, 0, 1, 1, 5}));
    const_cast<qr::QrUpdateCtx_t*>(app->m_pUpdateCtx)->LogIndex = 80;
    PlayBar().OnPlayPosition(qr::RW_PLAY_POSITION2);
    EXPECT_EQ(PlayBar().Slider()->GetPos(), 0);
    EXPECT_EQ(PlayBar().m_nPositionSec, 80U);
    EXPECT_EQ(Wheels(false), (std::array<int, 6>{0, 0, 0, 1, 2, 0}));
}

TEST_F(PlayBarTest, TimeSetWheelsClampStepAndSeekOnlyWithinTheFile) {
    StartPlay();
    qrex::CDialogPlayTimeSet& t = *PlayBar().TimeSetDialog();
    PlayBar().OnTimeSet();
    EXPECT_TRUE(t.isVisible());
    t.Wheel(0)->setFocus();
    struct Step {
        int wheel;
        int code;
        int value;
    };
    const Step steps[] = {{2, '7', 5}, {4, '7', 5}, {3, '7', 7}, {1, 1, 1}, {0, 0, 0}, {5, 1, 1}, {5, '9', 9}, {5, 1, 9}};
    for (const Step& s : steps) {
        t.OnWheelStep(IDC_TIMESET_FIRST + s.wheel, s.code);
        EXPECT_EQ(t.m_nValue[s.wheel], s.value) << "wheel " << s.wheel << " code " << s.code;
    }
    // A typed digit moves on to the next wheel.
    t.Wheel(2)->setFocus();
    t.OnWheelStep(IDC_TIMESET_FIRST + 2, '3');
    EXPECT_EQ(t.focusWidget(), t.Wheel(3));
    EXPECT_EQ(t.EnteredSeconds(), 3600U + 3 * 600 + 7 * 60 + 5 * 10 + 9);

    // An empty play list: nothing is sent.
    Mark();
    t.OnApply();
    EXPECT_TRUE(Since().empty());
    // Beyond the chosen file: nothing.
    ChooseFirst(1);
    t.ResetWheels();
    t.OnWheelStep(IDC_TIMESET_FIRST + 3, '2');  // 2 minutes: beyond 100 s
    Mark();
    t.OnApply();
    EXPECT_TRUE(SinceWith(qr::CMD_PLAY_SEEK).empty());
    t.ResetWheels();
    t.OnWheelStep(IDC_TIMESET_FIRST + 3, '1');
    t.OnWheelStep(IDC_TIMESET_FIRST + 4, '3');
    t.OnWheelStep(IDC_TIMESET_FIRST + 5, '0');
    Mark();
    t.OnApply();
    const auto seeks = SinceWith(qr::CMD_PLAY_SEEK);
    ASSERT_EQ(seeks.size(), 1U);
    EXPECT_EQ(PayloadU32(seeks[0]), 90U);
    EXPECT_EQ(PlayBar().Slider()->GetPos(), 90);
    // Enter and Escape do not close it; ResetAll hides it.
    QTest::keyClick(&t, Qt::Key_Escape);
    EXPECT_TRUE(t.isVisible());
    PlayBar().ResetAll();
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(t.EnteredSeconds(), 0U);
}

TEST_F(PlayBarTest, TimeSetArrowKeysMoveAlongTheWheelsAndFromApplyToTheFirst) {
    StartOffline();
    qrex::CDialogPlayTimeSet& t = *PlayBar().TimeSetDialog();
    PlayBar().OnTimeSet();
    // The keys go to the dialog's own window, as when the user works in it.
    t.windowHandle()->requestActivate();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &t; }));
    struct Case {
        int from;  // a wheel's index, or -1 for Apply
        Qt::Key key;
        int to;
    };
    const Case cases[] = {{-1, Qt::Key_Left, 0}, {-1, Qt::Key_Right, 0}, {0, Qt::Key_Left, 0}, {3, Qt::Key_Left, 2},
                          {2, Qt::Key_Right, 3}, {5, Qt::Key_Right, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.from << " key " << c.key);
        QWidget* from = c.from < 0 ? static_cast<QWidget*>(t.ApplyButton()) : t.Wheel(c.from);
        from->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), from);
        QTest::keyClick(from, c.key);
        EXPECT_EQ(QApplication::focusWidget(), t.Wheel(c.to));
    }
}

TEST_F(PlayBarTest, ButtonStatesFollowEachSituation) {
    StartPlay();
    // Order: Open, Play, Stop, Prev, Next, time set.
    EXPECT_EQ(Buttons(), "EDDDDE");  // no file
    ChooseFirst(1);
    EXPECT_EQ(Buttons(), "EEDDDE");  // a file, one entry
    ChooseFirst(2);
    EXPECT_EQ(Buttons(), "EEDEEE");  // a file, two entries
    EXPECT_EQ(PlayBar().FileEdit()->text(), QStringLiteral("f0.qpj"));
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, kRunPlayStopped);
    PlayBar().OnPlay();
    EXPECT_EQ(Buttons(), "DEEEEE");
    PlayBar().OnStop();
    EXPECT_EQ(Buttons(), "EEDEEE");
    EXPECT_EQ(Live().RunState, kRunPlayStopped);
    PlayBar().OnPlay();
    Mark();
    PlayBar().OnPlayStopped();
    EXPECT_EQ(Buttons(), "EEDEEE");
    EXPECT_EQ(PayloadU32(SinceWith(qr::CMD_PLAY_SEEK).at(0)), 0U);
    PlayBar().ResetAll();
    EXPECT_EQ(Buttons(), "EDDDDE");
    PlayBar().OnPlayStopped();  // no file loaded: Play stays off
    EXPECT_EQ(Buttons(), "EDDDDE");
    // "None" chosen: no file, the chosen duration on the total wheels.
    Folders().m_strChosenName = QStringLiteral("None");
    Folders().m_nChosenDuration = 61;
    Pane().PlayFileSelected();
    EXPECT_EQ(Buttons(), "EDDDDE");
    EXPECT_EQ(Wheels(true), (std::array<int, 6>{0, 0, 0, 1, 0, 1}));
}

// The chosen file sets the play settings: the rate by the file's bandwidth type, and the
// slots of that generation are stored.
TEST_F(PlayBarTest, ChosenFileSetsThePlaySettingsAndStoresTheirSlots) {
    StartOffline();
    struct Case {
        std::uint32_t catalog;
        std::uint32_t bwType;
        std::uint32_t fileRate;
        std::uint32_t liveRate;
    };
    const Case cases[] = {{0, 0, 20'000'000, 10'000'000},
                          {0, 1, 20'000'000, 30'000'000},
                          {0, 2, 12'500'000, 12'500'000},
                          {9, 1, 12'500'000, 30'000'000}};
    auto stored = [&](const char* name) {
        return app->Profile().GetProfileInt(app->ReceiverSection(), QString::fromLatin1(name), -12345);
    };
    std::int32_t gain = -3;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "catalog " << c.catalog << ", bandwidth type " << c.bwType);
        link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, c.catalog);
        link->SetDevStatusField(&qr::DeviceStatus_t::PlayGain, --gain);
        Folders().m_strChosenName = QStringLiteral("20261212_210223.qpj");
        Folders().m_nChosenBWType = c.bwType;
        Folders().m_nChosenIQRate = c.fileRate;
        Folders().m_nChosenFreq = 433'000'000 + c.bwType;
        Folders().m_nChosenDuration = 30;
        Folders().m_nChosenSizeMB = 5;
        const int bwBefore = stored("QrPlayBW");
        PlayBar().SetPlayFile();
        EXPECT_EQ(Live().PlayBW, c.bwType);
        EXPECT_EQ(Live().PlayIQRate, c.liveRate);
        EXPECT_EQ(Live().PlayFreq, 433'000'000 + c.bwType);
        // The rate edit shows the file's own rate.
        EXPECT_EQ(PlayBar().RateEdit()->text(), QString::number(c.fileRate / 1e6, 'f', 3));
        const bool second = c.catalog >= 2;
        EXPECT_EQ(stored(second ? "Qr2PlayFreq" : "QrPlayFreq"), static_cast<int>(433'000'000 + c.bwType));
        EXPECT_EQ(stored(second ? "Qr2PlayIQRate" : "QrPlayIQRate"), static_cast<int>(c.liveRate));
        EXPECT_EQ(stored(second ? "Qr2PlayGain" : "QrPlayGain"), gain);
        EXPECT_EQ(stored("QrPlayBW"), second ? bwBefore : static_cast<int>(c.bwType));  // a first-generation slot only
    }
}

TEST_F(PlayBarTest, SliderSeeksWhenReleasedOnly) {
    StartPlay();
    ChooseFirst(1);
    Mark();
    PlayBar().OnSliderPosChanging(IDC_PLAY_SLIDER, 65);
    EXPECT_EQ(Wheels(false), (std::array<int, 6>{0, 0, 0, 1, 0, 5}));
    EXPECT_TRUE(SinceWith(qr::CMD_PLAY_SEEK).empty());
    PlayBar().OnSliderPosChanged(IDC_REC_SLIDER, 10);  // another control: ignored
    PlayBar().OnSliderPosChanged(IDC_PLAY_SLIDER, 66);
    const auto seeks = SinceWith(qr::CMD_PLAY_SEEK);
    ASSERT_EQ(seeks.size(), 1U);
    EXPECT_EQ(PayloadU32(seeks[0]), 66U);
    EXPECT_EQ(PlayBar().m_nPositionSec, 66U);
}

TEST_F(PlayBarTest, PlayModeEntriesSendInOrder) {
    StartPlay(0);
    link->SetDevStatusField(&qr::DeviceStatus_t::PlayFreq, 120'000'000);
    link->SetDevStatusField(&qr::DeviceStatus_t::PlayGain, -30);
    Mark();
    Pane().EnterPlayMode(false);
    const auto sent = Since();
    std::vector<std::uint32_t> ids;
    for (const auto& e : sent) ids.push_back(e.cmd);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{qr::CMD_SYSTEM_REF10MHZ, qr::CMD_SYSTEM_TRIGGER, qr::CMD_RES_BW,
                                                qr::CMD_UPDATE_SPEED, qr::CMD_PLAY_FREQ, qr::CMD_PLAY_GAIN,
                                                qr::CMD_PLAY_SPECT_INV, qr::CMD_STORAGE, qr::CMD_RECORD_DRIVE,
                                                qr::CMD_STORAGE}));
    EXPECT_EQ(PayloadU32(sent[4]), 120'000'000U);
    EXPECT_EQ(sent[5].payload.size(), 2U);
    EXPECT_EQ(static_cast<std::int16_t>(PayloadU16(sent[5])), -30);
    EXPECT_EQ(frame->StatusBar()->PaneText(5), QStringLiteral("D:\\"));
    TearDown();
    SetUp();

    StartPlay(9);
    link->SetDevStatusField(&qr::DeviceStatus_t::AwgnEnb, 1);
    Mark();
    Pane().EnterPlayMode(true);
    const auto sent2 = Since();
    ids.clear();
    for (const auto& e : sent2) ids.push_back(e.cmd);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{qr::CMD2_SYSTEM_REF10MHZ, qr::CMD2_SYSTEM_TRIGGER, qr::CMD_RES_BW,
                                                qr::CMD_UPDATE_SPEED, qr::CMD2_PLAY_FREQ, qr::CMD2_PLAY_GAIN,
                                                qr::CMD2_PLAY_SPECT_INV, qr::CMD_STORAGE, qr::CMD_RECORD_DRIVE,
                                                qr::CMD_STORAGE, qr::CMD_AWGN_LEVEL, qr::CMD_AWGN_ENB}));
    EXPECT_EQ(PayloadU32(sent2[7]), 0U);
    EXPECT_EQ(PayloadU32(sent2[8]), 3U);
    EXPECT_EQ(PayloadU32(sent2[9]), 0U);
    // 0 dB: 0x4000 below, 4400 above.
    EXPECT_EQ(PayloadU32(sent2[10]), 0x4000U | (4400U << 16));
    EXPECT_EQ(PayloadU32(sent2[11]), 1U);
}

TEST_F(PlayBarTest, ContinuousBoxAndKeys) {
    StartPlay();
    frame->show();
    PlayBar().ContinuousBox()->setChecked(true);
    EXPECT_EQ(Ctx().PlayContinuous, 1);
    PlayBar().ContinuousBox()->setChecked(false);
    EXPECT_EQ(Ctx().PlayContinuous, 0);

    // Escape and Enter neither close nor press anything; the bar keeps them.
    ChooseFirst(2);
    link->SetDevStatusField(&qr::DeviceStatus_t::PlayIQRate, 10'000'000);
    PlayBar().RateEdit()->setText(QStringLiteral("10.000"));
    Settle();
    EventCounter spy(QEvent::KeyPress);
    Pane().installEventFilter(&spy);
    QWidget* const targets[] = {PlayBar().Button(IDC_PLAY_PLAY), PlayBar().Button(IDC_PLAY_NEXT), PlayBar().ContinuousBox(),
                                PlayBar().RateEdit()};
    Mark();
    for (QWidget* target : targets) {
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(::testing::Message() << target->metaObject()->className() << " key " << key);
            target->setFocus();
            QTest::keyClick(target, key);
            EXPECT_EQ(spy.count, 0);
            EXPECT_TRUE(PlayBar().isVisible());
            EXPECT_TRUE(frame->isVisible());
        }
    }
    EXPECT_FALSE(PlayBar().ContinuousBox()->isChecked());
    EXPECT_EQ(Buttons(), "EEDEEE");  // neither Play nor Next was pressed
    // Enter in the rate edit confirms its rate; an unchanged rate sends nothing either.
    EXPECT_TRUE(PlayBar().IsRateTimerRunning());
    ASSERT_TRUE(WaitUntil([&] { return !PlayBar().IsRateTimerRunning(); }));
    EXPECT_TRUE(Since().empty());
}

}  // namespace
}  // namespace qrtest
