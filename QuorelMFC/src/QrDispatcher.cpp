// The processing thread's dispatch of received packets: stored values, list
// transfers, logs, and the window messages that tell the application.
#include <algorithm>
#include <cstring>

#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrLogParser.h"
#include "QuorelMFC/QrMessages.h"
#include "QuorelMFC/QrText.h"

namespace qr {
namespace {

using qrplat::WPARAM;
using qrplat::LPARAM;

// Compared with '>' at the counter, so the sixth zero word counted during an event is the one that
// ends it.
constexpr int kEvtStatusZeroLimit = 5;  // zero status words that end an RF event
// Sent in place of a drive value in WM_DRIVE_ENTRY to mark the end of the drive list.
constexpr WPARAM kDriveListEnd = 25;

// Gives the first little-endian word, or 0 when fewer than 4 bytes arrived, so a short payload
// never reads past Length.
std::uint32_t PayloadValue(const _QrPacket_t& p) {
    return p.Length >= 4 ? GetLE32(p.Payload.data()) : 0;
}

// word counts 16-bit words, so word 1 reads bytes 2 and 3 and needs a Length of at least 4.
std::int16_t PayloadInt16(const _QrPacket_t& p, std::size_t word) {
    return p.Length >= 2 * (word + 1) ? static_cast<std::int16_t>(GetLE16(p.Payload.data() + 2 * word)) : 0;
}

std::string PayloadText(const _QrPacket_t& p) {
    return QrUtf16LeToUtf8({p.Payload.data(), p.Length});
}

// Copies at most N bytes and zero-fills the rest. Longer payloads are cut to N.
template <std::size_t N>
std::array<std::uint8_t, N> PayloadRecord(const _QrPacket_t& p) {
    std::array<std::uint8_t, N> record{};
    std::copy_n(p.Payload.begin(), std::min<std::size_t>(p.Length, N), record.begin());
    return record;
}

}  // namespace

// Called for each admitted packet from DispatchDatagram. It chooses by CmdId whether to store a
// value, update the status record or post a message to the application.
void CQuorelMFC::ProcessRxCmd(QR_CTRL_TYPE_e /*type*/, const _QrPacket_t* packet) {
    if (packet == nullptr) return;
    const _QrPacket_t& p = *packet;
    _QrCtrlCtx_t& c = m_QrCC;
    QrUpdateCtx_t& u = m_QrUC;
    // The main window and the generation are read once per packet, so every branch below sees the
    // same values.
    const WndHandle main = m_MainWnd.load();
    const bool gen2 = IsSecondGeneration();
    auto setRunState = [&](std::uint32_t state) { SetDevStatusField(&DeviceStatus_t::RunState, state); };
    // A report of play's (a play or file-open reply) that comes after the host has left
    // play, a late or repeated datagram, must not take the idle state of capture or full
    // band back; likewise a record-end report that comes in play says nothing of the file
    // there. The mode is read under the record's lock, which the switch takes after
    // storing the mode.
    auto setRunStateIn = [&](bool play, std::uint32_t state) {
        EditDevStatus([&](DeviceStatus_t& s) {
            if ((c.RecordPlayMode.load() == MODE_PLAY) == play) s.RunState = state;
        });
    };
    auto setPlayRunState = [&](std::uint32_t state) { setRunStateIn(true, state); };

    switch (p.CmdId) {
    case CMD_DISCOVER: OnDiscoveryReply(p); break;
    case CMD_CONNECT: OnConnectReply(p); break;
    case CMD_DISCONNECT:
    case CMD_LINK_CLOSED: OnLinkDropped(p); break;
    case CMD_STREAM_CAPTURE:
    case CMD_STREAM_PLAY: OnStreamFragment(p); break;
    case CMD_STREAM_FULLBAND: OnFullBandFragment(p); break;

    case CMD_RECORD_START:
    case CMD2_RECORD_START:
    case CMD_BBREC_START:
    case CMD2_BBREC_START:
    case CMD_EVTREC_START:
        // Start replies go to the window that QrAddCmd or QrSendtoBroadCast stored under the same
        // command id.
        Post(ReplyWnd(p.CmdId), WM_RECORD_STATE, 1);
        setRunState(RUN_RECORDING);
        break;
    case CMD_RECORD_STOP:
    case CMD2_RECORD_STOP:
    case CMD_EVTREC_STOP:
        // Stop replies go to the window stored under the matching start command. For example
        // CMD_EVTREC_STOP goes to the CMD_EVTREC_START slot and CMD2_RECORD_STOP to the
        // CMD2_RECORD_START slot. The black-box stops below use their own slots instead.
        Post(ReplyWnd(p.CmdId == CMD_EVTREC_STOP ? CMD_EVTREC_START : p.CmdId == CMD_RECORD_STOP
                                                                          ? CMD_RECORD_START
                                                                          : CMD2_RECORD_START),
             WM_RECORD_STATE, 3);
        setRunState(RUN_RECORD_STOPPED);
        break;
    case CMD_BBREC_STOP:
    case CMD2_BBREC_STOP:
        Post(ReplyWnd(p.CmdId), WM_RECORD_STATE, 3);
        setRunState(RUN_RECORD_STOPPED);
        break;
    case CMD_RECORD_END:
    case CMD2_RECORD_END:
        Post(ReplyWnd(p.CmdId == CMD_RECORD_END ? CMD_RECORD_START : CMD2_RECORD_START), WM_RECORD_STATE, 4);
        // Record end sets preview only while the mode is not play.
        setRunStateIn(false, RUN_PREVIEW);
        break;
    case CMD_STATE6:
    case CMD2_STATE6: setRunState(RUN_STATE6); break;

    case CMD_PLAY_START:
    case CMD2_PLAY_START:
    case CMD_PLAY_START_REPLY:
        Post(main, WM_PLAY_STATE, 7);
        setPlayRunState(RUN_PLAYING);
        // Clearing the flag lets the next end-of-file report in OnPlayStatus advance the play list
        // again.
        c.PlayNextPending.store(0);
        break;
    case CMD_PLAY_STOP:
    case CMD2_PLAY_STOP:
    case CMD_PLAY_STOP_REPLY:
        Post(main, WM_PLAY_STATE, 9);
        setPlayRunState(RUN_PLAY_STOPPED);
        break;
    case CMD_PLAY_PAUSE:
    case CMD2_PLAY_PAUSE:
    case CMD_PLAY_PAUSE_REPLY:
        Post(main, WM_PLAY_STATE, 10);
        setPlayRunState(RUN_PAUSED);
        break;
    case CMD_PLAY_RESUME:
    case CMD2_PLAY_RESUME:
    case CMD_PLAY_RESUME_REPLY:
        Post(main, WM_PLAY_STATE, 11);
        setPlayRunState(RUN_PLAYING);
        break;

    case CMD_POWER_LOG: OnPowerLog(p); break;
    case CMD_GPS_LOG: OnGpsLog(p); break;

    case CMD_FILE_OPEN_REPLY:
    case CMD_FILE_OPEN:
    case CMD2_FILE_OPEN:
    case CMD_FILE_OPEN_REPLY2:
        // The play-file state learns whether the open succeeded. The window gets the raw SubId, so
        // it can tell the reasons apart.
        OnPlayFileAnswer(p.SubId == RW_REPLY_OK);
        Post(ReplyWnd(p.CmdId), WM_FILE_OPENED, p.SubId);
        setPlayRunState(RUN_FILE_OPENED);
        break;

    case CMD_RECORD_NAME:
        if (p.SubId == RW_REPLY_OK || p.SubId == RW_RECORD_FILE_EXISTS) {
            Post(ReplyWnd(CMD_RECORD_NAME), WM_RECORD_NAME_REPLY, p.SubId);
        } else if (p.SubId == RW_RECORD_NAME_TEXT) {
            const std::string name = PayloadText(p);  // valid while the handler runs
            // The LPARAM is the address of a local string, so the receiving window may read it
            // only during this call.
            Send(ReplyWnd(CMD_RECORD_NAME), WM_RECORD_NAME_REPLY, p.SubId,
                 reinterpret_cast<LPARAM>(&name));
        }
        break;
    case CMD_COPY_TO_DRIVE:
        // The free size travels in the LPARAM, taken from the payload's first word.
        Post(ReplyWnd(CMD_COPY_TO_DRIVE), WM_COPY_FREE_SIZE, 0, static_cast<LPARAM>(PayloadValue(p)));
        break;
    case CMD_COPY_FILE: Send(ReplyWnd(CMD_COPY_FILE), WM_COPY_PROGRESS, PayloadValue(p)); break;
    case CMD_RENAME_TO: Post(ReplyWnd(CMD_RENAME_TO), WM_FILE_RENAME_DONE, p.SubId); break;

    case CMD_RECORD_BW:
    case CMD2_IQ_RATE:
    // The four ids from CMD2_IQ_RATE upward are treated the same as CMD_RECORD_BW.
    case CMD2_IQ_RATE + 1:
    case CMD2_IQ_RATE + 2:
    case CMD2_IQ_RATE + 3: Send(main, WM_RECORD_BW_CHANGED, 0); break;

    case CMD_STORAGE:
        if (p.SubId == RW_DRIVE_ENTRY) {
            // Drive entries come one per packet and end with RW_DRIVE_LIST_END, which reuses the
            // same message with kDriveListEnd.
            Send(ReplyWnd(CMD_STORAGE), WM_DRIVE_ENTRY, PayloadValue(p));
        } else if (p.SubId == RW_DRIVE_LIST_END) {
            Send(ReplyWnd(CMD_STORAGE), WM_DRIVE_ENTRY, kDriveListEnd);
        } else if (p.SubId == RW_DRIVE_LIST_RESET) {
            Post(ReplyWnd(CMD_STORAGE), WM_DRIVE_LIST_RESET, 0);
        } else if (p.SubId == RW_STORAGE_CHANGED) {
            Post(main, WM_STORAGE_CHANGED, 0);
        }
        break;

    case CMD_FOLDER_LIST:
    case CMD_FILE_LIST:
    case CMD_EVENT_LIST: OnListTransfer(p); break;

    case CMD_DISK_INFO:
        // Total, free and used are three little-endian words at offsets 0, 4 and 8; any that did
        // not arrive read as 0.
        u.DiskTotalGB = PayloadValue(p);
        u.DiskFreeGB = p.Length >= 8 ? GetLE32(p.Payload.data() + 4) : 0;
        u.DiskUsedGB = p.Length >= 12 ? GetLE32(p.Payload.data() + 8) : 0;
        Post(main, WM_DISK_INFO, p.SubId);
        break;
    case CMD_RECORD_LIMIT:
        // The limit is reported only while no RF trigger window is set. The message goes to the
        // start slot of the connected generation.
        if ((p.SubId == RW_RECORD_LIMIT || p.SubId == RW_RECORD_LIMIT2) &&
            u.RFTriggerWnd.load() == qrplat::kNullWnd) {
            Post(ReplyWnd(gen2 ? CMD2_RECORD_START : CMD_RECORD_START), WM_RECORD_LIMIT, p.SubId);
        }
        break;
    case CMD_DEVICE_ERROR:
        // The refusal is applied to the play-file state before the error is posted to the main
        // window.
        if (QrIsPlayOpenRefusal(PayloadValue(p))) OnPlayFileRefusal();
        Post(main, WM_DEVICE_ERROR, PayloadValue(p));
        break;
    case CMD_DATA_RATE: {
        const std::uint32_t rate = PayloadValue(p);
        SetDevStatusField(&DeviceStatus_t::DataRate, rate);
        Send(main, WM_DATA_RATE, rate);
        break;
    }
    case CMD_ECHO: Post(main, WM_ECHO_REQUEST, 0); break;
    case CMD_BBREC_STATUS: OnBlackBoxStatus(p); break;
    case CMD_FULLBAND_STEP:
    case CMD2_FULLBAND_STEP: OnFullBandStep(p); break;
    case CMD_PLAY_STATUS: OnPlayStatus(p); break;
    case CMD_MODULE_CAL:
        if (p.SubId >= RW_CAL_VALUE0 && p.SubId <= RW_CAL_VALUE2) {
            Post(ReplyWnd(CMD_MODULE_CAL), WM_MODULE_CAL_DATA, p.SubId - RW_CAL_VALUE0,
                 static_cast<LPARAM>(PayloadValue(p)));
        }
        break;
    case CMD_EVTREC_READY: {
        std::lock_guard lock(m_TextMutex);
        u.EvtText[0].clear();
        // The status text is cleared and the fixed-size status record replaced under the same lock
        // that CopyEvtText takes.
        u.EvtStatus = PayloadRecord<kEvtStatusSize>(p);
        Post(ReplyWnd(CMD_EVTREC_READY), WM_EVTREC_STATUS, 0);
        break;
    }
    case CMD_EVTREC_TEXT: OnEventRecordText(p); break;
    default: break;  // replies to setting commands and to the status command
    }
}

void CQuorelMFC::OnDiscoveryReply(const _QrPacket_t& p) {
    // Ignored unless the reply is OK and carries data. The overlay starts from a zeroed record, so
    // fields beyond the bytes that arrived stay zero.
    if (p.SubId != RW_REPLY_OK || p.Length == 0) return;
    DeviceStatus_t status{};
    DeviceStatusOverlay(status, {p.Payload.data(), p.Length});
    // The source is always taken from the datagram, whatever the reply bytes hold at that offset.
    status.SourceIP = p.Source;
    // The status is local, so the window may use the pointer only while the call lasts.
    Send(ReplyWnd(CMD_DISCOVER), WM_DISCOVERY_REPLY, 0, reinterpret_cast<LPARAM>(&status));
}

void CQuorelMFC::OnConnectReply(const _QrPacket_t& p) {
    // Only the receiver being connected may replace the status record.
    if (p.Source != m_QrCC.DeviceIP.load()) return;
    // The reply's bytes go over the record; a short reply leaves the rest as it was.
    const DeviceStatus_t fresh = EditDevStatus([&p](DeviceStatus_t& live) {
        auto reply = DeviceStatusToBytes(live);
        const std::size_t n = std::min<std::size_t>(p.Length, kDeviceStatusSize);
        std::copy_n(p.Payload.begin(), n, reply.begin());
        live = DeviceStatusFromBytes(reply);
        // RunState and SourceIP are changed only when the reply is longer than their offsets in
        // DeviceStatus_t; a shorter reply leaves them as they were.
        if (n > offsetof(DeviceStatus_t, RunState)) live.RunState = 0;
        if (n > offsetof(DeviceStatus_t, SourceIP)) live.SourceIP = p.Source;
        return live;
    });
    {
        std::lock_guard lock(m_TextMutex);
        // The device name, read as Latin-1, becomes the UTF-8 section text under the lock that
        // CopyDeviceSection takes.
        m_QrCC.DeviceSection = QrLatin1ToUtf8(DeviceStatusName(fresh));
    }
    // A receiver connected anew owes no answer to an open sent before.
    ForgetPlayFileOpens();
    // The generation is judged from the ProductCatalog just written, so the message matches the
    // receiver that replied.
    Post(m_MainWnd.load(), IsSecondGeneration() ? WM_LINK_STATE2 : WM_LINK_STATE, LINK_CONNECTED);
}

void CQuorelMFC::OnLinkDropped(const _QrPacket_t& p) {
    // Drops are reported only while connected, so repeated disconnect datagrams post nothing more.
    // LinkState itself is not changed here.
    if (m_QrCC.LinkState.load() != LINK_CONNECTED) return;
    const WndHandle main = m_MainWnd.load();
    // A close posts WM_LINK_CLOSED before the LINK_LOST state message; a disconnect posts only the
    // latter.
    if (p.CmdId == CMD_LINK_CLOSED) Post(main, WM_LINK_CLOSED, 0);
    Post(main, IsSecondGeneration() ? WM_LINK_STATE2 : WM_LINK_STATE, LINK_LOST);
}

namespace {

// One list's share of a transfer: 133 empties the staging list, 134 appends a record
// while there is room (counting what has none), 136 publishes it.
template <std::size_t N>
void StageRecord(const _QrPacket_t& p, std::vector<std::array<std::uint8_t, N>>& staging, std::size_t& dropped) {
    // Other SubIds, including the list end, change nothing in the staging list.
    if (p.SubId == RW_LIST_RESET) {
        staging.clear();
        dropped = 0;
    } else if (p.SubId == RW_LIST_RECORD) {
        // Once kMaxListRecords records are staged, further records are only counted, so the caller
        // can report how many were lost.
        if (staging.size() < kMaxListRecords) {
            staging.push_back(PayloadRecord<N>(p));
        } else {
            ++dropped;
        }
    }
}

// Yields text of the form "File list: 3 entries beyond <kMaxListRecords> were dropped".
std::string ListDropText(const char* list, std::size_t dropped) {
    return std::string(list) + " list: " + std::to_string(dropped) + " entries beyond " +
           std::to_string(kMaxListRecords) + " were dropped";
}

}  // namespace

void CQuorelMFC::OnListTransfer(const _QrPacket_t& p) {
    // Records are collected apart and published whole at the end, so the list the
    // application reads never changes under it while the next transfer runs.
    std::string report;
    {
        // The same lock guards the published lists that the Copy*List methods read.
        std::lock_guard lock(m_ListMutex);
        const bool end = p.SubId == RW_LIST_END;
        if (p.CmdId == CMD_FOLDER_LIST) {
            StageRecord(p, m_FolderStaging, m_FolderDropped);
            if (end) {
                // The staging list and the drop count are kept until the next reset. An end that
                // arrives without a reset publishes the same records again.
                m_QrUC.FolderList = m_FolderStaging;
                if (m_FolderDropped > 0) report = ListDropText("Folder", m_FolderDropped);
                Post(ReplyWnd(CMD_FOLDER_LIST), WM_FOLDER_LIST_DONE, 0);
            }
        } else if (p.CmdId == CMD_FILE_LIST) {
            StageRecord(p, m_FileStaging, m_FileDropped);
            if (end) {
                m_QrUC.FileList = m_FileStaging;
                m_QrCC.FileListReady.store(1);
                if (m_FileDropped > 0) report = ListDropText("File", m_FileDropped);
                Post(ReplyWnd(CMD_FILE_LIST), WM_FILE_LIST_DONE, 0);
            }
        } else {
            // Only CMD_EVENT_LIST reaches this branch. Its end posts the same message as the file
            // list, but to the event-list window.
            StageRecord(p, m_EventStaging, m_EventDropped);
            if (end) {
                m_QrUC.EventList = m_EventStaging;
                if (m_EventDropped > 0) report = ListDropText("Event", m_EventDropped);
                Post(ReplyWnd(CMD_EVENT_LIST), WM_FILE_LIST_DONE, 0);
            }
        }
    }
    // Shown after the list lock is released, so a sink that copies a list does not wait on the
    // lock this thread holds.
    if (!report.empty()) Show_MsgBox(report);
}

void CQuorelMFC::OnPlayStatus(const _QrPacket_t& p) {
    _QrCtrlCtx_t& c = m_QrCC;
    if (p.SubId == RW_PLAY_GEN1_GAIN_RANGE) {
        // The payload carries the maximum as word 0 and the minimum as word 1.
        c.Gen1GainMax = PayloadInt16(p, 0);
        c.Gen1GainMin = PayloadInt16(p, 1);
    } else if (p.SubId == RW_PLAY_GAIN_LIMITS) {
        c.GainMax = PayloadInt16(p, 0);
        c.GainMin = PayloadInt16(p, 1);
    } else if (p.SubId == RW_PLAY_END_OF_FILE) {
        // Moves to the next file only when the list has more than one entry, continuous play is on
        // and no move is pending. The flag set here is cleared by a play-start reply, so repeated
        // end-of-file reports post WM_PLAY_END once.
        if (c.PlayListCount > 1 && c.PlayContinuous == 1 && c.PlayNextPending.load() == 0) {
            c.PlayNextPending.store(1);
            ClearRxPacket();
            Post(m_MainWnd.load(), WM_PLAY_END, 0);
        }
    }
}

void CQuorelMFC::OnBlackBoxStatus(const _QrPacket_t& p) {
    QrUpdateCtx_t& u = m_QrUC;
    // Black-box reports go to the start window of the connected generation.
    const WndHandle target = ReplyWnd(IsSecondGeneration() ? CMD2_BBREC_START : CMD_BBREC_START);
    const std::uint8_t* b = p.Payload.data();  // zero past what arrived
    switch (p.SubId) {
    // The frame time is only staged; no message is posted.
    case RW_BB_FRAME_TIME: std::copy_n(b, 16, u.FrameTimeStaging.begin()); break;
    case RW_BB_RING_STATUS:
        // Ring status is 8 time bytes followed by a word at offset 8. An event-saved report is 16
        // time bytes, 8 extra bytes and a word at offset 24.
        std::copy_n(b, 8, u.BBRecRing.Time.begin());
        u.BBRecRing.Value = GetLE32(b + 8);
        Post(target, WM_BBREC_RING_STATUS, RW_BB_RING_STATUS);
        break;
    case RW_BB_EVENT_SAVED:
        std::copy_n(b, 16, u.BBRecEvent.Time.begin());
        std::copy_n(b + 16, 8, u.BBRecEvent.Extra.begin());
        u.BBRecEvent.Value = GetLE32(b + 24);
        Post(target, WM_BBREC_EVENT_SAVED, RW_BB_EVENT_SAVED);
        break;
    case RW_BB_EVENT_END: Post(target, WM_BBREC_EVENT_END, RW_BB_EVENT_END); break;
    default: break;
    }
}

void CQuorelMFC::OnEventRecordText(const _QrPacket_t& p) {
    QrUpdateCtx_t& u = m_QrUC;
    const WndHandle target = ReplyWnd(CMD_EVTREC_START);
    switch (p.SubId) {
    case RW_EVT_TRIGGER_PORT: Post(target, WM_EVTREC_TRIGGER_PORT, RW_EVT_TRIGGER_PORT); break;
    case RW_EVT_STATUS_TEXT: {
        std::lock_guard lock(m_TextMutex);
        u.EvtText[0] = PayloadText(p);
        break;
    }
    case RW_EVT_WRITING_TEXT: {
        {
            std::lock_guard lock(m_TextMutex);
            u.EvtText[0].clear();
            // Writing text clears the status text and is stored with a "writing:" prefix. Two
            // messages follow so the window can both finish the event and log it.
            u.EvtText[1] = "writing:" + PayloadText(p);
        }
        Post(target, WM_EVTREC_EVENT_DONE, RW_EVT_WRITING_TEXT);
        Post(target, WM_EVTREC_LOG, RW_EVT_WRITING_TEXT);
        break;
    }
    case RW_EVT_WRITING_TEXT2: {
        {
            std::lock_guard lock(m_TextMutex);
            u.EvtText[2] = "writing:" + PayloadText(p) + " ";
        }
        Post(target, WM_EVTREC_LOG, RW_EVT_WRITING_TEXT2);
        break;
    }
    case RW_EVT_FURTHER_TEXT: {
        {
            std::lock_guard lock(m_TextMutex);
            u.EvtText[3] = PayloadText(p);
        }
        Post(target, WM_EVTREC_LOG, RW_EVT_FURTHER_TEXT);
        break;
    }
    case RW_EVT_STATUS_WORD:
        // Nonzero words are ignored without resetting the count, so the zeros that end an event
        // need not arrive in a row.
        if (PayloadValue(p) != 0) break;
        if (u.RFEventProcessing.load() == 1) {
            if (++m_EvtStatusZeroCount > kEvtStatusZeroLimit) {
                // The event is over; the next one needs its own run of zero words.
                m_EvtStatusZeroCount.store(0);
                u.RFEventProcessing.store(0);
            }
        } else {
            // A zero arriving while no event is being processed restarts the count, so an event's
            // count starts from zero.
            m_EvtStatusZeroCount.store(0);
        }
        break;
    default: break;
    }
}

std::vector<std::array<std::uint8_t, kFolderRecordSize>> CQuorelMFC::CopyFolderList() const {
    // Returned by value under the lock, so the caller's copy stays intact when the next transfer
    // publishes.
    std::lock_guard lock(m_ListMutex);
    return m_QrUC.FolderList;
}

std::vector<std::array<std::uint8_t, kFileRecordSize>> CQuorelMFC::CopyFileList() const {
    std::lock_guard lock(m_ListMutex);
    return m_QrUC.FileList;
}

std::vector<std::array<std::uint8_t, kEventRecordSize>> CQuorelMFC::CopyEventList() const {
    std::lock_guard lock(m_ListMutex);
    return m_QrUC.EventList;
}

std::string CQuorelMFC::CopyEvtText(int index) const {
    // An index outside 0 to 3 yields an empty string without taking the lock.
    if (index < 0 || index >= 4) return {};
    std::lock_guard lock(m_TextMutex);
    return m_QrUC.EvtText[index];
}

std::string CQuorelMFC::CopyDeviceSection() const {
    std::lock_guard lock(m_TextMutex);
    return m_QrCC.DeviceSection;
}

DeviceStatus_t CQuorelMFC::CopyDevStatus() const {
    // A copy is taken under the status lock, so readers never see a record half written.
    std::lock_guard lock(m_DevStatusMutex);
    return m_QrCC.DevStatus.m_Record;
}

bool CQuorelMFC::DispatchDatagram(std::span<const std::uint8_t> datagram, std::uint32_t source) {
    _QrPacket_t packet;
    // The datagram is cut to kQrPacketSize before admission. A rejected one returns false and is
    // not dispatched.
    if (!AdmitDatagram(datagram.first(std::min(datagram.size(), kQrPacketSize)), source, packet)) return false;
    ProcessRxCmd(QR_CTRL_RX, &packet);
    return true;
}

// Adds to the free size last stored from CMD_DISK_INFO; the next disk-info reply overwrites it.
void CQuorelMFC::SetFreeSizeGBIncrease(std::uint32_t gigabytes) { m_QrUC.DiskFreeGB.fetch_add(gigabytes); }

}  // namespace qr
