// Mode switches against the receiver stand-in: what reaches it and in which order,
// what is stored, the resolution bandwidth kept across full band, the stand-in's
// stream following every menu mode of both generations, and an averaging and a power
// unit chosen while no frames come carried into capture.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>

#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "ModesTestSupport.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "ShellIds.h"
#include "settings/CDialogSetting_Viewer.h"
#include "toolbar/CSelectModeComboBox.h"
#include "toolbar/CToolBarMain.h"

using namespace qrex;
using namespace qrtest;

namespace {

class ModesTest : public ModesFixture {
protected:
    // The host answers each full-band step with a request for the next one.
    void ExpectSweepGoesOn() {
        SettleSends();
        MarkJournal();
        EXPECT_TRUE(WaitFor([&] {
            const auto journal = sim->Journal();
            for (std::size_t k = mark; k < journal.size(); ++k) {
                const auto& e = journal[k];
                if ((e.cmd == qr::CMD_FULLBAND_STEP || e.cmd == qr::CMD2_FULLBAND_STEP) && PayloadU32(e) == 1) return true;
            }
            return false;
        })) << "the sweep stopped";
    }
    bool Checked(UINT id) {
        QAction* a = frame->CommandAction(id);
        frame->UpdateCommandUI(a);
        return a->isChecked();
    }
    // The stand-in of a menu walk, connected in preview, streaming, and without receiver
    // seconds. The link hands every power and GPS line to the frame and waits until the
    // frame has drawn it before it goes on with what came after. On a starved machine
    // the frame draws two lines a second slower than they come, and the full-band steps
    // the walk waits for queue behind lines it never looks at.
    void StartWalk(std::uint32_t catalog) {
        adjustSim = [](qrsim::SimOptions& o) { o.secondMs = 3'600'000; };
        qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
        s.RunState = 5;  // idle in preview: spectra are taken
        StartWithBars(catalog, &s);
        sim->SetStreaming(true);
    }
    // Three more frames, each within the usual bound: in full band every next one waits
    // for the host's word, which comes once the frame has drawn the sweep so far.
    void ExpectFramesAfter(UINT id) {
        const auto from = sim->FramesSent();
        for (std::uint64_t more = 1; more <= 3; ++more) {
            if (!WaitFor([&] { return sim->FramesSent() >= from + more; })) {
                ADD_FAILURE() << "no frames after " << id;
                return;
            }
        }
    }
};

std::vector<std::uint32_t> Ids(const std::vector<qrsim::SimJournalEntry>& sent) {
    std::vector<std::uint32_t> ids;
    for (const auto& e : sent) ids.push_back(e.cmd);
    return ids;
}

TEST_F(ModesTest, FirstGenerationFullBandSendsItsSequenceAndCaptureRestoresTheResolutionBandwidth) {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.RecordRange = -300;
    s.RecordBW = 0;
    s.RecordPlayBack = 1;
    s.RecordAGCEnb = 1;
    s.ViewerResBW = 1;
    StartWithBars(kFirstGeneration, &s);

    frame->SetMode(qr::MODE_FULLBAND);
    const auto sent = SettledSent();
    ASSERT_EQ(Ids(sent), (std::vector<std::uint32_t>{qr::CMD_RECORD_PLAY_MODE, qr::CMD_RECORD_RANGE, qr::CMD_RECORD_BW,
                                                     qr::CMD_RES_BW, qr::CMD_RECORD_PLAYBACK, qr::CMD_RECORD_AGC,
                                                     qr::CMD_FULLBAND_STEP}));
    EXPECT_EQ(PayloadU32(sent[0]), 3u);
    ASSERT_EQ(sent[1].payload.size(), 2u);  // the range travels as two bytes
    EXPECT_EQ(PayloadI16(sent[1]), -300);
    EXPECT_EQ(PayloadU32(sent[2]), 0u);
    EXPECT_EQ(PayloadU32(sent[3]), 3u);
    EXPECT_EQ(PayloadU32(sent[4]), 0u);
    EXPECT_EQ(PayloadU32(sent[5]), 0u);
    EXPECT_EQ(PayloadU32(sent[6]), 0u);
    EXPECT_EQ(g_nSavedResBW, 1);
    EXPECT_EQ(Status().ViewerResBW, 3u);
    EXPECT_EQ(Status().RecordPlayBack, 0u);
    EXPECT_EQ(Status().RecordAGCEnb, 0u);
    EXPECT_EQ(sim->Stream(), qrsim::SimStream::FullBand);
    // A plain SetMode does not store the mode; the resolution bandwidth is stored.
    EXPECT_EQ(Stored("QrViewerResBW"), 3);

    MarkJournal();
    frame->SetMode(qr::MODE_CAPTURE);
    const auto back = SettledSent();
    ASSERT_GE(back.size(), 2u);
    EXPECT_EQ(back[0].cmd, qr::CMD_RES_BW);
    EXPECT_EQ(PayloadU32(back[0]), 1u);
    EXPECT_EQ(back[1].cmd, qr::CMD_RECORD_PLAY_MODE);
    EXPECT_EQ(PayloadU32(back[1]), 1u);
    EXPECT_EQ(Status().ViewerResBW, 1u);
    EXPECT_EQ(sim->Stream(), qrsim::SimStream::Capture);
    // The record bar pushed the capture settings after the mode.
    EXPECT_GE(CountSent(qr::CMD_RECORD_FREQ), 1);
}

// The menu stores the new mode before switching: leaving full band is told by the mode
// left. Full band saves and restores only the resolution bandwidth; the AGC and the
// simultaneous playback it switched off stay off.
TEST_F(ModesTest, MenuFullBandThenCaptureOrPlayRestoresTheResolutionBandwidth) {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.ViewerResBW = 1;
    s.RecordAGCEnb = 1;
    s.RecordPlayBack = 1;
    StartWithBars(kFirstGeneration, &s);
    struct Leave {
        UINT id;
        qrsim::SimStream stream;
    };
    const Leave leaves[] = {{ID_MODE_CAPTURE, qrsim::SimStream::Capture}, {ID_MODE_PLAY, qrsim::SimStream::Play}};
    for (const Leave leave : leaves) {
        frame->CommandAction(ID_MODE_FULL_BAND)->trigger();
        SettleSends();
        EXPECT_EQ(g_nSavedResBW, 1) << leave.id;
        EXPECT_EQ(Status().ViewerResBW, 3u) << leave.id;
        EXPECT_EQ(sim->Status().ViewerResBW, 3u) << leave.id;

        MarkJournal();
        QAction* a = frame->CommandAction(leave.id);
        frame->UpdateCommandUI(a);
        ASSERT_TRUE(a->isEnabled()) << leave.id;
        a->trigger();
        const auto sent = SettledSent();
        ASSERT_GE(sent.size(), 2u) << leave.id;
        // The menu's own mode command, then the restored index before the switch.
        EXPECT_EQ(sent[0].cmd, qr::CMD_RECORD_PLAY_MODE) << leave.id;
        EXPECT_EQ(sent[1].cmd, qr::CMD_RES_BW) << leave.id;
        EXPECT_EQ(PayloadU32(sent[1]), 1u) << leave.id;
        EXPECT_EQ(Status().ViewerResBW, 1u) << leave.id;
        EXPECT_EQ(Stored("QrViewerResBW"), 1) << leave.id;
        EXPECT_TRUE(WaitFor([&] { return sim->Status().ViewerResBW == 1u; })) << leave.id;
        EXPECT_EQ(sim->Stream(), leave.stream) << leave.id;
        EXPECT_EQ(Status().RecordAGCEnb, 0u) << leave.id;
        EXPECT_EQ(Status().RecordPlayBack, 0u) << leave.id;
    }
}

// A connect applies the stored full band again: the index saved on the first entry is
// kept, not replaced by the full-band index itself.
TEST_F(ModesTest, FullBandAppliedAgainKeepsTheIndexToRestore) {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.ViewerResBW = 2;
    StartWithBars(kFirstGeneration, &s);
    frame->CommandAction(ID_MODE_FULL_BAND)->trigger();
    SettleSends();
    ASSERT_EQ(g_nSavedResBW, 2);
    frame->OnApplyMode();  // as after a new connect, with full band stored
    SettleSends();
    EXPECT_EQ(g_nSavedResBW, 2);
    EXPECT_EQ(Status().ViewerResBW, 3u);
    MarkJournal();
    frame->CommandAction(ID_MODE_CAPTURE)->trigger();
    SettleSends();
    EXPECT_EQ(Status().ViewerResBW, 2u);
    EXPECT_EQ(PayloadU32(First(qr::CMD_RES_BW)), 2u);
}

TEST_F(ModesTest, LeavingFullBandKeepsTheFullBandResolutionWhenFourWasSaved) {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.ViewerResBW = 4;
    StartWithBars(kFirstGeneration, &s);
    frame->SetMode(qr::MODE_FULLBAND);
    EXPECT_EQ(g_nSavedResBW, 4);
    SettleSends();
    MarkJournal();
    frame->SetMode(qr::MODE_PLAY);
    const auto sent = SettledSent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].cmd, qr::CMD_RECORD_PLAY_MODE) << "nothing restored before the mode";
    EXPECT_EQ(Status().ViewerResBW, 3u);
    EXPECT_EQ(sim->Stream(), qrsim::SimStream::Play);
}

TEST_F(ModesTest, MenuFullBandStoresTheModeAndTheComboDoesNot) {
    StartWithBars(kFirstGeneration);
    frame->CommandAction(ID_MODE_FULL_BAND)->trigger();
    Pump(std::chrono::milliseconds(50));
    EXPECT_EQ(Stored("QrRecordPlayMode"), 3);
    EXPECT_EQ(frame->ToolBar()->ModeCombo()->currentIndex(), 2) << "the combo follows the menu";
    EXPECT_TRUE(Checked(ID_MODE_FULL_BAND));
    EXPECT_FALSE(Checked(ID_MODE_CAPTURE));

    frame->CommandAction(ID_MODE_CAPTURE)->trigger();
    Pump(std::chrono::milliseconds(50));
    EXPECT_EQ(Stored("QrRecordPlayMode"), 1);
    EXPECT_EQ(frame->ToolBar()->ModeCombo()->currentIndex(), 0);

    SettleSends();
    MarkJournal();
    frame->ToolBar()->ModeCombo()->setCurrentIndex(2);
    frame->OnCommand(ID_MODE_COMBO);
    SettleSends();
    EXPECT_EQ(PayloadU32(First(qr::CMD_RECORD_PLAY_MODE)), 3u);
    EXPECT_EQ(link->GetQrCCPtr()->RecordPlayMode.load(), qr::MODE_FULLBAND);
    EXPECT_EQ(Stored("QrRecordPlayMode"), 1) << "the combo's full band is not stored";
    EXPECT_EQ(sim->Stream(), qrsim::SimStream::FullBand);
}

TEST_F(ModesTest, SecondGenerationLfAmSelectsItsCommandIds) {
    StartWithBars(kSecondGeneration);
    frame->CommandAction(ID_MODE2_LF_AM)->trigger();
    const auto sent = SettledSent();
    EXPECT_EQ(link->GetQrCCPtr()->Cmd2Base, 3);
    EXPECT_EQ(Status().SystemMode, 4u);
    EXPECT_EQ(Stored("Qr2SystemMode"), 4);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].cmd, qr::CMD_SYSTEM_MODE);
    EXPECT_EQ(PayloadU32(sent[0]), 4u);
    EXPECT_EQ(CountSent(qr::CMD2_FREQ + 3), 1);
    EXPECT_EQ(CountSent(qr::CMD2_RANGE + 3), 1);
    EXPECT_EQ(CountSent(qr::CMD2_IQ_RATE + 3), 1);
    EXPECT_EQ(CountSent(qr::CMD2_FREQ), 0);
    EXPECT_EQ(sim->Status().SystemMode, 4u);
    Pump(std::chrono::milliseconds(50));
    EXPECT_EQ(frame->ToolBar()->ModeCombo()->currentIndex(), 3);
}

TEST_F(ModesTest, SecondGenerationFullBandSendsItsRangeThenTheFirstStep) {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.ViewerResBW = 2;
    StartWithBars(kSecondGeneration, &s);
    frame->OnSystemMode(5);
    const auto sent = SettledSent();
    const qr::_QrCtrlCtx_t& c = *link->GetQrCCPtr();
    EXPECT_EQ(c.RecordPlayMode.load(), qr::MODE_FULLBAND);
    EXPECT_EQ(g_nSavedResBW2, 2);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 1].cmd, qr::CMD2_FULLBAND_STEP);
    const auto& range = sent[sent.size() - 2];
    ASSERT_EQ(range.cmd, qr::CMD_FULLBAND_RANGE);
    ASSERT_EQ(range.payload.size(), 8u);
    EXPECT_EQ(qr::GetLE32(range.payload.data()), c.FullBandStart);
    EXPECT_EQ(qr::GetLE32(range.payload.data() + 4), c.FullBandEnd);
    EXPECT_EQ(sim->Stream(), qrsim::SimStream::FullBand);

    MarkJournal();
    frame->OnSystemMode(1);
    const auto back = SettledSent();
    ASSERT_GE(back.size(), 2u);
    EXPECT_EQ(back[0].cmd, qr::CMD_SYSTEM_MODE);
    EXPECT_EQ(back[1].cmd, qr::CMD_RES_BW);
    EXPECT_EQ(PayloadU32(back[1]), 2u);
}

TEST_F(ModesTest, ModesOutsideTheirRangeChangeNothing) {
    StartWithBars(kFirstGeneration);
    qr::_QrCtrlCtx_t& c = *link->GetQrCCPtr();
    const qr::DeviceStatus_t before = link->CopyDevStatus();
    frame->SetMode(2);
    frame->SetMode2(0);
    frame->SetMode2(7);
    EXPECT_TRUE(SettledSent().empty());
    EXPECT_EQ(c.RecordPlayMode.load(), qr::MODE_CAPTURE);
    EXPECT_EQ(link->CopyDevStatus().SystemMode, before.SystemMode);
    EXPECT_EQ(link->CopyDevStatus().ViewerResBW, before.ViewerResBW);
}

struct MenuStep {
    UINT id;
    qrsim::SimStream stream;
    std::int32_t mode;
};

TEST_F(ModesTest, EveryMenuModeOfTheFirstGenerationReachesTheStandIn) {
    StartWalk(kFirstGeneration);
    const MenuStep steps[] = {{ID_MODE_FULL_BAND, qrsim::SimStream::FullBand, qr::MODE_FULLBAND},
                              {ID_MODE_PLAY, qrsim::SimStream::Play, qr::MODE_PLAY},
                              {ID_MODE_CAPTURE, qrsim::SimStream::Capture, qr::MODE_CAPTURE},
                              {ID_MODE_FULL_BAND, qrsim::SimStream::FullBand, qr::MODE_FULLBAND},
                              {ID_MODE_CAPTURE, qrsim::SimStream::Capture, qr::MODE_CAPTURE}};
    for (const MenuStep& step : steps) {
        QAction* a = frame->CommandAction(step.id);
        frame->UpdateCommandUI(a);
        ASSERT_TRUE(a->isEnabled()) << step.id;
        a->trigger();
        EXPECT_TRUE(WaitFor([&] { return sim->Stream() == step.stream; })) << step.id;
        EXPECT_EQ(link->GetQrCCPtr()->RecordPlayMode.load(), step.mode);
        EXPECT_TRUE(Checked(step.id));
        if (step.stream != qrsim::SimStream::Play) ExpectFramesAfter(step.id);
        if (step.stream == qrsim::SimStream::FullBand) ExpectSweepGoesOn();
    }
}

TEST_F(ModesTest, EveryMenuModeOfTheSecondGenerationReachesTheStandIn) {
    StartWalk(kSecondGeneration);
    const MenuStep steps[] = {
        {ID_MODE2_HF_LOW_NOISE, qrsim::SimStream::Capture, qr::MODE_CAPTURE},
        {ID_MODE2_LF_NORMAL, qrsim::SimStream::Capture, qr::MODE_CAPTURE},
        {ID_MODE2_LF_AM, qrsim::SimStream::Capture, qr::MODE_CAPTURE},
        {ID_MODE2_FULL_BAND, qrsim::SimStream::FullBand, qr::MODE_FULLBAND},
        {ID_MODE2_PLAY, qrsim::SimStream::Play, qr::MODE_PLAY},
        {ID_MODE2_HF_NORMAL, qrsim::SimStream::Capture, qr::MODE_CAPTURE},
    };
    for (const MenuStep& step : steps) {
        QAction* a = frame->CommandAction(step.id);
        frame->UpdateCommandUI(a);
        ASSERT_TRUE(a->isEnabled()) << step.id;
        a->trigger();
        EXPECT_TRUE(WaitFor([&] { return sim->Stream() == step.stream; })) << step.id;
        EXPECT_TRUE(WaitFor([&] { return sim->Status().SystemMode == Status().SystemMode; })) << step.id;
        EXPECT_EQ(link->GetQrCCPtr()->RecordPlayMode.load(), step.mode);
        EXPECT_TRUE(Checked(step.id));
        if (step.stream != qrsim::SimStream::Play) ExpectFramesAfter(step.id);
        if (step.stream == qrsim::SimStream::FullBand) ExpectSweepGoesOn();
    }
    EXPECT_EQ(Status().SystemMode, 1u);
}

}  // namespace

namespace {

TEST_F(ModesTest, CaptureAndFullBandHideThePlayFolderListAndPlayLeavesIt) {
    StartWithBars(kFirstGeneration);
    ASSERT_NE(frame->m_pDlgPlayFolderList, nullptr);
    frame->m_pDlgPlayFolderList->show();
    frame->SetMode(qr::MODE_PLAY);
    EXPECT_TRUE(frame->m_pDlgPlayFolderList->isVisible());
    frame->SetMode(qr::MODE_FULLBAND);
    EXPECT_FALSE(frame->m_pDlgPlayFolderList->isVisible());
    frame->m_pDlgPlayFolderList->show();
    frame->SetMode(qr::MODE_CAPTURE);
    EXPECT_FALSE(frame->m_pDlgPlayFolderList->isVisible());
}

}  // namespace

namespace {

// Play and capture of one generation, as the menus give them.
struct PlayCaptureMenus {
    const char* name;
    std::uint32_t catalog;
    UINT play, capture;
};
void PrintTo(const PlayCaptureMenus& m, std::ostream* os) { *os << m.name << " generation"; }

class AveragingWithoutFramesTest : public ModesFixture, public ::testing::WithParamInterface<PlayCaptureMenus> {
protected:
    void RunMenu(UINT id) {
        QAction* a = frame->CommandAction(id);
        ASSERT_NE(a, nullptr) << id;
        frame->UpdateCommandUI(a);
        ASSERT_TRUE(a->isEnabled()) << id;
        a->trigger();
        ProcessEvents();
    }
    qrex::CDialogSetting_Viewer* OpenViewerPage() {
        RunMenu(ID_SETTING_VIEWER);
        return Tab()->m_pPageViewer;
    }
    void ExpectShown(qrex::CDialogSetting_Viewer* page, const char* when) {
        EXPECT_EQ(page->AvrTypeList()->currentText().toStdString(), "Exponential") << when;
        EXPECT_EQ(page->AvrCountEdit()->text().toStdString(), "50") << when;
        EXPECT_TRUE(page->AvrCountEdit()->isEnabled()) << when;
    }
};

// In play without a file no frame comes, so the link keeps the choice as a request.
// Reopened, the page shows the choice; a switch to capture keeps it, and the first
// capture frame applies it, which is then what is stored.
TEST_P(AveragingWithoutFramesTest, ChosenInPlayIsShownStoredAndAppliedInCapture) {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.RunState = 5;  // idle in preview
    StartWithBars(GetParam().catalog, &s);
    const qr::_QrCtrlCtx_t& c = *link->GetQrCCPtr();
    int applied = 0;  // the link's reports that it took the requested settings
    frame->MessageTarget()->On(qr::WM_SETTINGS_APPLIED, [&](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        ++applied;
        frame->OnSettingsApplied();
        return 0;
    });
    sim->SetStreaming(true);
    RunMenu(GetParam().play);
    ASSERT_TRUE(WaitFor([&] { return sim->Stream() == qrsim::SimStream::Play; }));
    SettleSends();
    ASSERT_EQ(c.AvrType.load(), qr::AVR_NONE);

    // Viewer, Average "Exponential", count 50, Ok: by keys and clicks.
    qrex::CDialogSetting_Viewer* page = OpenViewerPage();
    ASSERT_EQ(page->AvrTypeList()->currentText().toStdString(), "Off");
    page->AvrTypeList()->setFocus();
    QTest::keyClick(page->AvrTypeList(), Qt::Key_Down);
    ASSERT_EQ(page->AvrTypeList()->currentText().toStdString(), "Exponential");
    page->AvrCountEdit()->selectAll();
    QTest::keyClicks(page->AvrCountEdit(), QStringLiteral("50"));
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    ProcessEvents();
    // Nothing took it yet: play without a file brings no frames.
    EXPECT_EQ(c.AvrType.load(), qr::AVR_NONE);
    EXPECT_EQ(Stored("QrViewerAvrType"), static_cast<int>(qr::AVR_EXPONENTIAL));
    EXPECT_EQ(Stored("QrViewerAvrCnt"), 50);
    ExpectShown(OpenViewerPage(), "reopened in play");
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);

    applied = 0;
    RunMenu(GetParam().capture);
    ASSERT_TRUE(WaitFor([&] { return applied > 0; })) << "the link took no settings in capture";
    EXPECT_EQ(c.AvrType.load(), qr::AVR_EXPONENTIAL);
    EXPECT_EQ(c.AvrCnt.load(), 50);
    EXPECT_DOUBLE_EQ(c.AvrFactor.load(), 1.0 / 50);
    EXPECT_EQ(Stored("QrViewerAvrType"), static_cast<int>(qr::AVR_EXPONENTIAL));
    EXPECT_EQ(Stored("QrViewerAvrCnt"), 50);
    ExpectShown(OpenViewerPage(), "reopened in capture");
}

// The power unit goes the same way: asked of the link in play without a file, it is
// still shown when the page is reopened, stored, and in force once capture brings a frame.
class UnitWithoutFramesTest : public AveragingWithoutFramesTest {};

TEST_P(UnitWithoutFramesTest, ChosenInPlayIsShownStoredAndAppliedInCapture) {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.RunState = 5;  // idle in preview
    StartWithBars(GetParam().catalog, &s);
    const qr::_QrCtrlCtx_t& c = *link->GetQrCCPtr();
    int changed = 0;  // the link's reports that it took the requested unit
    frame->MessageTarget()->On(qr::WM_UNIT_CHANGED, [&](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        ++changed;
        frame->OnUnitChanged();
        return 0;
    });
    sim->SetStreaming(true);
    RunMenu(GetParam().play);
    ASSERT_TRUE(WaitFor([&] { return sim->Stream() == qrsim::SimStream::Play; }));
    SettleSends();
    ASSERT_EQ(c.Fft.UnitdB.load(), qr::POWER_UNIT_DBM);

    // Viewer, Unit dB "dBmV", Ok: by keys and clicks.
    qrex::CDialogSetting_Viewer* page = OpenViewerPage();
    ASSERT_EQ(page->UnitList()->currentText(), QStringLiteral("dBm"));
    page->UnitList()->setFocus();
    QTest::keyClick(page->UnitList(), Qt::Key_Down);
    ASSERT_EQ(page->UnitList()->currentText(), QStringLiteral("dBmV"));
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    ProcessEvents();
    // Nothing took it yet: play without a file brings no frames.
    EXPECT_EQ(c.Fft.UnitdB.load(), qr::POWER_UNIT_DBM);
    EXPECT_EQ(Stored("QrViewerUnitdB"), static_cast<int>(qr::POWER_UNIT_DBMV));
    EXPECT_EQ(OpenViewerPage()->UnitList()->currentText(), QStringLiteral("dBmV")) << "reopened in play";
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);

    changed = 0;
    RunMenu(GetParam().capture);
    ASSERT_TRUE(WaitFor([&] { return changed > 0; })) << "the link took no unit in capture";
    EXPECT_EQ(c.Fft.UnitdB.load(), qr::POWER_UNIT_DBMV);
    EXPECT_EQ(Stored("QrViewerUnitdB"), static_cast<int>(qr::POWER_UNIT_DBMV));
    EXPECT_EQ(OpenViewerPage()->UnitList()->currentText(), QStringLiteral("dBmV")) << "reopened in capture";
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, UnitWithoutFramesTest,
                         ::testing::Values(PlayCaptureMenus{"First", kFirstGeneration, ID_MODE_PLAY, ID_MODE_CAPTURE},
                                           PlayCaptureMenus{"Second", kSecondGeneration, ID_MODE2_PLAY,
                                                            ID_MODE2_HF_NORMAL}),
                         [](const ::testing::TestParamInfo<PlayCaptureMenus>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(BothGenerations, AveragingWithoutFramesTest,
                         ::testing::Values(PlayCaptureMenus{"First", kFirstGeneration, ID_MODE_PLAY, ID_MODE_CAPTURE},
                                           PlayCaptureMenus{"Second", kSecondGeneration, ID_MODE2_PLAY,
                                                            ID_MODE2_HF_NORMAL}),
                         [](const ::testing::TestParamInfo<PlayCaptureMenus>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
