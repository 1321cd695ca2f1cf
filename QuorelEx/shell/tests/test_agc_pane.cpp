// The status bar's AGC pane follows AGC whichever road sets it: the toolbar's AGC
// button, the Capture page, a preset, full band switching AGC off. Each step is
// checked against the receiver stand-in and the toolbar button's check mark.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "ModesTestSupport.h"
#include "ShellIds.h"
#include "dialogs/CDialogPreSet.h"
#include "settings/CDialogSetting_Record.h"
#include "toolbar/CToolBarMain.h"

using namespace qrex;
using namespace qrtest;

namespace {

// Each road is one way a test changes AGC; the two menu roads pick a different command id for the
// second generation.
enum class Road { ToolbarButton, CapturePageOn, CapturePageOff, PresetOn, PresetOff, FullBandMenu, CaptureMenu };

struct Step {
    const char* name;
    Road road;
    int agc;  // AGC after the step
};

class AgcPaneTest : public ModesFixture {
protected:
    // The toolbar is refreshed first so enabled and checked states match the current status; an
    // ASSERT or FAIL here leaves only this helper, which the test catches with
    // ASSERT_NO_FATAL_FAILURE.
    void ClickToolbarButton(UINT id) {
        frame->UpdateToolbarUI();
        for (QAction* a : frame->ToolBar()->ButtonActions()) {
            if (a->data().toUInt() != id) continue;
            auto* button = qobject_cast<QToolButton*>(frame->ToolBar()->widgetForAction(a));
            ASSERT_NE(button, nullptr);
            ASSERT_TRUE(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
        FAIL() << "no toolbar button " << id;
    }
    // A button that is not there reads as unchecked.
    bool ToolbarChecked(UINT id) {
        frame->UpdateToolbarUI();
        for (QAction* a : frame->ToolBar()->ButtonActions()) {
            if (a->data().toUInt() == id) return a->isChecked();
        }
        return false;
    }
    // setCurrentIndex alone does not emit `activated`, so the signal is emitted by hand before
    // Apply, as a user's choice would emit it.
    void ChooseAndApply(int agc) {
        capture->AgcList()->setCurrentIndex(agc);
        emit capture->AgcList()->activated(agc);
        dialog->OnApply();
    }
    // The preset copies the current status field by field and varies only `agc`, so loading it
    // changes AGC and nothing else the test checks.
    void ApplyPreset(int agc) {
        CDialogPreSet::Record r;
        r.magic = CDialogPreSet::kMagic;
        r.version = 1;
        r.mode = qr::MODE_CAPTURE;
        r.catalog = Status().ProductCatalog;
        r.freq = Status().RecordFreq;
        r.range = Status().RecordRange;
        r.bw = static_cast<std::int32_t>(Status().RecordBW);
        r.agc = agc;
        r.agcSpeed = 200;
        r.systemMode = static_cast<std::int32_t>(Status().SystemMode);
        r.iqRate = Status().IQRate;
        const auto bytes = CDialogPreSet::Encode(r);
        const QString path = folder.filePath(QStringLiteral("agc.qps"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Exactly kFileSize bytes of the encoded record are written.
        f.write(reinterpret_cast<const char*>(bytes.data()), CDialogPreSet::kFileSize);
        f.close();
        LoadAndApplyPreset(path, false);
    }
    void Run(const Step& step, bool second) {
        switch (step.road) {
            case Road::ToolbarButton:
                ClickToolbarButton(ID_AGC);
                break;
            case Road::CapturePageOn:
                ChooseAndApply(1);
                break;
            case Road::CapturePageOff:
                ChooseAndApply(0);
                break;
            case Road::PresetOn:
                ApplyPreset(1);
                break;
            case Road::PresetOff:
                ApplyPreset(0);
                break;
            case Road::FullBandMenu:
                frame->OnCommand(second ? ID_MODE2_FULL_BAND : ID_MODE_FULL_BAND);
                break;
            case Road::CaptureMenu:
                frame->OnCommand(second ? ID_MODE2_HF_NORMAL : ID_MODE_CAPTURE);
                break;
        }
        SettleSends();
    }

    QTemporaryDir folder;
};

TEST_F(AgcPaneTest, ThePaneFollowsAgcByEveryRoad) {
    // Each step changes AGC from what the one before left, so a pane left behind shows.
    const Step steps[] = {
        {"toolbar button on", Road::ToolbarButton, 1},
        {"Capture page off", Road::CapturePageOff, 0},
        {"preset on", Road::PresetOn, 1},
        {"toolbar button off", Road::ToolbarButton, 0},
        {"Capture page on", Road::CapturePageOn, 1},
        {"full band switches it off", Road::FullBandMenu, 0},
        {"capture leaves it off", Road::CaptureMenu, 0},
        {"toolbar button on again", Road::ToolbarButton, 1},
        {"preset off", Road::PresetOff, 0},
    };
    // Each generation starts afresh with AGC off; RunState 5 is the idle preview state in which
    // presets may be loaded.
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second ? "second generation" : "first generation");
        qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
        s.RecordAGCEnb = 0;
        s.RunState = 5;  // idle in preview: presets may be loaded
        ASSERT_NO_FATAL_FAILURE(StartWithBars(second ? kSecondGeneration : kFirstGeneration, &s));
        frame->RefreshSettingPages();
        ASSERT_EQ(frame->StatusBar()->PaneText(CQrStatusBar::kAgcPane).toStdString(), "AGC Off");
        // The AGC command has its own id in each generation.
        const std::uint32_t agcCommand = second ? qr::CMD2_RECORD_AGC : qr::CMD_RECORD_AGC;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            // The journal is marked before each step, and First then finds this step's AGC
            // command, whose payload must carry the expected value.
            MarkJournal();
            ASSERT_NO_FATAL_FAILURE(Run(step, second));
            const auto expected = static_cast<std::uint32_t>(step.agc);
            EXPECT_EQ(Status().RecordAGCEnb, expected);
            EXPECT_EQ(sim->Status().RecordAGCEnb, expected);
            EXPECT_EQ(PayloadU32(First(agcCommand)), expected) << "the receiver was told";
            EXPECT_EQ(frame->StatusBar()->PaneText(CQrStatusBar::kAgcPane).toStdString(),
                      step.agc == 1 ? "AGC On" : "AGC Off");
            EXPECT_EQ(ToolbarChecked(ID_AGC), step.agc == 1);
        }
        StopApp();
        sim.reset();
        link = std::make_unique<qr::CQuorelMFC>(LoopbackConfig());
    }
}

}  // namespace
