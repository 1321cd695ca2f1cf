// What the main frame does with the link's live results: the spectrum with its peak
// marker, marker readouts and band power, the full-band sweep, the I and Q samples,
// disk, rate, error and overload reports, unit changes and the power-log fit.
//
// The record and play bars and the play-folder dialog are reached through the
// control-bar pane; without one those steps do nothing. The map views join later.
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>

#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "IControlBarPane.h"
#include "LiveDataTexts.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "SaturatingConvert.h"
#include "SettingKeys.h"
#include "ShellIds.h"
#include "connection/CDialogWaitMessage.h"

namespace qrex {
namespace {

// Same graph indices as the set-up helpers use.
constexpr int kSpectrum = 0, kPower = 1, kGraphI = 3, kGraphQ = 4;
// Marker readouts use text ids kMarkerTextFirst through kMarkerTextFirst + kMarkers - 1.
constexpr int kMarkerTextFirst = 11, kMarkers = kMarkerReadouts;
constexpr int kStatusTextId = 15;
// SpectrumMode values that turn on marker readouts and band power.
constexpr std::int32_t kMarkerMode = 2, kBandPowerMode = 3;
// Start level of the peak scan: a spectrum with nothing above -200 leaves the peak at bin 0.
constexpr double kLowestLevel = -200.0;
constexpr std::uint32_t kSaturationCode = 6926;
// Run-state codes; kPlayStopped is used only by OnPlayState and counts as not streaming.
constexpr std::uint32_t kRecording = 2, kPreview = 5, kPlaying = 8, kPlayStopped = 9, kFileOpened = 13;
constexpr int kPercent = 100;
constexpr double kLevelWindowDb = 100.0;
constexpr int kWaitKeysClearQueue = 2;
// Limits for the fitted spectrum top, in tenths of a dB: -55.0 to 0.0.
constexpr float kTopMinTenths = -550.0F, kTopMaxTenths = 0.0F;

bool Exists(const CQuorelExApp& app, int g) { return app.m_bGraphCreated[g] == 1; }

void RenderIfShown(CQuorelExApp& app, int g) {
    if (app.m_bGraphShown[g] == 1 && app.m_bRenderEnabled == 1) app.Graph().Render(g, 0.0F);
}

// The Latin-1 bytes live until the graph call returns.
void SetText(CQuorelExApp& app, int g, int id, const QString& text) {
    const QByteArray bytes = text.toLatin1();
    app.Graph().SetCustomText(g, id, bytes.constData());
}

}  // namespace

// Recording, preview, playing and file-opened count as streaming; in every other state the
// spectrum and full-band handlers drop the data.
bool IsStreamingRunState(std::uint32_t state) {
    return state == kRecording || state == kPreview || state == kPlaying || state == kFileOpened;
}

void CMainFrame::RegisterLiveDataMessages() {
    using W = qrplat::WPARAM;
    using L = qrplat::LPARAM;
    // Wraps each handler so the target gets a callback that always returns 0; the handler is
    // copied into it.
    auto on = [this](qrplat::UINT msg, auto handler) {
        m_pTarget->On(msg, [handler](W w, L l) -> qrplat::LRESULT {
            handler(w, l);
            return 0;
        });
    };
    on(qr::WM_PLAY_STATE, [this](W w, L) { OnPlayState(w); });
    on(qr::WM_SPECTRUM_DATA, [this](W, L) { OnSpectrumData(); });
    on(qr::WM_POWER_DATA, [this](W w, L) { OnPowerData(w); });
    on(qr::WM_GPS_DATA, [this](W w, L) { OnGpsData(w); });
    on(qr::WM_LOGGED_LINES, [this](W, L) { OnLoggedLines(); });
    on(qr::WM_FULLBAND_DATA, [this](W, L) { OnFullBandData(); });
    on(qr::WM_DISK_INFO, [this](W, L) { OnDiskInfo(); });
    on(qr::WM_FFT_REPLANNED, [this](W, L) { OnFftReplanned(); });
    on(qr::WM_RECORD_BW_CHANGED, [this](W, L) { OnRecordBwChanged(); });
    on(qr::WM_DEVICE_ERROR, [this](W w, L) { OnDeviceError(w); });
    on(qr::WM_DATA_RATE, [this](W w, L) { OnDataRate(w); });
    on(qr::WM_SAMPLE_OVERLOAD, [this](W, L) { OnSampleOverload(); });
    on(qr::WM_UNIT_CHANGING, [this](W, L) { OnUnitChanging(); });
    on(qr::WM_UNIT_CHANGED, [this](W, L) { OnUnitChanged(); });
    on(qr::WM_SETTINGS_APPLIED, [this](W, L) { OnSettingsApplied(); });
    on(qr::WM_POWER_LOG_BEGIN, [this](W, L) { OnPowerLogBegin(); });
    on(qr::WM_POWER_LOG_END, [this](W, L) { OnPowerLogEnd(); });
    on(qr::WM_STORAGE_CHANGED, [this](W, L) { OnStorageChanged(); });
    on(qr::WM_ECHO_REQUEST, [this](W, L) { OnEchoRequest(); });
    on(qr::WM_PLAY_END, [this](W, L) { OnPlayEnd(); });
    on(qr::WM_PLAY_AUTOSTART, [this](W, L) { OnPlayAutostart(); });
    on(qr::WM_LINK_CLOSED, [](W, L) {});  // the link state follows with its own message
    on(WM_FIT_SPECTRUM_LEVEL, [this](W, L) { OnFitSpectrumLevel(); });
}

void CMainFrame::OnPlayState(qrplat::WPARAM state) {
    // Only the stopped state reaches the control bar, and only when that pane exists.
    if (state == kPlayStopped && m_pCtrlBarPane != nullptr) m_pCtrlBarPane->PlayStopped();
}

// shown holds count values; binOffset is the index of shown[0] in the link's full array, which
// band power needs.
void CMainFrame::FeedSpectrum(const double* shown, std::int32_t count, std::int32_t binOffset) {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    qr::CQuorelMFC& link = m_App.Link();
    const CDravinGraphBinding& graph = m_App.Graph();
    graph.SetData(kSpectrum, 0, shown, count, count * static_cast<std::int32_t>(sizeof(double)), 0);

    // A one-shot request: the flag is cleared before the scan, so each request moves the marker
    // once.
    if (c.PeakSearch == 1) {
        c.PeakSearch = 0;
        double best = kLowestLevel;
        std::int32_t at = 0;
        for (std::int32_t i = 0; i < count; ++i) {
            if (shown[i] > best) {  // strictly greater: the first maximum wins
                best = shown[i];
                at = i;
            }
        }
        // Values -80, -40, -40 put marker 0 on bin 1.
        graph.SetMarkPosition(kSpectrum, 0, 0, at);
    }

    if (c.SpectrumMode == kMarkerMode) {
        float freq[kMarkers] = {}, level[kMarkers] = {};
        int valid = 0;
        // Counts the leading markers whose frequency and level both read; if marker 2 fails, valid
        // is 2 even when marker 3 would read.
        while (valid < kMarkers && graph.GetMarkData(kSpectrum, 0, valid, 0, &freq[valid]) == dravin::kGraphTrue &&
               graph.GetMarkData(kSpectrum, 0, valid, 1, &level[valid]) == dravin::kGraphTrue) {
            ++valid;
        }
        const int unit = static_cast<int>(link.GetPowerUnitdBType());
        // All readouts are rewritten each frame; MarkerReadout gets the valid count for those
        // beyond it.
        for (int i = 0; i < kMarkers; ++i) {
            SetText(m_App, kSpectrum, kMarkerTextFirst + i, MarkerReadout(i, valid, freq, level, unit));
        }
    }

    std::int32_t from = 0, to = 0;
    if (c.SpectrumMode == kBandPowerMode && graph.GetBandPowerArea(kSpectrum, &from, &to) == dravin::kGraphTrue) {
        // The area's points, as bins of the shown array and in order.
        const std::int64_t lo = binOffset, hi = static_cast<std::int64_t>(binOffset) + count - 1;
        // With binOffset 102, count 820, from 10 and to 900: first is 112, last clamps 1002 to
        // 921.
        std::int64_t first = std::clamp<std::int64_t>(static_cast<std::int64_t>(from) + binOffset, lo, hi);
        std::int64_t last = std::clamp<std::int64_t>(static_cast<std::int64_t>(to) + binOffset, lo, hi);
        if (first > last) std::swap(first, last);
        const double power = link.CalcuBandPower(static_cast<std::int32_t>(first), static_cast<std::int32_t>(last));
        const QByteArray text = BandPowerText(power, static_cast<int>(link.GetPowerUnitdBType())).toLatin1();
        graph.SetBandPowerText(kSpectrum, text.constData());
        // Trigger messages are posted without waiting, only when a trigger window exists; the
        // power message goes each frame while band-power triggering is on, the hit only when its
        // check passes.
        const qrplat::WndHandle trigger = link.GetRFTriggerWindowHandle();
        if (trigger != qrplat::kNullWnd) {
            if (link.GetRFTriggerMaskEnb() == 1 && link.CheckMaskData() == 1)
                qrplat::PostMessage(trigger, WM_RFTRIGGER_MASK_HIT, 0, 0);
            if (link.GetRFTriggerBWPowerEnb() == 1) {
                qrplat::PostMessage(trigger, WM_RFTRIGGER_POWER, 0, 0);
                if (link.CheckBandPower() == 1) qrplat::PostMessage(trigger, WM_RFTRIGGER_POWER_HIT, 0, 0);
            }
        }
    }
    RenderIfShown(m_App, kSpectrum);
}

void CMainFrame::FeedSamples(std::int32_t count) {
    const qr::QrUpdateCtx_t& u = *m_App.m_pUpdateCtx;
    const CDravinGraphBinding& graph = m_App.Graph();
    const auto bytes = count * static_cast<std::int32_t>(sizeof(std::int16_t));
    graph.SetData(kGraphI, 0, u.SampleI.data(), count, bytes, 0);
    graph.SetData(kGraphQ, 0, u.SampleQ.data(), count, bytes, 0);
    RenderIfShown(m_App, kGraphI);
    RenderIfShown(m_App, kGraphQ);
}

void CMainFrame::OnSpectrumData() {
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const qr::QrUpdateCtx_t& u = *m_App.m_pUpdateCtx;
    const std::uint32_t runState = m_App.Link().CopyDevStatus().RunState;
    // All three graphs must exist, since the spectrum and the samples are fed in the same pass.
    if (!IsStreamingRunState(runState) || !Exists(m_App, kSpectrum) || !Exists(m_App, kGraphI) ||
        !Exists(m_App, kGraphQ)) {
        return;
    }
    // The point count is clamped to 0..kQrMaxPoints so it never runs past the update arrays.
    const std::int32_t n = std::clamp(c.Fft.PointCnt.load(), 0, qr::kQrMaxPoints);
    const std::int32_t e = m_App.Link().GetExcludeCnt();
    // With every bin excluded there is no spectrum to show.
    if (e >= 0 && e < n) FeedSpectrum(u.SpectrumDBm.data() + e / 2, n - e, e / 2);

    // Elapsed time of a recording, or the play position.
    if (c.RecordPlayMode.load() == qr::MODE_CAPTURE) {
        const std::int32_t index = u.LogIndex;
        std::int32_t elapsed = -1;  // -1: left as it is
        // Recording on: only a new log index moves the time. Recording just started: 0. Preview
        // with the index going back: 0. Else unchanged.
        if (runState == kRecording && m_nLastRunState == kRecording) {
            if (index != m_nLastLogIndex) elapsed = index;
        } else if (runState == kRecording) {
            elapsed = 0;
        } else if (runState == kPreview && m_nLastLogIndex > index) {
            elapsed = 0;
        }
        if (elapsed >= 0 && m_pCtrlBarPane != nullptr) m_pCtrlBarPane->SetElapsedTime(static_cast<std::uint32_t>(elapsed));
        // Saved each capture frame so the next frame compares against this one.
        m_nLastLogIndex = index;
        m_nLastRunState = runState;
    } else if (m_pCtrlBarPane != nullptr) {
        // A negative index never reaches the wheels as a huge time.
        m_pCtrlBarPane->SetPlayPosition(static_cast<std::uint32_t>(std::max(u.LogIndex.load(), 0)));
    }
    // The samples are fed even when the spectrum was skipped for its excluded bins.
    FeedSamples(n);
}

void CMainFrame::OnFullBandData() {
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const qr::QrUpdateCtx_t& u = *m_App.m_pUpdateCtx;
    const std::uint32_t runState = m_App.Link().CopyDevStatus().RunState;
    if (!IsStreamingRunState(runState) || !Exists(m_App, kSpectrum) || !Exists(m_App, kGraphI) ||
        !Exists(m_App, kGraphQ)) {
        return;
    }
    // The handler runs while the processing thread waits: the arrays hold still.
    const auto total = static_cast<std::int32_t>(
        std::min<std::size_t>(static_cast<std::size_t>(std::max(u.FullBandTotalCnt, 0)), u.FullBandSpectrum.size()));
    if (total > 0) FeedSpectrum(u.FullBandSpectrum.data(), total, 0);
    FeedSamples(std::clamp(c.Fft.PointCnt.load(), 0, qr::kQrMaxPoints));
    std::uint8_t next[4];
    // The next sweep step is asked for with 1 as a little-endian word; the reply goes to this
    // window.
    qr::PutLE32(next, 1);
    m_App.Link().QrAddCmd(m_App.IsSecondGeneration() ? qr::CMD2_FULLBAND_STEP : qr::CMD_FULLBAND_STEP, qr::RW_REQUEST,
                          sizeof next, next, Handle());
}

void CMainFrame::OnDiskInfo() {
    const qr::QrUpdateCtx_t& u = *m_App.m_pUpdateCtx;
    // In 64 bits and within 0..100 whatever the receiver reports.
    const std::uint64_t total = u.DiskTotalGB;
    const std::uint64_t used = u.DiskUsedGB;
    const int percent =
        total == 0 ? kPercent : static_cast<int>(std::min<std::uint64_t>(used * kPercent / total, kPercent));
    SetStatusPane(CQrStatusBar::kProgressPane, percent);
    if (m_pCtrlBarPane != nullptr) {
        // The control bar is told whether play mode is on along with the sizes.
        m_pCtrlBarPane->SetDiskSizes(u.DiskTotalGB, u.DiskFreeGB,
                                     m_App.m_pCtrlCtx->RecordPlayMode.load() == qr::MODE_PLAY);
    }
}

void CMainFrame::OnFftReplanned() {
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const std::int32_t mode = c.RecordPlayMode.load();
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    if (mode != qr::MODE_FULLBAND) {
        ResetSpectrumAxis(m_App, mode == qr::MODE_PLAY ? s.PlayFreq : s.RecordFreq, c.Fft.PointCnt, 0);
        UpdateIQGraphScale(m_App, mode);
        // The trigger mask may have been built for the old point count; the new one and
        // its excluded bins stand still while this runs.
        const qrplat::WndHandle trigger = m_App.Link().GetRFTriggerWindowHandle();
        // SendMessage waits until the trigger window has handled the new plan.
        if (trigger != qrplat::kNullWnd) qrplat::SendMessage(trigger, WM_RFTRIGGER_REPLANNED, 0, 0);
        return;
    }
    // RecordBW is taken as the bandwidth index: 0 narrow, 1 wide, anything else the play rate.
    SetFullBandAxis(m_App, static_cast<std::int32_t>(s.RecordBW));
    // The I and Q axes over the capture rate, as in capture mode.
    UpdateIQGraphScale(m_App, qr::MODE_CAPTURE);
    std::uint8_t restart[4];
    // 0 here where OnFullBandData sends 1: a new plan sends 0 rather than the 1 of a continued
    // sweep.
    qr::PutLE32(restart, 0);
    m_App.Link().QrAddCmd(m_App.IsSecondGeneration() ? qr::CMD2_FULLBAND_STEP : qr::CMD_FULLBAND_STEP, qr::RW_REQUEST,
                          sizeof restart, restart, Handle());
}

void CMainFrame::OnRecordBwChanged() {
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const std::int32_t mode = c.RecordPlayMode.load();
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    ResetSpectrumAxis(m_App, mode == qr::MODE_PLAY ? s.PlayFreq : s.RecordFreq, c.Fft.PointCnt, 0);
    UpdatePowerGraphTitle(m_App, mode, s.PlayIQRate);
}

void CMainFrame::OnDeviceError(qrplat::WPARAM code) {
    // The error code goes into status pane 0 and, when the pane exists, to the control bar.
    SetStatusPane(0, static_cast<int>(code));
    if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->DeviceError(static_cast<std::uint32_t>(code));
}

void CMainFrame::OnDataRate(qrplat::WPARAM rate) {
    // The data rate's low 32 bits go to status pane 7.
    SetStatusPane(7, static_cast<int>(static_cast<std::uint32_t>(rate)));
}

void CMainFrame::OnSampleOverload() {
    // Overload shows the saturation code in pane 0, reveals the status text on the spectrum,
    // starts the overload timer and the beep.
    SetStatusPane(0, static_cast<int>(kSaturationCode));
    if (Exists(m_App, kSpectrum)) m_App.Graph().SetCustomTextVisible(kSpectrum, kStatusTextId, dravin::kGraphTrue);
    SetTimer(kTimerOverload, kOverloadTextMs);
    StartOverloadBeep();
}

void CMainFrame::OnUnitChanged() { m_App.PersistSetting(SLOT_VIEWER_UNIT_DB); }

void CMainFrame::OnSettingsApplied() {
    m_App.PersistSetting(SLOT_VIEWER_AVR_TYPE);
    m_App.PersistSetting(SLOT_VIEWER_AVR_CNT);
}

void CMainFrame::OnPowerLogBegin() {
    // A new log: what was said of the last one's gaps no longer holds.
    if (!m_strLogGapText.isEmpty() && m_wndStatusBar->PaneText(0) == m_strLogGapText) {
        m_wndStatusBar->SetPaneText(0, QString());
    }
    m_strLogGapText.clear();
    // Enter or Escape closes the box here, clearing the link's queue.
    m_dlgWaitMessage->m_nKeyMode = kWaitKeysClearQueue;
    m_dlgWaitMessage->SetMessageText(QStringLiteral("Wait(Close when type key)..."));
    // Posted, so the wait box opens after this handler returns.
    qrplat::PostMessage(Handle(), WM_WAITBOX_SHOW, 0, 0);
}

void CMainFrame::OnPowerLogEnd() {
    OnLoggedLines();  // the log's last lines are drawn before its end
    ShowLogGaps();
    // Posted in this order, so the wait box closes before the level fit runs.
    qrplat::PostMessage(Handle(), WM_WAITBOX_CLOSE, 0, 0);
    qrplat::PostMessage(Handle(), WM_FIT_SPECTRUM_LEVEL, 0, 0);
}

void CMainFrame::ShowLogGaps() {
    // Only a play file's log has seconds to miss.
    if (m_App.m_pCtrlCtx->RecordPlayMode.load() != qr::MODE_PLAY) return;
    const qr::PlayLogGaps_t gaps = m_App.Link().CountPlayLogGaps();
    // No missing seconds: the status bar is left as it is.
    if (gaps.missing == 0) return;
    KillTimer(kTimerPaneClear);  // an error shown a moment ago gives way for good
    m_strLogGapText = LogGapsText(gaps.missing, gaps.seconds);
    m_wndStatusBar->SetPaneText(0, m_strLogGapText);
}

void CMainFrame::OnStorageChanged() {
    if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->StorageChanged();
}

// Answers the receiver's echo with no payload, replying to this window.
void CMainFrame::OnEchoRequest() { m_App.Link().QrAddCmd(qr::CMD_ECHO, qr::RW_ECHO_ANSWER, 0, nullptr, Handle()); }

void CMainFrame::OnPlayEnd() {
    if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->PressNext();
}

void CMainFrame::OnPlayAutostart() {
    if (m_pCtrlBarPane != nullptr) m_pCtrlBarPane->PressPlay();
}

void CMainFrame::OnFitSpectrumLevel() {
    // Moves the spectrum's level window so the power marker's reading sits near its top.
    if (!Exists(m_App, kSpectrum)) return;
    qr::CQuorelMFC& link = m_App.Link();
    const auto o =
        static_cast<float>(qr::CQuorelMFC::GetAverageRelativePowerdB(qr::POWER_UNIT_DBM, link.GetPowerUnitdBType()));
    float v = 0;
    // Without a power reading there is nothing to fit to.
    if (!Exists(m_App, kPower) || m_App.Graph().GetMarkData(kPower, 0, 0, 1, &v) != dravin::kGraphTrue ||
        !std::isfinite(v)) {
        return;
    }
    // The clamp acts on v - o + 5 in tenths: in dBm (o = 0), v = -32.4 gives -274, so the top is
    // -27.4 dB and the bottom -127.4 dB.
    const float top = std::clamp((v - o + 5.0F) * 10.0F, kTopMinTenths, kTopMaxTenths);
    const auto t =
        static_cast<std::int16_t>(static_cast<std::int32_t>(top) - SaturatingTrunc<std::int32_t>(o * -10.0F));
    GraphDataInfo_t data{};
    const CDravinGraphBinding& graph = m_App.Graph();
    if (graph.GetDataInfo(kSpectrum, &data) != dravin::kGraphTrue) return;
    data.dYTop = static_cast<float>(t / 10.0);
    data.dYBottom = static_cast<float>(t / 10.0 - kLevelWindowDb);
    graph.SetDataInfo(kSpectrum, &data);
}

}  // namespace qrex
