// The recording scheduler dialog offscreen, with the prompter answering: list editing,
// keys, the log's length, schedule files, the Start checks, an abort on a clock jump and
// closing (kept open by Cancel; while recording: stopped, restored and joined at once).
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "CComboListCtrl.h"
#include "CDialogScheduleDetail.h"
#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "CQuorelExApp.h"
#include "ScheduleDialogFixture.h"
#include "ScheduleTestEntries.h"
#include "ScopedTimeZone.h"
#include "RunRecordScheduler.h"
#include "ShellIds.h"
#include "schedule/CScheduleFile.h"

namespace qrtest {
namespace {

using qrex::IPrompter;
using schedtest::Entry;
using schedtest::Local;

// As ProductCatalog, this value switches the dialogs to second-generation behaviour, which is the
// case where a first-generation schedule file is refused on load.
constexpr std::uint32_t kSecondGeneration = 9;
// The receiver's SystemMode for the LF Normal port. An entry names the same port as rfPort
// kLfNormal - 1, which the entry dialog shows as "LF Normal".
constexpr std::uint32_t kLfNormal = 3;

// Every test here runs in UTC at 12:00 local time, so start hours and clock-line texts come out
// the same on any host.
class ScheduleDialogTest : public ScheduleDialogFixture {
protected:
    void SetUp() override {
        ScheduleDialogFixture::SetUp();
        now = Local(2026, 6, 1, 12, 0, 0);
    }
    // Two one-minute entries, 10 and 20 minutes after now. They follow each other without overlap,
    // so Start accepts them.
    std::vector<qrex::ScheduleEntry_t> TwoEntries(std::uint32_t generation = 0) {
        return {Entry(now + 600, 60, "first", qrex::SCHEDULE_ONE_DAY, generation),
                Entry(now + 1200, 60, "second", qrex::SCHEDULE_ONE_DAY, generation)};
    }
    // A missing cell gives an empty string instead of dereferencing a null item, so comparisons of
    // whole rows still work on short tables.
    QString Cell(int row, int column) const {
        const QTableWidgetItem* item = dialog->List()->item(row, column);
        return item ? item->text() : QString();
    }
    // A member, so the zone is set when the fixture is constructed, before SetUp computes now, and
    // restored only after TearDown.
    schedtest::ScopedTimeZone tz{"UTC"};
    std::time_t now = 0;
};

// The log keeps 101 lines. The 102nd clears it first and then is added, leaving one line that is
// also the selected row 0.
TEST_F(ScheduleDialogTest, TheHundredAndSecondLogLineClearsTheList) {
    ASSERT_NO_FATAL_FAILURE(OpenScheduler(now));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Recording Scheduler"));
    EXPECT_EQ(dialog->List()->columnCount(), 15);
    for (int i = 1; i <= 101; ++i) dialog->OnScheduleLog("line " + std::to_string(i));
    EXPECT_EQ(dialog->Log()->count(), 101);
    dialog->OnScheduleLog("line 102");
    EXPECT_EQ(LogLines(), QStringList{"line 102"});
    EXPECT_EQ(dialog->Log()->currentRow(), 0);
}

// The receiver's record frequency, range in tenths (-205 shown as "-20.5") and bandwidth index 1
// ("24MHz") prefill the Add dialog.
TEST_F(ScheduleDialogTest, AddPrefillsFromTheReceiverAndRemoveRenumbers) {
    ASSERT_NO_FATAL_FAILURE(OpenScheduler(now));
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, 98'500'000);
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordRange, -205);
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordBW, 1);
    QString prefill;
    // OnAdd runs the entry dialog modally and does not return until it closes. A single-shot timer
    // therefore acts from inside its event loop: it reads the prefill, sets the end 90 s after the
    // start, names the entry and presses OK.
    QTimer::singleShot(50, [&] {
        auto* d = qobject_cast<qrex::CDialogScheduleDetail*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        prefill = d->Frequency()->text() + "|" + d->Range()->text() + "|" + d->Bandwidth()->currentText();
        d->EndTime()->setTime(d->StartTime()->time().addSecs(90));
        d->FileName()->setText(QStringLiteral("added"));
        d->OnOK();
    });
    dialog->OnAdd();
    EXPECT_EQ(prefill, QStringLiteral("98500000|-20.5|24MHz"));
    ASSERT_EQ(dialog->Entries().size(), 1U);
    EXPECT_TRUE(dialog->Modified());
    // Column 3 shows the duration of 90 s and column 14 the name.
    EXPECT_EQ(Cell(0, 3), QStringLiteral("90"));
    EXPECT_EQ(Cell(0, 14), QStringLiteral("added"));

    // With nothing selected, Remove only prompts "No Selected". Removing row 1 asks about number
    // 2, the 1-based position, and the rows are then renumbered, so the former third entry "c"
    // shows number 2. Remove All answered No keeps both entries. Answered Yes, it empties the
    // list, and on an empty list it prompts "No Schedule".
    dialog->SetEntries({Entry(now + 600, 60, "a", 0, 0), Entry(now + 1200, 60, "b", 0, 0), Entry(now + 1800, 60, "c", 0, 0)});
    dialog->List()->clearSelection();
    prompter.texts.clear();
    dialog->OnRemove();
    EXPECT_EQ(prompter.texts, QStringList{"No Selected"});
    dialog->List()->selectRow(1);
    prompter.answers = {IPrompter::IDYES};
    dialog->OnRemove();
    EXPECT_EQ(prompter.texts.last(), QStringLiteral("Remove No:2?"));
    ASSERT_EQ(dialog->Entries().size(), 2U);
    EXPECT_EQ(Cell(1, 0), QStringLiteral("2"));
    EXPECT_EQ(Cell(1, 14), QStringLiteral("c"));
    prompter.answers = {IPrompter::IDNO};
    dialog->OnRemoveAll();
    EXPECT_EQ(prompter.texts.last(), QStringLiteral("Remove All?"));
    EXPECT_EQ(dialog->Entries().size(), 2U);
    prompter.answers = {IPrompter::IDYES};
    dialog->OnRemoveAll();
    EXPECT_EQ(dialog->List()->rowCount(), 0);
    dialog->OnRemoveAll();
    EXPECT_EQ(prompter.texts.last(), QStringLiteral("No Schedule"));
}

TEST_F(ScheduleDialogTest, KeysOnTheListRemoveAndEditAndEscapeKeepsTheDialog) {
    ASSERT_NO_FATAL_FAILURE(OpenScheduler(now));
    dialog->SetEntries(TwoEntries());
    dialog->List()->setFocus();
    dialog->List()->selectRow(0);
    // Escape on the list must not close the scheduler.
    QTest::keyClick(dialog->List(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    QString title;
    // Return opens the edit dialog modally for the selected row. The timer records its title,
    // which holds the 1-based row number, and rejects it so the key press returns.
    QTimer::singleShot(50, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            title = w->windowTitle();
            qobject_cast<QDialog*>(w)->reject();
        }
    });
    QTest::keyClick(dialog->List(), Qt::Key_Return);
    BarsFixture::WaitUntil([&] { return !title.isEmpty(); });
    EXPECT_EQ(title, QStringLiteral("Edit Schedule:1"));
    EXPECT_TRUE(dialog->isVisible());
    prompter.answers = {IPrompter::IDNO};
    // Delete asks the same question as Remove. Answered No, both entries stay.
    QTest::keyClick(dialog->List(), Qt::Key_Delete);
    ProcessEvents();
    EXPECT_EQ(prompter.texts.last(), QStringLiteral("Remove No:1?"));
    EXPECT_EQ(dialog->Entries().size(), 2U);
}

TEST_F(ScheduleDialogTest, SchedulesSaveAndLoadBackAndAFailedSaveKeepsThemMarked) {
    ASSERT_NO_FATAL_FAILURE(OpenScheduler(now));
    dialog->SetEntries({Entry(now + 600, 60, "x", 0, 0), Entry(now + 1200, 60, "y", 0, 0), Entry(now + 1800, 60, "z", 0, 0)});
    dialog->List()->selectRow(2);
    prompter.answers = {IPrompter::IDYES};
    // Removing an entry marks the list modified, so the saves below have a change to write.
    dialog->OnRemove();
    ASSERT_TRUE(dialog->Modified());

    // A save into a folder that does not exist fails with a prompt. Modified stays set so the
    // unsaved change is not lost.
    prompter.fileAnswers = {drives.filePath(QStringLiteral("missing/folder/s.qrs"))};
    dialog->OnSave();
    EXPECT_EQ(prompter.texts.last(), QStringLiteral("File Wrtie Error"));
    EXPECT_TRUE(dialog->Modified());

    const QString path = drives.filePath(QStringLiteral("plan"));
    prompter.fileAnswers = {path};
    // ".qrs" is added to a bare path. Two entries remain after the removal, so the file is 1024
    // bytes plus 296 for each entry. The file dialog opened in the schedule folder.
    dialog->OnSave();
    EXPECT_FALSE(dialog->Modified());
    ASSERT_TRUE(QFileInfo::exists(path + ".qrs"));
    EXPECT_EQ(QFileInfo(path + ".qrs").size(), 1024 + 2 * 296);
    EXPECT_TRUE(prompter.dialogs.last().contains(qrex::CDialogSchedule::ScheduleFolder()));

    QStringList saved;
    for (int r = 0; r < 2; ++r) for (int c = 0; c < 15; ++c) saved << Cell(r, c);
    // The list is emptied first, so equal cells after the load can only have come from the file.
    dialog->SetEntries({});
    prompter.fileAnswers = {path + ".qrs"};
    prompter.answers = {IPrompter::IDYES};
    dialog->OnLoad();
    EXPECT_EQ(prompter.texts.last(), QStringLiteral("Load Schedule?"));
    QStringList loaded;
    for (int r = 0; r < 2; ++r) for (int c = 0; c < 15; ++c) loaded << Cell(r, c);
    EXPECT_EQ(loaded, saved);
    EXPECT_EQ(Cell(1, 14), QStringLiteral("y"));
    EXPECT_FALSE(dialog->Modified());

    // A second-generation receiver refuses the file and keeps its list.
    link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, kSecondGeneration);
    // The file was written for a first-generation receiver. With catalog kSecondGeneration the
    // load is refused with both versions named, and the one-entry list in place is kept.
    dialog->SetEntries({Entry(now + 600, 60, "kept")});
    prompter.fileAnswers = {path + ".qrs"};
    prompter.answers = {IPrompter::IDYES};
    dialog->OnLoad();
    EXPECT_EQ(prompter.texts.last(), QStringLiteral("Device : Quorel2.0\nSchedule File : Quorel1.0\n Invalid Ver."));
    EXPECT_EQ(dialog->Entries().size(), 1U);
}

TEST_F(ScheduleDialogTest, ALoadedScheduleMeetsTheEntryChecksAndTheReadyStepSendsNothingOffTheLists) {
    ASSERT_NO_FATAL_FAILURE(OpenScheduler(now));
    const QString path = drives.filePath(QStringLiteral("damaged.qrs"));
    // Writes a file with a valid entry "fine" first and the damaged one second, so the refusal
    // must name s2.
    const auto load = [&](const qrex::ScheduleEntry_t& damaged) {
        ASSERT_EQ(qrex::CScheduleFile::Write(path.toStdString(), 0, {Entry(now + 1200, 60, "fine", 0, 0), damaged}),
                  qrex::ScheduleFileResult::Ok);
        prompter.fileAnswers = {path};
        prompter.answers = {IPrompter::IDYES};
        dialog->OnLoad();
    };
    using Edit = void (*)(qrex::ScheduleEntry_t&);
    const struct Case {
        const char* what;
        Edit edit;
        const char* refusal;
    } refused[] = {
        {"frequency and range out of reach", [](qrex::ScheduleEntry_t& e) { e.frequency = 0xFFFFFFFF, e.range = 3000; },
         "s2 : Frequency : 34000000 ~ 1000000000 Hz"},
        {"range +300 dBm", [](qrex::ScheduleEntry_t& e) { e.range = 3000; }, "s2 : Range : -55.0 ~ 0.0 dBm"},
    };
    for (const Case& c : refused) {
        // A different entry is loaded beforehand, so the empty list afterwards shows that a
        // refused load empties the list rather than keeping the old one.
        dialog->SetEntries({Entry(now + 1800, 60, "earlier", 0, 0)});
        qrex::ScheduleEntry_t damaged = Entry(now + 40, 60, "damaged", 0, 0);
        c.edit(damaged);
        load(damaged);
        EXPECT_EQ(prompter.texts.last(), QString::fromLatin1(c.refusal)) << c.what;
        EXPECT_TRUE(dialog->Entries().empty()) << c.what;
        EXPECT_EQ(dialog->List()->rowCount(), 0) << c.what;
        Mark();
        // With the list empty, Start only prompts "No Schedule". Since() being empty confirms
        // nothing went to the receiver.
        dialog->OnStartStop();
        EXPECT_EQ(prompter.texts.last(), QStringLiteral("No Schedule")) << c.what;
        EXPECT_TRUE(Since().empty()) << c.what;
    }

    // A schedule that reached the list some other way with a value outside the entry
    // dialog's lists: its ready step sends nothing at all.
    qrex::ScheduleEntry_t odd = Entry(now + 40, 60, "odd", 0, 0);
    odd.agcSpeed = 5000;
    // SetEntries puts the out-of-list speed in without the load checks. The entries are numbered
    // by list position, not by time, so "odd" is s2 although it starts first.
    dialog->SetEntries({Entry(now + 1200, 60, "fine", 0, 0), odd});
    ConfirmedStart();
    ASSERT_EQ(dialog->State(), qrex::SCHEDULE_MONITORING) << LogLines().join('\n').toStdString();
    Mark();
    // Within 11 stepped seconds s2's ready step runs. It logs the list fault and skips the
    // settings log line.
    StepSeconds(11);
    ASSERT_TRUE(BarsFixture::WaitUntil([&] {
        return LogLines().contains("[s2 : Recording ready error]-[AGC Speed(ms) : 10 ~ 1000, in steps of 10]");
    })) << LogLines().join('\n').toStdString();
    EXPECT_FALSE(LogLines().contains("[s2 : Recording ready setting]"));
    for (const auto& e : Since()) {
        // Not one setting command or disk rescan may have gone out since Mark: the ready step
        // refuses the whole entry, not just the bad field.
        for (std::uint32_t cmd : {qr::CMD_RECORD_AGC, qr::CMD_RECORD_PREAMP, qr::CMD_RECORD_BW, qr::CMD_RECORD_AGC_SPEED,
                                  qr::CMD_RECORD_FREQ, qr::CMD_RECORD_RANGE, qr::CMD_DISK_RESCAN}) {
            EXPECT_NE(e.cmd, cmd);
        }
    }
}

TEST_F(ScheduleDialogTest, StartChecksThatChangeNothingRunBeforeAnyRemoval) {
    ASSERT_NO_FATAL_FAILURE(OpenScheduler(now));
    dialog->SetEntries({Entry(now + 600, 60, "same", 0, 0), Entry(now + 1200, 60, "same", 0, 0)});
    // The first confirmation lists the file pattern that Start will remove for each entry. The
    // second ends "Again Ok?". Answering No there leaves the dialog idle.
    prompter.answers = {IPrompter::IDYES, IPrompter::IDNO};
    dialog->OnStartStop();
    ASSERT_EQ(prompter.texts.size(), 2);
    EXPECT_EQ(prompter.texts[0], QStringLiteral("\nCaution!!\n\nD:\\QuorelData\\Record\\same_s*.*\n\nD:\\QuorelData\\Record\\"
                                                "same_s*.*\n\nRemoved.\n\nOk?\n"));
    EXPECT_TRUE(prompter.texts[1].endsWith(QStringLiteral("\nAgain Ok?\n")));
    EXPECT_EQ(dialog->State(), qrex::SCHEDULE_IDLE);

    Mark();
    // With both answers Yes, the duplicate-name check stops the start with nothing removed. No
    // CMD_FILE_REMOVE is sent, which shows that the checks run before the removal step.
    ConfirmedStart();
    EXPECT_EQ(LogLines(), QStringList{"[s1 and s2 is the same file name]-[Schedule Stop]"});
    EXPECT_EQ(dialog->State(), qrex::SCHEDULE_IDLE);
    EXPECT_FALSE(dialog->TimerThreadRunning());
    EXPECT_TRUE(SinceWith(qr::CMD_FILE_REMOVE).empty());
}

TEST_F(ScheduleDialogTest, ClockJumpWhileMonitoringAbortsWithItsBox) {
    ASSERT_NO_FATAL_FAILURE(OpenScheduler(now));
    dialog->SetEntries(TwoEntries());
    ConfirmedStart();
    ASSERT_EQ(dialog->State(), qrex::SCHEDULE_MONITORING) << LogLines().join('\n').toStdString();
    // While monitoring, the button reads "Stop" and Add is disabled, so the list cannot change
    // under the timer thread.
    ASSERT_TRUE(BarsFixture::WaitUntil([&] { return dialog->Button(qrex::CDialogSchedule::IDC_START_STOP)->text() == "Stop"; }));
    EXPECT_FALSE(dialog->Button(qrex::CDialogSchedule::IDC_ADD)->isEnabled());
    StepSeconds(2);
    // A 3600 s jump on the driven clock must make the dialog abort: prompt, log line, idle state,
    // joined timer thread and restored buttons. The clock line then reads 13:00:0x, that is 12:00
    // plus 2 stepped seconds plus the jump.
    ASSERT_TRUE(clock->Jump(std::chrono::seconds(3600)));
    ASSERT_TRUE(BarsFixture::WaitUntil([&] { return prompter.texts.contains("System Time changed.\n\n Schedule Stop"); }));
    EXPECT_EQ(dialog->State(), qrex::SCHEDULE_IDLE);
    EXPECT_FALSE(dialog->TimerThreadRunning());
    EXPECT_TRUE(LogLines().contains("System Time changed"));
    EXPECT_EQ(dialog->Button(qrex::CDialogSchedule::IDC_START_STOP)->text(), QStringLiteral("Start"));
    EXPECT_TRUE(dialog->Button(qrex::CDialogSchedule::IDC_ADD)->isEnabled());
    EXPECT_TRUE(dialog->ClockLine()->text().startsWith("Time : 13:00:0"));
}

TEST_F(ScheduleDialogTest, CancelAtSaveScheduleKeepsTheDialogMonitoring) {
    ASSERT_NO_FATAL_FAILURE(OpenScheduler(now));
    // Removing one entry makes the list modified, so closing asks whether to save.
    dialog->SetEntries({Entry(now + 600, 60, "a", 0, 0), Entry(now + 1200, 60, "b", 0, 0), Entry(now + 1800, 60, "c", 0, 0)});
    dialog->List()->selectRow(2);
    prompter.answers = {IPrompter::IDYES};
    dialog->OnRemove();
    ConfirmedStart();
    ASSERT_EQ(dialog->State(), qrex::SCHEDULE_MONITORING) << LogLines().join('\n').toStdString();

    prompter.answers = {IPrompter::IDCANCEL};
    // Cancel at the save question returns false and keeps the dialog open, the schedule monitoring
    // and both threads alive. No closes the dialog and joins both threads.
    EXPECT_FALSE(dialog->OnClose());
    EXPECT_EQ(prompter.texts.last(), QStringLiteral("Save schedule?"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->State(), qrex::SCHEDULE_MONITORING);
    EXPECT_TRUE(dialog->TimerThreadRunning());
    EXPECT_TRUE(dialog->ClockThreadRunning());
    EXPECT_EQ(dialog->Entries().size(), 2U);

    prompter.answers = {IPrompter::IDNO};
    EXPECT_TRUE(dialog->OnClose());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->TimerThreadRunning());
    EXPECT_FALSE(dialog->ClockThreadRunning());
}

TEST_F(ScheduleDialogTest, CloseWhileRecordingStopsRestoresAndJoinsAtOnce) {
    // Set before connecting. The receiver starts in LF Normal at 24 MHz, 10,000,000 IQ rate and
    // range -100. The entry differs in port index, frequency, IQ rate and range, so the recording
    // changes all of them.
    recordIqRate = 1'250'000;
    ASSERT_NO_FATAL_FAILURE(StartConnected(kSecondGeneration));
    Ctx().RecordPlayMode = qr::MODE_CAPTURE;
    Pane().ShowRecordBar();
    link->EditDevStatus([](qr::DeviceStatus_t& s) {
        s.SystemMode = kLfNormal, s.RecordFreq = 24'000'000, s.IQRate = 10'000'000, s.RecordRange = -100;
        s.RecordAGCEnb = 0, s.RecordDrive = 3;
    });
    ASSERT_NO_FATAL_FAILURE(OpenDialogOnly(now));
    qrex::ScheduleEntry_t e = Entry(now + 40, 600, "long");
    e.rfPort = kLfNormal - 1, e.frequency = 20'000'000, e.iqRate = 1'250'000, e.range = -150;
    dialog->SetEntries({e});
    ConfirmedStart();
    ASSERT_EQ(dialog->State(), qrex::SCHEDULE_MONITORING) << LogLines().join('\n').toStdString();
    // The entry starts 40 s after now, so 40 stepped seconds bring the recording.
    StepSeconds(40);
    ASSERT_TRUE(BarsFixture::WaitUntil([&] { return dialog->State() == qrex::SCHEDULE_RECORDING; }));
    EXPECT_TRUE(RecordBar().NameEdit()->isReadOnly());
    // While the schedule records, the record bar's name is read-only and holds the name built for
    // entry s1.
    EXPECT_EQ(RecordBar().m_strRecordName, QStringLiteral("long_s1_record_0"));

    Mark();
    QElapsedTimer t;
    t.start();
    // The entry still has about 600 s to run. Closing must stop it, restore the settings and join
    // both threads within 2 s instead of waiting for the end.
    EXPECT_TRUE(dialog->OnClose());
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(dialog->TimerThreadRunning());
    EXPECT_FALSE(dialog->ClockThreadRunning());
    EXPECT_FALSE(dialog->isVisible());
    const auto ids = CommandsSince();
    const auto stop = std::find(ids.begin(), ids.end(), qr::CMD2_RECORD_STOP);
    ASSERT_NE(stop, ids.end());
    // The settings found at opening follow the stop: frequency, IQ rate, range.
    const std::vector<std::uint32_t> restore(stop + 1, ids.end());
    // Each command only has to appear after the stop, in any order.
    for (std::uint32_t id : {73U, 81U, 77U}) EXPECT_NE(std::find(restore.begin(), restore.end(), id), restore.end()) << id;
    // The receiver ends the recording and is back on the frequency it had when the dialog opened.
    EXPECT_TRUE(BarsFixture::WaitUntil([&] { return sim->Recording() == qrsim::SimRecordKind::None; }));
    EXPECT_EQ(Live().RecordFreq, 24'000'000U);
}

TEST_F(ScheduleDialogTest, FreeSpaceWarningStopsOnlyARecordingAndShowsDiskFull) {
    ASSERT_NO_FATAL_FAILURE(OpenScheduler(now));
    const struct {
        std::uint32_t limit, runState;
        bool stops, text;
    } cases[] = {{152, 2, true, true}, {152, 5, false, true}, {153, 2, true, false}, {153, 5, false, false}};
    for (const auto& c : cases) {
        // The pane is cleared before each case, so its text can only come from this call.
        frame->StatusBar()->SetPaneText(0, QString());
        link->SetDevStatusField(&qr::DeviceStatus_t::RunState, c.runState);
        Mark();
        dialog->OnRecordLimit(c.limit);
        EXPECT_EQ(CommandsSince(), c.stops ? std::vector<std::uint32_t>{qr::CMD_RECORD_STOP} : std::vector<std::uint32_t>{})
            << c.limit << " " << c.runState;
        EXPECT_EQ(frame->StatusBar()->PaneText(0), c.text ? QStringLiteral("Err:Hard Disk FULL") : QString());
    }
}

TEST_F(ScheduleDialogTest, TheFrameOpensTheSchedulerOnlyInPreview) {
    ASSERT_NO_FATAL_FAILURE(StartConnected());
    Ctx().RecordPlayMode = qr::MODE_CAPTURE;
    QAction* command = frame->CommandAction(qrex::ID_RECORD_SCHEDULER);
    ASSERT_NE(command, nullptr);
    // The command is disabled until the app has a scheduler runner. With one set, it is enabled.
    frame->UpdateCommandUI(command);
    EXPECT_FALSE(command->isEnabled());  // nothing to run it yet
    int runs = 0;
    app->m_fnRunRecordScheduler = [&](qrex::CMainFrame&) { ++runs; };
    frame->UpdateCommandUI(command);
    EXPECT_TRUE(command->isEnabled());
    // Outside preview (RunState 2) the frame refuses with a prompt and never calls the runner.
    // With RunState 5 it calls the runner once.
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 2);
    frame->OnRecordingScheduler();
    EXPECT_EQ(prompter.texts.last(), QStringLiteral("Preview mode supported!"));
    EXPECT_EQ(runs, 0);
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 5);
    frame->OnRecordingScheduler();
    EXPECT_EQ(runs, 1);
    // The program's own command: the scheduler runs modally over the frame, on the real
    // clock, and closes from its window.
    QString title, clockLine;
    app->m_fnRunRecordScheduler = [&](qrex::CMainFrame& f) { qrex::RunRecordScheduler(*app, f); };
    // Closed once it is up and its clock has shown the time.
    QTimer poll;
    // The real runner blocks in a modal loop. A repeating timer therefore polls from inside that
    // loop, waits until the clock line shows a time, records the title and the clock line, then
    // closes the dialog so that OnRecordingScheduler returns.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* d = qobject_cast<qrex::CDialogSchedule*>(QApplication::activeModalWidget());
        if (d == nullptr || !d->ClockLine()->text().startsWith(QStringLiteral("Time : "))) return;
        poll.stop();
        title = d->windowTitle();
        clockLine = d->ClockLine()->text();
        d->close();
    });
    poll.start(20);
    frame->OnRecordingScheduler();
    EXPECT_EQ(title, QStringLiteral("Recording Scheduler"));
    EXPECT_TRUE(clockLine.startsWith(QStringLiteral("Time : "))) << clockLine.toStdString();
    // With no runner set, the command shows the same prompt even in preview, and that prompt is
    // the only thing it does.
    app->m_fnRunRecordScheduler = nullptr;
    prompter.texts.clear();
    frame->OnRecordingScheduler();
    EXPECT_EQ(prompter.texts, QStringList{"Preview mode supported!"});
}

}  // namespace
}  // namespace qrtest
