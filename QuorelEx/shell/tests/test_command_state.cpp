// Enabling and check marks of the main frame's commands: the table's rules, and a walk
// of every menu item and toolbar button over link, mode and receiver states.
#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <map>
#include <set>

#include "CLiveViewFrame.h"
#include "CMainFrame.h"
#include "ShellIds.h"
#include "ShellTestSupport.h"
#include "modes/CommandState.h"
#include "toolbar/CToolBarMain.h"

using namespace qrex;
using namespace qrtest;

namespace {

// The six second-generation mode commands, checked together because the catalog rule below enables
// or disables them as a group.
constexpr UINT kModeItems2[] = {ID_MODE2_HF_NORMAL, ID_MODE2_HF_LOW_NOISE, ID_MODE2_LF_NORMAL,
                                ID_MODE2_LF_AM,     ID_MODE2_FULL_BAND,    ID_MODE2_PLAY};

// CommandStateOf returns false for a command outside the frame's table; the failure is recorded,
// and the default UiState is returned anyway.
CCommandMap::UiState StateOf(UINT id, const FrameCommandState& s) {
    CCommandMap::UiState ui;
    EXPECT_TRUE(CommandStateOf(id, s, ui)) << id;
    return ui;
}

// Catalog 30 leaves only ID_MODE2_PLAY enabled; catalogs 25 and 38, on either side of it, enable
// all six, so the rule is pinned to 30 itself rather than to a range.
TEST(CommandStateTable, PlayOnlyReceiversOfferOnlyPlay) {
    FrameCommandState s;
    s.linkState = qr::LINK_CONNECTED;
    s.productCatalog = 30;
    for (UINT id : kModeItems2) EXPECT_EQ(StateOf(id, s).enabled, id == ID_MODE2_PLAY) << id;
    s.productCatalog = 25;
    for (UINT id : kModeItems2) EXPECT_TRUE(StateOf(id, s).enabled) << id;
    s.productCatalog = 38;
    for (UINT id : kModeItems2) EXPECT_TRUE(StateOf(id, s).enabled) << id;
}

TEST(CommandStateTable, RulesOfTheCommands) {
    struct Case {
        UINT id;
        std::int32_t link, mode;
        std::uint32_t run, catalog;
        bool enabled;
    };
    // Each row gives the command, the link state, the record/play mode, the run state and the
    // catalog, then the expected enabling. ID_CONNECT is on at LINK_OFF and off at LINK_LOST, and
    // ID_DISCONNECT is the reverse. ID_PRESET_SAVE turns off when the run state goes from 5 to 2.
    // ID_RF_EVENT_RECORDING turns on only when the catalog goes from 0 to 9.
    const Case cases[] = {
        {ID_CONNECT, qr::LINK_OFF, 1, 5, 0, true},
        {ID_CONNECT, qr::LINK_LOST, 1, 5, 0, false},
        {ID_DISCONNECT, qr::LINK_OFF, 1, 5, 0, false},
        {ID_DISCONNECT, qr::LINK_LOST, 1, 5, 0, true},
        {ID_MODE_CAPTURE, qr::LINK_CONNECTING, 1, 5, 0, false},
        {ID_MODE_COMBO, qr::LINK_OFF, 1, 5, 0, true},
        {ID_TILE_HORIZONTAL, qr::LINK_OFF, 1, 5, 0, true},
        {ID_SETTING_RECORD, qr::LINK_CONNECTED, 0, 5, 0, false},
        {ID_SETTING_PLAY, qr::LINK_CONNECTED, 0, 5, 0, true},
        {ID_SETTING_VIEWER, qr::LINK_CONNECTED, 3, 5, 0, true},
        {ID_PRESET_SAVE, qr::LINK_CONNECTED, 1, 5, 0, true},
        {ID_PRESET_SAVE, qr::LINK_CONNECTED, 1, 2, 0, false},
        {ID_PRESET_LOAD, qr::LINK_CONNECTED, 3, 5, 0, false},
        {ID_BACKUP, qr::LINK_CONNECTED, 0, 5, 0, true},
        {ID_BACKUP, qr::LINK_CONNECTED, 0, 8, 0, false},
        {ID_LOG_TO_EXCEL, qr::LINK_CONNECTED, 0, 8, 0, true},
        {ID_RECORD_SCHEDULER, qr::LINK_CONNECTED, 1, 2, 0, true},
        {ID_RF_TRIGGER_RECORDING, qr::LINK_CONNECTED, 0, 5, 0, false},
        {ID_RF_EVENT_RECORDING, qr::LINK_CONNECTED, 1, 5, 0, false},
        {ID_RF_EVENT_RECORDING, qr::LINK_CONNECTED, 1, 5, 9, true},
        {ID_SIMULTANEOUS, qr::LINK_CONNECTED, 1, 5, 0, true},
        {ID_AGC, qr::LINK_CONNECTED, 3, 5, 0, false},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh FrameCommandState, so the fields no row sets, the system
        // mode and the toggles, keep their defaults.
        FrameCommandState s;
        s.linkState = c.link;
        s.recordPlayMode = c.mode;
        s.runState = c.run;
        s.productCatalog = c.catalog;
        EXPECT_EQ(StateOf(c.id, s).enabled, c.enabled) << c.id << " link " << c.link << " mode " << c.mode;
    }
    CCommandMap::UiState ui;
    // ID_APP_ABOUT is outside the frame's table, so CommandStateOf must say so by returning false.
    EXPECT_FALSE(CommandStateOf(ID_APP_ABOUT, FrameCommandState{}, ui)) << "not one of the frame's";
}

TEST(CommandStateTable, CheckMarksFollowTheModeAndTheToggles) {
    FrameCommandState s;
    s.recordPlayMode = qr::MODE_FULLBAND;
    // With system mode 4, the LF AM item is checked and HF normal is not; RecordPlayBack checks
    // Simultaneous, and AGC is checked only once recordAgcEnb is set.
    s.systemMode = 4;
    s.recordPlayBack = 1;
    EXPECT_TRUE(StateOf(ID_MODE_FULL_BAND, s).checked);
    EXPECT_FALSE(StateOf(ID_MODE_CAPTURE, s).checked);
    EXPECT_TRUE(StateOf(ID_MODE2_LF_AM, s).checked);
    EXPECT_FALSE(StateOf(ID_MODE2_HF_NORMAL, s).checked);
    EXPECT_TRUE(StateOf(ID_SIMULTANEOUS, s).checked);
    EXPECT_FALSE(StateOf(ID_AGC, s).checked);
    s.recordAgcEnb = 1;
    EXPECT_TRUE(StateOf(ID_AGC, s).checked);
}

class CommandWalkTest : public ShellFixture {};

TEST_F(CommandWalkTest, EveryMenuItemAndButtonFollowsTheTableAndOnlyFiveStayOff) {
    StartApp();
    CMainFrame* frame = app->MainFrame();
    ASSERT_NE(frame, nullptr);
    MarkConnected();
    // The spectrum view is opened and made the active subwindow, so commands that depend on the
    // view are judged with it in front.
    app->OnViewSpectrum();
    ProcessEvents();
    ASSERT_TRUE(app->m_pSpectrumFrame);
    frame->MdiArea()->setActiveSubWindow(app->m_pSpectrumFrame);

    std::vector<QAction*> actions;
    // The walk collects the non-separator items of each top-level menu, one level deep, and the
    // toolbar buttons except the two combos. An id can appear twice, once as a menu item and once
    // as a button, and everEnabled merges them by id.
    for (QAction* top : frame->menuBar()->actions()) {
        if (top->menu() == nullptr) continue;
        for (QAction* a : top->menu()->actions()) {
            if (!a->isSeparator()) actions.push_back(a);
        }
    }
    for (QAction* a : frame->ToolBar()->ButtonActions()) {
        const UINT id = a->data().toUInt();
        if (id != ID_IP_COMBO && id != ID_MODE_COMBO) actions.push_back(a);
    }

    // LinkState and RecordPlayMode are written straight into the link's control context; the
    // device status fields go through SetDevStatusField.
    qr::_QrCtrlCtx_t& c = *link->GetQrCCPtr();
    std::map<UINT, bool> everEnabled;
    const std::int32_t links[] = {qr::LINK_OFF, qr::LINK_CONNECTING, qr::LINK_CONNECTED, qr::LINK_LOST};
    const std::int32_t modes[] = {qr::MODE_PLAY, qr::MODE_CAPTURE, qr::MODE_FULLBAND};
    const std::uint32_t catalogs[] = {0, 9, 30};
    const std::uint32_t runs[] = {2, 5, 8};
    // The walk covers 4 links × 3 modes × 3 catalogs × 3 run states × 4 toggle pairs, 432 states,
    // and every collected action is checked in each one.
    for (std::int32_t linkState : links) {
        for (std::int32_t mode : modes) {
            for (std::uint32_t catalog : catalogs) {
                for (std::uint32_t run : runs) {
                    for (std::uint32_t toggles = 0; toggles < 4; ++toggles) {
                        c.LinkState = linkState;
                        c.RecordPlayMode = mode;
                        link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, catalog);
                        link->SetDevStatusField(&qr::DeviceStatus_t::SystemMode,
                                                mode == qr::MODE_PLAY ? 6 : (mode == qr::MODE_FULLBAND ? 5 : 2));
                        link->SetDevStatusField(&qr::DeviceStatus_t::RunState, run);
                        // Bit 0 of toggles drives RecordPlayBack and bit 1 drives RecordAGCEnb, so
                        // the values 0 to 3 give every combination of the two.
                        link->SetDevStatusField(&qr::DeviceStatus_t::RecordPlayBack, toggles & 1);
                        link->SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, (toggles >> 1) & 1);
                        // The table's input is built from the same context and link the frame
                        // reads, so the frame and the table judge one state.
                        const FrameCommandState s = CurrentCommandState(&c, *link);
                        for (QAction* a : actions) {
                            const UINT id = a->data().toUInt();
                            frame->UpdateCommandUI(a);
                            // Each action is updated and its enabling recorded before the table
                            // lookup, so ids the table does not know still count toward
                            // everEnabled.
                            everEnabled[id] = everEnabled[id] || a->isEnabled();
                            CCommandMap::UiState ui;
                            if (!CommandStateOf(id, s, ui)) continue;
                            // This check runs one way only: whatever the frame enables, the table
                            // must enable too.
                            if (a->isEnabled()) {
                                EXPECT_TRUE(ui.enabled) << id << " enabled against the table";
                            }
                            const std::set<UINT> off = {ID_BACKUP, ID_LOG_TO_EXCEL, ID_RECORD_SCHEDULER,
                                                        ID_RF_TRIGGER_RECORDING, ID_RF_EVENT_RECORDING};
                            // The five listed commands may stay off where the table enables them;
                            // every other action must match the table exactly.
                            if (!off.contains(id)) {
                                EXPECT_EQ(a->isEnabled(), ui.enabled) << id << " link " << linkState << " mode " << mode;
                            }
                            // Check marks have no exception: each one must match the table for
                            // every action in every state.
                            EXPECT_EQ(a->isChecked(), ui.checked) << id;
                        }
                    }
                }
            }
        }
    }
    std::set<UINT> neverEnabled;
    for (const auto& [id, enabled] : everEnabled) {
        if (!enabled) neverEnabled.insert(id);
    }
    // Over all 432 states, exactly those five ids were never enabled; every other action was
    // enabled at least once.
    EXPECT_EQ(neverEnabled, (std::set<UINT>{ID_BACKUP, ID_LOG_TO_EXCEL, ID_RECORD_SCHEDULER, ID_RF_TRIGGER_RECORDING,
                                            ID_RF_EVENT_RECORDING}));
    // The loop leaves LinkState at LINK_LOST, the last entry of links; it is set back to LINK_OFF
    // before the fixture tears down.
    c.LinkState = qr::LINK_OFF;
}

}  // namespace
