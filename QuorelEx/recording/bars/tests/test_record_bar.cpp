// The record bar against the receiver stand-in: names, the receiver's replies, states,
// limits, the elapsed-time wheels, the name filter and both capture-mode entries.
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <fstream>

#include "BarIds.h"
#include "BarsTestSupport.h"
#include "CBitmapSlider.h"
#include "CDumpRecordBar.h"
#include "CKbcButton.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CQrStatusBar.h"
#include "SettingKeys.h"
#include "settings/CDialogSettingTab.h"
#include "settings/CDialogSetting_System.h"
#include "settings/CTabCtrl_Setting.h"

namespace qrtest {
namespace {

using namespace qrex::bars;

// Helpers on BarsFixture that put the record bar into capture mode, read button state as the
// inverse of m_bDisabled, and stop a recording and wait for it to settle.
class RecordBarTest : public BarsFixture {
protected:
    // The mode is set before the bar is shown. The prompter history is cleared so that each test
    // sees only the prompts its own steps raise.
    void StartCapture(std::uint32_t catalog = 0) {
        StartConnected(catalog);
        Ctx().RecordPlayMode = qr::MODE_CAPTURE;
        Pane().ShowRecordBar();
        prompter.texts.clear();
        prompter.buttons.clear();
    }
    // Reached through the frame's settings dialog. The mode-entry test uses it to check which
    // window gets the storage replies.
    qrex::CDialogSetting_System& SystemPage() { return *frame->m_pDlgSetting->Tab()->m_pPageSystem; }
    bool RecordEnabled() { return !RecordBar().Button(IDC_REC_RECORD)->m_bDisabled; }
    bool StopEnabled() { return !RecordBar().Button(IDC_REC_STOP)->m_bDisabled; }
    void StopRecording() {
        RecordBar().OnStop();
        ASSERT_TRUE(WaitUntil([&] { return RecordEnabled() && sim->Recording() == qrsim::SimRecordKind::None; }));
    }
};

// "  abc  " is trimmed to "abc" in the edit itself. Two name commands go out: the empty
// registration, then "abc.qpj".
TEST_F(RecordBarTest, NameIsTrimmedSentWithItsExtensionAndRecordingStarts) {
    StartCapture();
    RecordBar().NameEdit()->setText(QStringLiteral("  abc  "));
    // Mark sets the point from which Since and SinceWith collect sent commands, so connect traffic
    // is not counted.
    Mark();
    RecordBar().OnRecord();
    EXPECT_EQ(RecordBar().NameEdit()->text(), QStringLiteral("abc"));
    // The start is asynchronous: Stop turns enabled only once the receiver's reply arrives.
    ASSERT_TRUE(WaitUntil([&] { return StopEnabled(); }));
    const auto names = SinceWith(qr::CMD_RECORD_NAME);
    ASSERT_EQ(names.size(), 2U);
    EXPECT_TRUE(names[0].payload.empty());  // registers the bar for the replies
    EXPECT_EQ(PayloadText(names[1]), QStringLiteral("abc.qpj"));
    EXPECT_EQ(SinceWith(qr::CMD_RECORD_START).size(), 1U);
    EXPECT_FALSE(RecordEnabled());
    EXPECT_TRUE(RecordBar().NameEdit()->isReadOnly());
    EXPECT_EQ(Folders().m_bRefreshFiles, 1);

    // A second Mark limits the checks that follow to traffic caused by the stop.
    Mark();
    StopRecording();
    EXPECT_FALSE(RecordBar().NameEdit()->isReadOnly());
    // The stop report is answered with the record end.
    ASSERT_TRUE(WaitUntil([&] { return !SinceWith(qr::CMD_RECORD_END).empty(); }));
    EXPECT_TRUE(std::filesystem::exists(RecordFolder() / "abc.qpj"));
}

// "   " trims to empty, so only the empty registration name goes out. The start follows it
// directly, with no second name.
TEST_F(RecordBarTest, BlankNameSendsTheEmptyNameAndStartsAtOnce) {
    StartCapture();
    RecordBar().NameEdit()->setText(QStringLiteral("   "));
    Mark();
    RecordBar().OnRecord();
    const auto sent = Since();
    // ASSERT_GE, because other commands may follow the first two.
    ASSERT_GE(sent.size(), 2U);
    EXPECT_EQ(sent[0].cmd, qr::CMD_RECORD_NAME);
    EXPECT_TRUE(sent[0].payload.empty());
    EXPECT_EQ(sent[1].cmd, qr::CMD_RECORD_START);
    // The receiver names the file itself and the bar shows that name.
    ASSERT_TRUE(WaitUntil([&] { return !RecordBar().NameEdit()->text().trimmed().isEmpty(); }));
    // m_strRecordName ends up equal to whatever name the receiver reported into the edit.
    EXPECT_EQ(RecordBar().m_strRecordName, RecordBar().NameEdit()->text());
    StopRecording();
}

// An existing "abc.qpj" makes the bar ask before recording, and IDYES is queued as the answer.
TEST_F(RecordBarTest, FileExistsYesDeletesTheOldFileAndNamesAgain) {
    StartCapture();
    std::filesystem::create_directories(RecordFolder());
    std::ofstream(RecordFolder() / "abc.qpj") << "old";
    RecordBar().NameEdit()->setText(QStringLiteral("abc"));
    prompter.answers = {qrex::IPrompter::IDYES};
    Mark();
    RecordBar().OnRecord();
    ASSERT_TRUE(WaitUntil([&] { return StopEnabled(); }));
    ASSERT_EQ(prompter.texts, QStringList{QStringLiteral("File Exist! Delete File?")});
    EXPECT_EQ(prompter.buttons.back(), qrex::IPrompter::Buttons::YesNoDefaultNo);
    const auto deletes = SinceWith(qr::CMD_FILE_DELETE);
    ASSERT_EQ(deletes.size(), 1U);
    // The delete names the path on the receiver's drive D:, not the test's local folder.
    EXPECT_EQ(PayloadText(deletes[0]), QStringLiteral("D:\\QuorelData\\Record\\abc.qpj"));
    EXPECT_EQ(SinceWith(qr::CMD_RECORD_NAME).size(), 3U);  // empty, the name, the name again
    StopRecording();
}

// With IDNO nothing is deleted or started. Only the empty and the "abc" name commands are sent,
// and Record stays enabled.
TEST_F(RecordBarTest, FileExistsNoSendsNothingMore) {
    StartCapture();
    std::filesystem::create_directories(RecordFolder());
    std::ofstream(RecordFolder() / "abc.qpj") << "old";
    RecordBar().NameEdit()->setText(QStringLiteral("abc"));
    prompter.answers = {qrex::IPrompter::IDNO};
    Mark();
    RecordBar().OnRecord();
    ASSERT_TRUE(WaitUntil([&] { return !prompter.texts.isEmpty(); }));
    // Gives any late send 200 ms to appear before the absence checks.
    Wait(200);
    EXPECT_TRUE(SinceWith(qr::CMD_FILE_DELETE).empty());
    EXPECT_TRUE(SinceWith(qr::CMD_RECORD_START).empty());
    EXPECT_EQ(SinceWith(qr::CMD_RECORD_NAME).size(), 2U);
    EXPECT_TRUE(RecordEnabled());
}

TEST_F(RecordBarTest, NameAcceptedStartsByGeneration) {
    for (const std::uint32_t catalog : {0U, 9U}) {
        SCOPED_TRACE(catalog);
        StartCapture(catalog);
        Mark();
        // Calling the name reply directly with RW_REPLY_OK skips naming. Exactly one start command
        // must follow, its id chosen by catalog: 0 gives CMD_RECORD_START, 9 gives
        // CMD2_RECORD_START.
        RecordBar().OnRecordNameReply(qr::RW_REPLY_OK, 0);
        const auto ids = CommandsSince();
        ASSERT_EQ(ids.size(), 1U);
        EXPECT_EQ(ids[0], catalog == 0 ? qr::CMD_RECORD_START : qr::CMD2_RECORD_START);
        StopRecording();
        // TearDown then SetUp rebuilds the whole fixture for the next catalog. After the loop, the
        // framework's own TearDown closes the last one.
        TearDown();
        SetUp();
    }
}

// Play leaves the hidden bar as it is; full band's disabled bar follows the receiver's
// recording. Only capture answers a stop with the record end.
TEST_F(RecordBarTest, StatesByModeMoveTheLookAndOnlyCaptureSendsTheRecordEnd) {
    StartCapture();
    const struct {
        std::int32_t mode;
        bool follows;
        bool recordEnd;
    } cases[] = {{qr::MODE_PLAY, false, false}, {qr::MODE_FULLBAND, true, false}, {qr::MODE_CAPTURE, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        Ctx().RecordPlayMode = c.mode;
        // Mark per case, so the record-end count at the end belongs to that mode alone.
        Mark();
        RecordBar().OnRecordState(kRecordStarted);
        EXPECT_EQ(StopEnabled(), c.follows);
        EXPECT_EQ(RecordEnabled(), !c.follows);
        EXPECT_EQ(RecordBar().NameEdit()->isReadOnly(), c.follows);
        RecordBar().OnRecordState(kRecordStopped);
        EXPECT_TRUE(RecordEnabled());
        EXPECT_FALSE(StopEnabled());
        EXPECT_FALSE(RecordBar().NameEdit()->isReadOnly());
        EXPECT_EQ(SinceWith(qr::CMD_RECORD_END).size(), c.recordEnd ? 1U : 0U);
    }
    // In capture the same states switch the look; 4 changes nothing.
    Ctx().RecordPlayMode = qr::MODE_CAPTURE;
    RecordBar().OnRecordState(kRecordStarted);
    EXPECT_TRUE(StopEnabled());
    // After kRecordStarted, state 4 leaves Stop enabled and Open and Play disabled.
    RecordBar().OnRecordState(4);
    EXPECT_TRUE(StopEnabled());
    EXPECT_TRUE(RecordBar().Button(IDC_REC_OPEN)->m_bDisabled);
    EXPECT_TRUE(RecordBar().Button(IDC_REC_PLAY)->m_bDisabled);
}

TEST_F(RecordBarTest, LimitsStopOnlyWhileRecordingAndTheWarningShowsDiskFull) {
    StartCapture();
    struct Case {
        std::uint32_t limit;
        std::uint32_t runState;
        bool stops;
        bool text;
    };
    const Case cases[] = {{qr::RW_RECORD_LIMIT, kRunRecording, true, true},
                          {qr::RW_RECORD_LIMIT, 5, false, true},
                          {qr::RW_RECORD_LIMIT2, kRunRecording, true, false},
                          {qr::RW_RECORD_LIMIT2, 5, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.limit << " in run state " << c.runState);
        // The status pane is cleared so that each case's warning text is judged on its own.
        frame->StatusBar()->SetPaneText(0, QString());
        // 5 stands as a run state other than kRunRecording.
        link->SetDevStatusField(&qr::DeviceStatus_t::RunState, c.runState);
        Mark();
        RecordBar().OnRecordLimit(c.limit);
        const auto ids = CommandsSince();
        // With kRunRecording, both limits send exactly one CMD_RECORD_STOP. In run state 5 nothing
        // is sent.
        EXPECT_EQ(ids, c.stops ? std::vector<std::uint32_t>{qr::CMD_RECORD_STOP} : std::vector<std::uint32_t>{});
        // Only RW_RECORD_LIMIT writes the disk-full warning; RW_RECORD_LIMIT2 leaves the pane
        // empty.
        EXPECT_EQ(frame->StatusBar()->PaneText(0), c.text ? QStringLiteral("Err:Hard Disk FULL") : QString());
    }
}

// The five wheels are hour, minute tens, minute units, second tens and second units. For example,
// 3661 s = 1 h 1 min 1 s gives {1,0,1,0,1}, 35999 s = 9:59:59 gives {9,5,9,5,9}, and 36000 s wraps
// to all zeros.
TEST_F(RecordBarTest, ElapsedTimeWheelsTouchOnlyChangedDigits) {
    StartOffline();
    struct Case {
        std::uint32_t seconds;
        std::array<int, 5> digits;
    };
    const Case cases[] = {{0, {0, 0, 0, 0, 0}},       {59, {0, 0, 0, 5, 9}},   {3'661, {1, 0, 1, 0, 1}},
                          {35'999, {9, 5, 9, 5, 9}}, {36'000, {0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        RecordBar().SetElapsedTime(c.seconds);
        for (int i = 0; i < qrex::CDumpRecordBar::kWheelCount; ++i) EXPECT_EQ(RecordBar().Wheel(i)->GetPos(), c.digits[i]);
    }
    // A wheel whose digit stays is not touched: its face is left as it was.
    RecordBar().SetElapsedTime(3'661);
    RecordBar().Wheel(0)->SetChannelImage(7, 1);  // a face SetElapsedTime never gives
    RecordBar().Wheel(4)->SetChannelImage(7, 1);
    // The grabbed images prove untouched wheels keep the odd face. Going from 3661 to 3662 changes
    // only the seconds units, from 1 to 2.
    const QImage hoursBefore = RecordBar().Wheel(0)->grab().toImage();
    const QImage secondsBefore = RecordBar().Wheel(4)->grab().toImage();
    RecordBar().SetElapsedTime(3'662);
    EXPECT_EQ(RecordBar().Wheel(0)->grab().toImage(), hoursBefore);
    EXPECT_NE(RecordBar().Wheel(4)->grab().toImage(), secondsBefore);
    EXPECT_EQ(RecordBar().Wheel(4)->GetPos(), 2);
}

TEST_F(RecordBarTest, NameFilterRefusesPathCharactersTypedAndPasted) {
    StartOffline();
    // Enabled and focused, so that keyClicks reach the edit.
    RecordBar().setEnabled(true);
    QLineEdit* edit = RecordBar().NameEdit();
    edit->setFocus();
    struct Typed {
        QString text;
        QString kept;
    };
    const Typed typed[] = {{QStringLiteral("a<b"), QStringLiteral("ab")},   {QStringLiteral("a,b"), QStringLiteral("ab")},
                           {QStringLiteral("a.b;c"), QStringLiteral("a.b;c")}, {QStringLiteral("x\\y/z"), QStringLiteral("xyz")},
                           {QStringLiteral("p:q*r"), QStringLiteral("pqr")},  {QStringLiteral("s?t|u"), QStringLiteral("stu")},
                           {QStringLiteral("v>w\"x"), QStringLiteral("vwx")}, {QStringLiteral("it's"), QStringLiteral("it's")}};
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text.toStdString());
        edit->clear();
        QTest::keyClicks(edit, t.text);
        EXPECT_EQ(edit->text(), t.kept);
    }
    // Pasted text with a refused character is refused whole.
    edit->clear();
    // The backslashes make the whole paste refused, leaving the edit empty.
    QApplication::clipboard()->setText(QStringLiteral("..\\..\\etc"));
    edit->paste();
    EXPECT_EQ(edit->text(), QString());
    // A space is accepted, so this paste goes in whole.
    QApplication::clipboard()->setText(QStringLiteral("pasted name"));
    edit->paste();
    EXPECT_EQ(edit->text(), QStringLiteral("pasted name"));
    // A long name is held to what fits with its extension.
    edit->setText(QString(120, QLatin1Char('n')));
    EXPECT_EQ(edit->text().size(), qrex::CDumpRecordBar::kNameMaxChars);
}

// A KeyPress counter on the pane sees any key the bar lets through. It must stay at 0 for all nine
// target and key pairs.
TEST_F(RecordBarTest, EscapeAndEnterAreSwallowedAnywhereInTheBar) {
    StartCapture();
    // The frame is shown so that focus and the visibility checks are meaningful.
    frame->show();
    RecordBar().NameEdit()->setText(QStringLiteral("kept"));
    EventCounter spy(QEvent::KeyPress);
    Pane().installEventFilter(&spy);
    QWidget* const targets[] = {RecordBar().NameEdit(), RecordBar().Button(IDC_REC_RECORD), RecordBar().Button(IDC_REC_STOP)};
    Mark();
    for (QWidget* target : targets) {
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            SCOPED_TRACE(::testing::Message() << target->metaObject()->className() << " key " << key);
            target->setFocus();
            QTest::keyClick(target, key);
            EXPECT_EQ(spy.count, 0);  // the bar kept the key: no one above it saw it
            EXPECT_TRUE(RecordBar().isVisible());
            EXPECT_TRUE(Pane().isVisible());
            EXPECT_TRUE(frame->isVisible());
        }
    }
    // No command was sent, the text is unchanged and Record is still enabled, so Enter did not
    // start a recording.
    EXPECT_TRUE(Since().empty());
    EXPECT_EQ(RecordBar().NameEdit()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(RecordEnabled());
}

TEST_F(RecordBarTest, FirstGenerationModeEntrySendsInOrder) {
    StartCapture(0);
    // These status values feed the payloads of the mode-entry commands.
    link->EditDevStatus([](qr::DeviceStatus_t& s) {
        s.RecordFreq = 433'920'000;
        s.RecordRange = -200;
        s.RecordBW = 1;
        s.RecordAGCEnb = 1;
        s.RecordPreAmp = 1;
        s.RecordAGCSpeed = 50;
        s.RecordStopType = 1;
        s.RecordStopTime = 30;
        s.RecordDrive = 2;
    });
    Mark();
    Pane().EnterRecordMode(false);
    const auto sent = Since();
    std::vector<std::uint32_t> ids;
    for (const auto& e : sent) ids.push_back(e.cmd);
    // Sixteen commands in this order. CMD_STORAGE is sent twice, around the drive command.
    const std::vector<std::uint32_t> expected = {
        qr::CMD_SYSTEM_REF10MHZ, qr::CMD_SYSTEM_TRIGGER, qr::CMD_RES_BW,         qr::CMD_UPDATE_SPEED,
        qr::CMD_RECORD_FREQ,     qr::CMD_RECORD_RANGE,   qr::CMD_RECORD_BW,      qr::CMD_RECORD_PLAYBACK,
        qr::CMD_STORAGE,         qr::CMD_RECORD_DRIVE,   qr::CMD_STORAGE,        qr::CMD_RECORD_AGC,
        qr::CMD_RECORD_PREAMP,   qr::CMD_RECORD_AGC_SPEED, qr::CMD_RECORD_STOP_TYPE, qr::CMD_RECORD_STOP_TIME};
    EXPECT_EQ(ids, expected);
    // Index 4 is CMD_RECORD_FREQ, carrying the frequency as a 32-bit word.
    EXPECT_EQ(PayloadU32(sent[4]), 433'920'000U);
    EXPECT_EQ(sent[5].payload.size(), 2U);
    // The range goes as a 2-byte field; read back as signed, it gives -200.
    EXPECT_EQ(static_cast<std::int16_t>(PayloadU16(sent[5])), -200);
    // Internal storage, drive D:, then the System page's own storage send.
    EXPECT_EQ(PayloadU32(sent[8]), 0U);
    // The drive sent is 3, not the status's RecordDrive of 2. Live() then holds 3, and status pane
    // 5 shows "D:\".
    EXPECT_EQ(PayloadU32(sent[9]), 3U);
    EXPECT_EQ(PayloadU32(sent[10]), 0U);
    // CMD_STORAGE is registered to the System page's handle, so its reply reaches that page.
    EXPECT_EQ(Ctx().CmdWnd[qr::CMD_STORAGE].load(), SystemPage().Handle());
    EXPECT_TRUE(SystemPage().InternalRadio()->isChecked());
    EXPECT_EQ(Live().RecordDrive, 3U);
    EXPECT_EQ(frame->StatusBar()->PaneText(5), QStringLiteral("D:\\"));

    // Without AGC neither the pre-amplifier nor the AGC speed goes out.
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, 0);
    // A fresh Mark, so only the second entry is counted.
    Mark();
    Pane().EnterRecordMode(false);
    const auto ids2 = CommandsSince();
    EXPECT_EQ(std::count(ids2.begin(), ids2.end(), qr::CMD_RECORD_PREAMP), 0);
    EXPECT_EQ(std::count(ids2.begin(), ids2.end(), qr::CMD_RECORD_AGC_SPEED), 0);
}

TEST_F(RecordBarTest, SecondGenerationModeEntrySendsInOrder) {
    StartCapture(9);
    // With Cmd2Base at 1, the frequency, range and IQ-rate ids are their CMD2 bases plus 1.
    Ctx().Cmd2Base = 1;
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, 100'000'000);
    link->SetDevStatusField(&qr::DeviceStatus_t::IQRate, 20'000'000);
    Mark();
    Pane().EnterRecordMode(true);
    // Fifteen commands: second-generation system and AGC ids, no pre-amplifier command, and the
    // shared storage, drive and stop commands.
    const std::vector<std::uint32_t> expected = {
        qr::CMD2_SYSTEM_REF10MHZ, qr::CMD2_SYSTEM_TRIGGER, qr::CMD_RES_BW,          qr::CMD_UPDATE_SPEED,
        qr::CMD2_FREQ + 1,        qr::CMD2_RANGE + 1,      qr::CMD2_IQ_RATE + 1,    qr::CMD2_RECORD_PLAYBACK,
        qr::CMD_STORAGE,          qr::CMD_RECORD_DRIVE,    qr::CMD_STORAGE,         qr::CMD2_RECORD_AGC,
        qr::CMD2_RECORD_AGC_SPEED, qr::CMD_RECORD_STOP_TYPE, qr::CMD_RECORD_STOP_TIME};
    EXPECT_EQ(CommandsSince(), expected);
}

}  // namespace
}  // namespace qrtest
