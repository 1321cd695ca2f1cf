// The Play page against receiver stand-ins: the repeat range, the clamps of frequency
// and gain, the noise generator's words and when nothing is sent.
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <climits>

#include "ISettingPages.h"
#include "SettingsTestSupport.h"
#include "ShellIds.h"
#include "settings/CDialogSetting_Play.h"

using namespace qrex;
using namespace qrtest;
using namespace std::chrono_literals;
using Play = CDialogSetting_Play;

namespace {

// The status describes a file 90 entries long with the repeat range covering all of it.
// PlayRepeat[0] is the length, and [1] and [2] are the from and to entries.
qr::DeviceStatus_t PlayStatus() {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.PlayFreq = 200'000'000;
    s.PlayGain = 0;
    s.PlayRepeat[0] = 90;
    s.PlayRepeat[1] = 0;
    s.PlayRepeat[2] = 90;
    return s;
}

class PlayPageTest : public SettingsFixture {
protected:
    void Start(std::uint32_t catalog, bool noiseGenerator = false, qr::DeviceStatus_t s = PlayStatus()) {
        adjustSim = [noiseGenerator](qrsim::SimOptions& o) { o.noiseGenerator = noiseGenerator; };
        StartConnected(catalog, &s);
        // The link is put in play mode before the page is shown and its values are reloaded from
        // the status.
        link->GetQrCCPtr()->RecordPlayMode = qr::MODE_PLAY;
        play = Tab()->m_pPagePlay;
        ASSERT_TRUE(frame->OnCommand(ID_SETTING_PLAY));
        ProcessEvents();
        play->ReloadPlayValues();
    }
    static void Choose(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
        // pick would emit it.
        emit list->activated(index);
    }
    void ApplyAndSettle() {
        // Waiting on the page lets sends queued by its timers reach the journal before the
        // assertions.
        dialog->OnApply();
        SettleSends(*play);
    }
    int StoredInt(const char* name) {
        return static_cast<int>(
            app->Profile().GetProfileInt(app->ReceiverSection(), QString::fromLatin1(name), 0xDEAD));
    }
    std::array<std::uint32_t, 3> SimRepeat() const {
        const qr::DeviceStatus_t s = sim->Status();
        return {s.PlayRepeat[0], s.PlayRepeat[1], s.PlayRepeat[2]};
    }

    Play* play = nullptr;
};

TEST_F(PlayPageTest, RepeatRangeReachesTheStandInOfEitherGeneration) {
    for (const std::uint32_t catalog : {kFirstGeneration, kSecondGeneration}) {
        SCOPED_TRACE(catalog);
        Start(catalog);
        const std::uint32_t cmd = catalog == kFirstGeneration ? qr::CMD_PLAY_REPEAT : qr::CMD2_PLAY_REPEAT;
        // The list has 91 entries, 0 to 90 seconds, each shown as hh:mm:ss, so entry 90 is
        // "00:01:30".
        ASSERT_EQ(play->RepeatFromList()->count(), 91);
        EXPECT_EQ(play->RepeatToList()->itemText(90), "00:01:30");
        EXPECT_EQ(play->RepeatToList()->currentText(), "00:01:30");
        Choose(play->RepeatFromList(), 10);
        Choose(play->RepeatToList(), 60);
        ApplyAndSettle();
        ASSERT_EQ(CountSent(cmd), 1);
        EXPECT_EQ(SimRepeat(), (std::array<std::uint32_t, 3>{90, 10, 60}));
        EXPECT_EQ(Sent().back().payload.size(), 12u);

        // Same entry in both lists; an end the file no longer reaches: nothing.
        MarkJournal();
        Choose(play->RepeatFromList(), 30);
        Choose(play->RepeatToList(), 30);
        ApplyAndSettle();
        link->EditDevStatus([&](qr::DeviceStatus_t& s) { s.PlayRepeat[0] = 40; });
        Choose(play->RepeatToList(), 50);
        ApplyAndSettle();
        EXPECT_EQ(CountSent(cmd), 0);
        EXPECT_EQ(SimRepeat(), (std::array<std::uint32_t, 3>{90, 10, 60}));

        // Enter in a repeat list arms the repeat timer only.
        link->EditDevStatus([&](qr::DeviceStatus_t& s) { s.PlayRepeat[0] = 90; });
        // With the length back at 90, Return arms only the repeat timer. When the timer fires it
        // sends the selections still pending, 30 and 50.
        play->RepeatToList()->setFocus();
        QTest::keyClick(play->RepeatToList(), Qt::Key_Return);
        EXPECT_TRUE(play->IsTimerArmed(Play::kTimerRepeat));
        EXPECT_FALSE(play->IsTimerArmed(Play::kTimerFrequency));
        SettleSends(*play);
        EXPECT_EQ(SimRepeat(), (std::array<std::uint32_t, 3>{90, 30, 50}));

        StopApp();
        sim.reset();
        link = std::make_unique<qr::CQuorelMFC>(LoopbackConfig());
    }
}

TEST_F(PlayPageTest, ANewFileOfTheSameLengthOnlyMovesTheSelections) {
    Start(kSecondGeneration);
    // The from and to entries move to 5 and 20 and the frequency changes, while the length stays
    // 90. Reloading through the frame's setting pages updates the edit and both selections, and
    // the entry count stays 90.
    link->EditDevStatus([&](qr::DeviceStatus_t& s) { s.PlayRepeat[1] = 5; });
    link->EditDevStatus([&](qr::DeviceStatus_t& s) { s.PlayRepeat[2] = 20; });
    link->SetDevStatusField(&qr::DeviceStatus_t::PlayFreq, 300'000'000);
    // As the play-folder dialog and the spectrum panel ask for it, through the frame.
    ASSERT_NE(frame->SettingPages(), nullptr);
    frame->SettingPages()->ReloadPlayValues();
    EXPECT_EQ(play->FrequencyEdit()->text(), "300000000");
    EXPECT_EQ(play->RepeatEntryCount(), 90);
    EXPECT_EQ(play->RepeatFromList()->currentIndex(), 5);
    EXPECT_EQ(play->RepeatToList()->currentIndex(), 20);
}

TEST_F(PlayPageTest, AHugeFileLengthBuildsNoItemsAndSelectsNothingBeyondTheList) {
    Start(kSecondGeneration);
    // A length of UINT32_MAX is held to INT_MAX entries. A to of UINT32_MAX has no entry, so the
    // to list selects nothing (-1) and Apply sends no repeat command. Entry 3661 reads "01:01:01",
    // since 3661 seconds is one hour, one minute and one second.
    link->EditDevStatus([&](qr::DeviceStatus_t& s) { s.PlayRepeat[0] = UINT32_MAX; });
    link->EditDevStatus([&](qr::DeviceStatus_t& s) { s.PlayRepeat[1] = 0; });
    link->EditDevStatus([&](qr::DeviceStatus_t& s) { s.PlayRepeat[2] = UINT32_MAX; });
    play->ReloadPlayValues();
    EXPECT_EQ(play->RepeatFromList()->count(), INT_MAX);
    EXPECT_EQ(play->RepeatFromList()->currentIndex(), 0);
    EXPECT_EQ(play->RepeatToList()->currentIndex(), -1);
    EXPECT_EQ(play->RepeatToList()->itemText(3661), "01:01:01");
    ApplyAndSettle();
    EXPECT_EQ(CountSent(qr::CMD2_PLAY_REPEAT), 0);
}

TEST_F(PlayPageTest, FrequencyAndGainAreClampedAsEnteredAndAsSent) {
    Start(kFirstGeneration);
    const struct {
        const char* freq;
        const char* gain;
        const char* freqShown;
        const char* gainShown;
        std::uint32_t freqSent;
        std::int16_t gainSent;
    } cases[] = {
        {"5000000000", "2.35", "1000000000", "2.3", 1'000'000'000, 23},
        {"abc", "-2.35", "50000000", "-2.3", 50'000'000, -23},
        // Above the maximum, however large: the maximum, never the minimum.
        {"99999999999999999999", "2.35", "1000000000", "2.3", 1'000'000'000, 23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freq);
        MarkJournal();
        play->FrequencyEdit()->setText(QString::fromLatin1(c.freq));
        play->GainEdit()->setText(QString::fromLatin1(c.gain));
        ApplyAndSettle();
        EXPECT_EQ(play->FrequencyEdit()->text(), QString::fromLatin1(c.freqShown));
        EXPECT_EQ(play->GainEdit()->text(), QString::fromLatin1(c.gainShown));
        EXPECT_EQ(sim->Status().PlayFreq, c.freqSent);
        EXPECT_EQ(sim->Status().PlayGain, c.gainSent);
        EXPECT_EQ(Status().PlayGain, c.gainSent);
        EXPECT_EQ(StoredInt("QrPlayGain"), c.gainSent);
        EXPECT_EQ(StoredInt("QrPlayFreq"), static_cast<int>(c.freqSent));
    }
    // A gain typed after the entry is clamped when its timer sends it.
    MarkJournal();
    // Return arms the gain timer. The text typed after it is what the timer sends, held to the
    // link's Gen1GainMax.
    QTest::keyClick(play->GainEdit(), Qt::Key_Return);
    play->GainEdit()->setText(QStringLiteral("4000"));
    SettleSends(*play);
    const std::int16_t top = link->GetQrCCPtr()->Gen1GainMax;
    EXPECT_EQ(Status().PlayGain, top);
    EXPECT_EQ(sim->Status().PlayGain, top);
    // Unchanged values send nothing.
    MarkJournal();
    // The same text again matches what was already applied, so Apply sends nothing at all.
    play->GainEdit()->setText(QStringLiteral("4000"));
    ApplyAndSettle();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PlayPageTest, SpectralInversionIsSentStoredAndGivenToTheLink) {
    Start(kSecondGeneration);
    Choose(play->SpectInvList(), 1);
    ApplyAndSettle();
    ASSERT_EQ(SentIds(), std::vector<std::uint32_t>{qr::CMD2_PLAY_SPECT_INV});
    EXPECT_EQ(sim->Status().PlaySpectInv, 1u);
    EXPECT_EQ(StoredInt("Qr2PlaySpectralInv"), 1);
    EXPECT_EQ(play->SpectInvPair().applied, 1);
}

TEST_F(PlayPageTest, NoiseLevelsBecomeTheGeneratorsWords) {
    Start(kSecondGeneration, true);
    // Levels fall in steps of 0.1 dB from 0: entry 1 is -0.1 and entry 800 is -80.0.
    EXPECT_EQ(play->NoiseLevelList()->count(), Play::kNoiseLevels);
    EXPECT_EQ(play->NoiseLevelList()->itemText(0), "0");
    EXPECT_EQ(play->NoiseLevelList()->itemText(1), "-0.1");
    EXPECT_EQ(play->NoiseLevelList()->itemText(800), "-80.0");
    EXPECT_TRUE(play->NoiseLevelList()->isEnabled());
    const struct {
        int entry;
        std::uint32_t word;
    } cases[] = {{60, 0x089D4000u}, {800, 0x00004000u}, {0, 0x11304000u}};
    for (const auto& c : cases) {
        EXPECT_EQ(Play::NoiseLevelWord(c.entry), c.word) << c.entry;
        Choose(play->NoiseLevelList(), c.entry);
        ApplyAndSettle();
        EXPECT_EQ(sim->Status().AwgnLevel, c.word) << c.entry;
    }
    Choose(play->NoiseList(), 1);
    ApplyAndSettle();
    EXPECT_EQ(sim->Status().AwgnEnb, 1u);
    EXPECT_EQ(CountSent(qr::CMD_AWGN_LEVEL), 3);
    EXPECT_EQ(CountSent(qr::CMD_AWGN_ENB), 1);
}

TEST_F(PlayPageTest, WithoutANoiseGeneratorTheNoiseControlsStayOffAndSendNothing) {
    const struct {
        std::uint32_t catalog;
        bool bit;
    } cases[] = {{kSecondGeneration, false}, {kFirstGeneration, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.catalog);
        Start(c.catalog, c.bit);
        play->EnableControls(1);
        EXPECT_EQ(play->NoiseList()->isEnabled(), c.bit);
        EXPECT_EQ(play->Control(Play::kIdSignal)->isEnabled(), c.bit);
        EXPECT_TRUE(play->FrequencyEdit()->isEnabled());
        Choose(play->NoiseList(), 1);
        Choose(play->NoiseLevelList(), 60);
        ApplyAndSettle();
        EXPECT_EQ(CountSent(qr::CMD_AWGN_ENB), 0);
        EXPECT_EQ(CountSent(qr::CMD_AWGN_LEVEL), 0);
        StopApp();
        sim.reset();
        link = std::make_unique<qr::CQuorelMFC>(LoopbackConfig());
    }
}

}  // namespace
