// The Viewer page's full-band range and its send timers.
#include <QLineEdit>

#include <algorithm>

#include "CQuorelExApp.h"
#include "IPrompter.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "settings/CDialogSetting_Viewer.h"
#include "settings/FullBandRange.h"
#include "settings/SettingText.h"

namespace qrex {
namespace {

constexpr std::uint32_t kHzPerMHz = 1'000'000;
constexpr std::uint8_t kPumpVerTile56 = 2;
constexpr std::size_t kPumpVerTileByte = 2;
constexpr std::uint32_t kSystemModeFullBand = 5;

}  // namespace

void CDialogSetting_Viewer::ApplyFullBand() {
    if (m_pFullBandStart->text() == m_strFullBandStart && m_pFullBandEnd->text() == m_strFullBandEnd) return;
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const bool startChanged = m_pFullBandStart->text() != m_strFullBandStart;
    const std::int64_t tile =
        Status().PumpVer[kPumpVerTileByte] < kPumpVerTile56 ? fullband::kTile48MHz : fullband::kTile56MHz;
    const fullband::Range r = fullband::Adjust(fullband::HzFromText(m_pFullBandStart->text()),
                                               fullband::HzFromText(m_pFullBandEnd->text()), startChanged, tile,
                                               c.FullBandLimit);
    if (r.start >= r.end) {
        // Odd limits left no range: the applied one stays and nothing is sent.
        m_App.Prompter().MessageBox(QStringLiteral("Freq Error(Start == End)"), IPrompter::Icon::Warning,
                                    IPrompter::Buttons::Ok, this);
        m_pFullBandStart->setText(m_strFullBandStart);
        m_pFullBandEnd->setText(m_strFullBandEnd);
        return;
    }
    // Within the limits, which are 32-bit values.
    c.FullBandStart = static_cast<std::uint32_t>(r.start);
    c.FullBandEnd = static_cast<std::uint32_t>(r.end);
    m_pFullBandStart->setText(settingtext::Unsigned(c.FullBandStart / kHzPerMHz));
    m_pFullBandEnd->setText(settingtext::Unsigned(c.FullBandEnd / kHzPerMHz));
    m_strFullBandStart = m_pFullBandStart->text();
    m_strFullBandEnd = m_pFullBandEnd->text();
    SetTimer(kTimerFullBand);
}

void CDialogSetting_Viewer::OnTimer(int id) {
    if (m_App.m_pCtrlCtx == nullptr) return;
    switch (id) {
        case kTimerAveraging:
            SendAveraging();
            break;
        case kTimerUpdateSpeed:
            SendUpdateSpeed();
            break;
        case kTimerFullBand:
            SendFullBand();
            break;
        default:
            break;
    }
}

void CDialogSetting_Viewer::SendAveraging() { RequestAveraging(m_AvrType.pending, m_AvrCount.pending); }

void CDialogSetting_Viewer::RequestAveraging(int type, int count) {
    m_App.Link().SetAverageType(type, count);
    // Stored at once, not only when the link reports it applied: with no frames coming
    // (play without a file) a later load of the stored settings, as a mode switch
    // does, would otherwise ask for the old averaging again over the user's choice.
    m_App.PersistSetting(SLOT_VIEWER_AVR_TYPE);
    m_App.PersistSetting(SLOT_VIEWER_AVR_CNT);
}

void CDialogSetting_Viewer::RequestUnit(int unit) {
    m_App.Link().SetPowerUnitdBType(static_cast<qr::Power_Unit_dB_e>(unit));
    // Stored at once for the same reason as the averaging: the link's report that it
    // changed the unit needs a frame.
    m_App.PersistSetting(SLOT_VIEWER_UNIT_DB);
}

void CDialogSetting_Viewer::SendUpdateSpeed() {
    SetStatusField(&qr::DeviceStatus_t::UpdateSpeed, m_UpdateSpeed.applied);
    m_App.PersistSetting(SLOT_UPDATE_SPEED);
    AddCmd32(qr::CMD_UPDATE_SPEED, Status().UpdateSpeed);
    m_UpdateSpeed.Set(m_UpdateSpeed.applied);
}

void CDialogSetting_Viewer::SendFullBand() {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    m_App.PersistSetting(SLOT2_FULL_BAND_START);
    m_App.PersistSetting(SLOT2_FULL_BAND_END);
    std::uint8_t bytes[8];
    qr::PutLE32(bytes, c.FullBandStart);
    qr::PutLE32(bytes + 4, c.FullBandEnd);
    AddCmd(qr::CMD_FULLBAND_RANGE, sizeof bytes, bytes);
    const qr::DeviceStatus_t s = Status();
    if (s.SystemMode == kSystemModeFullBand) {
        SetFullBandAxis(m_App, static_cast<std::int32_t>(s.RecordBW));
    }
}

}  // namespace qrex
