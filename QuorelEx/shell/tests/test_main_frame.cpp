// The main frame: its parts after creation, SetStatusPane, the timers and the render
// tick, command enabling, and closing (minimised, or with a modal box open).
#include <QAction>
#include <QDialog>
#include <QDockWidget>
#include <QMenu>
#include <QProgressBar>
#include <QSettings>
#include <QTimer>
#include <QToolBar>

#include "CMainFrame.h"
#include "connection/CDialogWaitMessage.h"
#include "toolbar/CToolBarMain.h"
#include "CQrStatusBar.h"
#include "ShellIds.h"
#include "ShellTestSupport.h"

using namespace qrex;
using namespace qrtest;

namespace {

// One record per call of the render hook, in call order: the graph index and the seconds value the
// frame passed.
struct RenderCall {
    int graph;
    float seconds;
};
// Global, so the free hook functions can reach it; cleared in SetUp and before each table row so a
// check sees only the calls of one RenderGraphs run.
std::vector<RenderCall> g_renders;
// One {graph, text id, flag} triple per call of the custom-text-visibility hook.
std::vector<std::array<int, 3>> g_textVisible;

// Put in the graph library's render slot by the render test; returns kGraphTrue so the frame sees
// every draw succeed.
int32_t RecordRender(int32_t g, float seconds) {
    g_renders.push_back({g, seconds});
    return dravin::kGraphTrue;
}

// Put in the custom-text-visibility slot by the overload test; records the call and reports
// success.
int32_t RecordTextVisible(int32_t g, int32_t id, int32_t flag) {
    g_textVisible.push_back({g, id, flag});
    return dravin::kGraphTrue;
}

// Keeps only the graph indices, in call order, so a test can compare the draw order against one
// vector.
std::vector<int> RenderedGraphs() {
    std::vector<int> graphs;
    for (const RenderCall& c : g_renders) graphs.push_back(c.graph);
    return graphs;
}

}  // namespace

// Starts a fresh app for each test, keeps its main frame and empties both call logs so nothing
// from an earlier test leaks into the checks.
class MainFrameTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        StartApp();
        frame = app->MainFrame();
        ASSERT_NE(frame, nullptr);
        g_renders.clear();
        g_textVisible.clear();
    }
    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameTest, CreatedWithItsBarsPanesAndTimers) {
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("QuorelEx-2.2.3.2-20190508"));
    EXPECT_EQ(frame->minimumSize(), QSize(600, 210));
    // Indexed by pane; pane 6 holds the progress bar, so its text is empty, and only widths[6] is
    // checked, against the bar's width.
    const char* texts[] = {"", "Disconnected", "Trigger Off", "Ref Int", "AGC Off", "D:\\", "", "0 MB/s"};
    const int widths[] = {100, 90, 90, 70, 70, 30, 170, 110};
    for (int pane = 0; pane < CQrStatusBar::kPaneCount; ++pane) {
        EXPECT_EQ(frame->StatusBar()->PaneText(pane), QString::fromLatin1(texts[pane])) << pane;
    }
    EXPECT_EQ(frame->StatusBar()->Progress()->maximum(), 100);
    EXPECT_EQ(frame->StatusBar()->Progress()->value(), 0);
    EXPECT_EQ(frame->StatusBar()->Progress()->width(), widths[6]);
    EXPECT_TRUE(frame->IsTimerRunning(CMainFrame::kTimerStatus));
    EXPECT_EQ(frame->TimerPeriod(CMainFrame::kTimerStatus), 3000);
    EXPECT_TRUE(frame->IsTimerRunning(CMainFrame::kTimerRender));
    EXPECT_EQ(frame->TimerPeriod(CMainFrame::kTimerRender), 200);
    EXPECT_FALSE(frame->IsTimerRunning(CMainFrame::kTimerPaneClear));
    ASSERT_NE(frame->m_wndToolBar, nullptr);
    EXPECT_EQ(frame->m_wndToolBar->windowTitle(), QStringLiteral("ToolbarQuorelEx"));
    ASSERT_NE(frame->m_wndCtrlBar, nullptr);
    EXPECT_EQ(frame->dockWidgetArea(frame->m_wndCtrlBar), Qt::BottomDockWidgetArea);
    ASSERT_NE(frame->m_pDlgSetting, nullptr);
    EXPECT_FALSE(frame->m_pDlgSetting->isVisible());
    EXPECT_FALSE(frame->m_pDlgPlayFolderList->isVisible());
    // The first generation's "&Mode" menu shows until a receiver says otherwise.
    EXPECT_TRUE(frame->ModeMenu(false)->menuAction()->isVisible());
    EXPECT_FALSE(frame->ModeMenu(true)->menuAction()->isVisible());
    EXPECT_EQ(app->m_nAppLook, 218u);
}

// Each row sets one pane and checks its text; pane 5 maps 0..24 to "A:\\".."Y:\\" and anything
// else to a blank, and pane 7 shows whole MB/s, so 999'999 gives 0 and -1, taken as 4294967295,
// gives 4294.
TEST_F(MainFrameTest, SetStatusPaneTable) {
    const struct {
        int pane;
        int value;
        const char* text;  // null: the pane keeps what it had
    } rows[] = {
        {1, 2, "Connected"},
        {1, 1, "Connecting"},
        {1, 0, "Disconnected"},
        {1, 3, nullptr},
        {1, -1, nullptr},
        {2, 1, "Trigger On"},
        {2, 0, "Trigger Off"},
        {2, 2, nullptr},
        {3, 1, "Ref Ext"},
        {3, 0, "Ref Int"},
        {4, 1, "AGC On"},
        {4, 0, "AGC Off"},
        {4, 7, nullptr},
        {5, 3, "D:\\"},
        {5, 0, "A:\\"},
        {5, 24, "Y:\\"},
        {5, 25, " "},
        {5, -1, " "},
        {7, 125'000'000, "125 MB/s"},
        {7, 999'999, "0 MB/s"},
        {7, -1, "4294 MB/s"},
        {0, 6926, "Saturation"},
        {0, 6924, "Err:Hard Disk FULL"},
        {0, 1, ""},
        {0, 12345, "Error Unknown"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "pane " << row.pane << " value " << row.value);
        // Read before the call so rows with a null text can check that the pane kept it.
        const QString before = frame->StatusBar()->PaneText(row.pane);
        frame->SetStatusPane(row.pane, row.value);
        EXPECT_EQ(frame->StatusBar()->PaneText(row.pane), row.text != nullptr ? QString::fromLatin1(row.text) : before);
    }
    // Pane 6 sets the progress bar's value, not a text.
    frame->SetStatusPane(6, 42);
    EXPECT_EQ(frame->StatusBar()->Progress()->value(), 42);
    // Unknown panes change nothing.
    QStringList all;
    // Snapshot of every pane, so panes 8 and -1 can be shown to change none of them.
    for (int p = 0; p < CQrStatusBar::kPaneCount; ++p) all << frame->StatusBar()->PaneText(p);
    frame->SetStatusPane(8, 1);
    frame->SetStatusPane(-1, 1);
    for (int p = 0; p < CQrStatusBar::kPaneCount; ++p) EXPECT_EQ(frame->StatusBar()->PaneText(p), all[p]);
}

// A pane-0 message arms a 1000 ms clear timer; a second message replaces the text and restarts it.
TEST_F(MainFrameTest, ReceiverMessageClearsOneSecondAfterTheLastOne) {
    frame->SetStatusPane(0, 4097);
    EXPECT_EQ(frame->StatusBar()->PaneText(0), "Err:Get Card Info");
    EXPECT_TRUE(frame->IsTimerRunning(CMainFrame::kTimerPaneClear));
    EXPECT_EQ(frame->TimerPeriod(CMainFrame::kTimerPaneClear), 1000);
    frame->SetStatusPane(0, 6926);  // replaces the text and restarts the clock
    EXPECT_EQ(frame->StatusBar()->PaneText(0), "Saturation");
    // Fires the clear handler directly instead of waiting the second; it empties pane 0 and stops
    // its own timer.
    frame->OnTimer(CMainFrame::kTimerPaneClear);
    EXPECT_EQ(frame->StatusBar()->PaneText(0), "");
    EXPECT_FALSE(frame->IsTimerRunning(CMainFrame::kTimerPaneClear));
}

// The frame draws in the fixed order 0, 3, 4, 1, 2, and only graphs that are both created and
// shown.
TEST_F(MainFrameTest, RenderTickDrawsOnlyShownCreatedGraphsInItsOrder) {
    app->Graph().m_pfnDravinGraph_Render = &RecordRender;
    for (int g = 0; g < kGraphInstances; ++g) {
        app->m_bGraphCreated[g] = 1;
        app->m_bGraphShown[g] = 1;
    }
    frame->RenderGraphs();
    EXPECT_EQ(RenderedGraphs(), (std::vector<int>{0, 3, 4, 1, 2}));
    // Each render gets the time since the last tick, never negative.
    for (const RenderCall& c : g_renders) EXPECT_GE(c.seconds, 0.0F);

    const struct {
        int created[kGraphInstances];
        int shown[kGraphInstances];
        std::vector<int> rendered;
    } rows[] = {
        {{1, 1, 1, 1, 1}, {0, 0, 0, 0, 0}, {}},
        {{0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, {}},
        {{1, 0, 1, 1, 0}, {1, 1, 1, 1, 1}, {0, 3, 2}},
        {{1, 1, 1, 1, 1}, {0, 1, 0, 0, 1}, {4, 1}},
    };
    // Row three, for example: the order 0, 3, 4, 1, 2 with graphs 1 and 4 not created leaves 0, 3,
    // 2; row four, with only 1 and 4 shown, leaves 4, 1.
    for (const auto& row : rows) {
        for (int g = 0; g < kGraphInstances; ++g) {
            app->m_bGraphCreated[g] = row.created[g];
            app->m_bGraphShown[g] = row.shown[g];
        }
        g_renders.clear();
        frame->RenderGraphs();
        EXPECT_EQ(RenderedGraphs(), row.rendered);
    }

    // With nothing drawn the tick still moves on, so the next render gets one tick's time.
    frame->m_dwLastRenderTick -= 5000;
    // After the 5000 ms rewind; the run with every graph hidden must still set the last tick to
    // the current one.
    const std::uint32_t before = frame->m_dwLastRenderTick;
    for (int g = 0; g < kGraphInstances; ++g) app->m_bGraphShown[g] = 0;
    frame->RenderGraphs();
    EXPECT_NE(frame->m_dwLastRenderTick, before);
    EXPECT_EQ(frame->m_dwLastRenderTick, frame->m_dwRenderTick);

    // A remote disconnect of the session stops rendering until the next session event.
    app->m_bGraphShown[0] = 1;
    frame->OnSessionChange(CMainFrame::kSessionRemoteDisconnect);
    g_renders.clear();
    frame->RenderGraphs();
    EXPECT_TRUE(g_renders.empty());
    // Any later session event lets rendering resume, shown by graph 0 drawing again.
    frame->OnSessionChange(3);
    frame->RenderGraphs();
    EXPECT_EQ(RenderedGraphs(), std::vector<int>{0});
    // Graphs marked created only for this test are unmarked again.
    for (int g = 0; g < kGraphInstances; ++g) app->m_bGraphCreated[g] = 0;
}

// The overload timer stops on its first tick whatever happens; it hides custom text 15 of graph 0
// only once graph 0 exists.
TEST_F(MainFrameTest, OverloadTimerHidesTheStatusTextOnceGraphZeroExists) {
    app->Graph().m_pfnDravinGraph_SetCustomTextVisible = &RecordTextVisible;
    // Armed first so the test can see the handler stop it.
    frame->SetTimer(CMainFrame::kTimerOverload, CMainFrame::kOverloadTextMs);
    frame->OnTimer(CMainFrame::kTimerOverload);
    EXPECT_TRUE(g_textVisible.empty());
    EXPECT_FALSE(frame->IsTimerRunning(CMainFrame::kTimerOverload));
    app->m_bGraphCreated[0] = 1;
    frame->OnTimer(CMainFrame::kTimerOverload);
    ASSERT_EQ(g_textVisible.size(), 1u);
    // Graph 0, text id 15, flag 0: the text is hidden.
    EXPECT_EQ(g_textVisible[0], (std::array<int, 3>{0, 15, 0}));
    app->m_bGraphCreated[0] = 0;
}

// Starting a beep while one plays neither fails nor queues a second one, so the beep ends after a
// single run.
TEST_F(MainFrameTest, OverloadBeepsDoNotQueue) {
    frame->StartOverloadBeep();
    EXPECT_TRUE(frame->IsBeepRunning());
    frame->StartOverloadBeep();
    EXPECT_TRUE(frame->IsBeepRunning());
    // Up to 200 waits of 5 ms, about one second, for the beep to finish.
    for (int i = 0; i < 200 && frame->IsBeepRunning(); ++i) {
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(5);
        while (wait.isActive()) ProcessEvents(1);
    }
    EXPECT_FALSE(frame->IsBeepRunning());
}

// Enabling follows the link state: ID_DISCONNECT is disabled only with the link off,
// ID_MODE_CAPTURE needs a connected link, and some commands stay disabled in every state the table
// checks.
TEST_F(MainFrameTest, CommandsWithoutHandlersAreDisabled) {
    const struct {
        qrplat::UINT id;
        int linkState;
        bool enabled;
    } rows[] = {
        {ID_VIEW_SPECTRUM, qr::LINK_OFF, true},
        {ID_APP_ABOUT, qr::LINK_OFF, true},
        {ID_APP_EXIT, qr::LINK_OFF, true},
        {ID_DISCONNECT, qr::LINK_OFF, false},
        {ID_DISCONNECT, qr::LINK_CONNECTING, true},
        {ID_DISCONNECT, qr::LINK_CONNECTED, true},
        {ID_DISCONNECT, qr::LINK_LOST, true},
        {ID_SETTING_VIEWER, qr::LINK_OFF, false},
        {ID_MODE_CAPTURE, qr::LINK_OFF, false},
        {ID_MODE_CAPTURE, qr::LINK_CONNECTED, true},
        {ID_BACKUP, qr::LINK_CONNECTED, false},
    };
    for (const auto& row : rows) {
        // Written straight into the shared link context, which UpdateCommandUI reads.
        link->GetQrCCPtr()->LinkState = row.linkState;
        QAction* action = frame->CommandAction(row.id);
        ASSERT_NE(action, nullptr) << row.id;
        frame->UpdateCommandUI(action);
        EXPECT_EQ(action->isEnabled(), row.enabled) << row.id << " in state " << row.linkState;
    }
    // Restored so later tests start with the link off.
    link->GetQrCCPtr()->LinkState = qr::LINK_OFF;
}

// Closing while minimised must not write the minimised geometry: the stored edge stays "11" and
// the frame's rectangle is left unusable.
TEST_F(MainFrameTest, ClosingMinimisedKeepsTheStoredRectangles) {
    QSettings("Dravinol", "QuorelEx").setValue("QrMainPos/Left", "11");
    frame->showMinimized();
    ProcessEvents();
    // Goes null once the frame is deleted, which shows close destroyed it.
    QPointer<CMainFrame> watch(frame);
    frame->close();
    ProcessEvents();
    EXPECT_FALSE(watch);
    EXPECT_EQ(app->m_rcWindow[0], QrRect::Unusable());
    // Stopped before reading the settings, so any write made on shutdown has already happened.
    StopApp();
    EXPECT_EQ(QSettings("Dravinol", "QuorelEx").value("QrMainPos/Left").toString(), "11");
}

// The rectangle is stored as four edges: 840 - 40 gives a width of 800 and 650 - 50 a height of
// 600; all four at zero falls back to the 960 x 745 default.
TEST_F(MainFrameTest, StoredMainRectangleIsUsedUnlessAllZero) {
    StopApp();
    QSettings("Dravinol", "QuorelEx").setValue("QrMainPos/Left", "40");
    QSettings("Dravinol", "QuorelEx").setValue("QrMainPos/Top", "50");
    QSettings("Dravinol", "QuorelEx").setValue("QrMainPos/Right", "840");
    QSettings("Dravinol", "QuorelEx").setValue("QrMainPos/Bottom", "650");
    StartApp();
    EXPECT_EQ(app->MainFrame()->geometry(), QRect(40, 50, 800, 600));
    StopApp();
    for (const char* edge : {"Left", "Top", "Right", "Bottom"}) {
        QSettings("Dravinol", "QuorelEx").setValue(QStringLiteral("QrMainPos/") + edge, "0");
    }
    StartApp();
    EXPECT_EQ(app->MainFrame()->size(), QSize(960, 745));
}

// The close is posted with a zero delay, so it runs inside the box's modal loop.
TEST_F(MainFrameTest, ClosingWhileAModalBoxRunsEndsTheBoxFirst) {
    QPointer<CMainFrame> watch(frame);
    QPointer<QDialog> wait(frame->m_dlgWaitMessage);
    bool frameAliveAfterBox = false;
    QTimer::singleShot(0, frame, [watch] { watch->close(); });
    // As the wait-box message handler does: a modal loop inside a handler of the frame.
    const int result = wait->exec();
    // The frame must still exist when the modal loop returns; it is deleted only afterwards.
    frameAliveAfterBox = !watch.isNull();
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(frameAliveAfterBox);
    // Up to 100 waits of 5 ms for the delayed deletion of the frame.
    for (int i = 0; i < 100 && watch; ++i) {
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(5);
        while (pause.isActive()) ProcessEvents(1);
    }
    EXPECT_FALSE(watch);
    // Closing the frame also takes the link to LINK_OFF.
    EXPECT_EQ(link->GetQrCCPtr()->LinkState.load(), qr::LINK_OFF);
}
