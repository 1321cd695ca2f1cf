// Writing settings: one slot from the live settings, the send-and-store call that most
// receiver settings travel through, and the colour push into a graph.
#include <charconv>

#include "CLiveViewFrame.h"
#include "CQuorelExApp.h"
#include "QuorelMFC/CQuorelMFC.h"

namespace qrex {
namespace {

// Band-power limits are kept as text with one decimal, rounded as "%.1f" rounds,
// whatever the locale.
constexpr int kBandPowerDecimals = 1;

// Uses fixed notation with one decimal, so −200 becomes "−200.0". A value whose fixed text does
// not fit in the buffer comes out as "0.0".
QString OneDecimal(double value) {
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, kBandPowerDecimals);
    return ec == std::errc() ? QString::fromLatin1(text, static_cast<qsizetype>(end - text)) : QStringLiteral("0.0");
}

// The slots a setting command stores before it is sent, in order.
std::vector<int> SlotsOfCommand(std::uint32_t cmd) {
    // The play IQ rate command stores both the rate and the play bandwidth. The full-band command
    // stores both the start and the end. A command with no slot stores nothing.
    switch (cmd) {
        case qr::CMD_RECORD_PLAY_MODE:
            return {SLOT_RECORD_PLAY_MODE};
        case qr::CMD_PLAY_FREQ:
            return {SLOT_PLAY_FREQ};
        case qr::CMD_PLAY_GAIN:
            return {SLOT_PLAY_GAIN};
        case qr::CMD_PLAY_IQ_RATE:
            return {SLOT_PLAY_IQ_RATE, SLOT_PLAY_BW};
        case qr::CMD_PLAY_SPECT_INV:
            return {SLOT_PLAY_SPECT_INV};
        case qr::CMD_RECORD_FREQ:
            return {SLOT_RECORD_FREQ};
        case qr::CMD_RECORD_RANGE:
            return {SLOT_RECORD_RANGE};
        case qr::CMD_RECORD_PREAMP:
            return {SLOT_RECORD_PREAMP};
        case qr::CMD_RECORD_BW:
            return {SLOT_RECORD_BW};
        case qr::CMD_RECORD_PLAYBACK:
            return {SLOT_RECORD_PLAYBACK};
        case qr::CMD_RECORD_AGC:
            return {SLOT_RECORD_AGC_ENB};
        case qr::CMD_SYSTEM_REF10MHZ:
            return {SLOT_SYSTEM_REF10MHZ};
        case qr::CMD_SYSTEM_TRIGGER:
            return {SLOT_SYSTEM_TRIGGER};
        case qr::CMD_RECORD_AGC_SPEED:
            return {SLOT_RECORD_AGC_SPEED};
        case qr::CMD_RECORD_STOP_TYPE:
            return {SLOT_RECORD_STOP_TYPE};
        case qr::CMD_RECORD_STOP_TIME:
            return {SLOT_RECORD_STOP_TIME};
        case qr::CMD_RES_BW:
            return {SLOT_VIEWER_RES_BW};
        case qr::CMD_UPDATE_SPEED:
            return {SLOT_UPDATE_SPEED};
        case qr::CMD_FULLBAND_RANGE:
            return {SLOT2_FULL_BAND_START, SLOT2_FULL_BAND_END};
        default:
            break;
    }
    // The second generation's commands 70..92 store slot command - 2.
    if (cmd >= qr::CMD_SYSTEM_MODE && cmd <= qr::CMD2_SYSTEM_TRIG_LEVEL) return {static_cast<int>(cmd) - 2};
    return {};
}

// Widen sign-extends the 16-bit fields. Bits keeps the 32 bits, so unsigned values above INT32_MAX
// come out negative.
std::int32_t Widen(std::int16_t v) { return v; }
std::int32_t Bits(std::uint32_t v) { return static_cast<std::int32_t>(v); }

}  // namespace

QString CQuorelExApp::ValueName(int slot) const { return QString::fromUtf16(m_pSettingKeys[slot].Name); }

// The section name is derived from the link's device section, so each receiver keeps its own
// settings.
QString CQuorelExApp::ReceiverSection() const { return CProfileStore::SectionForDevice(m_pLink->CopyDeviceSection()); }

// Values are read from the context and from one device status copy. An unknown slot gives 0.
std::int32_t CQuorelExApp::SlotFieldValue(int slot) const {
    const qr::_QrCtrlCtx_t& c = *m_pCtrlCtx;
    const qr::DeviceStatus_t s = m_pLink->CopyDevStatus();
    switch (slot) {
        case SLOT_RECORD_PLAY_MODE:
            return c.RecordPlayMode.load();
        case SLOT_RECORD_FREQ:
            return Bits(s.RecordFreq);
        case SLOT_RECORD_RANGE:
            return Widen(s.RecordRange);
        case SLOT_RECORD_BW:
            return Bits(s.RecordBW);
        case SLOT_RECORD_PLAYBACK:
            return Bits(s.RecordPlayBack);
        case SLOT_RECORD_AGC_ENB:
            return Bits(s.RecordAGCEnb);
        case SLOT_RECORD_AGC_SPEED:
            return Bits(s.RecordAGCSpeed);
        case SLOT_RECORD_PREAMP:
            return Bits(s.RecordPreAmp);
        case SLOT_PLAY_FREQ:
            return Bits(s.PlayFreq);
        case SLOT_PLAY_GAIN:
            return Widen(s.PlayGain);
        case SLOT_PLAY_BW:
            return Bits(s.PlayBW);
        case SLOT_PLAY_IQ_RATE:
            return Bits(s.PlayIQRate);
        case SLOT_PLAY_SPECT_INV:
            return Bits(s.PlaySpectInv);
        case SLOT_VIEWER_RES_BW:
            return Bits(s.ViewerResBW);
        // The averaging and unit the user chose; the link applies them at the next frame.
        case SLOT_VIEWER_AVR_TYPE:
            // These return the requested values, not the ones the link currently applies.
            return c.AvrTypeReq.load();
        case SLOT_VIEWER_AVR_CNT:
            return c.AvrCntReq.load();
        case SLOT_VIEWER_UNIT_DB:
            return static_cast<std::int32_t>(c.Fft.UnitdBReq.load());
        case SLOT_VIEWER_MARKER:
            return c.MarkerCounts;
        case SLOT_SYSTEM_REF10MHZ:
            return Bits(s.SystemRef10MHz);
        case SLOT_SYSTEM_TRIGGER:
            return Bits(s.SystemTrigger);
        case SLOT_RECORD_STOP_TYPE:
            return Bits(s.RecordStopType);
        case SLOT_RECORD_STOP_TIME:
            return Bits(s.RecordStopTime);
        case SLOT_UPDATE_SPEED:
            return Bits(s.UpdateSpeed);
        case SLOT_FREQUENCY_STEP:
            return c.FrequencyStepIdx;
        case SLOT2_SYSTEM_MODE:
            return Bits(s.SystemMode);
        case SLOT2_PLAY_FREQ:
            return Bits(s.PlayFreq);
        case SLOT2_PLAY_GAIN:
            return Widen(s.PlayGain);
        case SLOT2_PLAY_SPECT_INV:
            return Bits(s.PlaySpectInv);
        case SLOT2_PLAY_IQ_RATE:
            return Bits(s.PlayIQRate);
        case SLOT2_RECORD_PLAYBACK:
            return Bits(s.RecordPlayBack);
        case SLOT2_RECORD_AGC:
            return Bits(s.RecordAGCEnb);
        case SLOT2_RECORD_AGC_SPEED:
            return Bits(s.RecordAGCSpeed);
        case SLOT2_SYSTEM_REF10MHZ:
            return Bits(s.SystemRef10MHz);
        case SLOT2_SYSTEM_TRIG:
            return Bits(s.SystemTrigger);
        case SLOT2_SYSTEM_TRIG_LEVEL:
            return Bits(s.SystemTrigLevel);
        case SLOT2_FULL_BAND_START:
            return Bits(c.FullBandStart);
        case SLOT2_FULL_BAND_END:
            return Bits(c.FullBandEnd);
        case SLOT_EVT_KEEP_FILES:
            return Bits(c.EvtKeepFiles);
        case SLOT_EVT_REC_TIME:
            return Bits(c.EvtRecTime);
        case SLOT_EVT_UDP_ENB:
            return c.EvtUdpEnb;
        case SLOT_EVT_UDP_PORT:
            return static_cast<std::int32_t>(c.EvtUdpPort);  // without its sign
        default:
            break;
    }
    // Each per-mode group of four slots maps to the single live field, so the caller chooses the
    // slot of the current mode.
    if (slot >= SLOT2_FREQ && slot < SLOT2_FREQ + 4) return Bits(s.RecordFreq);
    if (slot >= SLOT2_RANGE && slot < SLOT2_RANGE + 4) return Widen(s.RecordRange);
    if (slot >= SLOT2_IQ_RATE && slot < SLOT2_IQ_RATE + 4) return Bits(s.IQRate);
    return 0;
}

// Returns 1 only when the write succeeds. A slot out of range, a missing context or a failed write
// gives 0.
int CQuorelExApp::PersistSetting(int slot) {
    if (slot < 0 || slot >= kSettingSlotCount || m_pCtrlCtx == nullptr) return 0;
    const QString name = ValueName(slot);
    if (slot >= SLOT_COLOR_FIRST && slot <= SLOT_COLOR_LAST) {
        const int index = slot - SLOT_COLOR_FIRST;
        // The colour slot index splits into page and role: with 11 roles, offset 13 is page 1,
        // role 2.
        const std::uint32_t color = m_pCtrlCtx->GraphColor[index / kColorRoles][index % kColorRoles];
        return m_Profile.WriteProfileDword(QString::fromLatin1(kSectionGraphColor), name, color) ? 1 : 0;
    }
    const QString section = ReceiverSection();
    bool written = false;
    switch (slot) {
        // The band-power limits and the log path are stored as text. The enable flag is read from
        // the library rather than from the device status.
        case SLOT_EVT_BW_MAX:
            written = m_Profile.WriteProfileString(section, name, OneDecimal(m_pLink->GetRFTriggerBWPowerMax()));
            break;
        case SLOT_EVT_BW_MIN:
            written = m_Profile.WriteProfileString(section, name, OneDecimal(m_pLink->GetRFTriggerBWPowerMin()));
            break;
        case SLOT_EVT_LOG_PATH:
            written = m_Profile.WriteProfileString(section, name, QString::fromStdString(m_pCtrlCtx->EvtLogPath));
            break;
        case SLOT_EVT_BW_ENB:
            written = m_Profile.WriteProfileInt(section, name, m_pLink->GetRFTriggerBWPowerEnb());
            break;
        default:
            written = m_Profile.WriteProfileInt(section, name, SlotFieldValue(slot));
            break;
    }
    return written ? 1 : 0;
}

unsigned CQuorelExApp::SendCmdAndPersist(std::uint32_t cmd, std::uint32_t subId, std::size_t length, const void* data,
                                         qrplat::WndHandle replyWnd) {
    // Stored first, sent whatever the write gave; a refused send keeps the stored value.
    for (int slot : SlotsOfCommand(cmd)) PersistSetting(slot);
    // The result is whatever QrAddCmd returns.
    return m_pLink->QrAddCmd(cmd, subId, length, data, replyWnd);
}

void CQuorelExApp::ApplyGraphColors(int graph) {
    // Does nothing for uncreated or out-of-range graphs, or when there is no context.
    if (graph < 0 || graph >= kGraphInstances || m_bGraphCreated[graph] != 1 || m_pCtrlCtx == nullptr) return;
    GraphDesignInfo_t design{};
    // A record that could not be read is not written back with made-up fields.
    if (m_Graph.GetDesignInfo(graph, &design) != dravin::kGraphTrue) return;
    // Graphs 0..2 use their own colour pages; graph 3 and every later graph share page 3.
    const std::uint32_t* colors = m_pCtrlCtx->GraphColor[graph < 3 ? graph : 3];
    // The order matches role indices 0..10, the same r that LoadColors passes to
    // DefaultGraphColor.
    std::uint32_t* roles[] = {&design.crBackground, &design.crAxis,       &design.crGrid,   &design.crText,
                              &design.crTextFocus,  &design.crTextSelect, &design.crData,   &design.crFade,
                              &design.crDrag,       &design.crMaxHold,    &design.crMinHold};
    static_assert(std::size(roles) == kColorRoles);
    for (int r = 0; r < kColorRoles; ++r) *roles[r] = colors[r];
    m_Graph.SetDesignInfo(graph, &design);
    // The gap below the view's panels wears the graph's background too.
    const QPointer<CLiveViewFrame> hosts[kGraphInstances] = {m_pSpectrumFrame, m_pPowerFrame, m_pGpsFrame, m_pIQFrame,
                                                              m_pIQFrame};
    // Graphs 3 and 4 both repaint the IQ frame's view.
    if (const CLiveViewFrame* host = hosts[graph]; host != nullptr && host->View() != nullptr) host->View()->update();
}

}  // namespace qrex
