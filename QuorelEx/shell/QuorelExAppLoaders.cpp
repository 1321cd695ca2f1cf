// Reading a receiver's stored settings back into the control context, each value with
// its default and its correction.
#include <charconv>

#include "CQuorelExApp.h"
#include "QuorelMFC/CQuorelMFC.h"

namespace qrex {
namespace {

// Gen-1 capture frequency limits, by record bandwidth.
constexpr std::uint32_t kGen1FreqMinWide = 42'000'000;
constexpr std::uint32_t kGen1FreqMinNarrow = 34'000'000;
constexpr std::uint32_t kFreqMax = 1'000'000'000;
constexpr std::uint32_t kDefaultFreq = 474'000'000;
constexpr std::uint32_t kPlayFreqMin = 50'000'000;
constexpr std::uint32_t kPlayIQRateMin = 4'687'502;
constexpr std::uint32_t kPlayIQRateMax = 30'000'000;
constexpr std::uint32_t kDefaultPlayIQRate = 10'000'000;
constexpr std::int32_t kGen1RangeMin = -550;
constexpr std::int32_t kGen1RangeMax = 0;
constexpr std::int32_t kGen1GainMin = -300;
constexpr std::int32_t kGen1GainMax = 300;
constexpr std::int32_t kAgcSpeedMin = 10;
constexpr std::int32_t kAgcSpeedMax = 1000;
constexpr std::uint32_t kAvrCntMax = 100;
constexpr std::int32_t kStopTimeMin = 1;
constexpr std::int32_t kStopTimeMax = 86'400;
constexpr std::uint32_t kPlayOnlyFirst = 26, kPlayOnlyLast = 37;  // play-only models
constexpr std::uint32_t kDefault2IQRate = 60'000'000;
constexpr std::int32_t kDefault2Range = 100;
constexpr std::uint32_t kDefaultFullBandStart = 48'000'000;
constexpr std::uint32_t kDefaultFullBandEnd = 1'000'000'000;
constexpr std::uint32_t kTileNarrow = 48'000'000, kTileWide = 56'000'000;
constexpr std::uint16_t kEvtPortMin = 50400, kEvtPortMax = 50500;

// The value of one slot from the receiver's section.
class SlotReader {
public:
    // Key names come from the keys table indexed by slot, and every read goes to the given
    // section.
    SlotReader(CProfileStore& store, QString section, const SettingKey_t* keys)
        : m_Store(store), m_Section(std::move(section)), m_Keys(keys) {}
    std::uint32_t Int(int slot, std::uint32_t def) { return m_Store.GetProfileInt(m_Section, Name(slot), def); }
    // Reinterprets the stored 32 bits as signed, so a stored −5 comes back as −5.
    std::int32_t Signed(int slot, std::int32_t def) {
        return static_cast<std::int32_t>(Int(slot, static_cast<std::uint32_t>(def)));
    }
    // The default is sign-extended before it is passed. Only the low 16 bits of the result are
    // kept, so a stored 65 000 reads as −536.
    std::int16_t Low16(int slot, std::int16_t def) {
        return static_cast<std::int16_t>(Int(slot, static_cast<std::uint32_t>(static_cast<std::int32_t>(def))) &
                                         0xFFFF);
    }
    QString Text(int slot, const QString& def) { return m_Store.GetProfileString(m_Section, Name(slot), def); }

private:
    QString Name(int slot) const { return QString::fromUtf16(m_Keys[slot].Name); }
    CProfileStore& m_Store;
    QString m_Section;
    const SettingKey_t* m_Keys;
};

// "At or above n becomes d", compared signed: negative values stay.
std::uint32_t AtLeastTo(std::uint32_t v, std::int32_t n, std::uint32_t d) {
    // For example, AtLeastTo(7, 2, 0) gives 0 and AtLeastTo(1, 2, 0) gives 1.
    return static_cast<std::int32_t>(v) >= n ? d : v;
}
template <typename T>
T Clamp(T v, T lo, T hi) {
    if (v < lo) return lo;
    if (v > hi) return hi;
    return v;
}
// Compares as signed, so a stored −5 clamped to 1..86 400 becomes 1 rather than the upper bound.
std::uint32_t ClampSigned(std::uint32_t v, std::int32_t lo, std::int32_t hi) {
    return static_cast<std::uint32_t>(Clamp(static_cast<std::int32_t>(v), lo, hi));
}

// A decimal number at the start of the text; 0 when it starts with none.
double LeadingNumber(const QString& text) {
    // from_chars neither skips spaces nor accepts '+', hence the trim and the skipped sign. It
    // ignores the locale and stops at the first non-number character, so "12.5dB" gives 12.5,
    // while "abc" or a lone "+" gives 0.
    const QByteArray bytes = text.trimmed().toLatin1();
    const char* first = bytes.constData();
    const char* last = first + bytes.size();
    if (first != last && *first == '+') ++first;
    double value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() ? value : 0.0;
}

}  // namespace

// Slots read by both loaders: 13 to 16 with their library calls.
static void LoadViewerSlots(SlotReader& read, qr::CQuorelMFC& link) {
    // Resolution bandwidth values of 4 or more become 1. The value goes both into the device
    // status and to the library.
    const std::uint32_t resBW = AtLeastTo(read.Int(SLOT_VIEWER_RES_BW, 1), 4, 1);
    link.SetDevStatusField(&qr::DeviceStatus_t::ViewerResBW, resBW);
    link.UI_MFC_ResBW(static_cast<std::int32_t>(resBW));
    // An averaging type of 2 or more becomes 0. The count is held within 1..100, with 0 becoming
    // 1.
    const std::int32_t type = static_cast<std::int32_t>(AtLeastTo(read.Int(SLOT_VIEWER_AVR_TYPE, 0), 2, 0));
    std::uint32_t count = read.Int(SLOT_VIEWER_AVR_CNT, 10);
    if (count == 0) count = 1;
    if (count > kAvrCntMax) count = kAvrCntMax;
    link.SetAverageType(type, static_cast<std::int32_t>(count));
    std::uint32_t unit = read.Int(SLOT_VIEWER_UNIT_DB, 0);
    if (unit > 3) unit = 0;  // a negative value is as unknown as a large one
    link.SetPowerUnitdBType(static_cast<qr::Power_Unit_dB_e>(unit));
}

// The stop time is clamped to 1..86 400. A step index of 14 or more becomes 0, and the library
// then applies the step index.
static void LoadStopAndStep(SlotReader& read, qr::_QrCtrlCtx_t& c, qr::CQuorelMFC& link) {
    link.EditDevStatus([&read](qr::DeviceStatus_t& s) {
        s.RecordStopType = AtLeastTo(read.Int(SLOT_RECORD_STOP_TYPE, 0), 2, 0);
        s.RecordStopTime = ClampSigned(read.Int(SLOT_RECORD_STOP_TIME, 30), kStopTimeMin, kStopTimeMax);
        s.UpdateSpeed = AtLeastTo(read.Int(SLOT_UPDATE_SPEED, 1), 5, 1);
    });
    c.FrequencyStepIdx = static_cast<std::int32_t>(AtLeastTo(read.Int(SLOT_FREQUENCY_STEP, 0), 14, 0));
    link.SetFrequencyStepHz(c.FrequencyStepIdx);
}

// Colours come from the graph-colour section, not the receiver's section, with DefaultGraphColor
// giving each role's default.
static void LoadColors(CProfileStore& store, const SettingKey_t* keys, qr::_QrCtrlCtx_t& c) {
    const QString section = QString::fromLatin1(kSectionGraphColor);
    for (int p = 0; p < kColorPages; ++p) {
        for (int r = 0; r < kColorRoles; ++r) {
            const QString name = QString::fromUtf16(keys[ColorSlot(p, r)].Name);
            c.GraphColor[p][r] = store.GetProfileInt(section, name, DefaultGraphColor(r));
        }
    }
}

// Does nothing without a control context. The record, play, system and stop values are each read
// inside one EditDevStatus call.
void CQuorelExApp::LoadSettings() {
    if (m_pCtrlCtx == nullptr) return;
    qr::_QrCtrlCtx_t& c = *m_pCtrlCtx;
    SlotReader read(m_Profile, ReceiverSection(), m_pSettingKeys);

    // A mode of 2 or more becomes 1.
    c.RecordPlayMode = static_cast<std::int32_t>(AtLeastTo(read.Int(SLOT_RECORD_PLAY_MODE, 1), 2, 1));
    m_pLink->EditDevStatus([&read](qr::DeviceStatus_t& s) {
        const std::uint32_t bw = read.Int(SLOT_RECORD_BW, 0);
        // Only 0 and 1 are kept; anything else becomes 0.
        s.RecordBW = bw == 0 || bw == 1 ? bw : 0;
        std::uint32_t freq = read.Int(SLOT_RECORD_FREQ, kDefaultFreq);
        // Depends on the RecordBW just set, so the bandwidth is read first. For example, 40 MHz
        // with RecordBW 1 becomes 42 MHz.
        const std::uint32_t freqMin = s.RecordBW == 1 ? kGen1FreqMinWide : kGen1FreqMinNarrow;
        s.RecordFreq = Clamp(freq, freqMin, kFreqMax);
        // The range is read as 16 bits and clamped to −550..0.
        s.RecordRange =
            static_cast<std::int16_t>(Clamp<std::int32_t>(read.Low16(SLOT_RECORD_RANGE, 0), kGen1RangeMin, kGen1RangeMax));
        s.RecordPlayBack = AtLeastTo(read.Int(SLOT_RECORD_PLAYBACK, 0), 2, 0);
        s.RecordAGCEnb = AtLeastTo(read.Int(SLOT_RECORD_AGC_ENB, 0), 2, 0);
        s.RecordAGCSpeed = ClampSigned(read.Int(SLOT_RECORD_AGC_SPEED, 200), kAgcSpeedMin, kAgcSpeedMax);
        s.RecordPreAmp = AtLeastTo(read.Int(SLOT_RECORD_PREAMP, 0), 2, 0);
        // The play frequency is clamped to 50 MHz..1 GHz, and the play IQ rate below to 4 687
        // 502..30 000 000.
        s.PlayFreq = Clamp(read.Int(SLOT_PLAY_FREQ, kDefaultFreq), kPlayFreqMin, kFreqMax);
        s.PlayGain =
            static_cast<std::int16_t>(Clamp<std::int32_t>(read.Low16(SLOT_PLAY_GAIN, 0), kGen1GainMin, kGen1GainMax));
        s.PlayBW = AtLeastTo(read.Int(SLOT_PLAY_BW, 0), 3, 0);
        s.PlayIQRate = Clamp(read.Int(SLOT_PLAY_IQ_RATE, kDefaultPlayIQRate), kPlayIQRateMin, kPlayIQRateMax);
        s.PlaySpectInv = AtLeastTo(read.Int(SLOT_PLAY_SPECT_INV, 0), 2, 0);
    });
    LoadViewerSlots(read, *m_pLink);
    m_pLink->EditDevStatus([&read](qr::DeviceStatus_t& s) {
        s.SystemRef10MHz = AtLeastTo(read.Int(SLOT_SYSTEM_REF10MHZ, 0), 2, 0);
        s.SystemTrigger = AtLeastTo(read.Int(SLOT_SYSTEM_TRIGGER, 0), 2, 0);
    });
    LoadStopAndStep(read, c, *m_pLink);
    LoadColors(m_Profile, m_pSettingKeys, c);
}

void CQuorelExApp::LoadSettings2() {
    if (m_pCtrlCtx == nullptr) return;
    qr::_QrCtrlCtx_t& c = *m_pCtrlCtx;
    // The live status supplies the model (ProductCatalog) and PumpVer, which the choices below
    // depend on.
    const qr::DeviceStatus_t live = m_pLink->CopyDevStatus();  // as the receiver reported it
    SlotReader read(m_Profile, ReceiverSection(), m_pSettingKeys);

    std::uint32_t mode = read.Int(SLOT2_SYSTEM_MODE, qr::QR2_MODE_HF_NORMAL);
    // A mode above PLAY falls back to HF_NORMAL. Models 26..37 are forced to PLAY whatever was
    // stored.
    if (mode > qr::QR2_MODE_PLAY) mode = qr::QR2_MODE_HF_NORMAL;
    if (live.ProductCatalog >= kPlayOnlyFirst && live.ProductCatalog <= kPlayOnlyLast) mode = qr::QR2_MODE_PLAY;
    m_pLink->SetDevStatusField(&qr::DeviceStatus_t::SystemMode, mode);
    // Called before the reads below that clamp against the context's FreqMin..IQRateMax limits.
    m_pLink->Qr2InitMinMaxValueForSystemMode(mode);
    // Cmd2Base is mode − 1 for HF_LOW_NOISE..LF_AM and 0 otherwise. It selects the per-mode
    // frequency, range and IQ-rate slots here, and the command offsets in ApplyBandwidth.
    c.Cmd2Base =
        mode >= qr::QR2_MODE_HF_LOW_NOISE && mode <= qr::QR2_MODE_LF_AM ? static_cast<std::int32_t>(mode) - 1 : 0;

    // The default frequency depends on the mode: 24 MHz for LF_NORMAL, 1 MHz for LF_AM, and 474
    // MHz otherwise.
    const std::uint32_t freqDefault = mode == qr::QR2_MODE_LF_NORMAL ? 24'000'000
                                      : mode == qr::QR2_MODE_LF_AM   ? 1'000'000
                                                                     : kDefaultFreq;
    const std::uint32_t iqRate =
        m_pLink->Qr2IQRateConfirm(live.ProductCatalog, read.Int(SLOT2_IQ_RATE + c.Cmd2Base, kDefault2IQRate));

    // Modes up to FULLBAND are capture modes; the rest are play modes.
    c.RecordPlayMode = mode <= qr::QR2_MODE_FULLBAND ? qr::MODE_CAPTURE : qr::MODE_PLAY;
    m_pLink->EditDevStatus([&](qr::DeviceStatus_t& s) {
        s.RecordFreq = Clamp(read.Int(SLOT2_FREQ + c.Cmd2Base, freqDefault), c.FreqMin, c.FreqMax);
        s.RecordRange = static_cast<std::int16_t>(
            Clamp<std::int32_t>(read.Low16(SLOT2_RANGE + c.Cmd2Base, kDefault2Range), c.RangeMin, c.RangeMax));
        s.IQRate = iqRate;
        // The second generation always uses bandwidth index 2, with the pre-amplifier off.
        s.RecordBW = 2;
        s.RecordPlayBack = AtLeastTo(read.Int(SLOT2_RECORD_PLAYBACK, 0), 2, 0);
        s.RecordAGCEnb = AtLeastTo(read.Int(SLOT2_RECORD_AGC, 0), 2, 0);
        s.RecordAGCSpeed = ClampSigned(read.Int(SLOT2_RECORD_AGC_SPEED, 200), kAgcSpeedMin, kAgcSpeedMax);
        s.RecordPreAmp = 0;
        s.PlayFreq = Clamp(read.Int(SLOT2_PLAY_FREQ, kDefaultFreq), c.FreqMin, c.FreqMax);
        s.PlayGain =
            static_cast<std::int16_t>(Clamp<std::int32_t>(read.Low16(SLOT2_PLAY_GAIN, 0), c.GainMin, c.GainMax));
        s.PlayBW = 2;
        s.PlayIQRate = Clamp(read.Int(SLOT2_PLAY_IQ_RATE, kDefaultPlayIQRate), c.IQRateMin, c.IQRateMax);
        s.PlaySpectInv = AtLeastTo(read.Int(SLOT2_PLAY_SPECT_INV, 0), 2, 0);
    });

    LoadViewerSlots(read, *m_pLink);
    m_pLink->EditDevStatus([&read](qr::DeviceStatus_t& s) {
        s.SystemRef10MHz = AtLeastTo(read.Int(SLOT2_SYSTEM_REF10MHZ, 0), 2, 0);
        s.SystemTrigger = AtLeastTo(read.Int(SLOT2_SYSTEM_TRIG, 0), 2, 0);
        s.SystemTrigLevel = AtLeastTo(read.Int(SLOT2_SYSTEM_TRIG_LEVEL, 0), 2, 0);
    });
    LoadStopAndStep(read, c, *m_pLink);

    // The sweep must span whole tiles inside the model's limits.
    std::uint32_t start = read.Int(SLOT2_FULL_BAND_START, kDefaultFullBandStart);
    std::uint32_t end = read.Int(SLOT2_FULL_BAND_END, kDefaultFullBandEnd);
    // Tiles are 48 MHz wide when PumpVer[2] is below 2, and 56 MHz otherwise.
    const std::uint32_t tile = live.PumpVer[2] < 2 ? kTileNarrow : kTileWide;
    const bool valid =
        end <= c.FullBandLimit[3] && start >= c.FullBandLimit[0] && start < end && (end - start) % tile == 0;
    // Falls back to two tiles from the lower limit: with a 48 MHz limit and 56 MHz tiles, that is
    // 48..160 MHz.
    if (!valid) {
        start = c.FullBandLimit[0];
        end = start + 2 * tile;
    }
    c.FullBandStart = start;
    c.FullBandEnd = end;
    LoadColors(m_Profile, m_pSettingKeys, c);
}

// Keep-files accepts only 3 or 5, and record time only 60 or 120; anything else becomes the
// default. Only a stored 1 enables the band-power trigger.
void CQuorelExApp::LoadEventRecordSettings() {
    if (m_pCtrlCtx == nullptr) return;
    qr::_QrCtrlCtx_t& c = *m_pCtrlCtx;
    SlotReader read(m_Profile, ReceiverSection(), m_pSettingKeys);
    const std::uint32_t keep = read.Int(SLOT_EVT_KEEP_FILES, 3);
    c.EvtKeepFiles = keep == 3 || keep == 5 ? keep : 3;
    const std::uint32_t time = read.Int(SLOT_EVT_REC_TIME, 60);
    c.EvtRecTime = time == 60 || time == 120 ? time : 60;
    m_pLink->SetRFTriggerBWPowerEnb(read.Int(SLOT_EVT_BW_ENB, 0) == 1 ? 1 : 0);
    // The band-power limits are stored as text; a text that does not start with a number gives 0.
    m_pLink->SetRFTriggerBWPowerMax(LeadingNumber(read.Text(SLOT_EVT_BW_MAX, QStringLiteral("0.0"))));
    m_pLink->SetRFTriggerBWPowerMin(LeadingNumber(read.Text(SLOT_EVT_BW_MIN, QStringLiteral("-200.0"))));
    const std::uint32_t udp = read.Int(SLOT_EVT_UDP_ENB, 1);
    c.EvtUdpEnb = udp == 0 || udp == 1 ? static_cast<std::int32_t>(udp) : 1;
    // Only the low 16 bits are kept before the clamp to 50400..50500, so a stored 115 936 reads as
    // 50400.
    const auto port = static_cast<std::uint16_t>(read.Int(SLOT_EVT_UDP_PORT, kEvtPortMin) & 0xFFFF);
    c.EvtUdpPort = Clamp(port, kEvtPortMin, kEvtPortMax);
    c.EvtLogPath = read.Text(SLOT_EVT_LOG_PATH, QString()).toStdString();
}

}  // namespace qrex
