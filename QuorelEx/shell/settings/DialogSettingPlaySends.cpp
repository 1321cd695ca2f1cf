// The Play page's send timers: each stores its value into the receiver settings and
// sends the command of the receiver's generation, with the page as the reply window.
#include <QComboBox>
#include <QLineEdit>

#include <cstdint>

#include "CQuorelExApp.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "settings/CDialogSetting_Play.h"
#include "settings/SettingText.h"

namespace qrex {
namespace {

constexpr int kSpectrumGraph = 0;
constexpr int kGainTextId = 9;
constexpr std::size_t kRepeatWords = 3;

}  // namespace

void CDialogSetting_Play::OnTimer(int id) {
    // With no control context nothing is sent, and the expired timer stays stopped, so that edit's
    // value is not sent later either.
    if (m_App.m_pCtrlCtx == nullptr) return;
    switch (id) {
        case kTimerFrequency:
            SendFrequency();
            break;
        case kTimerGain:
            SendGain();
            break;
        case kTimerRepeat:
            SendRepeat();
            break;
        case kTimerSpectInv:
            SendSpectInv();
            break;
        case kTimerNoise:
            SendNoise();
            break;
        case kTimerNoiseLevel:
            SendNoiseLevel();
            break;
        default:
            break;
    }
}

void CDialogSetting_Play::SendFrequency() {
    const std::uint32_t f = FrequencyFromText();
    // An unchanged frequency sends nothing, with no command, axis reset or snapshot.
    if (f == Status().PlayFreq) return;
    // The field is written before the send and before the snapshot, so the snapshot at the end
    // already holds the new frequency.
    SetStatusField(&qr::DeviceStatus_t::PlayFreq, f);
    SendAndPersist32(IsSecondGeneration() ? qr::CMD2_PLAY_FREQ : qr::CMD_PLAY_FREQ, f);
    PostResetSpectrumAxis();
    SpectrumSnapshot();
}

void CDialogSetting_Play::SendGain() {
    // Clamped here too: text typed after the entry must not wrap in 16 bits.
    const std::int16_t v = GainFromText();
    if (v == Status().PlayGain) return;
    SetStatusField(&qr::DeviceStatus_t::PlayGain, v);
    std::uint8_t bytes[2];
    // The signed gain goes out as its 16-bit two's-complement pattern, so -35 becomes 0xFFDD.
    qr::PutLE16(bytes, static_cast<std::uint16_t>(v));
    SendAndPersist(IsSecondGeneration() ? qr::CMD2_PLAY_GAIN : qr::CMD_PLAY_GAIN, sizeof bytes, bytes);
    // The gain caption is set only when the spectrum graph's created flag is exactly 1.
    if (m_App.m_bGraphCreated[kSpectrumGraph] == 1) {
        const QString text = QStringLiteral("Gain:%1 dB").arg(settingtext::Tenths(v));
        m_App.Graph().SetCustomText(kSpectrumGraph, kGainTextId, text.toLatin1().constData());
    }
    SpectrumSnapshot();
}

void CDialogSetting_Play::SendRepeat() {
    const qr::DeviceStatus_t s = Status();
    const int start = m_nRepeatStart;
    const int end = m_nRepeatEnd;
    // Only a range inside the file is sent: start at least 0, start strictly before end, and end
    // not past the length in PlayRepeat[0]. With length 120, 10..120 passes, but 30..30 and 0..121
    // do not.
    if (start < 0 || start >= end || s.PlayRepeat[0] < static_cast<std::uint32_t>(end)) return;
    if (static_cast<std::uint32_t>(start) == s.PlayRepeat[1] && static_cast<std::uint32_t>(end) == s.PlayRepeat[2]) {
        return;
    }
    // Both bounds are written in one edit of the live record, and the record that edit returns is
    // what gets sent. So the length word and both bounds in the command are taken together.
    const qr::DeviceStatus_t sent = Link().EditDevStatus([&](qr::DeviceStatus_t& live) {
        live.PlayRepeat[1] = static_cast<std::uint32_t>(start);
        live.PlayRepeat[2] = static_cast<std::uint32_t>(end);
        return live;
    });
    std::uint8_t bytes[kRepeatWords * 4];
    // The three words go out in record order, length, start, end, four bytes each, twelve bytes in
    // all.
    for (std::size_t i = 0; i < kRepeatWords; ++i) qr::PutLE32(bytes + 4 * i, sent.PlayRepeat[i]);
    SendAndPersist(IsSecondGeneration() ? qr::CMD2_PLAY_REPEAT : qr::CMD_PLAY_REPEAT, sizeof bytes, bytes);
}

void CDialogSetting_Play::SendSpectInv() {
    // The applied value is stored and sent with no comparison against the status record, so every
    // firing sends a command.
    const int value = m_SpectInv.applied;
    SetStatusField(&qr::DeviceStatus_t::PlaySpectInv, value);
    SendAndPersist32(IsSecondGeneration() ? qr::CMD2_PLAY_SPECT_INV : qr::CMD_PLAY_SPECT_INV,
                     static_cast<std::uint32_t>(value));
    // After the command, the link's spectral inversion is set to the same value.
    m_App.Link().SetSpectralInv(value);
}

void CDialogSetting_Play::SendNoise() {
    // Nothing happens on first-generation receivers or without a noise generator, and the command
    // is sent without storing.
    if (!IsSecondGeneration() || !HasNoiseGenerator()) return;
    SetStatusField(&qr::DeviceStatus_t::AwgnEnb, m_Noise.applied);
    AddCmd32(qr::CMD_AWGN_ENB, Status().AwgnEnb);
}

void CDialogSetting_Play::SendNoiseLevel() {
    if (!IsSecondGeneration() || !HasNoiseGenerator()) return;
    SetStatusField(&qr::DeviceStatus_t::AwgnLevel, NoiseLevelWord(m_NoiseLevel.applied));
    // The level sent is read back from the record, so it is the word NoiseLevelWord made from the
    // applied choice, not the choice itself.
    AddCmd32(qr::CMD_AWGN_LEVEL, Status().AwgnLevel);
}

}  // namespace qrex
