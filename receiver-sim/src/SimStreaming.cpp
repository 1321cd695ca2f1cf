// The stand-in's engine: the host's commands in arrival order and, between them, sample
// frames at the update speed and once a receiver second the power line with its GPS
// sentence, the recording's and the playback's second, and now and then an echo request.
#include <algorithm>
#include <cmath>

#include "CFft.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrUdp.h"
#include "receiversim/CReceiverSim.h"

namespace qrsim {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kFramesPerSecond[] = {40, 25, 10, 5, 2};  // by update speed 0..4
constexpr std::uint32_t kGen1WideRate = 30'000'000;
constexpr std::uint32_t kGen1NarrowRate = 10'000'000;
constexpr std::uint32_t kTile48 = 48'000'000;
constexpr std::uint32_t kTile56 = 56'000'000;
constexpr std::int32_t kGen1WideSteps = 40;
constexpr std::int32_t kGen1NarrowSteps = 120;
constexpr auto kIdleWait = 100ms;
// How long a receiver waits for the host's word on a full-band step before it asks.
constexpr auto kStepAnswerWait = 500ms;
constexpr auto kOutboxPause = 2ms;
constexpr std::size_t kOutboxBatch = 32;

}  // namespace

double CReceiverSim::StreamRate() const {
    if (m_Stream == SimStream::Play) return m_Status.PlayIQRate;
    if (IsSecondGeneration()) return m_Status.IQRate;
    return m_Status.RecordBW == 1 ? kGen1WideRate : kGen1NarrowRate;
}

std::int32_t CReceiverSim::PointCount() const {
    std::lock_guard lock(m_Mutex);
    const std::int32_t n = qr::CFft::RbwPointCount(StreamRate(), static_cast<std::int32_t>(m_Status.ViewerResBW));
    return n > 0 && n <= qr::kFftMaxPoints ? n : 0;
}

std::int32_t CReceiverSim::FullBandSteps() const {
    if (!IsSecondGeneration()) {
        return StreamRate() == kGen1WideRate ? kGen1WideSteps : kGen1NarrowSteps;
    }
    const std::uint32_t tile = m_Status.PumpVer[2] < 2 ? kTile48 : kTile56;
    return m_FullBandEnd > m_FullBandStart ? static_cast<std::int32_t>((m_FullBandEnd - m_FullBandStart) / tile) : 0;
}

std::chrono::nanoseconds CReceiverSim::FramePeriod() const {
    double fps = m_Options.fps;
    if (fps < 0) fps = kFramesPerSecond[std::min<std::uint32_t>(m_Status.UpdateSpeed, 4)];
    if (fps == 0) return 0ns;  // as fast as the socket takes them
    return std::chrono::nanoseconds(static_cast<std::int64_t>(1e9 / fps));
}

void CReceiverSim::RunEngine() {
    const auto second = std::chrono::nanoseconds(static_cast<std::int64_t>(m_Options.secondMs * 1e6));
    auto nextFrame = Clock::now();
    auto nextSecond = Clock::now() + second;
    while (!m_Stop.load()) {
        for (;;) {  // commands first, in arrival order
            std::optional<SimJournalEntry> entry;
            {
                std::lock_guard lock(m_Mutex);
                if (m_Inbox.empty() || m_HoldCommands.load()) break;
                entry = std::move(m_Inbox.front());
                m_Inbox.pop_front();
            }
            Handle(*entry);
        }
        bool connected = false, frames = false, stepWaiting = false;
        std::chrono::nanoseconds period{};
        Clock::time_point askAt{};
        {
            std::lock_guard lock(m_Mutex);
            connected = m_Connected;
            frames = m_Streaming && (m_Stream != SimStream::Play || m_Player.state == SimPlayState::Playing);
            period = FramePeriod();
            // The sweep goes on at the host's word: no next frame before it came.
            stepWaiting = m_Stream == SimStream::FullBand && m_FullBandWaiting;
            askAt = m_FullBandAskedAt + kStepAnswerWait;
        }
        // A recording goes on without a host; the rest of the receiver's second needs one.
        const bool ticking = connected || m_Rec.kind != SimRecordKind::None;
        const auto now = Clock::now();
        if (!connected || !frames) nextFrame = now;  // no burst of missed frames later
        if (!ticking) {
            nextSecond = now + second;
        } else {
            if (connected && frames && !stepWaiting && now >= nextFrame) {
                SendFrame();
                nextFrame += period;
                if (nextFrame < now - 1s) nextFrame = now;  // do not burst after a stall
            }
            if (connected && frames && stepWaiting && now >= askAt) QueryFullBandStep();
            if (now >= nextSecond) {
                SecondTick();
                nextSecond += second;
                if (nextSecond < now - 1s) nextSecond = now;
            }
        }
        DrainOutbox();
        auto until = ticking ? nextSecond : now + kIdleWait;
        if (connected && frames) until = std::min(until, stepWaiting ? std::max(askAt, now) : nextFrame);
        if (!m_Outbox.empty()) until = std::min(until, Clock::now() + kOutboxPause);
        std::unique_lock lock(m_Mutex);
        // Unpaced frames are always due: no wait at all then, not even a zero one.
        if (until > Clock::now()) {
            m_Changed.wait_until(lock, until, [this] {
                return m_Stop.load() || (!m_Inbox.empty() && !m_HoldCommands.load()) || m_Woken;
            });
        }
        m_Woken = false;
    }
}

void CReceiverSim::SendFrame() {
    std::uint32_t cmd = qr::CMD_STREAM_CAPTURE;
    std::vector<std::uint8_t> frame;
    bool fullBand = false;
    std::uint32_t frameSamples = 0;
    {
        std::lock_guard lock(m_Mutex);
        const double rate = StreamRate();
        const std::int32_t n = qr::CFft::RbwPointCount(rate, static_cast<std::int32_t>(m_Status.ViewerResBW));
        if (n <= 0 || n > qr::kFftMaxPoints) return;
        frameSamples = static_cast<std::uint32_t>(n);
        fullBand = m_Stream == SimStream::FullBand;
        cmd = fullBand ? qr::CMD_STREAM_FULLBAND
                       : m_Stream == SimStream::Play ? qr::CMD_STREAM_PLAY : qr::CMD_STREAM_CAPTURE;
        if (m_SendOverload) {
            frame = CSimSignal::OverloadFrame(n);
            m_SendOverload = false;
        } else if (m_Stream != SimStream::Play) {
            frame = m_Signal.NextFrame(n, rate);
        }
    }
    if (cmd == qr::CMD_STREAM_PLAY && frame.empty()) {
        // Playback streams the file itself, frame after frame from where it stands.
        if (!m_Player.file) return;
        const std::int32_t n = static_cast<std::int32_t>(frameSamples);
        m_Player.file->ReadSamples(m_Player.cursor, n, frame);
        m_Player.cursor += frameSamples;
    }
    if (fullBand) SendFullBandStep();
    SendFragments(cmd, frame);
    ++m_FramesSent;
}

void CReceiverSim::SendFullBandStep() {
    std::uint8_t v[4];
    {
        std::lock_guard lock(m_Mutex);
        const std::int32_t steps = FullBandSteps();
        if (steps <= 0) return;
        if (m_FullBandStep >= steps) m_FullBandStep = 0;
        qr::PutLE32(v, static_cast<std::uint32_t>(m_FullBandStep));
        // The step stays until the host says where to go on (OnFullBandStepCmd).
        m_FullBandWaiting = true;
        m_FullBandAskedAt = Clock::now();
    }
    SendToHost(GenId(qr::CMD_FULLBAND_STEP, qr::CMD2_FULLBAND_STEP), qr::RW_FULLBAND_STEP, v, sizeof v);
}

void CReceiverSim::QueryFullBandStep() {
    // The host's word may have been lost, or the frame never placed: the query is
    // answered with "go on" by the host's link itself, so the sweep cannot stall.
    {
        std::lock_guard lock(m_Mutex);
        m_FullBandAskedAt = Clock::now();
    }
    SendToHost(GenId(qr::CMD_FULLBAND_STEP, qr::CMD2_FULLBAND_STEP), qr::RW_FULLBAND_QUERY, nullptr, 0);
    Event("no word from the host on the full-band step: asked again (164)");
}

void CReceiverSim::SendFragments(std::uint32_t cmd, const std::vector<std::uint8_t>& frame) {
    SimFragmentFault fault;
    {
        std::lock_guard lock(m_Mutex);
        fault = m_Fault;
        m_Fault = {};
    }
    const std::size_t count = (frame.size() + qr::kQrMaxPayload - 1) / qr::kQrMaxPayload;
    m_FragmentOrder.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const bool target = fault.kind != SimFragmentFault::None && static_cast<int>(i) == fault.fragment;
        if (target && fault.kind == SimFragmentFault::Drop) continue;
        if (target && fault.kind == SimFragmentFault::SwapWithNext && i + 1 < count) {
            m_FragmentOrder.push_back(i + 1);
            m_FragmentOrder.push_back(i);
            ++i;
            continue;
        }
        m_FragmentOrder.push_back(i);
        if (target && fault.kind == SimFragmentFault::Duplicate) m_FragmentOrder.push_back(i);
    }
    // Every fragment is a whole 1024-byte payload, the last one padded with zeros. The
    // datagrams are built in storage kept from frame to frame and go out in one call.
    m_FragmentBytes.resize(m_FragmentOrder.size() * qr::kQrPacketSize);
    m_FragmentViews.clear();
    std::array<std::uint8_t, qr::kQrMaxPayload> payload{};
    for (std::size_t k = 0; k < m_FragmentOrder.size(); ++k) {
        const std::size_t i = m_FragmentOrder[k];
        const std::size_t at = i * qr::kQrMaxPayload;
        const std::size_t n = std::min(qr::kQrMaxPayload, frame.size() - at);
        std::copy_n(frame.begin() + static_cast<std::ptrdiff_t>(at), n, payload.begin());
        std::fill(payload.begin() + static_cast<std::ptrdiff_t>(n), payload.end(), 0);
        auto* slot = reinterpret_cast<std::array<std::uint8_t, qr::kQrPacketSize>*>(
            m_FragmentBytes.data() + k * qr::kQrPacketSize);
        const std::size_t size = BuildDatagram(cmd, qr::RW_FRAGMENT_FIRST + static_cast<std::uint32_t>(i),
                                               payload.data(), payload.size(), *slot);
        m_FragmentViews.emplace_back(slot->data(), size);
    }
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    if (!m_Silent.load() && HostEndpoint(address, port)) qr::QrUdpSendMany(m_Socket, address, port, m_FragmentViews);
}

void CReceiverSim::SecondTick() {
    std::int32_t index = 0;
    bool connected = false, live = false, agc = false;
    {
        std::lock_guard lock(m_Mutex);
        connected = m_Connected;
        if (connected) index = ++m_Second;
        live = connected && m_Stream == SimStream::Capture;
        agc = m_Status.RecordAGCEnb != 0;
    }
    ++m_Clock;
    const std::int32_t linkSecond = index;
    double dBm = CSimTrack::PowerAt(index);
    // While recording, the lines carry the second of the file being written, as that
    // file does: every file numbers its lines from 1, also each ring unit and each file
    // of an event recording. The signal goes on across the files.
    const bool recording = m_Rec.kind != SimRecordKind::None;
    if (recording) {
        index = static_cast<std::int32_t>(m_Rec.writer.Seconds() + 1);
        dBm = CSimTrack::PowerAt(static_cast<std::int32_t>(m_Rec.seconds + 1));
    }
    const std::string power = m_Track.PowerLine(index, dBm, 0.0, agc);
    const std::string gps = m_Track.GpsSentence(static_cast<std::int32_t>(m_Clock), m_GpsFix.load());
    if (recording) RecordSecond(power, gps);
    if (live) {
        SendToHostText(qr::CMD_POWER_LOG, qr::RW_POWER_LIVE, power);
        SendToHostText(qr::CMD_GPS_LOG, qr::RW_GPS_LIVE, gps);
    }
    if (m_Rec.kind == SimRecordKind::BlackBox) BlackBoxSecond();
    if (m_Rec.kind == SimRecordKind::Event) EventSecond();
    if (m_Rec.kind != SimRecordKind::None) {
        CheckFreeSpace();
        SendDiskInfo();
    }
    if (connected) PlaySecond();
    if (connected && m_Options.echoIntervalSeconds > 0 && linkSecond % m_Options.echoIntervalSeconds == 0) {
        SendEchoRequest();
    }
}

void CReceiverSim::DrainOutbox() {
    if (m_HoldLog.load()) return;
    // Pairs stay together: a GPS sentence belongs to the power line before it.
    for (std::size_t sent = 0; !m_Outbox.empty() && sent < kOutboxBatch; ++sent) {
        const SimOutPacket p = std::move(m_Outbox.front());
        m_Outbox.pop_front();
        SendText(p.cmd, p.subId, p.text);
        if (p.cmd == qr::CMD_POWER_LOG && p.subId == qr::RW_POWER_LOGGED && !m_Outbox.empty() &&
            m_Outbox.front().cmd == qr::CMD_GPS_LOG) {
            const SimOutPacket g = std::move(m_Outbox.front());
            m_Outbox.pop_front();
            SendText(g.cmd, g.subId, g.text);
        }
    }
}

}  // namespace qrsim
