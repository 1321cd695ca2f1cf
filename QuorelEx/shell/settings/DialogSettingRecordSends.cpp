// The Capture page's send timers: each stores its value into the receiver settings,
// writes the setting and sends the command of the receiver's generation, with the
// page as the reply window.
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cstdint>

#include "CQuorelExApp.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQrDeviceModel.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "settings/CDialogSetting_Record.h"
#include "settings/SettingText.h"

namespace qrex {
namespace {

using namespace settingtext;

// Index of the spectrum graph in the graph arrays, and the first argument of the Graph() calls.
constexpr int kSpectrumGraph = 0;
constexpr int kLevelTextId = 9;
constexpr int kPreAmpTextId = 10;
// The RunState value that IsRecording treats as recording.
constexpr std::uint32_t kRunStateRecording = 2;
constexpr std::int64_t kLfNormalTop = 48'000'000;  // Hz: LF Normal's band ends here
// The bandwidth is 0.8 of the IQ rate; kHalfBandOfRate is half of that, the distance from the
// centre to each band edge.
constexpr double kBandwidthOfRate = 0.8;
constexpr double kHalfBandOfRate = 0.4;
constexpr std::int64_t kHzPerMHz = 1'000'000;
constexpr std::uint32_t kGen1FreqMin = 34'000'000;
constexpr std::uint32_t kGen1FreqMin24MHz = 42'000'000;
// IQ rates for the preset bandwidth choices. They are indexed only for an index from 0 up to
// kBwUserInput.
constexpr std::uint32_t kRateOfIndex[] = {10'000'000, 30'000'000, 60'000'000, 70'000'000};
constexpr int kTenthsPerDb = 10;

// Clamps to 0..UINT32_MAX before the narrowing cast, so a negative narrowed rate becomes 0 rather
// than wrapping to a huge rate.
std::uint32_t ToRate(std::int64_t rate) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(rate, 0, UINT32_MAX));
}

}  // namespace

// Without a control context nothing is sent. Frequency, range and bandwidth stay unsent while the
// receiver reports recording. Playback, AGC and the stop settings go out in any run state.
void CDialogSetting_Record::OnTimer(int id) {
    if (m_App.m_pCtrlCtx == nullptr) return;
    switch (id) {
        case kTimerFrequency:
            if (!IsRecording()) SendFrequency();
            break;
        case kTimerRange:
            if (!IsRecording()) SendRange();
            break;
        case kTimerBandwidth:
            if (!IsRecording()) SendBandwidth();
            break;
        case kTimerPlayback:
            SendPlayback();
            break;
        case kTimerAgc:
            ApplyAgc(m_Agc.applied);
            break;
        case kTimerAgcSpeed:
            SendAgcSpeed();
            break;
        case kTimerStopType:
            SendStopType();
            break;
        case kTimerStopTime:
            SendStopTime();
            break;
        default:
            break;
    }
}

bool CDialogSetting_Record::IsRecording() const {
    return Status().RunState == kRunStateRecording;
}

// Sends only a value that differs from the status. On the second generation in LF Normal mode it
// may also narrow the IQ rate so the band fits. The frequency is sent before the rate.
void CDialogSetting_Record::SendFrequency() {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const qr::DeviceStatus_t s = Status();
    // Clamped again: text typed after the entry must not go out as it stands.
    const std::uint32_t f = FrequencyFromText();
    if (!IsSecondGeneration()) {
        if (f == s.RecordFreq) return;
        SetStatusField(&qr::DeviceStatus_t::RecordFreq, f);
        SendAndPersist32(qr::CMD_RECORD_FREQ, f);
        PostResetSpectrumAxis();
        SpectrumSnapshot();
        return;
    }
    // Outside LF Normal the rate stays the current one, so the rate branch further down sends
    // nothing.
    std::uint32_t rate = s.IQRate;
    if (s.SystemMode == qr::QR2_MODE_LF_NORMAL) {
        // The band f +- 0.4 rate must stay within 0..48 MHz: the rate narrows.
        const std::int64_t r = s.IQRate;
        const auto h = static_cast<std::int64_t>(kHalfBandOfRate * static_cast<double>(r));
        const std::int64_t freq = f;
        std::int64_t narrowed = r;
        // Example, low side: rate 10M gives h = 4M, and f = 2M overshoots by 2M. The narrowed rate
        // is 10M + trunc(-5,000,000.5) = 5M, whose half band of 2M just reaches 0.
        if (freq - h < 0) {
            narrowed = r + static_cast<std::int64_t>(static_cast<double>(freq - h) * 2 / kBandwidthOfRate - 0.5);
        } else if (freq + h > kLfNormalTop) {
            narrowed =
                r - static_cast<std::int64_t>(static_cast<double>(freq + h - kLfNormalTop) * 2 / kBandwidthOfRate + 0.5);
        }
        // The rate compared and sent is what Qr2IQRateConfirm returns for the product catalog, not
        // the narrowed figure itself.
        rate = m_App.Link().Qr2IQRateConfirm(s.ProductCatalog, ToRate(narrowed));
    }
    if (f != s.RecordFreq) {
        SetStatusField(&qr::DeviceStatus_t::RecordFreq, f);
        SendAndPersist32(qr::QrCmd2Family(qr::CMD2_FREQ, c.Cmd2Base), f);
        PostResetSpectrumAxis();
        SpectrumSnapshot();
    }
    // A changed rate changes the bandwidth, so the bandwidth selection is re-derived from the
    // status.
    if (rate != s.IQRate) {
        SendIQRate(rate);
        SetBandwidthIndex(BandwidthIndexFromStatus());
    }
}

// The status field is set before the graph scale update and before Status() is read again for
// ViewerResBW. Both of those therefore see the new rate.
void CDialogSetting_Record::SendIQRate(std::uint32_t rate) {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    SetStatusField(&qr::DeviceStatus_t::IQRate, rate);
    SendAndPersist32(qr::QrCmd2Family(qr::CMD2_IQ_RATE, c.Cmd2Base), rate);
    UpdateIQGraphScale(m_App, qr::MODE_CAPTURE);
    m_App.Link().UI_MFC_ResBW(static_cast<std::int32_t>(Status().ViewerResBW));
}

// Shown only once the spectrum graph exists. RecordRange is in tenths of a dB and is divided with
// truncation, so -205 shows as "Range:-20 dBm".
void CDialogSetting_Record::ShowLevelText() {
    if (m_App.m_bGraphCreated[kSpectrumGraph] != 1) return;
    const qr::DeviceStatus_t s = Status();
    const QString text = s.RecordAGCEnb == 1 ? QStringLiteral("AGC Processing")
                                             : QStringLiteral("Range:%1 dBm").arg(s.RecordRange / kTenthsPerDb);
    m_App.Graph().SetCustomText(kSpectrumGraph, kLevelTextId, text.toLatin1().constData());
}

void CDialogSetting_Record::SendRange() {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    // Clamped again, so a range typed after the entry cannot wrap in 16 bits.
    const std::int16_t v = RangeFromText();
    // An unchanged range sends nothing and takes no snapshot.
    if (v == Status().RecordRange) return;
    SetStatusField(&qr::DeviceStatus_t::RecordRange, v);
    ShowLevelText();
    std::uint8_t bytes[2];
    // Two's complement little-endian: -200 becomes 0xFF38, sent as 0x38 then 0xFF.
    qr::PutLE16(bytes, static_cast<std::uint16_t>(v));
    const std::uint32_t cmd =
        IsSecondGeneration() ? qr::QrCmd2Family(qr::CMD2_RANGE, c.Cmd2Base) : qr::CMD_RECORD_RANGE;
    SendAndPersist(cmd, sizeof bytes, bytes);
    SpectrumSnapshot();
}

// Both generations end with a snapshot for the spectrum view and a rewrite of the page's controls.
void CDialogSetting_Record::SendBandwidth() {
    const int index = m_Bandwidth.applied;
    if (IsSecondGeneration()) {
        SendBandwidthSecondGeneration(index);
    } else {
        SendBandwidthFirstGeneration(index);
    }
    SpectrumSnapshot();
    WriteControls();
}

// The index goes into the status first, and the RecordBW sent is then read back from the status.
void CDialogSetting_Record::SendBandwidthFirstGeneration(int index) {
    SetStatusField(&qr::DeviceStatus_t::RecordBW, index);
    const qr::DeviceStatus_t s = Status();
    SendAndPersist32(qr::CMD_RECORD_BW, s.RecordBW);
    UpdateIQGraphScale(m_App, qr::MODE_CAPTURE);
    m_App.Link().UI_MFC_ResBW(static_cast<std::int32_t>(s.ViewerResBW));
    // The wide bandwidth cannot be centred as low as the narrow one.
    const std::uint32_t minimum = index == kBw24MHz ? kGen1FreqMin24MHz : kGen1FreqMin;
    // Example: with kBw24MHz and a frequency of 40 MHz, the frequency is raised to 42 MHz and
    // sent. The page's frequency, range and bandwidth are then reloaded to show it.
    if (s.RecordFreq >= minimum) return;
    SetStatusField(&qr::DeviceStatus_t::RecordFreq, minimum);
    SendAndPersist32(qr::CMD_RECORD_FREQ, minimum);
    PostResetSpectrumAxis();
    SpectrumSnapshot();
    ReloadFrequencyRangeBandwidth();
}

void CDialogSetting_Record::SendBandwidthSecondGeneration(int index) {
    const qr::DeviceStatus_t s = Status();
    std::int64_t rate = 0;
    // A preset index takes its rate from the table. Any other index reads the typed megahertz
    // text.
    if (index >= 0 && index < kBwUserInput) {
        rate = kRateOfIndex[index];
    } else {
        const double mhz = ParseDouble(m_pBandwidthMHz->text());
        const std::int64_t whole = Truncate(mhz);
        // Example: "12.5" gives whole 12, micro 500000 and a bandwidth of 12,500,000. The rate is
        // then trunc(15,625,000 + 0.5) = 15,625,000.
        const std::int64_t micro = Truncate((mhz - static_cast<double>(whole)) * kHzPerMHz + 0.5);
        const std::int64_t bandwidth = whole * kHzPerMHz + micro;
        // A bandwidth below nothing asks for the smallest rate, never a wrapped one.
        rate = std::max<std::int64_t>(0, Truncate(static_cast<double>(bandwidth) / kBandwidthOfRate + 0.5));
    }
    const std::uint32_t confirmed = m_App.Link().Qr2IQRateConfirm(s.ProductCatalog, ToRate(rate));
    std::int64_t f = s.RecordFreq;
    if (s.SystemMode == qr::QR2_MODE_LF_NORMAL) {
        // In LF Normal the frequency moves to fit the confirmed band. Example: confirmed 10M gives
        // h = 4M, so f = 1M moves up to 4M.
        const auto h = static_cast<std::int64_t>(kHalfBandOfRate * confirmed + 0.5);
        if (f - h < 0) {
            f = h;
        } else if (f + h > kLfNormalTop) {
            f = kLfNormalTop - h;
        }
    }
    // The typed text is rewritten as 0.8 of the confirmed rate, and it is remembered in
    // m_strLastMHz.
    if (index == kBwUserInput) {
        m_pBandwidthMHz->setText(MegahertzText(static_cast<std::uint32_t>(confirmed * kBandwidthOfRate + 0.5)));
        m_strLastMHz = m_pBandwidthMHz->text();
    }
    // SendFrequency reads the frequency edit, so the text has to be set before the call.
    if (f != s.RecordFreq) {
        m_pFreq->setText(Unsigned(static_cast<std::uint32_t>(std::max<std::int64_t>(f, 0))));
        SendFrequency();
    }
    // This comes last, so the confirmed rate is what stays in the status, even if SendFrequency
    // sent a narrowed one.
    SendIQRate(confirmed);
}

void CDialogSetting_Record::SendPlayback() {
    const int value = m_Playback.applied;
    SetStatusField(&qr::DeviceStatus_t::RecordPlayBack, value);
    const qr::DeviceStatus_t s = Status();
    // The command is chosen by generation. The value sent is read back from the status after it
    // was stored.
    SendAndPersist32(IsSecondGeneration() ? qr::CMD2_RECORD_PLAYBACK : qr::CMD_RECORD_PLAYBACK, s.RecordPlayBack);
    m_Playback.Set(value);
}

// Has its own context check because it is called from outside OnTimer too. The AGC state decides
// which level settings follow: with AGC on, the speed (and on the first generation the preamp),
// and with AGC off, the manual range.
void CDialogSetting_Record::ApplyAgc(int value) {
    if (m_App.m_pCtrlCtx == nullptr) return;
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    SetStatusField(&qr::DeviceStatus_t::RecordAGCEnb, value);
    const qr::DeviceStatus_t s = Status();
    // The first generation stores each slot and then queues its command with AddCmd.
    if (!IsSecondGeneration()) {
        m_App.PersistSetting(SLOT_RECORD_AGC_ENB);
        AddCmd32(qr::CMD_RECORD_AGC, s.RecordAGCEnb);
        ShowLevelText();
        if (value == 1) {
            m_App.PersistSetting(SLOT_RECORD_PREAMP);
            AddCmd32(qr::CMD_RECORD_PREAMP, s.RecordPreAmp);
            m_App.PersistSetting(SLOT_RECORD_AGC_SPEED);
            AddCmd32(qr::CMD_RECORD_AGC_SPEED, s.RecordAGCSpeed);
        } else {
            m_App.PersistSetting(SLOT_RECORD_RANGE);
            std::uint8_t bytes[2];
            qr::PutLE16(bytes, static_cast<std::uint16_t>(s.RecordRange));
            AddCmd(qr::CMD_RECORD_RANGE, sizeof bytes, bytes);
        }
        UpdatePreAmpText(m_App, value, static_cast<int>(s.RecordPreAmp));
    } else {
        m_App.PersistSetting(SLOT2_RECORD_AGC);
        AddCmd32(qr::CMD2_RECORD_AGC, s.RecordAGCEnb);
        ShowLevelText();
        // The second generation sends the range through SendAndPersist. It then hides the preamp
        // text on an existing spectrum graph and refreshes that graph.
        if (value == 1) {
            m_App.PersistSetting(SLOT2_RECORD_AGC_SPEED);
            AddCmd32(qr::CMD2_RECORD_AGC_SPEED, s.RecordAGCSpeed);
        } else {
            std::uint8_t bytes[2];
            qr::PutLE16(bytes, static_cast<std::uint16_t>(s.RecordRange));
            SendAndPersist(qr::QrCmd2Family(qr::CMD2_RANGE, c.Cmd2Base), sizeof bytes, bytes);
        }
        if (m_App.m_bGraphCreated[kSpectrumGraph] == 1) {
            m_App.Graph().SetCustomTextVisible(kSpectrumGraph, kPreAmpTextId, dravin::kGraphFalse);
            m_App.Graph().InputUpdate(kSpectrumGraph, 1, 1, 0, 1, 1, 0);
        }
    }
    m_Agc.Set(value);
    // The value doubles as the combo index, and it is set only once the combo has items.
    if (m_pAgc->count() > 0) m_pAgc->setCurrentIndex(value);
    // Here, not only on Apply: the toolbar's AGC button runs this too.
    WriteAgcStatusPane(value);
}

// Speed in the status first, then the command of the receiver's generation, then the page's record
// of it.
void CDialogSetting_Record::SendAgcSpeed() {
    const int ms = m_AgcSpeed.applied;
    SetStatusField(&qr::DeviceStatus_t::RecordAGCSpeed, ms);
    const qr::DeviceStatus_t s = Status();
    SendAndPersist32(IsSecondGeneration() ? qr::CMD2_RECORD_AGC_SPEED : qr::CMD_RECORD_AGC_SPEED, s.RecordAGCSpeed);
    m_AgcSpeed.Set(ms);
}

// Uses the first-generation slot and command for both generations.
void CDialogSetting_Record::SendStopType() {
    const int value = m_StopType.applied;
    SetStatusField(&qr::DeviceStatus_t::RecordStopType, value);
    const qr::DeviceStatus_t s = Status();
    m_App.PersistSetting(SLOT_RECORD_STOP_TYPE);
    AddCmd32(qr::CMD_RECORD_STOP_TYPE, s.RecordStopType);
    m_StopType.Set(value);
}

// Like SendStopType, with the stop time in seconds.
void CDialogSetting_Record::SendStopTime() {
    const int seconds = m_StopTime.applied;
    SetStatusField(&qr::DeviceStatus_t::RecordStopTime, seconds);
    const qr::DeviceStatus_t s = Status();
    m_App.PersistSetting(SLOT_RECORD_STOP_TIME);
    AddCmd32(qr::CMD_RECORD_STOP_TIME, s.RecordStopTime);
    m_StopTime.Set(seconds);
}

}  // namespace qrex
