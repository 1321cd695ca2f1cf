// The frame's own commands: the RF-trigger and event recordings through their
// interface with what is restored afterwards, simultaneous playback, AGC and tiling.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "CLiveViewFrame.h"
#include "CMainFrame.h"
#include "IRecordingDialogs.h"
#include "ModesTestSupport.h"
#include "ShellIds.h"
#include "settings/CDialogSetting_Record.h"
#include "toolbar/CToolBarMain.h"

using namespace qrex;
using namespace qrtest;

namespace {

// Each run counts itself and hands back the preset saved settings. A test sets what the dialog
// "saved" before triggering a command, then reads the run counts afterwards.
class FakeRecordingDialogs : public IRecordingDialogs {
public:
    void RunRFTriggerRecording(RFTriggerSavedSettings& out) override {
        ++triggerRuns;
        out = saved;
    }
    void RunRFEventRecording(std::int32_t& savedTrigger) override {
        ++eventRuns;
        savedTrigger = saved.trigger;
    }
    RFTriggerSavedSettings saved;
    int triggerRuns = 0;
    int eventRuns = 0;
};

class FrameCommandsTest : public ModesFixture {
protected:
    // Refreshes the action through the frame's command-UI update before reading it, so the answer
    // follows the run state and m_pRecordingDialogs, which the tests change just before asking.
    bool Enabled(UINT id) {
        QAction* a = frame->CommandAction(id);
        frame->UpdateCommandUI(a);
        return a->isEnabled();
    }
    // Matches the command id against each button's data. With no match it records a non-fatal
    // failure and returns nullptr.
    QAction* ToolbarAction(UINT id) const {
        for (QAction* a : frame->ToolBar()->ButtonActions()) {
            if (a->data().toUInt() == id) return a;
        }
        ADD_FAILURE() << "no button " << id;
        return nullptr;
    }
    FakeRecordingDialogs dialogs;
};

// At run state 5 both recording commands stay off while m_pRecordingDialogs is null, and turn on
// once the fake is set. Each test that sets the pointer clears it again at its end, since the fake
// is a fixture member.
TEST_F(FrameCommandsTest, RecordingDialogsStayOffWithoutTheirImplementation) {
    StartWithBars(kSecondGeneration);
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 5);
    EXPECT_FALSE(Enabled(ID_RF_TRIGGER_RECORDING));
    EXPECT_FALSE(Enabled(ID_RF_EVENT_RECORDING));
    frame->m_pRecordingDialogs = &dialogs;
    EXPECT_TRUE(Enabled(ID_RF_TRIGGER_RECORDING));
    EXPECT_TRUE(Enabled(ID_RF_EVENT_RECORDING));
    frame->m_pRecordingDialogs = nullptr;
}

// At run state 2 on the first generation, both commands show only the preview box, one per call.
// Neither dialog runs and nothing is sent.
TEST_F(FrameCommandsTest, RFTriggerWhileRecordingShowsOnlyTheBox) {
    StartWithBars(kFirstGeneration);
    frame->m_pRecordingDialogs = &dialogs;
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 2);
    prompter.texts.clear();
    frame->OnRFTriggerRecording();
    frame->OnRFEventRecording();
    EXPECT_EQ(prompter.texts, QStringList({"Preview mode supported!\nPlease, Retry!",
                                           "Preview mode supported!\nPlease, Retry!"}));
    EXPECT_EQ(dialogs.triggerRuns + dialogs.eventRuns, 0);
    EXPECT_TRUE(SettledSent().empty());
    frame->m_pRecordingDialogs = nullptr;
}

TEST_F(FrameCommandsTest, RFTriggerRestoresWhatItsDialogSaved) {
    StartWithBars(kFirstGeneration);
    frame->m_pRecordingDialogs = &dialogs;
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 5);
    link->SetDevStatusField(&qr::DeviceStatus_t::SystemTrigger, 0);
    link->SetDevStatusField(&qr::DeviceStatus_t::ViewerResBW, 3);
    dialogs.saved = {1, 0, 2, qr::AVR_EXPONENTIAL, 8};
    frame->CommandAction(ID_RF_TRIGGER_RECORDING)->trigger();
    const auto sent = SettledSent();
    EXPECT_EQ(dialogs.triggerRuns, 1);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].cmd, qr::CMD_SYSTEM_TRIGGER);
    EXPECT_EQ(PayloadU32(sent[0]), 1u);
    EXPECT_EQ(sent[1].cmd, qr::CMD_RES_BW);
    EXPECT_EQ(PayloadU32(sent[1]), 2u);
    EXPECT_EQ(Status().SystemTrigger, 1u);
    EXPECT_EQ(Status().ViewerResBW, 2u);
    EXPECT_EQ(link->GetQrCCPtr()->AvrType.load(), qr::AVR_EXPONENTIAL);
    EXPECT_EQ(link->GetQrCCPtr()->AvrCnt.load(), 8);
    EXPECT_EQ(Stored("QrSystemTrigger"), 1);
    EXPECT_EQ(Stored("QrViewerResBW"), 2);
    EXPECT_EQ(sim->Status().SystemTrigger, 1u);
    frame->m_pRecordingDialogs = nullptr;
}

// On the second generation the event recording resends the saved trigger with the CMD2 command. A
// saved trigger of 0 sends nothing.
TEST_F(FrameCommandsTest, RFEventOnTheSecondGenerationTurnsTheTriggerBackOn) {
    StartWithBars(kSecondGeneration);
    frame->m_pRecordingDialogs = &dialogs;
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 5);
    dialogs.saved.trigger = 1;
    frame->CommandAction(ID_RF_EVENT_RECORDING)->trigger();
    const auto sent = SettledSent();
    EXPECT_EQ(dialogs.eventRuns, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, qr::CMD2_SYSTEM_TRIGGER);
    EXPECT_EQ(PayloadU32(sent[0]), 1u);
    // Without a saved trigger nothing is sent.
    MarkJournal();
    dialogs.saved.trigger = 0;
    frame->OnRFEventRecording();
    EXPECT_TRUE(SettledSent().empty());
    frame->m_pRecordingDialogs = nullptr;
}

// Playback and AGC start at 0, and each toolbar toggle sets its status field to 1 at once. The
// commands are checked only after the sends settle, and the playback command's window is the
// capture page's handle.
TEST_F(FrameCommandsTest, SimultaneousAndAgcToggleThroughTheCapturePage) {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.RecordPlayBack = 0;
    s.RecordAGCEnb = 0;
    StartWithBars(kFirstGeneration, &s);
    ToolbarAction(ID_SIMULTANEOUS)->trigger();
    EXPECT_EQ(Status().RecordPlayBack, 1u);
    EXPECT_EQ(capture->PlaybackPair().pending, 1);
    ToolbarAction(ID_AGC)->trigger();
    EXPECT_EQ(Status().RecordAGCEnb, 1u);
    SettleSends();
    EXPECT_EQ(PayloadU32(First(qr::CMD_RECORD_PLAYBACK)), 1u);
    EXPECT_EQ(PayloadU32(First(qr::CMD_RECORD_AGC)), 1u);
    EXPECT_EQ(link->GetQrCCPtr()->CmdWnd[qr::CMD_RECORD_PLAYBACK].load(), capture->Handle());
    // Both toolbar buttons show the new state.
    QAction* simultaneous = ToolbarAction(ID_SIMULTANEOUS);
    frame->UpdateCommandUI(simultaneous);
    EXPECT_TRUE(simultaneous->isChecked());
    // A value other than 0 and 1 is left as it is.
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordPlayBack, 7);
    frame->OnSimultaneousPlayback();
    EXPECT_EQ(Status().RecordPlayBack, 7u);
}

// Spectrum, power and GPS views are opened, then the frame is resized. Events are processed after
// each step so the subwindows exist and the viewport has its new size before tiling.
TEST_F(FrameCommandsTest, HorizontalStacksFullWidthStrips) {
    StartWithBars(kFirstGeneration);
    app->OnViewSpectrum();
    app->OnViewPower();
    app->OnViewGps();
    ProcessEvents();
    frame->resize(900, 700);
    ProcessEvents();
    ToolbarAction(ID_TILE_HORIZONTAL)->trigger();
    QMdiArea* area = frame->MdiArea();
    std::vector<QRect> rects;
    for (QMdiSubWindow* w : area->subWindowList()) {
        if (w->isVisible()) rects.push_back(w->geometry());
    }
    ASSERT_GE(rects.size(), 3u);
    // Sorted by top, the strips must run from x 0 across the viewport's full width, each starting
    // right below the previous one. The last one must end at the viewport's height, leaving no gap
    // or overlap.
    std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    const int width = area->viewport()->width();
    int bottom = 0;
    for (const QRect& r : rects) {
        EXPECT_EQ(r.left(), 0);
        EXPECT_EQ(r.width(), width);
        EXPECT_EQ(r.top(), bottom);
        // QRect::bottom() is top + height - 1, hence the + 1: a strip at top 0 with height 200
        // ends at 199, so the next must start at 200.
        bottom = r.bottom() + 1;
    }
    EXPECT_EQ(bottom, area->viewport()->height());
}

}  // namespace
