// The replay window on real project files, with maps and dialogs that record what
// the window asks of them, and a replay timer on a clock the test moves.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWheelEvent>

#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestProject.h"
#include "ReplayWindow.h"
#include "TGraphPaintBox.h"

using qsttest::ReplayWindow;

namespace {

constexpr std::uint32_t kRate = 1250000;
constexpr std::uint32_t kCenter = 10000000;

// Five seconds: records 0, 2 and 4 have a fix, record 2 south-west (37.5 S, 127 W).
std::filesystem::path WriteFixture(const qrtest::QrTestDir& dir, int seconds = 5, const std::string& base = "rec") {
    return qrtest::QrWriteTestPair(dir.Path(), base, kRate, kCenter, seconds).project;
}

QString Text(const qst::TMainForm& form, const char* name) { return form.findChild<QLineEdit*>(name)->text(); }
bool Enabled(const qst::TMainForm& form, const char* name) { return form.findChild<QWidget*>(name)->isEnabled(); }

}  // namespace

TEST(ReplayWindow, OpensTheFixtureThroughTheDialog) {
    qrtest::QrTestDir dir("tracer-window");
    ReplayWindow w;
    qst::TMainForm& f = *w.form;
    EXPECT_EQ(f.windowTitle().left(25), "Quorel Signal Tracer ver ");
    for (const char* name : {"PlayBtn", "PauseBtn", "StopBtn", "DataPositionEdit", "TrackBar", "CleanBtn", "SaveToCSVBtn"})
        EXPECT_FALSE(Enabled(f, name)) << name;

    ASSERT_TRUE(w.Open(WriteFixture(dir)));
    ASSERT_EQ(w.prompter.dialogs.size(), 1);
    EXPECT_TRUE(w.prompter.dialogs[0].startsWith("open|Open|"));
    EXPECT_TRUE(w.prompter.dialogs[0].endsWith("|Quorel project files (*.qpj);;All formats (*.*)"));
    EXPECT_EQ(Text(f, "VersionEdit"), "1");
    EXPECT_EQ(Text(f, "IQFileNameEdit"), "rec.iqq");
    EXPECT_EQ(Text(f, "IQRateEdit"), "1.25MHz");
    EXPECT_EQ(Text(f, "CenterFreqEdit"), "10.00MHz");
    EXPECT_TRUE(f.findChild<QCheckBox*>("TrackingCheckBox")->isChecked());
    EXPECT_TRUE(f.findChild<QCheckBox*>("AGCCheckBox")->isChecked());
    for (const char* name : {"PlayBtn", "PauseBtn", "StopBtn", "DataPositionEdit", "TrackBar", "SaveToCSVBtn"})
        EXPECT_TRUE(Enabled(f, name)) << name;
    EXPECT_EQ(f.TrackBar()->maximum(), 4);
    EXPECT_EQ(f.findChild<QSpinBox*>("DataPositionEdit")->maximum(), 5);
    EXPECT_EQ(f.LastHint(), "File load succeeded.");

    // Record 0 has a fix.
    EXPECT_EQ(Text(f, "DataTimeEdit"), "1");
    EXPECT_EQ(Text(f, "DataGainEdit"), "12.50 dB");
    EXPECT_EQ(Text(f, "DataPowerEdit"), "-40.25 dB");
    EXPECT_EQ(Text(f, "DataDateTimeEdit"), "2024/06/15, 10:00:01.000");
    EXPECT_EQ(Text(f, "DataLatitudeEdit"), "37.5000000N");
    EXPECT_EQ(Text(f, "DataLongitudeEdit"), "127.0000000E");
    EXPECT_EQ(Text(f, "DataSpeedEdit"), "36.120 km/h");
    EXPECT_TRUE(f.findChild<QCheckBox*>("DataAvailableCheckBox")->isChecked());

    // Record 1 has none: its GPS fields empty.
    f.findChild<QSpinBox*>("DataPositionEdit")->setValue(2);
    EXPECT_EQ(f.TrackBar()->value(), 1);
    EXPECT_EQ(Text(f, "DataTimeEdit"), "2");
    EXPECT_EQ(Text(f, "DataLatitudeEdit"), "");
    EXPECT_EQ(Text(f, "DataDateTimeEdit"), "");
    EXPECT_FALSE(f.findChild<QCheckBox*>("DataAvailableCheckBox")->isChecked());
}

TEST(ReplayWindow, AFailedSecondLoadKeepsTheFirstFile) {
    qrtest::QrTestDir dir("tracer-window");
    ReplayWindow w;
    const auto first = WriteFixture(dir);
    ASSERT_TRUE(w.Open(first));
    const auto bad = dir / "bad.qpj";
    qrtest::QrWriteFileBytes(bad, "$GAIN,1,POWER,2,TIME,1\r\n");
    EXPECT_FALSE(w.Open(bad));
    EXPECT_EQ(w.form->LastHint(), "File load failed.");
    EXPECT_EQ(Text(*w.form, "FileNameEdit").toStdString(), first.string());
    EXPECT_EQ(Text(*w.form, "CenterFreqEdit"), "10.00MHz");
    EXPECT_EQ(w.form->QPJ().GetDataCount(), 5);
    // A cancelled dialog changes nothing either.
    w.form->OpenBtnClick();
    EXPECT_EQ(w.form->QPJ().FileName(), first);
}

TEST(ReplayWindow, AFileWithoutRecordsLoadsButCannotReplay) {
    qrtest::QrTestDir dir("tracer-window");
    ReplayWindow w;
    ASSERT_TRUE(w.Open(WriteFixture(dir)));
    ASSERT_EQ(w.satellite->MarkerCount(), 1);
    w.road->calls.clear();
    ASSERT_TRUE(w.Open(WriteFixture(dir, 0, "empty")));
    EXPECT_EQ(w.satellite->MarkerCount(), 0);  // no moving marker of the first file
    EXPECT_EQ(Text(*w.form, "DataPowerEdit"), "");  // nothing left of the first file
    for (const char* name : {"PlayBtn", "PauseBtn", "StopBtn", "DataPositionEdit", "TrackBar"})
        EXPECT_FALSE(Enabled(*w.form, name)) << name;
    EXPECT_EQ(w.form->TrackBar()->maximum(), 0);
    // Nothing reaches for a record: no dragging, no marker, no map call.
    w.form->GraphPaintBoxMouseMove(100, Qt::LeftButton);
    EXPECT_EQ(w.form->WantedProgress(), -1);
    w.form->WebGMaps1MarkerClick("1");
    w.form->UpdateQPJDataInfo();
    EXPECT_TRUE(w.road->Calls("add").isEmpty());
    EXPECT_EQ(Text(*w.form, "DataTimeEdit"), "");
}

// A recording cut inside its last record: the earlier seconds replay, and the log
// window tells that the last record was cut and how many records were read.
TEST(ReplayWindow, AFileCutInItsLastRecordLoadsAndTheLogSaysSo) {
    qrtest::QrTestDir dir("tracer-window");
    ReplayWindow w;
    const auto file = WriteFixture(dir);
    const std::string whole = qrtest::QrReadFileBytes(file);
    qrtest::QrWriteFileBytes(file, whole.substr(0, whole.size() - 20));  // inside the last GPS line
    ASSERT_TRUE(w.Open(file));
    EXPECT_EQ(w.form->LastHint(), "File load succeeded.");
    EXPECT_EQ(w.form->TrackBar()->maximum(), 3);
    w.logForm.Queue().LogTimerTimer();
    EXPECT_TRUE(w.logForm.LogMemo()->toPlainText().contains(
        "QPJ Logger : Lines 10 and 11: the last record is cut short at the end of the file; 4 records read."))
        << w.logForm.LogMemo()->toPlainText().toStdString();
}

TEST(ReplayWindow, LogButtonShowsTheLogWindowAndStepsAside) {
    ReplayWindow w;
    EXPECT_TRUE(w.form->LogAction()->isVisible());
    w.form->LogAction()->trigger();
    EXPECT_TRUE(w.logForm.isVisible());
    EXPECT_FALSE(w.form->LogAction()->isVisible());
    w.logForm.hide();
    EXPECT_TRUE(w.form->LogAction()->isVisible());
    // With the log window shown, lines go there instead of a hint.
    w.form->LogAction()->trigger();
    w.form->Log("only in the log", true);
    EXPECT_NE(w.form->LastHint(), "only in the log");
    w.logForm.Queue().LogTimerTimer();
    EXPECT_TRUE(w.logForm.LogMemo()->toPlainText().endsWith("only in the log"));
}

TEST(ReplayWindow, SavesTheCoreCsvThroughTheDialog) {
    qrtest::QrTestDir dir("tracer-window");
    ReplayWindow w;
    ASSERT_TRUE(w.Open(WriteFixture(dir)));
    const auto csv = dir / "out";  // the dialog's default extension is added
    w.prompter.fileAnswers.push_back(QString::fromStdString(csv.string()));
    w.form->SaveToCSVBtnClick();
    ASSERT_EQ(w.prompter.dialogs.size(), 2);
    // Before any save it proposes the loaded file's name beside the loaded file.
    EXPECT_EQ(w.prompter.dialogs[1], QStringLiteral("save|Save to CSV|%1|CSV Files (*.csv);;All formats (*.*)")
                                         .arg(QString::fromStdString((dir / "rec.csv").string())));
    EXPECT_EQ(w.form->LastHint(), "File save succeeded.");
    EXPECT_EQ(qrtest::QrReadFileBytes(dir / "out.csv"), w.form->QPJ().CsvText());
    // The next save starts where this one went, even after a file from elsewhere is opened.
    qrtest::QrTestDir other("tracer-window-other");
    std::filesystem::create_directory(dir / "csv");
    w.prompter.fileAnswers.push_back(QString::fromStdString((dir / "csv" / "first.csv").string()));
    w.form->SaveToCSVBtnClick();
    ASSERT_TRUE(w.Open(WriteFixture(other, 5, "late")));
    w.form->SaveToCSVBtnClick();
    EXPECT_EQ(w.prompter.dialogs.last(), QStringLiteral("save|Save to CSV|%1|CSV Files (*.csv);;All formats (*.*)")
                                             .arg(QString::fromStdString((dir / "csv" / "late.csv").string())));

    // A folder in the way: the save fails and says so.
    std::filesystem::create_directory(dir / "taken.csv");
    w.prompter.fileAnswers.push_back(QString::fromStdString((dir / "taken.csv").string()));
    w.form->SaveToCSVBtnClick();
    EXPECT_EQ(w.form->LastHint(), "File save failed.");
}

TEST(ReplayWindow, OpenStartsAtHomeThenBesideTheLastFileOpened) {
    qrtest::QrTestDir dir("tracer-window");
    ReplayWindow w;
    // No example folder beside the test program: the user's home, not the program's folder.
    EXPECT_EQ(w.form->PathExample(), QDir::homePath() + '/');
    ASSERT_TRUE(w.Open(WriteFixture(dir)));
    EXPECT_EQ(w.prompter.dialogs[0].section('|', 2, 2), QDir::homePath() + '/');
    w.prompter.fileAnswers.push_back(QString());  // cancelled
    w.form->OpenBtnClick();
    EXPECT_EQ(w.prompter.dialogs[1].section('|', 2, 2), QString::fromStdString(dir.Path().string()));
}

TEST(ReplayWindow, SpeedBoxSetsTheReplayInterval) {
    ReplayWindow w;
    EXPECT_EQ(w.form->PlayTimer().Interval(), 1000);
    QDoubleSpinBox* box = w.form->PlaySpeedEditBox();
    const std::pair<double, int> cases[] = {{16, 62}, {20, 50}, {30, 50}, {0.1, 10000}, {0.05, 10000}, {1, 1000}};
    for (const auto& [speed, interval] : cases) {
        box->setValue(speed);
        EXPECT_EQ(w.form->PlayTimer().Interval(), interval) << speed;
    }
}

// Typed speeds are limited, not refused: digits and the point always go in, a value
// above 20 is 20 at once (the box shows it while the user types, and the replay never
// runs faster), one below 0.1 becomes 0.1 when the edit ends; letters and signs stay
// out. Typed into the real box, key by key.
TEST(ReplayWindow, TypedSpeedsAreLimitedToTheBoxsRange) {
    ReplayWindow w;
    w.form->show();
    w.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
    QDoubleSpinBox* box = w.form->PlaySpeedEditBox();
    QWidget* elsewhere = w.form->findChild<QLineEdit*>("FileNameEdit");
    struct Row {
        const char* typed;
        Qt::Key end;        // how the edit ends; Qt::Key_unknown: the focus moves away
        QString shown;      // the box's text before the edit ends
        int intervalTyping; // the replay interval before the edit ends
        QString ended;      // the text after it
        double value;
        int interval;
    } rows[] = {
        {"30", Qt::Key_Return, "20.0", 50, "20.0", 20.0, 50},
        {"30", Qt::Key_unknown, "20.0", 50, "20.0", 20.0, 50},
        {"200", Qt::Key_Return, "20.0", 50, "20.0", 20.0, 50},
        {"25.7", Qt::Key_unknown, "20.0", 50, "20.0", 20.0, 50},
        {"0.01", Qt::Key_Return, "0.01", 1000, "0.1", 0.1, 10000},
        {"0.01", Qt::Key_Escape, "0.01", 1000, "0.1", 0.1, 10000},
        {"0", Qt::Key_unknown, "0", 1000, "0.1", 0.1, 10000},
        {"2.5", Qt::Key_Return, "2.5", 400, "2.5", 2.5, 400},
        {"abc", Qt::Key_Return, "1.0", 1000, "1.0", 1.0, 1000},
        {"-5", Qt::Key_Return, "5", 200, "5.0", 5.0, 200},
        {"+1.2.3", Qt::Key_Return, "1.23", 833, "1.2", 1.2, 833},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.typed) + " ended by " + std::to_string(row.end));
        box->setValue(1.0);
        QTest::mouseClick(box, Qt::LeftButton);
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, row.typed);
        EXPECT_EQ(box->cleanText(), row.shown);
        EXPECT_EQ(w.form->PlayTimer().Interval(), row.intervalTyping);
        if (row.end == Qt::Key_unknown)
            QTest::mouseClick(elsewhere, Qt::LeftButton);
        else
            QTest::keyClick(box, row.end);
        EXPECT_EQ(box->cleanText(), row.ended);
        EXPECT_DOUBLE_EQ(box->value(), row.value);
        EXPECT_EQ(w.form->PlayTimer().Interval(), row.interval);
    }
}

TEST(ReplayWindow, WheelOverTheWindowStepsTheFocusedSpeedBox) {
    qrtest::QrTestDir dir("tracer-window");
    ReplayWindow w;
    ASSERT_TRUE(w.Open(WriteFixture(dir)));
    w.form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
    QDoubleSpinBox* box = w.form->PlaySpeedEditBox();
    QWidget* chart = w.form->GraphPaintBox();
    QSlider* track = w.form->TrackBar();
    QLineEdit* fileName = w.form->findChild<QLineEdit*>("FileNameEdit");
    const auto wheel = [](QWidget* widget, int delta) {
        const QPoint at = widget->rect().center();
        QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &event);
    };

    // Without the focus the box is not stepped, not even under the pointer.
    fileName->setFocus();
    wheel(chart, 120);
    wheel(box, 120);
    EXPECT_DOUBLE_EQ(box->value(), 1.0);

    // With it, any wheel over the window steps it, one step per event; nothing else moves.
    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(box->hasFocus());
    wheel(chart, 120);
    EXPECT_DOUBLE_EQ(box->value(), 1.1);
    EXPECT_EQ(w.form->PlayTimer().Interval(), 909);
    wheel(track, -120);
    wheel(track, -15);  // a small step of a fine wheel is still one step
    EXPECT_DOUBLE_EQ(box->value(), 0.9);
    EXPECT_EQ(track->value(), 0);
    wheel(box, 120);
    EXPECT_DOUBLE_EQ(box->value(), 1.0);
    box->setValue(20);
    wheel(fileName, 120);
    EXPECT_DOUBLE_EQ(box->value(), 20.0);  // the box keeps its limits

    // A wheel over another window is not the replay window's.
    box->setValue(1);
    w.logForm.show();
    box->setFocus();
    wheel(w.logForm.LogMemo(), 120);
    EXPECT_DOUBLE_EQ(box->value(), 1.0);
}

TEST(ReplayWindow, ReplaysToTheEndWithAndWithoutLoop) {
    qrtest::QrTestDir dir("tracer-window");
    ReplayWindow w;
    ASSERT_TRUE(w.Open(WriteFixture(dir)));
    w.form->LoopCheckBox()->setChecked(true);
    w.form->PlayButton()->click();
    EXPECT_TRUE(w.form->Playing());
    for (int p = 1; p <= 4; ++p) w.TickTo(p);
    EXPECT_EQ(w.road->Calls("add").size(), 3);  // records 0, 2 and 4
    const int clearsBefore = w.road->Calls("clear").size();
    w.TickTo(0);
    EXPECT_EQ(w.road->Calls("clear").size(), clearsBefore + 1);
    EXPECT_TRUE(w.form->Playing());
    EXPECT_EQ(w.road->calls.mid(w.road->calls.lastIndexOf("clear") + 1).first(), "add|1|37.5000|127.0000");
    EXPECT_EQ(std::count(w.form->MarkerAdded().begin(), w.form->MarkerAdded().end(), true), 1);

    w.form->LoopCheckBox()->setChecked(false);
    for (int p = 1; p <= 4; ++p) w.TickTo(p);
    w.TickTo(0);
    EXPECT_FALSE(w.form->Playing());
    EXPECT_TRUE(w.form->findChild<QAbstractButton*>("StopBtn")->isChecked());
    EXPECT_EQ(w.form->LastHint(), "Stopped.");
}

TEST(ReplayWindow, FeedsBothMapsAndFollowsMarkerClicks) {
    qrtest::QrTestDir dir("tracer-window");
    ReplayWindow w;
    ASSERT_TRUE(w.form->WebGMapsLaunched());
    ASSERT_TRUE(w.Open(WriteFixture(dir)));
    for (int p = 1; p <= 4; ++p) w.form->TrackBar()->setValue(p);
    w.form->TrackBar()->setValue(0);  // a second visit adds nothing
    // One marker per record with a fix, titled p + 1; the west fix west of 0.
    EXPECT_EQ(w.road->Calls("add"),
              QStringList({"add|1|37.5000|127.0000", "add|3|-37.5000|-127.0000", "add|5|37.5000|127.0000"}));
    EXPECT_EQ(w.road->Calls("pan").size(), 4);
    // The satellite map: one marker added, then moved.
    EXPECT_EQ(w.satellite->Calls("add"), QStringList({"add|1|37.5000|127.0000"}));
    EXPECT_EQ(w.satellite->Calls("move"),
              QStringList({"move|-37.5000|-127.0000", "move|37.5000|127.0000", "move|37.5000|127.0000"}));
    EXPECT_EQ(w.satellite->Calls("pan").last(), "pan|37.5000|127.0000");

    w.form->PlayButton()->click();
    w.road->OnMarkerClick("5");
    EXPECT_EQ(w.form->TrackBar()->value(), 4);
    EXPECT_FALSE(w.form->Playing());  // a click pauses
    w.road->OnMarkerClick("abc");
    w.road->OnMarkerClick("0");
    EXPECT_EQ(w.form->TrackBar()->value(), 4);

    w.form->MonitoringTimerTimer();
    EXPECT_TRUE(Enabled(*w.form, "CleanBtn"));
    w.form->findChild<QAbstractButton*>("CleanBtn")->click();
    EXPECT_EQ(w.road->calls.last(), "clear");
    w.form->MonitoringTimerTimer();
    EXPECT_FALSE(Enabled(*w.form, "CleanBtn"));
}

TEST(ReplayWindow, ChartDragMovesThroughTheMonitor) {
    qrtest::QrTestDir dir("tracer-window");
    ReplayWindow w;
    ASSERT_TRUE(w.Open(WriteFixture(dir)));
    const int width = w.form->GraphPaintBox()->width();
    ASSERT_GT(width, 120);
    w.form->GraphPaintBoxMouseMove(width - 60, Qt::LeftButton);
    EXPECT_EQ(w.form->WantedProgress(), 4);
    EXPECT_EQ(w.form->TrackBar()->value(), 0);  // applied by the monitor, not at once
    w.form->MonitoringTimerTimer();
    EXPECT_EQ(w.form->TrackBar()->value(), 4);
    EXPECT_EQ(w.form->WantedProgress(), -1);
    w.form->GraphPaintBoxMouseMove(60, Qt::RightButton);
    EXPECT_EQ(w.form->WantedProgress(), -1);
    w.form->GraphPaintBoxMouseMove(60, Qt::LeftButton);
    w.form->MonitoringTimerTimer();
    EXPECT_EQ(w.form->TrackBar()->value(), 0);
}

TEST(ReplayWindow, MapsThatFailToLoadAreRetriedQuietly) {
    ReplayWindow w(false);
    EXPECT_FALSE(w.form->WebGMapsLaunched());
    EXPECT_EQ(w.prompter.texts, QStringList({"Google map connection is failed."}));
    w.road->launchOk = w.satellite->launchOk = true;
    w.form->SlowTimerTimer();
    EXPECT_TRUE(w.form->WebGMapsLaunched());
    EXPECT_EQ(w.prompter.texts.size(), 1);  // the retry logs instead
    EXPECT_EQ(w.form->LastHint(), "Google map is connected.");
    w.road->OnError("boom");
    EXPECT_FALSE(w.form->WebGMapsLaunched());
    EXPECT_EQ(w.form->LastHint(), "Google map error...");
}

TEST(ReplayWindow, ClosingMidReplayEndsTheTimerAtOnce) {
    qrtest::QrTestDir dir("tracer-window");
    ReplayWindow w;
    ASSERT_TRUE(w.Open(WriteFixture(dir)));
    w.form->PlaySpeedEditBox()->setValue(20);
    w.form->PlayButton()->click();
    w.TickTo(1);
    ASSERT_NE(w.form->PlayTimer().Thread(), nullptr);
    w.form->close();
    EXPECT_FALSE(w.form->Playing());
    EXPECT_FALSE(w.form->PlayTimer().Enabled());
    EXPECT_EQ(w.form->PlayTimer().Thread(), nullptr);
}
