// Pictures of the settings dialog on its Play, Viewer, System and Graph pages with a
// second-generation stand-in, for a look at the layouts; written to
// QUOREL_SCREENSHOT_DIR when set, else beside the test.
#include <QImage>

#include "SettingsTestSupport.h"
#include "ShellIds.h"
#include "settings/CDialogSetting_Play.h"

using namespace qrex;
using namespace qrtest;

namespace {

class SettingPagesPictures : public SettingsFixture {};

TEST_F(SettingPagesPictures, FourPagesOfASecondGenerationReceiver) {
    const QByteArray folder = qgetenv("QUOREL_SCREENSHOT_DIR");
    // With the variable unset or empty the pictures go to ".", the working directory.
    const QString where = folder.isEmpty() ? QStringLiteral(".") : QString::fromLocal8Bit(folder);
    adjustSim = [](qrsim::SimOptions& o) {
        o.noiseGenerator = true;
        o.drives = {2, 3, 4, 5};
    };
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.PlayFreq = 474'000'000;
    s.PlayGain = -35;
    s.PlayRepeat[0] = 3725;
    s.PlayRepeat[1] = 60;
    s.PlayRepeat[2] = 3600;
    s.SystemRef10MHz = 1;
    s.SystemTrigger = 1;
    s.RecordDrive = 3;
    StartConnected(kSecondGeneration, &s);
    link->GetQrCCPtr()->RecordPlayMode = qr::MODE_PLAY;
    link->GetQrCCPtr()->FullBandStart = 100'000'000;
    link->GetQrCCPtr()->FullBandEnd = 532'000'000;
    const struct {
        qrplat::UINT command;
        const char* file;
    } pages[] = {{ID_SETTING_PLAY, "settings_play_gen2.png"},
                 {ID_SETTING_VIEWER, "settings_viewer_gen2.png"},
                 {ID_SETTING_SYSTEM, "settings_system_gen2.png"},
                 {ID_SETTING_GRAPH, "settings_graph_gen2.png"}};
    for (const auto& p : pages) {
        ASSERT_TRUE(frame->OnCommand(p.command));
        // Only the Play page is told to reload its values after it opens.
        if (p.command == ID_SETTING_PLAY) Tab()->m_pPagePlay->ReloadPlayValues();
        ProcessEvents();
        // adjustSize gives the dialog its layout's preferred size before the grab. A width above
        // 300 shows that something laid out was captured.
        dialog->adjustSize();
        const QImage picture = dialog->grab().toImage();
        EXPECT_GT(picture.width(), 300);
        EXPECT_TRUE(picture.save(where + QLatin1Char('/') + QString::fromLatin1(p.file)));
    }
}

}  // namespace
