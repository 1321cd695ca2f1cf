// Pictures of the preset dialog, the module calibration tool and the main window in
// full band, for a look at the layout; written to QUOREL_SCREENSHOT_DIR when set, else
// beside the test.
#include <QImage>
#include <QLabel>

#include "CMainFrame.h"
#include "ModesTestSupport.h"
#include "dialogs/CDialogModuleCal.h"
#include "dialogs/CDialogPreSet.h"

using namespace qrex;
using namespace qrtest;

namespace {

class ModePicturesTest : public ModesFixture {
protected:
    static QString Where(const char* file) {
        const QByteArray folder = qgetenv("QUOREL_SCREENSHOT_DIR");
        const QString where = folder.isEmpty() ? QStringLiteral(".") : QString::fromLocal8Bit(folder);
        return where + QLatin1Char('/') + QString::fromLatin1(file);
    }
};

TEST_F(ModePicturesTest, PresetCalibrationAndFullBand) {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.RecordFreq = 474'000'000;
    s.RecordRange = -255;
    s.IQRate = 25'000'000;
    s.RunState = 5;  // idle in preview: the data is drawn
    StartWithBars(kSecondGeneration, &s);

    CDialogPreSet preset(*app, frame);
    preset.m_Preset.catalog = kSecondGeneration;
    preset.m_Preset.systemMode = 1;
    preset.m_Preset.freq = 474'000'000;
    preset.m_Preset.range = -255;
    preset.m_Preset.iqRate = 25'000'000;
    preset.m_Preset.agcSpeed = 350;
    ASSERT_EQ(preset.ShowPreset(), 0);
    preset.adjustSize();
    EXPECT_TRUE(preset.grab().toImage().save(Where("preset_dialog.png")));

    CDialogModuleCal* cal = frame->OpenModuleCalibration();
    cal->OnModuleCalData(0, 123);
    cal->adjustSize();
    ProcessEvents();
    EXPECT_TRUE(cal->grab().toImage().save(Where("module_cal.png")));

    sim->SetStreaming(true);
    frame->OnSystemMode(5);
    frame->resize(1200, 800);
    Pump(std::chrono::milliseconds(1500));
    EXPECT_TRUE(frame->grab().toImage().save(Where("full_band_gen2.png")));
}

}  // namespace
