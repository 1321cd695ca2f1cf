// Settings persistence: the key table, receiver sections by device name, the loaders
// with their corrections, send-and-store, colours, window rectangles and numbers that
// do not follow the locale.
#include <QLocale>
#include <QSettings>

#include <clocale>
#include <functional>

#include "CLiveViewFrame.h"
#include "CMainFrame.h"
#include "CProfileStore.h"
#include "ShellTestSupport.h"

using namespace qrex;
using namespace qrtest;

namespace {

// Each call opens a fresh QSettings on the same organisation and application names that the app
// persists under. Tests read and clear it through these instances.
QSettings Store() { return QSettings(QStringLiteral("Dravinol"), QStringLiteral("QuorelEx")); }

// The key name of a slot in the shared key table, read as UTF-16.
QString Name(int slot) { return QString::fromUtf16(SettingKeys()[slot].Name); }

}  // namespace

// ColorSlot(page, role) maps a colour page and role onto the table's slot numbers. The final loop
// checks that all kSettingSlotCount names are distinct.
TEST(SettingKeyTable, NamesBySlot) {
    EXPECT_EQ(Name(0), "QrRecordPlayMode");
    EXPECT_EQ(Name(23), "QrFrequencyStep");
    EXPECT_EQ(Name(24), "QrSpecBGColor");
    EXPECT_EQ(Name(ColorSlot(1, 6)), "QrPwDataColor");
    EXPECT_EQ(Name(ColorSlot(2, 9)), "QrGpsMaxHoldColor");
    EXPECT_EQ(Name(67), "QrIQMinHoldColor");
    EXPECT_EQ(Name(68), "Qr2SystemMode");
    EXPECT_EQ(Name(100), "Qr2EvtRec_LogPath");
    QStringList all;
    for (int s = 0; s < kSettingSlotCount; ++s) all << Name(s);
    all.removeDuplicates();
    EXPECT_EQ(all.size(), kSettingSlotCount);
}

// Ordinary names pass unchanged and empty stays empty. Names equal to a shared group get a "%%"
// prefix, and the lower-case "qrgraphcolor" does too, so the match ignores case. '/', '\\', '[',
// ']', '%' and '=' become %XX in upper-case hex, and each non-ASCII byte is encoded the same way.
TEST(DeviceSection, NamesBecomeGroupsOfTheirOwn) {
    const struct {
        const char* device;
        const char* section;
    } rows[] = {
        {"RX1", "RX1"},
        {"SIM-A 2.x_", "SIM-A 2.x_"},
        {"", ""},
        {"QrMainPos", "%%QrMainPos"},
        {"qrgraphcolor", "%%qrgraphcolor"},
        {"Workspace", "%%Workspace"},
        {"General", "%%General"},
        {"a/b", "a%2Fb"},
        {"a\\b", "a%5Cb"},
        {"[x]", "%5Bx%5D"},
        {"50%", "50%25"},
        {"k=v", "k%3Dv"},
        {"\xC3\xA9t\xC3\xA9", "%C3%A9t%C3%A9"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(CProfileStore::SectionForDevice(row.device), QString::fromLatin1(row.section)) << row.device;
    }
}

class SettingsTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        StartApp();
        // cc points into the link's control context, which the loaders fill and the tests inspect.
        cc = link->GetQrCCPtr();
    }
    // Tests pass catalog 9 where the second-generation loader runs and 0 otherwise.
    void SetDevice(const char* name, std::uint32_t catalog = 0) {
        cc->DeviceSection = name;
        link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, catalog);
    }
    qr::_QrCtrlCtx_t* cc = nullptr;
};

TEST_F(SettingsTest, HostileDeviceNamesNeverReachSharedSections) {
    const QStringList shared = {"QrMainPos", "QrGraphColor", "Workspace"};
    for (const char* name : {"QrMainPos", "QrGraphColor", "a/b", "[x]", "..\\x"}) {
        SetDevice(name);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, 123456789);
        app->PersistSetting(SLOT_RECORD_FREQ);
        QSettings store = Store();
        const QString section = CProfileStore::SectionForDevice(name);
        EXPECT_EQ(store.value(section + "/QrRecordFreq").toString(), "123456789") << name;
        for (const QString& s : shared) EXPECT_FALSE(store.contains(s + "/QrRecordFreq")) << name;
        // No subgroup came from a separator in the name.
        store.beginGroup(section);
        // A raw '/' in the device name would have opened a subgroup inside the section.
        EXPECT_TRUE(store.childGroups().isEmpty()) << name;
        store.endGroup();
    }
    QSettings store = Store();
    // Unencoded, "a/b" would have created a top-level group "a".
    EXPECT_FALSE(store.childGroups().contains("a"));
}

// With an empty device name the value lands at the top level. A later load for RX1 does not take
// it: the frequency reads 474 MHz instead.
TEST_F(SettingsTest, ValuesWrittenBeforeAnyReceiverStayInTheProgramKey) {
    SetDevice("");
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, 100'000'000);
    app->PersistSetting(SLOT_RECORD_FREQ);
    EXPECT_EQ(Store().value("QrRecordFreq").toString(), "100000000");
    SetDevice("RX1");
    app->LoadSettings();
    EXPECT_EQ(link->CopyDevStatus().RecordFreq, 474'000'000u);
}

TEST_F(SettingsTest, FirstGenerationValuesComeBackAsWritten) {
    SetDevice("RX1");
    cc->RecordPlayMode = qr::MODE_PLAY;
    link->EditDevStatus([](qr::DeviceStatus_t& s) {
        s.RecordFreq = 650'000'000;
        s.RecordRange = -320;
        s.RecordBW = 1;
        s.RecordPlayBack = 1;
        s.RecordAGCEnb = 1;
        s.RecordAGCSpeed = 500;
        s.RecordPreAmp = 1;
        s.PlayFreq = 600'000'000;
        s.PlayGain = -125;
        s.PlayBW = 2;
        s.PlayIQRate = 20'000'000;
        s.PlaySpectInv = 1;
        s.ViewerResBW = 2;
        s.SystemRef10MHz = 1;
        s.SystemTrigger = 1;
        s.RecordStopType = 1;
        s.RecordStopTime = 3600;
        s.UpdateSpeed = 3;
    });
    cc->FrequencyStepIdx = 7;
    link->SetAverageType(qr::AVR_EXPONENTIAL, 25);
    link->SetPowerUnitdBType(qr::POWER_UNIT_DBMV);
    // Every slot up to the frequency step is written, and each write returns 1.
    for (int slot = 0; slot <= SLOT_FREQUENCY_STEP; ++slot) EXPECT_EQ(app->PersistSetting(slot), 1);
    const qr::DeviceStatus_t written = link->CopyDevStatus();

    // QrCtxInit resets the context, so the values compared afterwards can only come from the
    // store. The section is set again before loading.
    link->QrCtxInit();
    SetDevice("RX1");
    app->LoadSettings();
    const qr::DeviceStatus_t s = link->CopyDevStatus();
    EXPECT_EQ(cc->RecordPlayMode.load(), qr::MODE_PLAY);
    EXPECT_EQ(s.RecordFreq, written.RecordFreq);
    EXPECT_EQ(s.RecordRange, written.RecordRange);
    EXPECT_EQ(s.RecordBW, written.RecordBW);
    EXPECT_EQ(s.RecordPlayBack, 1u);
    EXPECT_EQ(s.RecordAGCEnb, 1u);
    EXPECT_EQ(s.RecordAGCSpeed, 500u);
    EXPECT_EQ(s.RecordPreAmp, 1u);
    EXPECT_EQ(s.PlayFreq, written.PlayFreq);
    EXPECT_EQ(s.PlayGain, written.PlayGain);
    EXPECT_EQ(s.PlayBW, 2u);
    EXPECT_EQ(s.PlayIQRate, written.PlayIQRate);
    EXPECT_EQ(s.PlaySpectInv, 1u);
    EXPECT_EQ(s.ViewerResBW, 2u);
    EXPECT_EQ(cc->AvrTypeReq.load(), qr::AVR_EXPONENTIAL);
    EXPECT_EQ(cc->AvrCntReq.load(), 25);
    EXPECT_EQ(cc->Fft.UnitdBReq.load(), qr::POWER_UNIT_DBMV);
    EXPECT_EQ(s.SystemRef10MHz, 1u);
    EXPECT_EQ(s.SystemTrigger, 1u);
    EXPECT_EQ(s.RecordStopType, 1u);
    EXPECT_EQ(s.RecordStopTime, 3600u);
    EXPECT_EQ(s.UpdateSpeed, 3u);
    EXPECT_EQ(cc->FrequencyStepIdx, 7);
}

// One stored value (or none), the loader that reads it, and what the context holds after.
struct CorrectionCase {
    // Shown in SCOPED_TRACE when a row fails.
    const char* label;
    int generation;  // 1, 2, or 0 for the event-recording loader
    const char* entry;
    const char* stored;  // null: nothing stored
    // Runs after the reset and SetDevice, before the entry is stored. Rows use it to store a
    // companion key or set the product catalog.
    std::function<void(qr::_QrCtrlCtx_t&, qr::CQuorelMFC&)> before;
    // Returns the corrected value as int64, sometimes packing two fields into one number.
    std::function<std::int64_t(qr::_QrCtrlCtx_t&, qr::CQuorelMFC&)> read;
    std::int64_t expected;
};

TEST_F(SettingsTest, StoredValuesAreCorrectedWhenRead) {
    using C = qr::_QrCtrlCtx_t;
    using L = qr::CQuorelMFC;
    const auto none = [](C&, L&) {};
    // Worked rows: 65336 is 65536 - 200, so its low 16 bits read as -200. UDP port 70000 keeps the
    // low 16 bits, 4464, which is below the range and lifted to 50400, while 50600 falls to 50500.
    // The LF row's 2'030'000'000 is Cmd2Base 2 with RecordFreq 30 MHz from Qr2FREQLF. Mode 5 reads
    // 12: play mode 1 and bandwidth 2.
    const CorrectionCase cases[] = {
        {"play mode 7 -> capture", 1, "QrRecordPlayMode", "7", none, [](C& c, L&) { return c.RecordPlayMode.load(); },
         1},
        {"negative flags stay", 1, "QrRecordPlayBack", "-1", none,
         [](C&, L& l) { return static_cast<std::int32_t>(l.CopyDevStatus().RecordPlayBack); }, -1},
        {"wide band 40 MHz -> 42 MHz", 1, "QrRecordFreq", "40000000",
         [](C&, L&) { Store().setValue("RX/QrRecordBW", "1"); }, [](C&, L& l) { return l.CopyDevStatus().RecordFreq; },
         42'000'000},
        {"narrow band 20 MHz -> 34 MHz", 1, "QrRecordFreq", "20000000", none,
         [](C&, L& l) { return l.CopyDevStatus().RecordFreq; }, 34'000'000},
        {"frequency above 1 GHz", 1, "QrRecordFreq", "1500000000", none,
         [](C&, L& l) { return l.CopyDevStatus().RecordFreq; }, 1'000'000'000},
        {"record bandwidth 2 -> 0", 1, "QrRecordBW", "2", none, [](C&, L& l) { return l.CopyDevStatus().RecordBW; }, 0},
        {"range takes the low 16 bits", 1, "QrRecordRange", "65336", none,
         [](C&, L& l) { return l.CopyDevStatus().RecordRange; }, -200},
        {"range below -550", 1, "QrRecordRange", "-700", none,
         [](C&, L& l) { return l.CopyDevStatus().RecordRange; }, -550},
        {"range above 0", 1, "QrRecordRange", "20", none, [](C&, L& l) { return l.CopyDevStatus().RecordRange; }, 0},
        {"AGC speed 5 -> 10", 1, "QrRecordAGCSpeed", "5", none,
         [](C&, L& l) { return l.CopyDevStatus().RecordAGCSpeed; },
         10},
        {"play frequency 10 MHz -> 50 MHz", 1, "QrPlayFreq", "10000000", none,
         [](C&, L& l) { return l.CopyDevStatus().PlayFreq; }, 50'000'000},
        {"play gain 400 -> 300", 1, "QrPlayGain", "400", none,
         [](C&, L& l) { return l.CopyDevStatus().PlayGain; }, 300},
        {"play IQ rate 1 MHz -> minimum", 1, "QrPlayIQRate", "1000000", none,
         [](C&, L& l) { return l.CopyDevStatus().PlayIQRate; }, 4'687'502},
        {"resolution bandwidth 9 -> 1", 1, "QrViewerResBW", "9", none,
         [](C&, L& l) { return l.CopyDevStatus().ViewerResBW; },
         1},
        {"average count 0 -> 1", 1, "QrViewerAvrCnt", "0", none, [](C& c, L&) { return c.AvrCntReq.load(); }, 1},
        {"average count 500 -> 100", 1, "QrViewerAvrCnt", "500", none, [](C& c, L&) { return c.AvrCntReq.load(); },
         100},
        {"unit 3 survives", 1, "QrViewerUnitdB", "3", none,
         [](C& c, L&) { return static_cast<std::int64_t>(c.Fft.UnitdBReq.load()); }, 3},
        {"unit 4 -> 0", 1, "QrViewerUnitdB", "4", none,
         [](C& c, L&) { return static_cast<std::int64_t>(c.Fft.UnitdBReq.load()); }, 0},
        {"stop time 0 -> 1", 1, "QrRecordStopTime", "0", none,
         [](C&, L& l) { return l.CopyDevStatus().RecordStopTime; }, 1},
        {"update speed 5 -> 1", 1, "QrUpdateSpeed", "5", none,
         [](C&, L& l) { return l.CopyDevStatus().UpdateSpeed; }, 1},
        {"frequency step 14 -> 0", 1, "QrFrequencyStep", "14", none, [](C& c, L&) { return c.FrequencyStepIdx; }, 0},
        {"text is no number: default", 1, "QrRecordAGCSpeed", "fast", none,
         [](C&, L& l) { return l.CopyDevStatus().RecordAGCSpeed; }, 200},
        {"system mode 9 -> 1", 2, "Qr2SystemMode", "9", none, [](C&, L& l) { return l.CopyDevStatus().SystemMode; }, 1},
        {"play-only model -> play", 2, "Qr2SystemMode", "2",
         [](C&, L& l) { l.SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, 30); },
         [](C&, L& l) { return l.CopyDevStatus().SystemMode; }, 6},
        {"system mode 3 picks the LF slot", 2, "Qr2SystemMode", "3",
         [](C&, L&) { Store().setValue("RX/Qr2FREQLF", "30000000"); },
         [](C& c, L& l) { return c.Cmd2Base * 1'000'000'000LL + l.CopyDevStatus().RecordFreq; }, 2'030'000'000},
        {"second generation is capture in mode 5", 2, "Qr2SystemMode", "5", none,
         [](C& c, L& l) {
             return c.RecordPlayMode.load() * 10 + static_cast<std::int64_t>(l.CopyDevStatus().RecordBW);
         },
         12},
        {"keep files 4 -> 3", 0, "Qr2EvtRec_KeepFiles", "4", none, [](C& c, L&) { return c.EvtKeepFiles; }, 3},
        {"keep files 5 stays", 0, "Qr2EvtRec_KeepFiles", "5", none, [](C& c, L&) { return c.EvtKeepFiles; }, 5},
        {"record time 90 -> 60", 0, "Qr2EvtRec_RecTime", "90", none, [](C& c, L&) { return c.EvtRecTime; }, 60},
        {"band-power enable 2 -> 0", 0, "Qr2EvtRec_BwEnb", "2", none,
         [](C&, L& l) { return l.GetRFTriggerBWPowerEnb(); }, 0},
        {"UDP port takes the low 16 bits", 0, "Qr2EvtRec_UdpPort", "70000", none, [](C& c, L&) { return c.EvtUdpPort; },
         50400},
        {"UDP port above the range", 0, "Qr2EvtRec_UdpPort", "50600", none, [](C& c, L&) { return c.EvtUdpPort; },
         50500},
        {"UDP enable 3 -> 1", 0, "Qr2EvtRec_UdpEnb", "3", none, [](C& c, L&) { return c.EvtUdpEnb; }, 1},
        {"band-power maximum without a number", 0, "Qr2EvtRec_BwMax", "abc", none,
         [](C&, L& l) { return static_cast<std::int64_t>(l.GetRFTriggerBWPowerMax() * 10); }, 0},
        {"band-power minimum with a trailing word", 0, "Qr2EvtRec_BwMin", "-3.5dBm", none,
         [](C&, L& l) { return static_cast<std::int64_t>(l.GetRFTriggerBWPowerMin() * 10); }, -35},
        {"band-power minimum absent", 0, "Qr2EvtRec_BwMin", nullptr, none,
         [](C&, L& l) { return static_cast<std::int64_t>(l.GetRFTriggerBWPowerMin()); }, -200},
    };
    for (const CorrectionCase& row : cases) {
        SCOPED_TRACE(row.label);
        Store().clear();
        link->QrCtxInit();
        // The row's key is stored under "RX/" because this section is "RX". The generation picks
        // catalog 9 or 0 here and, below, the loader that reads it.
        SetDevice("RX", row.generation == 2 ? 9 : 0);
        row.before(*cc, *link);
        if (row.stored != nullptr) Store().setValue(QStringLiteral("RX/") + row.entry, row.stored);
        if (row.generation == 1) app->LoadSettings();
        if (row.generation == 2) app->LoadSettings2();
        if (row.generation == 0) app->LoadEventRecordSettings();
        EXPECT_EQ(row.read(*cc, *link), row.expected);
    }
}

TEST_F(SettingsTest, FullBandPairMustSpanWholeTiles) {
    // PumpVer[2] selects the correction: with 1 the pair is moved to two tiles from the first
    // limit. With 2 the stored 48 MHz to 1 GHz pair is checked only when the device limits cover
    // that span.
    for (std::uint8_t pump : {1, 2}) {
        SCOPED_TRACE(pump);
        Store().clear();
        link->QrCtxInit();
        SetDevice("RX", 9);
        link->EditDevStatus([&](qr::DeviceStatus_t& s) { s.PumpVer[2] = pump; });
        app->LoadSettings2();
        const std::uint32_t first = cc->FullBandLimit[0];
        if (pump == 1) {
            // 952 MHz is no whole number of 48 MHz tiles: two tiles from the first limit.
            EXPECT_EQ(cc->FullBandStart, first);
            EXPECT_EQ(cc->FullBandEnd, first + 96'000'000u);
        } else if (first <= 48'000'000u && cc->FullBandLimit[3] >= 1'000'000'000u) {
            EXPECT_EQ(cc->FullBandStart, 48'000'000u);
            EXPECT_EQ(cc->FullBandEnd, 1'000'000'000u);
        }
    }
}

// Each row lists the slots a command persists, compared as sorted key-name lists. The IQ-rate
// command and the full-band range command each store two slots, and offset second-generation
// commands such as CMD2_FREQ + 2 store one slot each. Status and stream capture store none.
TEST_F(SettingsTest, SettingCommandsStoreTheirSlotsEvenWhenRefused) {
    const struct {
        std::uint32_t cmd;
        std::vector<int> stored;
    } rows[] = {
        {qr::CMD_RECORD_PLAY_MODE, {0}},
        {qr::CMD_PLAY_FREQ, {8}},
        {qr::CMD_PLAY_GAIN, {9}},
        {qr::CMD_PLAY_IQ_RATE, {11, 10}},
        {qr::CMD_PLAY_SPECT_INV, {12}},
        {qr::CMD_RECORD_FREQ, {1}},
        {qr::CMD_RECORD_RANGE, {2}},
        {qr::CMD_RECORD_PREAMP, {7}},
        {qr::CMD_RECORD_BW, {3}},
        {qr::CMD_RECORD_PLAYBACK, {4}},
        {qr::CMD_RECORD_AGC, {5}},
        {qr::CMD_SYSTEM_REF10MHZ, {18}},
        {qr::CMD_SYSTEM_TRIGGER, {19}},
        {qr::CMD_RECORD_AGC_SPEED, {6}},
        {qr::CMD_RECORD_STOP_TYPE, {20}},
        {qr::CMD_RECORD_STOP_TIME, {21}},
        {qr::CMD_RES_BW, {13}},
        {qr::CMD_UPDATE_SPEED, {22}},
        {qr::CMD_SYSTEM_MODE, {68}},
        {qr::CMD2_FREQ + 2, {71}},
        {qr::CMD2_RANGE + 3, {76}},
        {qr::CMD2_IQ_RATE, {77}},
        {qr::CMD2_SYSTEM_TRIG_LEVEL, {90}},
        {qr::CMD_FULLBAND_RANGE, {91, 92}},
        {qr::CMD_STATUS, {}},
        {qr::CMD_STREAM_CAPTURE, {}},
    };
    SetDevice("RX1");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.cmd);
        Store().clear();
        // The 4-byte value 1 is sent for every command, only so each one has a payload.
        const std::uint32_t value = 1;
        // Not connected: the link refuses, the values are stored all the same.
        EXPECT_EQ(app->SendCmdAndPersist(row.cmd, qr::RW_REQUEST, sizeof value, &value, 0), qr::kQrRefused);
        QSettings store = Store();
        store.beginGroup("RX1");
        QStringList expected;
        for (int slot : row.stored) expected << Name(slot);
        // Both lists are sorted, so the order in which the command wrote its slots does not
        // matter.
        QStringList keys = store.childKeys();
        keys.sort();
        expected.sort();
        EXPECT_EQ(keys, expected);
    }
}

TEST_F(SettingsTest, GraphColoursAreSharedAndPushedIntoTheGraphs) {
    SetDevice("RX1");
    // All colours are zeroed first, so the values checked after LoadSettings can only have come
    // from the loader.
    for (int p = 0; p < kColorPages; ++p) {
        for (int r = 0; r < kColorRoles; ++r) cc->GraphColor[p][r] = 0;
    }
    app->LoadSettings();
    EXPECT_EQ(cc->GraphColor[0][0], 0xFF000000u);
    EXPECT_EQ(cc->GraphColor[3][3], 0x000E7AE8u);
    EXPECT_EQ(cc->GraphColor[2][10], 0xAA00FFFFu);

    cc->GraphColor[3][9] = 0xAA123456;
    cc->GraphColor[3][10] = 0xAA654321;
    cc->GraphColor[3][0] = 0xFF010203;
    for (int slot = SLOT_COLOR_FIRST; slot <= SLOT_COLOR_LAST; ++slot) app->PersistSetting(slot);
    EXPECT_EQ(Store().value("QrGraphColor/QrIQMaxHoldColor").toString(), QString::number(0xAA123456u));
    // Colours go to the shared QrGraphColor group, not to the device section, so loading for
    // device "Other" brings role 9 of page 3 back.
    EXPECT_FALSE(Store().contains("RX1/QrIQMaxHoldColor"));
    cc->GraphColor[3][9] = 0;
    SetDevice("Other");
    app->LoadSettings();
    EXPECT_EQ(cc->GraphColor[3][9], 0xAA123456u);

    // Into the I graph: page 3, the hold colours to their own fields.
    MarkConnected();
    app->OnViewIQ();
    ProcessEvents();
    ASSERT_EQ(app->m_bGraphCreated[3], 1);
    app->ApplyGraphColors(3);
    GraphDesignInfo_t design{};
    ASSERT_EQ(app->Graph().GetDesignInfo(3, &design), dravin::kGraphTrue);
    EXPECT_EQ(design.crMaxHold, 0xAA123456u);
    EXPECT_EQ(design.crMinHold, 0xAA654321u);
    EXPECT_EQ(design.crBackground, 0xFF010203u);
}

TEST_F(SettingsTest, NumbersAreWrittenAndReadWithoutTheLocale) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // setlocale fails quietly where the locale is not installed, and the test then runs under the
    // C locale.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // where installed
    SetDevice("RX1");
    link->SetRFTriggerBWPowerMax(-12.5);
    link->SetRFTriggerBWPowerMin(-150.25);
    app->PersistSetting(SLOT_EVT_BW_MAX);
    app->PersistSetting(SLOT_EVT_BW_MIN);
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordFreq, 1'234'567'890);
    app->PersistSetting(SLOT_RECORD_FREQ);
    EXPECT_EQ(Store().value("RX1/Qr2EvtRec_BwMax").toString(), "-12.5");
    // Written with a point and one decimal, so -150.25 is stored as "-150.2".
    EXPECT_EQ(Store().value("RX1/Qr2EvtRec_BwMin").toString(), "-150.2");
    EXPECT_EQ(Store().value("RX1/QrRecordFreq").toString(), "1234567890");
    link->SetRFTriggerBWPowerMax(0);
    app->LoadEventRecordSettings();
    EXPECT_DOUBLE_EQ(link->GetRFTriggerBWPowerMax(), -12.5);
    // Both locales are restored for the tests that follow.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, "C");
}

TEST_F(SettingsTest, WindowRectanglesLoadWithDefaultsAndSaveOnlyWhenAllAreUsable) {
    app->LoadWindowPositions();
    EXPECT_EQ(app->m_rcWindow[0], (QrRect{66, 87, 1026, 832}));
    EXPECT_EQ(app->m_rcWindow[2], (QrRect{474, 270, 948, 540}));
    EXPECT_EQ(app->m_rcWindow[6], (QrRect{948, 270, 1422, 540}));

    // A rectangle with any negative side falls back to all its defaults, as index 4 shows. The GPS
    // entry's Left of 7 alone replaces that side in index 3, and the other sides keep their
    // defaults.
    Store().setValue("QrIQPos/Left", "5");
    Store().setValue("QrIQPos/Top", "-3");
    Store().setValue("QrGpsPos/Left", "7");
    app->LoadWindowPositions();
    EXPECT_EQ(app->m_rcWindow[4], (QrRect{0, 270, 474, 540}));  // one negative: all defaults
    EXPECT_EQ(app->m_rcWindow[3], (QrRect{7, 0, 948, 270}));

    Store().clear();
    // One unusable rectangle stops the whole save. With all usable, 28 keys are written: 7
    // rectangles of 4 sides. Index 5's {1, 2, 3, 4} gives QrGoogleMapPos/Bottom "4".
    app->m_rcWindow[5] = QrRect::Unusable();
    app->SaveWindowPositions();
    EXPECT_TRUE(Store().allKeys().isEmpty());
    app->m_rcWindow[5] = QrRect{1, 2, 3, 4};
    app->SaveWindowPositions();
    EXPECT_EQ(Store().allKeys().size(), 28);
    EXPECT_EQ(Store().value("QrGoogleMapPos/Bottom").toString(), "4");
}

TEST_F(SettingsTest, ViewPlacementsCoverOpenViewsOnly) {
    MarkConnected();
    app->OnViewPower();
    ProcessEvents();
    QrRect out[8];
    // Only the main frame (index 0) and the opened power view (index 2) get placements. Views
    // never opened stay all zero.
    app->GetViewPlacements(out);
    EXPECT_EQ(out[0], QrRect::FromQRect(app->MainFrame()->geometry()));
    EXPECT_EQ(out[2], (QrRect{474, 270, 948, 540}));
    EXPECT_TRUE(out[1].IsAllZero());
    EXPECT_TRUE(out[7].IsAllZero());

    // Rectangles are left, top, right, bottom: {10, 10, 210, 160} becomes QRect(10, 10, 200, 150),
    // since 210 - 10 = 200 and 160 - 10 = 150.
    QrRect in[7] = {QrRect{50, 60, 850, 660}, QrRect{0, 0, 100, 100}, QrRect{10, 10, 210, 160}};
    // With m_bGraphShown[1] cleared, the power frame is placed but stays hidden.
    app->m_bGraphShown[1] = 0;
    app->SetViewPlacements(in);
    ProcessEvents();
    EXPECT_EQ(app->m_pPowerFrame->geometry(), QRect(10, 10, 200, 150));
    EXPECT_FALSE(app->m_pPowerFrame->isVisible());
    EXPECT_FALSE(app->m_pSpectrumFrame);  // never opened, not created for a layout
}
