// Playback of a recording on the drives: open (with its logged lines), play, pause,
// resume, stop, seek and the repeat range; once a receiver second the play position,
// and at the end of the range the end-of-file report.
#include <algorithm>
#include <charconv>

#include "Quorel2FileUtil/QrProjectFormat.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrText.h"
#include "receiversim/CReceiverSim.h"

namespace qrsim {
namespace {

constexpr std::int16_t kGainSpan = 300;  // tenths of a dB either way
constexpr std::uint32_t kRunStateFileOpened = 13;
constexpr std::uint32_t kRunStatePlaying = 8;
constexpr std::uint32_t kRunStatePlayStopped = 9;
constexpr std::uint32_t kRunStatePaused = 10;
constexpr double kTenths = 10.0;

std::uint32_t U32(const SimJournalEntry& e, std::size_t at = 0) {
    return e.payload.size() >= at + 4 ? qr::GetLE32(e.payload.data() + at) : 0;
}

// Field 1 of a power line: the gain the recording was made with.
std::int16_t GainTenths(const std::string& powerLine) {
    const auto fields = qr::QrSplitFields(powerLine);
    if (fields.size() <= qr::kQrPowerFieldGain) return 0;
    double gain = 0;
    const std::string_view f = fields[qr::kQrPowerFieldGain];
    std::from_chars(f.data(), f.data() + f.size(), gain);
    return static_cast<std::int16_t>(std::clamp(gain * kTenths, -32768.0, 32767.0));
}

}  // namespace

void CReceiverSim::OnFileOpen(const SimJournalEntry& e) {
    const std::string text = qr::QrUtf16LeToUtf8(e.payload);
    if (m_Rec.kind != SimRecordKind::None) return Fail(kErrMode, "a recording runs");
    if (TakeFailure(e.cmd)) return Fail(kErrPlayFile, "injected failure");
    const auto resolved = m_Drives.Resolve(text);
    if (!resolved) return Fail(kErrPlayFile, "not a path on a drive");
    auto file = std::make_unique<CSimPlayFile>();
    std::string why;
    if (!file->Open(resolved->path, &why)) return Fail(kErrPlayFile, why);

    ClosePlayFile();
    m_Player.file = std::move(file);
    m_Player.state = SimPlayState::Open;
    m_Player.position = m_Player.from = 0;
    m_Player.to = m_Player.file->Seconds();
    m_Player.cursor = 0;
    m_PlayState.store(m_Player.state);
    {
        std::lock_guard lock(m_Mutex);
        // A file plays at the rate it was recorded at: the host takes the file's rate
        // as its play rate when it opens one and plans its spectrum for it without
        // telling the receiver. Only the play bar's rate box changes it afterwards.
        m_Status.PlayIQRate = m_Player.file->Header().iqRate;
        m_Status.PlayRepeat[0] = m_Player.to;
        m_Status.PlayRepeat[1] = 0;
        m_Status.PlayRepeat[2] = m_Player.to;
        m_Status.RunState = kRunStateFileOpened;
    }
    Reply(e, qr::RW_REPLY_OK);

    std::uint8_t gain[4];
    qr::PutLE16(gain, static_cast<std::uint16_t>(kGainSpan));
    qr::PutLE16(gain + 2, static_cast<std::uint16_t>(-kGainSpan));
    SendToHost(qr::CMD_PLAY_STATUS, IsSecondGeneration() ? qr::RW_PLAY_GAIN_LIMITS : qr::RW_PLAY_GEN1_GAIN_RANGE,
               gain, sizeof gain);
    const auto& power = m_Player.file->PowerLines();
    std::uint8_t word[2];
    qr::PutLE16(word, static_cast<std::uint16_t>(power.empty() ? 0 : GainTenths(power.front())));
    SendToHost(qr::CMD_POWER_LOG, qr::RW_POWER_OFFSET, word, sizeof word);
    qr::PutLE16(word, 0);
    SendToHost(qr::CMD_POWER_LOG, qr::RW_PLAY_GAIN_LIMIT, word, sizeof word);

    // A new file starts at position 0: the host drops the last file's curve, track and
    // trace before this file's log arrives.
    ReportPosition(qr::RW_PLAY_POSITION2, 0);
    // The file's own log goes out paced, as 1..n between the begin and end reports.
    m_Outbox.push_back({qr::CMD_POWER_LOG, qr::RW_POWER_LOG_BEGIN, ""});
    const auto& gps = m_Player.file->GpsLines();
    for (std::size_t i = 0; i < power.size(); ++i) {
        m_Outbox.push_back({qr::CMD_POWER_LOG, qr::RW_POWER_LOGGED, power[i]});
        m_Outbox.push_back({qr::CMD_GPS_LOG, qr::RW_GPS_LOGGED, gps[i]});
    }
    m_Outbox.push_back({qr::CMD_POWER_LOG, qr::RW_POWER_LOG_END, ""});
    Note(std::to_string(m_Player.to) + " s, " + std::to_string(power.size()) + " logged lines to follow");
}

void CReceiverSim::OnPlayCommand(const SimJournalEntry& e) {
    using namespace qr;
    if (!m_Player.file) return Fail(kErrPlayFile, "no file is open");
    SimPlayState& state = m_Player.state;
    std::uint32_t run = kRunStatePlaying;
    switch (e.cmd) {
    case CMD_PLAY_START:
    case CMD2_PLAY_START:
        if (state != SimPlayState::Playing && state != SimPlayState::Paused) {
            if (m_Player.position < m_Player.from || m_Player.position >= m_Player.to) m_Player.position = m_Player.from;
            m_Player.cursor = std::uint64_t{m_Player.position} * m_Player.file->Header().iqRate;
        }
        state = SimPlayState::Playing;
        break;
    case CMD_PLAY_PAUSE:
    case CMD2_PLAY_PAUSE:
        if (state == SimPlayState::Playing) state = SimPlayState::Paused;
        run = kRunStatePaused;
        break;
    case CMD_PLAY_RESUME:
    case CMD2_PLAY_RESUME:
        if (state == SimPlayState::Paused) state = SimPlayState::Playing;
        break;
    default:
        state = SimPlayState::Stopped;
        run = kRunStatePlayStopped;
        break;
    }
    m_PlayState.store(state);
    SetRunState(run);
    Reply(e);
    Note("at " + std::to_string(m_Player.position) + " s of " + std::to_string(m_Player.to));
    Wake();
}

void CReceiverSim::OnPlaySeek(const SimJournalEntry& e) {
    if (!m_Player.file) return Note("no file is open");
    const std::uint32_t to = std::min(U32(e), m_Player.file->Seconds());
    m_Player.position = to;
    m_Player.cursor = std::uint64_t{to} * m_Player.file->Header().iqRate;
    ReportPosition(qr::RW_PLAY_POSITION, to);
}

void CReceiverSim::OnPlayRepeat(const SimJournalEntry& e) {
    const std::uint32_t total = U32(e), from = U32(e, 4), to = U32(e, 8);
    {
        std::lock_guard lock(m_Mutex);
        m_Status.PlayRepeat[0] = total;
        m_Status.PlayRepeat[1] = from;
        m_Status.PlayRepeat[2] = to;
    }
    if (m_Player.file && from < to && to <= m_Player.file->Seconds()) {
        m_Player.from = from;
        m_Player.to = to;
        Note("plays " + std::to_string(from) + " to " + std::to_string(to) + " s");
    }
}

void CReceiverSim::ReportPosition(std::uint32_t subId, std::uint32_t position) {
    const std::string text = std::to_string(position);
    SendText(qr::CMD_POWER_LOG, subId, text);
    SendText(qr::CMD_GPS_LOG, subId, text);
}

void CReceiverSim::PlaySecond() {
    if (!m_Player.file || m_Player.state != SimPlayState::Playing) return;
    // A position already at the range's end (a seek to the last second while paused or
    // playing) ends the play there: no second past it is reported.
    if (m_Player.position < m_Player.to) {
        ++m_Player.position;
        m_Player.cursor = std::uint64_t{m_Player.position} * m_Player.file->Header().iqRate;
        ReportPosition(qr::RW_PLAY_POSITION, m_Player.position);
        if (m_Player.position < m_Player.to) return;
    }
    // The end: the stop the receiver makes by itself, end of file. The file stays open
    // with its log, so the host keeps its curve and track for the next play.
    m_Player.state = SimPlayState::Stopped;
    m_PlayState.store(m_Player.state);
    SetRunState(kRunStatePlayStopped);
    SendToHost(qr::CMD_PLAY_STOP_REPLY, qr::RW_REQUEST, nullptr, 0);
    SendToHost(qr::CMD_PLAY_STATUS, qr::RW_PLAY_END_OF_FILE, nullptr, 0);
    Event("end of " + m_Player.file->ProjectPath().filename().string() + " at " + std::to_string(m_Player.position) +
          " s -> 118, 113/167");
}

void CReceiverSim::ClosePlayFile() {
    if (m_Player.file) Event("closed " + m_Player.file->ProjectPath().filename().string());
    m_Player.file.reset();
    m_Player.state = SimPlayState::Closed;
    m_PlayState.store(m_Player.state);
    m_Outbox.clear();
}

}  // namespace qrsim
