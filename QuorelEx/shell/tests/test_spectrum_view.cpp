// The spectrum view and its frame: the graph's set-up on first paint, the key table,
// the automatic range and hiding on close.
#include <QMdiArea>
#include <QTest>

#include <cstring>
#include <limits>

#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "LiveSpectrumSupport.h"
#include "ShellIds.h"
#include "toolbar/CToolBarMain.h"
#include "views/CSpectrumFrame.h"
#include "views/CSpectrumView.h"

using namespace qrex;
using namespace qrtest;

namespace {

// One power sample in the layout handed to SetData: a level and a time in ms. SetData is passed
// sizeof(PowerPoint) as the size of each point.
struct PowerPoint {
    float level;
    std::int32_t ms;
};

}  // namespace

// The live settings are 474 MHz, range -300 and run state 5, and they are set before the spectrum
// is opened. The first paint therefore sets the graph up from them.
class SpectrumViewTest : public LiveSpectrumFixture {
protected:
    void SetUp() override {
        LiveSpectrumFixture::SetUp();
        StartConnected();
        Ctx().RecordPlayMode = qr::MODE_CAPTURE;
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, 474'000'000);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordRange, -300);
        link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 5);
        ASSERT_NE(OpenSpectrum(), nullptr);
        // The wait box would run its own modal loop here: its requests are recorded.
        for (qrplat::UINT msg : {WM_WAITBOX_SHOW, WM_WAITBOX_CLOSE}) {
            // msg is captured by value, so each handler records its own message after the loop has
            // moved on.
            frame->MessageTarget()->On(msg, [this, msg](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
                boxes.push_back(msg);
                return 0;
            });
        }
    }
    // Records what the main frame would get from the view's key posts.
    void RecordEdits() {
        for (qrplat::UINT msg : {WM_SPECTRUM_TEXT_EDIT, WM_SPECTRUM_TEXT_EDIT2}) {
            frame->MessageTarget()->On(msg, [this, msg](qrplat::WPARAM w, qrplat::LPARAM l) -> qrplat::LRESULT {
                // Each post records the message, the text index from wparam and the key code from
                // lparam.
                posts.push_back({msg, static_cast<int>(static_cast<qrplat::LPARAM>(w)), static_cast<int>(l)});
                return 0;
            });
        }
    }
    // Opens the power view, waits until graph 1 exists and gives it one reading at 1000 ms. ASSERT
    // only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void OpenPowerWithReading(float level) {
        app->OnViewPower();
        ASSERT_TRUE(WaitUntil([&] { return app->m_bGraphCreated[1] == 1; }));
        const PowerPoint p{level, 1000};
        app->Graph().SetData(1, 0, &p, 1, sizeof p, 1);
    }
    struct Post {
        qrplat::UINT msg;
        int index;
        int key;
    };
    std::vector<Post> posts;
    std::vector<qrplat::UINT> boxes;
};

TEST_F(SpectrumViewTest, FirstPaintSetsTheGraphUpFromTheLiveSettings) {
    EXPECT_EQ(app->m_bGraphCreated[0], 1);
    const std::int32_t n = Ctx().Fft.PointCnt, e = link->GetExcludeCnt();
    const GraphDataInfo_t d = DataInfo();
    // The graph shows the FFT points minus the excluded ones, eight bytes each. The view's copy
    // keeps the full count n.
    EXPECT_EQ(d.nPointCount, n - e);
    EXPECT_EQ(d.nBytesPerValue, 8);
    EXPECT_EQ(d.nDataKind, -1);
    EXPECT_DOUBLE_EQ((d.dXStart + d.dXEnd) / 2 * d.dXUnit, 474'000'000.0);
    GraphDesignInfo_t look{};
    app->Graph().GetDesignInfo(0, &look);
    EXPECT_STREQ(look.szLabelY, "dBm");
    EXPECT_STREQ(look.szLabel4, "dB");
    EXPECT_EQ(look.nFirstPoint, 0);
    std::int32_t visible = 0;
    app->Graph().GetCustomTextVisible(0, 15, &visible);
    EXPECT_EQ(visible, dravin::kGraphFalse);
    // The view's copy is what the frame puts back on close.
    EXPECT_EQ(spectrum->SpectrumView()->DataInfoCopy().nPointCount, n);
}

TEST_F(SpectrumViewTest, ThePanelKeepsAGapBelowItWhenTheWindowIsResized) {
    CSpectrumView* view = spectrum->SpectrumView();
    spectrum->resize(420, 310);  // the user drags the window's edge
    ProcessEvents();
    ASSERT_GT(view->height(), CSpectrumView::kBottomGap);
    // After a resize, the panel fills the view's width and all of its height but kBottomGap.
    EXPECT_EQ(view->Panel().geometry(), QRect(0, 0, view->width(), view->height() - CSpectrumView::kBottomGap));
}

TEST_F(SpectrumViewTest, KeysArePostedWithTheirCodesAndTheFocusedText) {
    RecordEdits();
    CSpectrumView& view = *spectrum->SpectrumView();
    FocusText(4);
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int posted;  // 0: not consumed
    };
    // Keypad 5 and main 7 post their characters, and keypad plus, Return and keypad Enter all post
    // 13. Main minus posts 189 and keypad minus posts 109, while Left posts 37 and Down posts 40.
    // A and the main plus are not consumed.
    const Case cases[] = {{Qt::Key_5, Qt::KeypadModifier, '5'}, {Qt::Key_Plus, Qt::KeypadModifier, 13},
                          {Qt::Key_Return, {}, 13},                {Qt::Key_Enter, Qt::KeypadModifier, 13},
                          {Qt::Key_Minus, {}, 189},               {Qt::Key_Minus, Qt::KeypadModifier, 109},
                          {Qt::Key_7, {}, '7'},                   {Qt::Key_Left, {}, 37},
                          {Qt::Key_Down, {}, 40},                 {Qt::Key_A, {}, 0},
                          {Qt::Key_Plus, {}, 0}};
    for (const Case& c : cases) {
        posts.clear();
        EXPECT_EQ(view.PreTranslateKey(c.key, c.mods, false), c.posted != 0) << c.key;
        // Waits 1 s when a post is expected and 20 ms otherwise, so a post that should not come is
        // still caught.
        WaitUntil([&] { return !posts.empty(); }, c.posted != 0 ? 1000 : 20);
        if (c.posted == 0) {
            EXPECT_TRUE(posts.empty()) << c.key;
            continue;
        }
        ASSERT_EQ(posts.size(), 1U) << c.key;
        EXPECT_EQ(posts[0].msg, WM_SPECTRUM_TEXT_EDIT);
        EXPECT_EQ(posts[0].index, 4);
        EXPECT_EQ(posts[0].key, c.posted) << c.key;
    }
    // Second generation: its own message; Ctrl and left Shift with C asks for calibration.
    link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, 9);
    posts.clear();
    view.PreTranslateKey(Qt::Key_8, {}, false);
    WaitUntil([&] { return !posts.empty(); });
    ASSERT_EQ(posts.size(), 1U);
    EXPECT_EQ(posts[0].msg, WM_SPECTRUM_TEXT_EDIT2);
    // Ctrl+Shift+C with the last argument false is not consumed and asks for nothing. With true it
    // asks once, but only on the second generation: back on catalog 0 the count stays at 1.
    EXPECT_FALSE(view.PreTranslateKey(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, false));
    EXPECT_EQ(view.ModuleCalibrationRequests(), 0);
    view.PreTranslateKey(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, true);
    EXPECT_EQ(view.ModuleCalibrationRequests(), 1);
    link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, 0);
    view.PreTranslateKey(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, true);
    EXPECT_EQ(view.ModuleCalibrationRequests(), 1);
}

TEST_F(SpectrumViewTest, CtrlZUndoesTheLastAxisChange) {
    const GraphDataInfo_t before = DataInfo();
    FocusText(3);
    app->Graph().InputUpdate(0, 0, 0, 0, 0, 0, 1);  // the graph's own wheel edit, undoable
    const auto at = FindText(3);
    ASSERT_TRUE(at);
    // This input at the text's point changes the level axis top, which is the change Ctrl+Z must
    // undo.
    app->Graph().InputUpdate(0, at->x(), at->y(), 1, 0, 0, 0);
    ASSERT_NE(DataInfo().dYTop, before.dYTop);
    spectrum->SpectrumView()->PreTranslateKey(Qt::Key_Z, Qt::ControlModifier, false);
    EXPECT_DOUBLE_EQ(DataInfo().dYTop, before.dYTop);
}

TEST_F(SpectrumViewTest, AutoRangeFitsTheLevelAxisInPassesAndEndsWithTheWaitBoxClosed) {
    // Without a power graph nothing happens.
    spectrum->OnAutoRange();
    // Without a power graph there is no reading, so no pass starts and no timer runs.
    EXPECT_EQ(spectrum->m_nAutoRangeStep, 0);
    EXPECT_FALSE(spectrum->IsAutoRangeTimerRunning());

    ASSERT_NO_FATAL_FAILURE(OpenPowerWithReading(-20.4F));
    spectrum->OnAutoRange();
    EXPECT_EQ(spectrum->m_nAutoRangeStep, 1);
    EXPECT_EQ(spectrum->WaitText(), "Coarse Step");
    // The first pass, "Coarse Step", sets the range to -150 tenths in both the live and working
    // copies and sends it once. The level axis then spans 100 dB, from -15.0 down to -115.0.
    EXPECT_EQ(Live().RecordRange, -150);
    EXPECT_EQ(Panel().m_DevStatus.RecordRange, -150);
    EXPECT_DOUBLE_EQ(DataInfo().dYTop, -15.0);
    EXPECT_DOUBLE_EQ(DataInfo().dYBottom, -115.0);
    EXPECT_TRUE(spectrum->IsAutoRangeTimerRunning());
    const auto sent = Received(qr::CMD_RECORD_RANGE);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_EQ(PayloadI16(sent[0]), -150);

    // The further passes run from the timer; a failed reading ends the chain at once.
    spectrum->OnAutoRange();
    EXPECT_EQ(spectrum->WaitText(), "Fine 1 Step");
    spectrum->OnAutoRange();
    spectrum->OnAutoRange();  // three passes done: the chain ends
    EXPECT_EQ(spectrum->m_nAutoRangeStep, 0);
    EXPECT_FALSE(spectrum->IsAutoRangeTimerRunning());
    WaitUntil([&] { return boxes.size() >= 2; });
    ASSERT_EQ(boxes.size(), 2U);
    EXPECT_EQ(boxes[0], WM_WAITBOX_SHOW);
    EXPECT_EQ(boxes[1], WM_WAITBOX_CLOSE);
    EXPECT_EQ(Received(qr::CMD_RECORD_RANGE).size(), 3U);
}

TEST_F(SpectrumViewTest, AutoRangeClampsHighLevelsAndSendsNothingWithoutAFiniteReading) {
    ASSERT_NO_FATAL_FAILURE(OpenPowerWithReading(3.0F));
    spectrum->OnAutoRange();
    // A 3.0 dBm reading puts the range at 0, and 0 is sent.
    EXPECT_EQ(Live().RecordRange, 0);
    const auto first = Received(qr::CMD_RECORD_RANGE);
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(PayloadI16(first[0]), 0);
    // A reading that is no number: the running chain ends and nothing more is sent.
    const PowerPoint bad{std::numeric_limits<float>::quiet_NaN(), 2000};
    app->Graph().SetData(1, 0, &bad, 1, sizeof bad, 1);
    // A NaN reading ends the running chain at once, and no further range is sent.
    spectrum->OnAutoRange();
    EXPECT_EQ(spectrum->m_nAutoRangeStep, 0);
    EXPECT_FALSE(spectrum->IsAutoRangeTimerRunning());
    EXPECT_EQ(Received(qr::CMD_RECORD_RANGE).size(), 1U);
}

TEST_F(SpectrumViewTest, ClosingHidesTheFrameRestoresTheLevelAxisAndViewShowsItAgain) {
    const GraphDataInfo_t setUp = spectrum->SpectrumView()->DataInfoCopy();
    Panel().StepFocusedValue(qr::MODE_CAPTURE, 3, 1);
    ASSERT_NE(DataInfo().dYTop, setUp.dYTop);
    // The QPointer would become null if the frame were deleted. It tells a hidden frame from a
    // destroyed one.
    QPointer<CSpectrumFrame> watch(spectrum);
    spectrum->close();
    ProcessEvents();
    ASSERT_TRUE(watch);
    EXPECT_FALSE(spectrum->isVisible());
    EXPECT_EQ(app->m_bGraphShown[0], 0);
    EXPECT_EQ(app->m_bGraphCreated[0], 1);
    // Closing puts the level axis back to the view's copy taken at set-up, undoing the step made
    // above. The graph stays created but is no longer shown.
    EXPECT_DOUBLE_EQ(DataInfo().dYTop, setUp.dYTop);
    EXPECT_DOUBLE_EQ(DataInfo().dYBottom, setUp.dYBottom);
    app->OnViewSpectrum();
    ProcessEvents();
    // Showing the spectrum again reuses the same frame rather than making a new one.
    EXPECT_EQ(app->m_pSpectrumFrame.data(), spectrum);
    EXPECT_TRUE(spectrum->isVisible());
    EXPECT_EQ(app->m_bGraphShown[0], 1);
}

TEST_F(SpectrumViewTest, GraphModeCommandsRunOnlyWhileTheSpectrumIsTheActiveView) {
    frame->MdiArea()->setActiveSubWindow(spectrum);
    // While the spectrum is the active view, Marker sets mode 2 and its action is enabled and
    // checked, and 3D sets mode 4. Once the frame is closed, the action and the 2D button are
    // disabled and OnCommand returns false.
    EXPECT_TRUE(frame->OnCommand(ID_GRAPH_MARKER));
    EXPECT_EQ(Ctx().SpectrumMode, 2);
    QAction* marker = frame->CommandAction(ID_GRAPH_MARKER);
    ASSERT_NE(marker, nullptr);
    frame->UpdateCommandUI(marker);
    EXPECT_TRUE(marker->isEnabled());
    EXPECT_TRUE(marker->isChecked());
    EXPECT_TRUE(frame->OnCommand(ID_GRAPH_3D));
    EXPECT_EQ(Ctx().SpectrumMode, 4);
    QAction* button = frame->ToolBar()->ButtonAction(ID_GRAPH_2D);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isEnabled());
    spectrum->close();
    ProcessEvents();
    frame->UpdateCommandUI(marker);
    EXPECT_FALSE(marker->isEnabled());
    EXPECT_FALSE(frame->OnCommand(ID_GRAPH_2D));
    EXPECT_FALSE(button->isEnabled()) << "the toolbar follows the active view";
}

TEST_F(SpectrumViewTest, ApplyingTheModeAfterAConnectRefreshesThePanelsWorkingCopy) {
    // The receiver's own values, as the link takes them at a connect.
    link->EditDevStatus([](qr::DeviceStatus_t& s) { s.RecordFreq = 600'000'000, s.RecordRange = -420; });
    ASSERT_NE(Panel().m_DevStatus.RecordFreq, 600'000'000U);
    frame->OnApplyMode();
    EXPECT_EQ(Panel().m_DevStatus.RecordFreq, 600'000'000U);
    EXPECT_EQ(Panel().m_DevStatus.RecordRange, -420);
}
