// The stand-in's answers to host commands. Only commands with a defined answer get
// one; settings are stored in the status record; nothing is ever echoed back blindly.
#include <algorithm>

#include "QuorelMFC/QrBytes.h"
#include "receiversim/CReceiverSim.h"

namespace qrsim {
namespace {

using qr::DeviceStatus_t;

constexpr std::size_t kEvtStatusBytes = 72;
constexpr std::uint32_t kCopyProgressStep = 25;
constexpr std::uint32_t kFullBandMode = 5;
constexpr std::uint32_t kPlayMode = 6;

std::uint32_t U32(const SimJournalEntry& e, std::size_t at = 0) {
    return e.payload.size() >= at + 4 ? qr::GetLE32(e.payload.data() + at) : 0;
}

std::int16_t I16(const SimJournalEntry& e) {
    return e.payload.size() >= 2 ? static_cast<std::int16_t>(qr::GetLE16(e.payload.data())) : 0;
}

}  // namespace

void CReceiverSim::InstallHandlers() {
    using namespace qr;
    auto on = [this](std::uint32_t cmd, Handler h) { m_Handlers[cmd] = std::move(h); };
    auto replySame = [this](const SimJournalEntry& e) { Reply(e); };

    on(CMD_DISCOVER, [this](const SimJournalEntry& e) { OnDiscover(e); });
    on(CMD_CONNECT, [this](const SimJournalEntry& e) { OnConnect(e); });
    on(CMD_DISCONNECT, [this](const SimJournalEntry& e) { OnDisconnect(e); });
    on(CMD_ECHO, [this](const SimJournalEntry& e) { OnEcho(e); });

    // Recording, black box and event recording: the receiver confirms with the same id.
    for (std::uint32_t cmd : {CMD_RECORD_START, CMD2_RECORD_START, CMD_RECORD_STOP, CMD2_RECORD_STOP,
                              CMD_RECORD_END, CMD2_RECORD_END, CMD_BBREC_START, CMD2_BBREC_START, CMD_BBREC_STOP,
                              CMD2_BBREC_STOP, CMD_EVTREC_START, CMD_EVTREC_STOP}) {
        on(cmd, replySame);
    }
    for (std::uint32_t cmd : {CMD_PLAY_START, CMD2_PLAY_START, CMD_PLAY_RESUME, CMD2_PLAY_RESUME}) {
        on(cmd, [this](const SimJournalEntry& e) { OnPlay(e, true); });
    }
    for (std::uint32_t cmd : {CMD_PLAY_STOP, CMD2_PLAY_STOP, CMD_PLAY_PAUSE, CMD2_PLAY_PAUSE}) {
        on(cmd, [this](const SimJournalEntry& e) { OnPlay(e, false); });
    }
    for (std::uint32_t cmd : {CMD_FILE_OPEN, CMD2_FILE_OPEN}) {
        on(cmd, [this](const SimJournalEntry& e) { Reply(e, RW_REPLY_OK); });
    }
    on(CMD_RECORD_NAME, [this](const SimJournalEntry& e) { Reply(e, RW_REPLY_OK); });
    for (std::uint32_t cmd : {CMD_FILE_DELETE, CMD_FILE_REMOVE, CMD_DISK_RESCAN}) {
        on(cmd, [this](const SimJournalEntry&) { SendDiskInfo(); });
    }
    on(CMD_COPY_TO_DRIVE, [this](const SimJournalEntry&) {
        std::uint8_t v[4];
        {
            std::lock_guard lock(m_Mutex);
            qr::PutLE32(v, m_Options.diskFreeGB);
        }
        SendToHost(CMD_COPY_TO_DRIVE, RW_REQUEST, v, sizeof v);
    });
    on(CMD_COPY_FILE, [this](const SimJournalEntry& e) { OnCopyFile(e); });
    on(CMD_RENAME_TO, [this](const SimJournalEntry& e) { Reply(e, RW_REPLY_OK); });
    on(CMD_STORAGE, [this](const SimJournalEntry& e) { OnStorage(e); });
    for (std::uint32_t cmd : {CMD_FOLDER_LIST, CMD_FILE_LIST, CMD_EVENT_LIST}) {
        on(cmd, [this](const SimJournalEntry& e) { OnEmptyList(e); });
    }
    on(CMD_MODULE_CAL, [this](const SimJournalEntry& e) { OnModuleCal(e); });
    for (std::uint32_t cmd : {CMD_FULLBAND_STEP, CMD2_FULLBAND_STEP}) {
        on(cmd, [this](const SimJournalEntry& e) { OnFullBandStepCmd(e); });
    }
    on(CMD_EVTREC_READY, [this](const SimJournalEntry& e) {
        std::uint8_t status[kEvtStatusBytes] = {};
        SendToHost(e.cmd, RW_REQUEST, status, sizeof status);
    });
    on(CMD_RECORD_PLAY_MODE, [this](const SimJournalEntry& e) { OnOperatingMode(e); });
    on(CMD_SYSTEM_MODE, [this](const SimJournalEntry& e) { OnSystemMode(e); });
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
    for (std::uint32_t cmd : {CMD_PLAY_REPEAT, CMD2_PLAY_REPEAT}) {
        m_Handlers[cmd] = [this](const SimJournalEntry& e) {
            std::lock_guard lock(m_Mutex);
            for (std::size_t i = 0; i < 3; ++i) m_Status.PlayRepeat[i] = U32(e, 4 * i);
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
        m_Status.RunState = 5;
    }
    const auto status = qr::DeviceStatusToBytes(Status());
    SendToHost(qr::CMD_CONNECT, qr::RW_REQUEST, status.data(), status.size());
    SendDiskInfo();
    // The receiver starts in idle capture; the host learns it from a record-end report.
    if (m_Options.sendPreviewOnConnect) SendToHost(GenId(qr::CMD_RECORD_END, qr::CMD2_RECORD_END), qr::RW_REQUEST, nullptr, 0);
    Wake();
}

void CReceiverSim::OnDisconnect(const SimJournalEntry&) {
    std::lock_guard lock(m_Mutex);
    m_Connected = false;
    m_Playing = false;
}

void CReceiverSim::OnEcho(const SimJournalEntry& e) {
    if (e.subId == qr::RW_ECHO_ANSWER) ++m_EchoAnswers;  // an answer is never answered again
}

void CReceiverSim::OnOperatingMode(const SimJournalEntry& e) {
    {
        std::lock_guard lock(m_Mutex);
        const std::uint32_t mode = U32(e);
        m_Stream = mode == 0 ? SimStream::Play : mode == 3 ? SimStream::FullBand : SimStream::Capture;
        m_FullBandStep = 0;
    }
    Wake();
}

void CReceiverSim::OnSystemMode(const SimJournalEntry& e) {
    {
        std::lock_guard lock(m_Mutex);
        const std::uint32_t mode = U32(e);
        m_Status.SystemMode = mode;
        m_Stream = mode == kFullBandMode ? SimStream::FullBand : mode == kPlayMode ? SimStream::Play : SimStream::Capture;
        m_FullBandStep = 0;
    }
    Wake();
}

void CReceiverSim::OnPlay(const SimJournalEntry& e, bool playing) {
    {
        std::lock_guard lock(m_Mutex);
        m_Playing = playing;
    }
    Reply(e);
    Wake();
}

void CReceiverSim::OnStorage(const SimJournalEntry& e) {
    std::vector<std::uint32_t> drives;
    {
        std::lock_guard lock(m_Mutex);
        m_Status.RecordStorage = U32(e);
        drives = m_Options.drives;
    }
    SendToHost(qr::CMD_STORAGE, qr::RW_DRIVE_LIST_RESET, nullptr, 0);
    for (std::uint32_t drive : drives) {
        std::uint8_t v[4];
        qr::PutLE32(v, drive);
        SendToHost(qr::CMD_STORAGE, qr::RW_DRIVE_ENTRY, v, sizeof v);
    }
    SendToHost(qr::CMD_STORAGE, qr::RW_DRIVE_LIST_END, nullptr, 0);
}

void CReceiverSim::OnCopyFile(const SimJournalEntry&) {
    for (std::uint32_t percent = 0; percent <= 100; percent += kCopyProgressStep) {
        std::uint8_t v[4];
        qr::PutLE32(v, percent);
        SendToHost(qr::CMD_COPY_FILE, qr::RW_REQUEST, v, sizeof v);
    }
}

void CReceiverSim::OnEmptyList(const SimJournalEntry& e) {
    SendToHost(e.cmd, qr::RW_LIST_RESET, nullptr, 0);
    SendToHost(e.cmd, qr::RW_LIST_END, nullptr, 0);
}

void CReceiverSim::OnModuleCal(const SimJournalEntry& e) {
    if (e.subId >= qr::RW_CAL_SET0 && e.subId <= qr::RW_CAL_SET2) {
        std::lock_guard lock(m_Mutex);
        m_CalValue[e.subId - qr::RW_CAL_SET0] = U32(e);
    } else if (e.subId >= qr::RW_CAL_GET0 && e.subId <= qr::RW_CAL_GET2) {
        const std::uint32_t index = e.subId - qr::RW_CAL_GET0;
        std::uint8_t v[4];
        {
            std::lock_guard lock(m_Mutex);
            qr::PutLE32(v, m_CalValue[index]);
        }
        SendToHost(qr::CMD_MODULE_CAL, qr::RW_CAL_VALUE0 + index, v, sizeof v);
    }
}

void CReceiverSim::OnFullBandStepCmd(const SimJournalEntry& e) {
    if (e.subId != qr::RW_REQUEST) return;
    {
        std::lock_guard lock(m_Mutex);
        const std::int32_t steps = FullBandSteps();
        const std::uint32_t k = U32(e);
        m_FullBandStep = steps > 0 && k < static_cast<std::uint32_t>(steps) ? static_cast<std::int32_t>(k) : 0;
    }
    Wake();
}

}  // namespace qrsim
