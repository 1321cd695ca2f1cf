// From the menu to the receiver: "Record" opens the settings dialog on its Capture
// page, Ok applies a new frequency, range and user bandwidth, and the stand-in gets
// each command once, after the send delay, with the settings stored.
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "SettingsTestSupport.h"
#include "ShellIds.h"
#include "StandInLink.h"

using namespace qrex;
using namespace qrtest;
using namespace std::chrono_literals;

namespace {

class SettingsEndToEndTest : public SettingsFixture {};

// Without its stand-in the fixture stops the test with the stand-in's reason; it used
// to run on into a dialog it never made.
TEST_F(SettingsEndToEndTest, ATakenStandInAddressStopsTheTestWithTheStandInsReason) {
    const TakenAddressOutcome outcome =
        StartWithTheStandInsAddressTaken("127.0.0.2", [&] { StartConnected(kFirstGeneration); });
    EXPECT_TRUE(outcome.stopped) << "the fixture went on without its stand-in";
    ASSERT_EQ(outcome.failures.size(), 1U);
    EXPECT_NE(outcome.failures[0].find("cannot bind 127.0.0.2:50505"), std::string::npos) << outcome.failures[0];
    EXPECT_EQ(sim, nullptr);
    EXPECT_EQ(app, nullptr);
    EXPECT_EQ(capture, nullptr);
}

TEST_F(SettingsEndToEndTest, RecordFromTheMenuThenOkSendsEachSettingOnceAfterTheDelay) {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.RecordFreq = 100'000'000;
    s.RecordRange = -300;
    s.IQRate = 30'000'000;
    s.RecordAGCSpeed = 200;
    s.RecordStopTime = 10;
    StartConnected(kSecondGeneration, &s);

    QAction* record = frame->CommandAction(ID_SETTING_RECORD);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->text(), "Record");
    frame->UpdateCommandUI(record);
    ASSERT_TRUE(record->isEnabled());
    record->trigger();
    ProcessEvents();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(Tab()->currentWidget(), capture);
    EXPECT_TRUE(capture->FrequencyEdit()->isEnabled());

    capture->FrequencyEdit()->setText("433920000");
    capture->RangeEdit()->setText("-20.5");
    capture->BandwidthList()->setCurrentIndex(CDialogSetting_Record::kBwUserInput);
    emit capture->BandwidthList()->activated(CDialogSetting_Record::kBwUserInput);
    capture->BandwidthEdit()->setText("16");

    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    Pump(100ms);
    EXPECT_TRUE(Sent().empty()) << "sent before the delay";
    SettleSends();

    const std::uint32_t freqCmd = qr::CMD2_FREQ;  // HF Normal
    EXPECT_EQ(CountSent(freqCmd), 1);
    EXPECT_EQ(CountSent(qr::CMD2_RANGE), 1);
    EXPECT_EQ(CountSent(qr::CMD2_IQ_RATE), 1);
    EXPECT_EQ(Sent().size(), 3u);
    for (const auto& e : Sent()) {
        if (e.cmd == freqCmd) {
            EXPECT_EQ(PayloadU32(e), 433'920'000u);
        } else if (e.cmd == qr::CMD2_RANGE) {
            EXPECT_EQ(PayloadI16(e), -205);
        } else if (e.cmd == qr::CMD2_IQ_RATE) {
            EXPECT_EQ(PayloadU32(e), 20'000'000u);
        }
    }
    // The stand-in took them over.
    const qr::DeviceStatus_t there = sim->Status();
    EXPECT_EQ(there.RecordFreq, 433'920'000u);
    EXPECT_EQ(there.RecordRange, -205);
    EXPECT_EQ(there.IQRate, 20'000'000u);
    // And the slots of HF Normal hold them.
    const QString section = app->ReceiverSection();
    EXPECT_EQ(app->Profile().GetProfileInt(section, "Qr2FREQHFHP", 0), 433'920'000);
    EXPECT_EQ(app->Profile().GetProfileInt(section, "Qr2RangeHFHP", 0), -205);
    EXPECT_EQ(app->Profile().GetProfileInt(section, "Qr2IQRateHFHP", 0), 20'000'000);
    // The page was the reply window of what it sent.
    EXPECT_EQ(link->GetQrCCPtr()->CmdWnd[freqCmd].load(), capture->Handle());
}

}  // namespace

namespace {

// Pictures of the dialog on its Capture page, for a look at the layout; written to
// QUOREL_SCREENSHOT_DIR when set, else beside the test.
TEST_F(SettingsEndToEndTest, CapturePagePictures) {
    const QByteArray folder = qgetenv("QUOREL_SCREENSHOT_DIR");
    const QString where = folder.isEmpty() ? QStringLiteral(".") : QString::fromLocal8Bit(folder);
    const struct {
        std::uint32_t catalog;
        const char* file;
    } cases[] = {{kFirstGeneration, "settings_capture_gen1.png"}, {kSecondGeneration, "settings_capture_gen2.png"}};
    for (const auto& c : cases) {
        qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
        s.RecordFreq = 474'000'000;
        s.RecordRange = -255;
        s.RecordBW = 1;
        s.IQRate = 25'000'000;
        s.RecordAGCEnb = 1;
        s.RecordAGCSpeed = 350;
        s.RecordStopType = 1;
        s.RecordStopTime = 3661;
        StartConnected(c.catalog, &s);
        ASSERT_TRUE(frame->OnCommand(ID_SETTING_RECORD));
        ProcessEvents();
        dialog->adjustSize();
        const QImage picture = dialog->grab().toImage();
        EXPECT_GT(picture.width(), 300);
        EXPECT_TRUE(picture.save(where + QLatin1Char('/') + QString::fromLatin1(c.file)));
        StopApp();
        sim.reset();
        link = std::make_unique<qr::CQuorelMFC>(LoopbackConfig());
    }
}

}  // namespace
