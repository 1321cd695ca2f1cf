// The stand-in's command table. Only commands with a defined answer get one; settings
// are stored in the status record; nothing is ever echoed back blindly.
#include <algorithm>

#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrText.h"
#include "receiversim/CReceiverSim.h"

namespace qrsim {
namespace {

using qr::DeviceStatus_t;

constexpr std::uint32_t kFullBandMode = 5;
constexpr std::uint32_t kPlayMode = 6;
constexpr std::uint32_t kModePlay = 0;      // operating mode of the first generation
constexpr std::uint32_t kModeFullBand = 3;
constexpr std::uint32_t kRunStatePreview = 5;
constexpr std::uint32_t kStepGoOn = 1;  // full-band step command: the next step

std::uint32_t U32(const SimJournalEntry& e, std::size_t at = 0) {
    return e.payload.size() >= at + 4 ? qr::GetLE32(e.payload.data() + at) : 0;
}

std::int16_t I16(const SimJournalEntry& e) {
    return e.payload.size() >= 2 ? static_cast<std::int16_t>(qr::GetLE16(e.payload.data())) : 0;
}

}  // namespace

void CReceiverSim::InstallHandlers() {
    using namespace qr;
    auto on = [this](std::uint32_t cmd, void (CReceiverSim::*method)(const SimJournalEntry&)) {
        m_Handlers[cmd] = [this, method](const SimJournalEntry& e) { (this->*method)(e); };
    };
    auto onAll = [&](std::initializer_list<std::uint32_t> cmds, void (CReceiverSim::*method)(const SimJournalEntry&)) {
        for (std::uint32_t cmd : cmds) on(cmd, method);
    };

    on(CMD_DISCOVER, &CReceiverSim::OnDiscover);
    on(CMD_CONNECT, &CReceiverSim::OnConnect);
    on(CMD_DISCONNECT, &CReceiverSim::OnDisconnect);
    on(CMD_ECHO, &CReceiverSim::OnEcho);
    m_Handlers[CMD_STATUS] = [this](const SimJournalEntry&) { SendDiskInfo(); };
    m_Handlers[CMD_AGC_POLL] = [](const SimJournalEntry&) {};  // nothing is answered
    m_Handlers[CMD_CONSOLE] = [this](const SimJournalEntry& e) {
        Note("console: " + qr::QrUtf16LeToUtf8(e.payload));
    };
    on(CMD_MODULE_CAL, &CReceiverSim::OnModuleCal);
    onAll({CMD_FULLBAND_STEP, CMD2_FULLBAND_STEP}, &CReceiverSim::OnFullBandStepCmd);
    on(CMD_RECORD_PLAY_MODE, &CReceiverSim::OnOperatingMode);
    on(CMD_SYSTEM_MODE, &CReceiverSim::OnSystemMode);

    on(CMD_RECORD_NAME, &CReceiverSim::OnRecordName);
    onAll({CMD_RECORD_START, CMD2_RECORD_START}, &CReceiverSim::OnRecordStart);
    onAll({CMD_RECORD_STOP, CMD2_RECORD_STOP}, &CReceiverSim::OnRecordStop);
    onAll({CMD_RECORD_END, CMD2_RECORD_END}, &CReceiverSim::OnRecordEnd);

    on(CMD_BBREC_PARAM, &CReceiverSim::OnBlackBoxParam);
    onAll({CMD_BBREC_START, CMD2_BBREC_START}, &CReceiverSim::OnBlackBoxStart);
    onAll({CMD_BBREC_STOP, CMD2_BBREC_STOP}, &CReceiverSim::OnBlackBoxStop);
    on(CMD_BBREC_EVENT, &CReceiverSim::OnBlackBoxEvent);
    on(CMD_EVTREC_PARAM, &CReceiverSim::OnEventParam);
    on(CMD_EVTREC_READY, &CReceiverSim::OnEventReady);
    on(CMD_EVTREC_START, &CReceiverSim::OnEventStart);
    on(CMD_EVTREC_STOP, &CReceiverSim::OnEventStop);
    on(CMD_EVTREC_EVENT, &CReceiverSim::OnEventEvent);
    m_Handlers[CMD_EVENT_LIST] = [this](const SimJournalEntry&) { SendEventList(); };

    onAll({CMD_FILE_OPEN, CMD2_FILE_OPEN}, &CReceiverSim::OnFileOpen);
    onAll({CMD_PLAY_START, CMD2_PLAY_START, CMD_PLAY_STOP, CMD2_PLAY_STOP, CMD_PLAY_PAUSE, CMD2_PLAY_PAUSE,
           CMD_PLAY_RESUME, CMD2_PLAY_RESUME},
          &CReceiverSim::OnPlayCommand);
    onAll({CMD_PLAY_SEEK, CMD2_PLAY_SEEK}, &CReceiverSim::OnPlaySeek);
    onAll({CMD_PLAY_REPEAT, CMD2_PLAY_REPEAT}, &CReceiverSim::OnPlayRepeat);
}

void CReceiverSim::InstallSettings() {
    using namespace qr;
    // Plain 32-bit settings of the status record, by command id.
    const std::pair<std::uint32_t, std::uint32_t DeviceStatus_t::*> words[] = {
        {CMD_PLAY_FREQ, &DeviceStatus_t::PlayFreq},         {CMD2_PLAY_FREQ, &DeviceStatus_t::PlayFreq},
        {CMD_PLAY_IQ_RATE, &DeviceStatus_t::PlayIQRate},    {CMD2_PLAY_IQ_RATE, &DeviceStatus_t::PlayIQRate},
        {CMD_PLAY_SPECT_INV, &DeviceStatus_t::PlaySpectInv}, {CMD2_PLAY_SPECT_INV, &DeviceStatus_t::PlaySpectInv},
        {CMD_RECORD_FREQ, &DeviceStatus_t::RecordFreq},     {CMD_RECORD_PREAMP, &DeviceStatus_t::RecordPreAmp},
        {CMD_RECORD_PLAYBACK, &DeviceStatus_t::RecordPlayBack}, {CMD2_RECORD_PLAYBACK, &DeviceStatus_t::RecordPlayBack},
        {CMD_RECORD_AGC, &DeviceStatus_t::RecordAGCEnb},    {CMD2_RECORD_AGC, &DeviceStatus_t::RecordAGCEnb},
        {CMD_SYSTEM_REF10MHZ, &DeviceStatus_t::SystemRef10MHz}, {CMD2_SYSTEM_REF10MHZ, &DeviceStatus_t::SystemRef10MHz},
        {CMD_SYSTEM_TRIGGER, &DeviceStatus_t::SystemTrigger}, {CMD2_SYSTEM_TRIGGER, &DeviceStatus_t::SystemTrigger},
        {CMD_RECORD_DRIVE, &DeviceStatus_t::RecordDrive},   {CMD_RECORD_AGC_SPEED, &DeviceStatus_t::RecordAGCSpeed},
        {CMD2_RECORD_AGC_SPEED, &DeviceStatus_t::RecordAGCSpeed}, {CMD_RECORD_STOP_TYPE, &DeviceStatus_t::RecordStopType},
        {CMD_RECORD_STOP_TIME, &DeviceStatus_t::RecordStopTime}, {CMD_RES_BW, &DeviceStatus_t::ViewerResBW},
        {CMD_UPDATE_SPEED, &DeviceStatus_t::UpdateSpeed},   {CMD_SYSTEM_TRIG_LEVEL, &DeviceStatus_t::SystemTrigLevel},
        {CMD2_SYSTEM_TRIG_LEVEL, &DeviceStatus_t::SystemTrigLevel}, {CMD_AWGN_ENB, &DeviceStatus_t::AwgnEnb},
        {CMD_AWGN_LEVEL, &DeviceStatus_t::AwgnLevel},
    };
    for (const auto& [cmd, field] : words) {
        m_Handlers[cmd] = [this, field = field](const SimJournalEntry& e) {
            std::lock_guard lock(m_Mutex);
            m_Status.*field = U32(e);
        };
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        m_Handlers[CMD2_FREQ + i] = [this](const SimJournalEntry& e) {
            std::lock_guard lock(m_Mutex);
            m_Status.RecordFreq = U32(e);
        };
        m_Handlers[CMD2_RANGE + i] = [this](const SimJournalEntry& e) {
            std::lock_guard lock(m_Mutex);
            m_Status.RecordRange = I16(e);
        };
        // A new rate changes the frame length: the receiver confirms it like the bandwidth.
        m_Handlers[CMD2_IQ_RATE + i] = [this](const SimJournalEntry& e) {
            {
                std::lock_guard lock(m_Mutex);
                m_Status.IQRate = U32(e);
            }
            Reply(e);
        };
    }
    m_Handlers[CMD_RECORD_BW] = [this](const SimJournalEntry& e) {
        {
            std::lock_guard lock(m_Mutex);
            m_Status.RecordBW = U32(e) == 1 ? 1 : 0;
        }
        Reply(e);
    };
    m_Handlers[CMD_RECORD_RANGE] = [this](const SimJournalEntry& e) {
        std::lock_guard lock(m_Mutex);
        m_Status.RecordRange = I16(e);
    };
    for (std::uint32_t cmd : {CMD_PLAY_GAIN, CMD2_PLAY_GAIN}) {
        m_Handlers[cmd] = [this](const SimJournalEntry& e) {
            std::lock_guard lock(m_Mutex);
            m_Status.PlayGain = I16(e);
        };
    }
    m_Handlers[CMD_FULLBAND_RANGE] = [this](const SimJournalEntry& e) {
        std::lock_guard lock(m_Mutex);
        const std::uint32_t start = U32(e), end = U32(e, 4);
        if (start < end) {
            m_FullBandStart = start;
            m_FullBandEnd = end;
        }
        m_FullBandStep = 0;
        m_FullBandWaiting = false;
    };
}

void CReceiverSim::OnDiscover(const SimJournalEntry& e) {
    if (e.subId != qr::RW_DISCOVER) return;
    const auto status = qr::DeviceStatusToBytes(Status());
    // The answer goes back to the port the request came from: the host's discovery port.
    SendTo(e.sourceAddress, e.sourcePort, qr::CMD_DISCOVER, qr::RW_REPLY_OK, status.data(), status.size());
}

void CReceiverSim::OnConnect(const SimJournalEntry& e) {
    if (e.payload.size() < 2) return;
    {
        std::lock_guard lock(m_Mutex);
        m_HostAddress = e.sourceAddress;
        m_HostDataPort = qr::GetLE16(e.payload.data());
        m_Connected = true;
        m_Second = 0;
        m_FullBandStep = 0;
        m_FullBandWaiting = false;
        if (m_Rec.kind == SimRecordKind::None) m_Status.RunState = kRunStatePreview;
    }
    const auto status = qr::DeviceStatusToBytes(Status());
    SendToHost(qr::CMD_CONNECT, qr::RW_REQUEST, status.data(), status.size());
    // Until the host has taken the connect reply it drops everything else, so the disk
    // sizes and the idle-capture report wait for its first command.
    m_GreetPending = true;
    Note("disk sizes and run state follow the host's first command");
    Wake();
}

void CReceiverSim::Greet(bool statusAsked) {
    m_GreetPending = false;
    if (!statusAsked) SendDiskInfo();
    // The receiver starts in idle capture; the host learns it from a record-end report.
    if (m_Options.sendPreviewOnConnect && m_Rec.kind == SimRecordKind::None) {
        SendToHost(GenId(qr::CMD_RECORD_END, qr::CMD2_RECORD_END), qr::RW_REQUEST, nullptr, 0);
    }
}

void CReceiverSim::OnDisconnect(const SimJournalEntry&) {
    {
        std::lock_guard lock(m_Mutex);
        m_Connected = false;
    }
    // Playback stops with the link; a recording goes on, as on the receiver itself.
    if (m_Player.state == SimPlayState::Playing) {
        m_Player.state = SimPlayState::Stopped;
        m_PlayState.store(m_Player.state);
    }
}

void CReceiverSim::OnEcho(const SimJournalEntry& e) {
    if (e.subId == qr::RW_ECHO_ANSWER) ++m_EchoAnswers;  // an answer is never answered again
}

void CReceiverSim::OnOperatingMode(const SimJournalEntry& e) {
    const std::uint32_t mode = U32(e);
    EnterStream(mode == kModePlay ? SimStream::Play : mode == kModeFullBand ? SimStream::FullBand : SimStream::Capture);
}

void CReceiverSim::OnSystemMode(const SimJournalEntry& e) {
    const std::uint32_t mode = U32(e);
    {
        std::lock_guard lock(m_Mutex);
        m_Status.SystemMode = mode;
    }
    EnterStream(mode == kFullBandMode ? SimStream::FullBand : mode == kPlayMode ? SimStream::Play : SimStream::Capture);
}

void CReceiverSim::EnterStream(SimStream stream) {
    SimStream before;
    {
        std::lock_guard lock(m_Mutex);
        before = m_Stream;
        m_Stream = stream;
        m_FullBandStep = 0;
        m_FullBandWaiting = false;
    }
    if (before == SimStream::Play && stream != SimStream::Play) ClosePlayFile();
    // Back in capture the receiver idles in preview again, which the host learns from a
    // record-end report (nothing else tells it).
    if (stream == SimStream::Capture && before != SimStream::Capture && m_Options.sendPreviewOnConnect &&
        m_Rec.kind == SimRecordKind::None) {
        SetRunState(kRunStatePreview);
        SendToHost(GenId(qr::CMD_RECORD_END, qr::CMD2_RECORD_END), qr::RW_REQUEST, nullptr, 0);
    }
    Wake();
}

void CReceiverSim::OnModuleCal(const SimJournalEntry& e) {
    if (e.subId >= qr::RW_CAL_SET0 && e.subId <= qr::RW_CAL_SET2) {
        std::lock_guard lock(m_Mutex);
        m_CalValue[e.subId - qr::RW_CAL_SET0] = U32(e);
    } else if (e.subId >= qr::RW_CAL_GET0 && e.subId <= qr::RW_CAL_GET2) {
        const std::uint32_t index = e.subId - qr::RW_CAL_GET0;
        std::uint32_t value = 0;
        {
            std::lock_guard lock(m_Mutex);
            value = m_CalValue[index];
        }
        SendU32(qr::CMD_MODULE_CAL, qr::RW_CAL_VALUE0 + index, value);
    }
}

// The host's word on the sweep: 0 starts it again at step 0 (a new mode, new
// settings, a new plan); 1 goes on with the step after the one last sent, the first
// again after the last. A 1 while the current step's frame has not gone out yet is
// the late word on an earlier frame of the step before (a restart came between):
// going on then would skip a step that never had its frame. Any other value is no
// step the host asks for: the sweep starts again rather than jumping.
void CReceiverSim::OnFullBandStepCmd(const SimJournalEntry& e) {
    if (e.subId != qr::RW_REQUEST) return;
    {
        std::lock_guard lock(m_Mutex);
        const std::int32_t steps = FullBandSteps();
        if (U32(e) != kStepGoOn || steps <= 0) {
            m_FullBandStep = 0;
        } else if (m_FullBandWaiting) {
            m_FullBandStep = (m_FullBandStep + 1) % steps;
        } else {
            Note("the step's frame has not gone out yet: stays");
        }
        m_FullBandWaiting = false;
    }
    Wake();
}

}  // namespace qrsim
