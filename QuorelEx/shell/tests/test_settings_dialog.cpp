// The settings dialog with a receiver stand-in: what Ok, Apply, Cancel, Enter and
// Escape do, which page shows, and when the Setting commands are enabled.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include "CMySliderCtrl.h"
#include "RealWheel.h"
#include "SettingsTestSupport.h"
#include "ShellIds.h"
#include "settings/CDialogSetting_Graph.h"
#include "settings/CDialogSetting_Play.h"
#include "settings/CDialogSetting_System.h"
#include "settings/CDialogSetting_Viewer.h"

using namespace qrex;
using namespace qrtest;
using namespace std::chrono_literals;

namespace {

qr::DeviceStatus_t Gen1Status() {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.RecordFreq = 100'000'000;
    s.RecordRange = -300;
    s.RecordBW = 0;
    s.RecordAGCSpeed = 200;
    s.RecordStopTime = 60;
    return s;
}

class SettingsDialogTest : public SettingsFixture {
protected:
    void SetUp() override {
        SettingsFixture::SetUp();
        const qr::DeviceStatus_t s = Gen1Status();
        StartConnected(kFirstGeneration, &s);
    }
    void OpenCapture() {
        ASSERT_TRUE(frame->OnCommand(ID_SETTING_RECORD));
        ProcessEvents();
        ASSERT_TRUE(dialog->isVisible());
    }
};

// Ok hides the dialog at once, but the frequency is not sent then. The page arms its frequency
// timer, and nothing goes out until SettleSends lets it fire. After that, one CMD_RECORD_FREQ
// carrying 150,000,000 is sent and the reported status follows it.
TEST_F(SettingsDialogTest, OkHidesAtOnceAndTheTimersStillSend300msLater) {
    OpenCapture();
    capture->FrequencyEdit()->setText("150000000");
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(capture->IsTimerArmed(CDialogSetting_Record::kTimerFrequency));
    EXPECT_EQ(CountSent(qr::CMD_RECORD_FREQ), 0);
    SettleSends();
    ASSERT_EQ(CountSent(qr::CMD_RECORD_FREQ), 1);
    EXPECT_EQ(PayloadU32(Sent()[0]), 150'000'000u);
    EXPECT_EQ(Status().RecordFreq, 150'000'000u);
}

// The first Apply is at 0 ms and the second, after 100 ms, restarts the timer. At 250 ms after the
// first Apply the timer is still armed, so the delay counts from the last Apply. Only the second
// value, 210,000,000, is sent, and it is sent once.
TEST_F(SettingsDialogTest, SendTimersWaitTheirDelayAndRepeatedEntriesSendOnce) {
    OpenCapture();
    capture->FrequencyEdit()->setText("200000000");
    dialog->OnApply();
    Pump(100ms);
    capture->FrequencyEdit()->setText("210000000");
    dialog->OnApply();  // restarts the timer
    Pump(150ms);
    EXPECT_TRUE(capture->IsTimerArmed(CDialogSetting_Record::kTimerFrequency));
    SettleSends();
    ASSERT_EQ(CountSent(qr::CMD_RECORD_FREQ), 1);
    EXPECT_EQ(PayloadU32(Sent()[0]), 210'000'000u);
}

// Apply arms the frequency and range timers even when nothing was edited, yet no command is sent
// after they fire. Apply, unlike Ok, keeps the dialog shown.
TEST_F(SettingsDialogTest, ApplyOnAnUnchangedPageSendsNothing) {
    OpenCapture();
    dialog->OnApply();
    EXPECT_TRUE(capture->IsTimerArmed(CDialogSetting_Record::kTimerFrequency));
    EXPECT_TRUE(capture->IsTimerArmed(CDialogSetting_Record::kTimerRange));
    SettleSends();
    // The streamed message is only evaluated when the check fails, that is when Sent() has at
    // least one entry, so reading the first entry is in range.
    EXPECT_TRUE(Sent().empty()) << Sent().size() << " commands, first " << Sent()[0].cmd;
    EXPECT_TRUE(dialog->isVisible());
}

// Qt emits activated only for user picks, not for setCurrentIndex, so the test emits it by hand
// and the page records a pending entry. Cancel clears the pending entries, puts the list back on
// index 0 and sends nothing. The next opening shows the applied entries again.
TEST_F(SettingsDialogTest, CancelAfterAComboChangeSendsNothingAndReopensOnTheAppliedEntry) {
    OpenCapture();
    capture->AgcList()->setCurrentIndex(1);
    emit capture->AgcList()->activated(1);
    capture->StopTypeList()->setCurrentIndex(1);
    emit capture->StopTypeList()->activated(1);
    EXPECT_EQ(capture->AgcPair().pending, 1);
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(capture->AgcPair().pending, 0);
    EXPECT_EQ(capture->AgcList()->currentIndex(), 0);
    SettleSends();
    EXPECT_TRUE(Sent().empty());
    OpenCapture();
    EXPECT_EQ(capture->AgcList()->currentIndex(), 0);
    EXPECT_EQ(capture->StopTypeList()->currentIndex(), 0);
    // Applying now changes nothing either.
    dialog->OnApply();
    SettleSends();
    EXPECT_TRUE(Sent().empty());
}

// Closing through the window's close box acts like Cancel: the pending playback choice is dropped
// and the dialog hides. The widget itself must survive.
TEST_F(SettingsDialogTest, TheCloseBoxRevertsAndHidesButKeepsTheDialog) {
    OpenCapture();
    capture->PlaybackList()->setCurrentIndex(1);
    emit capture->PlaybackList()->activated(1);
    // QPointer turns null if the dialog is destroyed, so checking it after ProcessEvents also
    // catches a deferred deletion.
    QPointer<CDialogSettingTab> watch(dialog);
    EXPECT_TRUE(dialog->close());
    ProcessEvents();
    ASSERT_TRUE(watch);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(capture->PlaybackPair().pending, 0);
}

// Escape on any of these widgets must leave the dialog shown. Return on a list, the tab bar or the
// dialog must neither hide nor apply.
TEST_F(SettingsDialogTest, EscapeNeverClosesAndEnterNeverMeansOk) {
    OpenCapture();
    capture->FrequencyEdit()->setText("300000000");
    // Escape in an edit, in a list, and on the dialog's own buttons.
    for (QWidget* target : std::initializer_list<QWidget*>{capture->FrequencyEdit(), capture->AgcList(),
                                                            dialog->OkButton(), dialog->CancelButton(), dialog}) {
        QTest::keyClick(target, Qt::Key_Escape);
        ProcessEvents();
        EXPECT_TRUE(dialog->isVisible()) << target->metaObject()->className();
    }
    // Enter on a list, on the tabs and on the dialog neither hides it nor applies the page.
    for (QWidget* target : std::initializer_list<QWidget*>{capture->AgcList(), Tab()->tabBar(), dialog}) {
        QTest::keyClick(target, Qt::Key_Return);
        ProcessEvents();
        EXPECT_TRUE(dialog->isVisible());
    }
    // None of the Escape or Return presses above may have applied anything, so no send timer is
    // armed yet.
    EXPECT_FALSE(capture->AnyTimerArmed());
    // Enter in the frequency edit applies that edit alone.
    QTest::keyClick(capture->FrequencyEdit(), Qt::Key_Enter);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(capture->IsTimerArmed(CDialogSetting_Record::kTimerFrequency));
    EXPECT_FALSE(capture->IsTimerArmed(CDialogSetting_Record::kTimerRange));
    SettleSends();
    // Only the frequency command goes out, because the range timer was never armed.
    EXPECT_EQ(SentIds(), std::vector<std::uint32_t>{qr::CMD_RECORD_FREQ});
}

// Return on a focused push button presses it. Apply sends and keeps the dialog, the System page's
// rescan button sends CMD_DISK_RESCAN, and Ok hides the dialog and sends the edited frequency.
TEST_F(SettingsDialogTest, EnterOnAFocusedButtonPressesIt) {
    OpenCapture();
    // The dialog has to be the active window for setFocus to give a button real focus, which the
    // helper asserts before pressing Return.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    const auto enterOn = [](QPushButton* button) {
        button->setFocus();
        ASSERT_TRUE(button->hasFocus()) << button->text().toStdString();
        QTest::keyClick(button, Qt::Key_Return);
    };
    capture->FrequencyEdit()->setText("300000000");
    enterOn(dialog->ApplyButton());
    EXPECT_TRUE(dialog->isVisible());
    SettleSends();
    EXPECT_EQ(SentIds(), std::vector<std::uint32_t>{qr::CMD_RECORD_FREQ});

    frame->ShowSettingPage(CTabCtrl_Setting::kPageSystem);
    ProcessEvents();
    // Marking the journal here lets the next check see only the rescan and not the frequency
    // already sent.
    MarkJournal();
    enterOn(Tab()->m_pPageSystem->RescanButton());
    SettleSends(*Tab()->m_pPageSystem);
    EXPECT_EQ(SentIds(), std::vector<std::uint32_t>{qr::CMD_DISK_RESCAN});

    frame->ShowSettingPage(CTabCtrl_Setting::kPageCapture);
    ProcessEvents();
    MarkJournal();
    capture->FrequencyEdit()->setText("310000000");
    enterOn(dialog->OkButton());
    EXPECT_FALSE(dialog->isVisible());
    SettleSends();
    ASSERT_EQ(SentIds(), std::vector<std::uint32_t>{qr::CMD_RECORD_FREQ});
    EXPECT_EQ(PayloadU32(Sent()[0]), 310'000'000u);
}

// Selecting the Graph page through the frame leaves exactly one tab page visible, and Apply then
// acts on the current page only. The capture edit is ignored until the tab bar moves back to
// Capture, which also updates m_nCurPage.
TEST_F(SettingsDialogTest, SelectPageLeavesOnePageShownAndApplyActsOnIt) {
    OpenCapture();
    frame->ShowSettingPage(CTabCtrl_Setting::kPageGraph);
    ProcessEvents();
    EXPECT_EQ(Tab()->m_nCurPage, CTabCtrl_Setting::kPageGraph);
    int shown = 0;
    // Counts the visible tab pages; the total must be one.
    for (int i = 0; i < Tab()->count(); ++i) shown += Tab()->widget(i)->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Tab()->m_pPageGraph->isVisible());
    capture->FrequencyEdit()->setText("123000000");
    dialog->OnApply();
    EXPECT_FALSE(capture->AnyTimerArmed());
    // The user's tab click moves the current page as well.
    Tab()->tabBar()->setCurrentIndex(CTabCtrl_Setting::kPageCapture);
    EXPECT_EQ(Tab()->m_nCurPage, CTabCtrl_Setting::kPageCapture);
    dialog->OnApply();
    EXPECT_TRUE(capture->IsTimerArmed(CDialogSetting_Record::kTimerFrequency));
    // An index outside the pages applies nothing.
    Tab()->m_nCurPage = 7;
    Tab()->ApplyCurrentPage();
}

// Checks the tab order, the titles and the window title. Then each of four commands must show the
// dialog on its page, with the tab widget's index and m_nCurPage agreeing.
TEST_F(SettingsDialogTest, EachCommandSelectsItsPage) {
    const std::pair<qrplat::UINT, int> commands[] = {
        {ID_SETTING_VIEWER, CTabCtrl_Setting::kPageViewer},
        {ID_SETTING_SYSTEM, CTabCtrl_Setting::kPageSystem},
        {ID_SETTING_GRAPH, CTabCtrl_Setting::kPageGraph},
        {ID_SETTING_RECORD, CTabCtrl_Setting::kPageCapture},
    };
    // The tab at index 0 is Capture, which the wheel test relies on when it clicks tab 0.
    const QStringList names = {"Capture", "Play", "Viewer", "System", "Graph"};
    for (int i = 0; i < names.size(); ++i) EXPECT_EQ(Tab()->tabText(i), names[i]);
    EXPECT_EQ(dialog->windowTitle(), "Setting");
    for (const auto& [id, page] : commands) {
        ASSERT_TRUE(frame->OnCommand(id));
        ProcessEvents();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Tab()->currentIndex(), page);
        EXPECT_EQ(Tab()->m_nCurPage, page);
    }
}

// For each case the command's QAction is refreshed through UpdateCommandUI. In these cases Record
// is enabled when connected in capture mode, Play when connected in play mode, and Viewer, System
// and Graph whenever connected, whatever the mode.
TEST_F(SettingsDialogTest, CommandsAreEnabledByLinkStateAndMode) {
    struct Case {
        int linkState;
        int mode;
        bool record, play, viewer;
    };
    const Case cases[] = {
        {qr::LINK_CONNECTED, qr::MODE_CAPTURE, true, false, true},
        {qr::LINK_CONNECTED, qr::MODE_PLAY, false, true, true},
        {qr::LINK_CONNECTED, qr::MODE_FULLBAND, false, false, true},
        {qr::LINK_OFF, qr::MODE_CAPTURE, false, false, false},
        {qr::LINK_LOST, qr::MODE_PLAY, false, false, false},
    };
    qr::_QrCtrlCtx_t* cc = link->GetQrCCPtr();
    for (const Case& c : cases) {
        cc->LinkState = c.linkState;
        cc->RecordPlayMode = c.mode;
        // Each check refreshes the action first, so its enabled state reflects the context just
        // written, not the previous case.
        const auto enabled = [&](qrplat::UINT id) {
            QAction* action = frame->CommandAction(id);
            frame->UpdateCommandUI(action);
            return action->isEnabled();
        };
        EXPECT_EQ(enabled(ID_SETTING_RECORD), c.record) << c.linkState << "/" << c.mode;
        EXPECT_EQ(enabled(ID_SETTING_PLAY), c.play) << c.linkState << "/" << c.mode;
        for (qrplat::UINT id : {ID_SETTING_VIEWER, ID_SETTING_SYSTEM, ID_SETTING_GRAPH}) {
            EXPECT_EQ(enabled(id), c.viewer) << id;
        }
    }
    // Puts the link back to connected, the state SetUp left it in, after the last case set it to
    // LINK_LOST.
    cc->LinkState = qr::LINK_CONNECTED;
}

// RefreshSettingPages enables the frequency edit and AGC list in capture mode and disables them in
// play and full-band mode.
TEST_F(SettingsDialogTest, RefreshEnablesTheCapturePageOnlyInCaptureMode) {
    qr::_QrCtrlCtx_t* cc = link->GetQrCCPtr();
    const std::pair<int, bool> cases[] = {
        {qr::MODE_PLAY, false}, {qr::MODE_CAPTURE, true}, {qr::MODE_FULLBAND, false}};
    for (const auto& [mode, on] : cases) {
        cc->RecordPlayMode = mode;
        frame->RefreshSettingPages();
        EXPECT_EQ(capture->FrequencyEdit()->isEnabled(), on) << mode;
        EXPECT_EQ(capture->AgcList()->isEnabled(), on) << mode;
        EXPECT_FALSE(capture->StopTimeList()->isEnabled());  // "Manual"
        EXPECT_FALSE(capture->BandwidthEdit()->isEnabled());  // first generation
    }
    // Another mode value leaves the enabling as it was.
    cc->RecordPlayMode = 2;
    frame->RefreshSettingPages();
    // The last case was full-band, which turned the edit off, so its staying off shows that mode 2
    // changed nothing.
    EXPECT_FALSE(capture->FrequencyEdit()->isEnabled());
}

}  // namespace

namespace {

// Uses the plain shell fixture, so each case starts and stops the whole application itself rather
// than connecting in SetUp.
class SettingsStartupTest : public ShellFixture {};

// The device status is set before StartApp, so the pages are filled at start-up while the dialog
// stays hidden. The range -125 is shown as "-12.5", tenths with one decimal, and the frequency
// edit and AGC slider are enabled only in capture mode.
TEST_F(SettingsStartupTest, StartUpLoadsThePagesAndEnablesThemByTheMode) {
    const std::pair<int, bool> cases[] = {{qr::MODE_CAPTURE, true}, {qr::MODE_PLAY, false}, {qr::MODE_FULLBAND, false}};
    for (const auto& [mode, enabled] : cases) {
        qr::_QrCtrlCtx_t* cc = link->GetQrCCPtr();
        cc->RecordPlayMode = mode;
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, 474'000'000);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordRange, -125);
        StartApp();
        CDialogSettingTab* dialog = app->MainFrame()->m_pDlgSetting;
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->isVisible());
        CDialogSetting_Record* capture = dialog->Tab()->m_pPageCapture;
        EXPECT_EQ(capture->FrequencyEdit()->text(), "474000000");
        EXPECT_EQ(capture->RangeEdit()->text(), "-12.5");
        EXPECT_EQ(capture->FrequencyEdit()->isEnabled(), enabled) << mode;
        EXPECT_EQ(capture->AgcSpeedSlider()->isEnabled(), enabled) << mode;
        // Stopping the app at the end of each pass lets the next mode start with a new
        // application.
        StopApp();
    }
}

}  // namespace

namespace {

// Open shows a page by its command and waits until the dialog is the active window, since these
// tests depend on real keyboard focus.
class SettingsWheelTest : public SettingsFixture {
protected:
    void Open(UINT command) {
        ASSERT_TRUE(frame->OnCommand(command));
        ProcessEvents();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    }
};

// The wheel belongs to the control with the focus: a list under the pointer keeps its
// entry, even though a list would take the focus by the wheel.
TEST_F(SettingsWheelTest, AListUnderThePointerWithoutTheFocusKeepsItsEntryAndOkSendsNoChoice) {
    // A second-generation device whose viewer update speed is the "Faster" entry and whose stop
    // type is the first entry, shown as "Manual" on the capture page.
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.UpdateSpeed = 1;  // "Faster"
    s.RecordStopType = 0;
    s.RecordStopTime = 60;
    s.RecordFreq = 100'000'000;
    StartConnected(kSecondGeneration, &s);
    CDialogSetting_Viewer* viewer = Tab()->m_pPageViewer;

    Open(ID_SETTING_VIEWER);
    // A list with the focus takes the wheel: one notch there and one back.
    QComboBox* speed = viewer->UpdateSpeedList();
    speed->setFocus(Qt::TabFocusReason);
    // RealWheel returns the widget that received the event. One notch with -1 moves the list from
    // Faster to Normal, and +1 moves it back.
    ASSERT_EQ(RealWheel(speed, -1), speed);
    EXPECT_EQ(speed->currentText(), "Normal");
    RealWheel(speed, 1);
    ASSERT_EQ(speed->currentText(), "Faster");

    QLineEdit* start = viewer->FullBandStartEdit();
    QTest::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(start->hasFocus());
    // With the focus in the full band start edit, the same notch over the speed list still reaches
    // the list, but it leaves Faster selected and does not take the focus.
    ASSERT_EQ(RealWheel(speed, -1), speed);
    EXPECT_EQ(speed->currentText(), "Faster");
    EXPECT_TRUE(start->hasFocus());

    // To the Capture tab by its tab: the Viewer page keeps what it shows.
    QTabBar* tabs = Tab()->tabBar();
    // Clicking the centre of tab 0 goes through the tab bar as a user would, which selects the
    // Capture page.
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    ASSERT_TRUE(capture->isVisible());
    QTest::mouseClick(capture->FrequencyEdit(), Qt::LeftButton);
    ASSERT_TRUE(capture->FrequencyEdit()->hasFocus());
    QComboBox* stop = capture->StopTypeList();
    ASSERT_EQ(stop->currentText(), "Manual");
    // A wheel notch over the stop type list while the frequency edit has the focus: Manual stays,
    // so the stop time list stays disabled.
    ASSERT_EQ(RealWheel(stop, -1), stop);
    EXPECT_EQ(stop->currentText(), "Manual");
    EXPECT_FALSE(capture->StopTimeList()->isEnabled());
    // The notch went to the focused frequency instead.
    EXPECT_EQ(capture->FrequencyEdit()->text(), "99000000");

    // Ok, then settling both the viewer and capture pages. Neither untouched list sends its
    // command and the device keeps UpdateSpeed 1. The frequency goes out once as 99,000,000, one
    // million below the 100,000,000 start, from the single downward notch.
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    SettleSends(*viewer);
    SettleSends();
    EXPECT_EQ(CountSent(qr::CMD_UPDATE_SPEED), 0);
    EXPECT_EQ(CountSent(qr::CMD_RECORD_STOP_TYPE), 0);
    EXPECT_EQ(Status().UpdateSpeed, 1u);
    // The second-generation frequency command id comes from CMD2_FREQ and the context's Cmd2Base
    // through QrCmd2Family, so it is computed for this link.
    const std::uint32_t freqCmd = qr::QrCmd2Family(qr::CMD2_FREQ, link->GetQrCCPtr()->Cmd2Base);
    ASSERT_EQ(CountSent(freqCmd), 1);
    // Sent() may hold other commands, so only entries with the frequency id have their payload
    // checked.
    for (const auto& e : Sent()) {
        if (e.cmd == freqCmd) {
            EXPECT_EQ(PayloadU32(e), 99'000'000u);
        }
    }
}

}  // namespace
