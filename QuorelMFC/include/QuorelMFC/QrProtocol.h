// The receiver's UDP packet format: a 20-byte little-endian header and up to 1024
// payload bytes, the command and sub-id vocabulary, and the fixed ports.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qr {

inline constexpr std::uint32_t kQrMagic = 0x057B51B8;  // bytes B8 51 7B 05 on the wire
inline constexpr std::size_t kQrHeaderSize = 20;
inline constexpr std::size_t kQrMaxPayload = 1024;      // what a received packet may carry
inline constexpr std::size_t kQrMaxSendPayload = 1023;  // what the host sends at most
inline constexpr std::size_t kQrPacketSize = kQrHeaderSize + kQrMaxPayload;  // one ring slot
inline constexpr int kQrCmdWndCount = 132;  // reply-window slots, one per command id

inline constexpr std::uint16_t kQrCommandPort = 50505;    // on the receiver
inline constexpr std::uint16_t kQrDiscoveryPort = 50506;  // on the host
inline constexpr std::uint16_t kQrDataPortFirst = 50507;  // on the host
inline constexpr int kQrDataPortTries = 51;               // 50507..50557

// Return codes of the library's methods.
inline constexpr unsigned kQrDone = 0;
inline constexpr unsigned kQrRefused = 4096;
inline constexpr unsigned kQrSendFailed = 4097;  // every retry of a send failed

enum QR_CMD_ID_e : std::uint32_t {
    CMD_DISCOVER = 0,
    CMD_CONNECT = 1,
    CMD_DISCONNECT = 2,
    CMD_STREAM_CAPTURE = 3,
    CMD_STREAM_PLAY = 4,
    CMD_RECORD_START = 5,
    CMD_RECORD_STOP = 6,
    CMD_PLAY_START = 7,
    CMD_PLAY_STOP = 8,
    CMD_PLAY_PAUSE = 9,
    CMD_PLAY_RESUME = 10,
    CMD_RECORD_END = 11,
    CMD_STATE6 = 12,
    CMD_POWER_LOG = 13,
    CMD_GPS_LOG = 14,
    CMD_FILE_OPEN_REPLY = 15,
    CMD_RECORD_NAME = 16,
    CMD_FILE_DELETE = 17,
    CMD_COPY_TO_DRIVE = 18,
    CMD_COPY_FILE = 19,
    CMD_COPY_CANCEL = 20,
    CMD_RENAME_FROM = 21,
    CMD_RENAME_TO = 22,
    CMD_STATUS = 23,
    CMD_RECORD_PLAY_MODE = 24,
    CMD_PLAY_FREQ = 25,
    CMD_PLAY_GAIN = 26,
    CMD_PLAY_IQ_RATE = 27,
    CMD_PLAY_SEEK = 28,
    CMD_PLAY_REPEAT = 29,
    CMD_PLAY_SPECT_INV = 30,
    CMD_RECORD_FREQ = 31,
    CMD_RECORD_RANGE = 32,
    CMD_RECORD_PREAMP = 33,
    CMD_RECORD_BW = 34,
    CMD_RECORD_PLAYBACK = 35,
    CMD_RECORD_AGC = 36,
    CMD_SYSTEM_REF10MHZ = 37,
    CMD_SYSTEM_TRIGGER = 38,
    CMD_STORAGE = 39,
    CMD_RECORD_DRIVE = 40,
    CMD_FOLDER_LIST = 41,
    CMD_FILE_LIST = 42,
    CMD_DISK_INFO = 43,
    CMD_RECORD_LIMIT = 44,
    CMD_DEVICE_ERROR = 45,
    CMD_DATA_RATE = 46,
    CMD_LINK_CLOSED = 48,
    CMD_AGC_POLL = 49,
    CMD_RECORD_AGC_SPEED = 50,
    CMD_RECORD_STOP_TYPE = 52,
    CMD_RECORD_STOP_TIME = 53,
    CMD_RES_BW = 54,
    CMD_UPDATE_SPEED = 55,
    CMD_FILE_OPEN = 56,
    CMD_ECHO = 57,
    CMD_FILE_REMOVE = 58,
    CMD_DISK_RESCAN = 59,
    CMD_SYSTEM_TRIG_LEVEL = 60,
    CMD_BBREC_START = 61,
    CMD_BBREC_STOP = 62,
    CMD_BBREC_STATUS = 63,
    CMD_BBREC_PARAM = 64,
    CMD_BBREC_EVENT = 65,
    CMD_FULLBAND_STEP = 68,
    CMD_STREAM_FULLBAND = 69,
    CMD_SYSTEM_MODE = 70,
    CMD2_FREQ = 71,      // 71..74, + Cmd2Base
    CMD2_RANGE = 75,     // 75..78, + Cmd2Base
    CMD2_IQ_RATE = 79,   // 79..82, + Cmd2Base
    CMD2_PLAY_FREQ = 83,
    CMD2_PLAY_GAIN = 84,
    CMD2_PLAY_SPECT_INV = 85,
    CMD2_PLAY_IQ_RATE = 86,
    CMD2_RECORD_PLAYBACK = 87,
    CMD2_RECORD_AGC = 88,
    CMD2_RECORD_AGC_SPEED = 89,
    CMD2_SYSTEM_REF10MHZ = 90,
    CMD2_SYSTEM_TRIGGER = 91,
    CMD2_SYSTEM_TRIG_LEVEL = 92,
    CMD2_RECORD_START = 93,
    CMD2_RECORD_STOP = 94,
    CMD2_PLAY_START = 95,
    CMD2_PLAY_STOP = 96,
    CMD2_PLAY_PAUSE = 97,
    CMD2_PLAY_RESUME = 98,
    CMD2_RECORD_END = 99,
    CMD2_STATE6 = 100,
    CMD2_BBREC_START = 101,
    CMD2_BBREC_STOP = 102,
    CMD2_FULLBAND_STEP = 105,
    CMD2_FILE_OPEN = 106,
    CMD2_PLAY_SEEK = 107,
    CMD_FULLBAND_RANGE = 109,
    CMD2_PLAY_REPEAT = 110,
    CMD_AWGN_ENB = 111,
    CMD_AWGN_LEVEL = 112,
    CMD_PLAY_STATUS = 113,
    CMD_CONSOLE = 114,
    CMD_MODULE_CAL = 115,
    CMD_PLAY_START_REPLY = 117,
    CMD_PLAY_STOP_REPLY = 118,
    CMD_PLAY_PAUSE_REPLY = 119,
    CMD_PLAY_RESUME_REPLY = 120,
    CMD_EVENT_LIST = 121,
    CMD_FILE_OPEN_REPLY2 = 122,
    CMD_EVTREC_START = 126,
    CMD_EVTREC_STOP = 127,
    CMD_EVTREC_PARAM = 128,
    CMD_EVTREC_READY = 129,
    CMD_EVTREC_EVENT = 130,
    CMD_EVTREC_TEXT = 131,
};

enum QR_RW_ID_e : std::uint32_t {
    RW_REQUEST = 1,
    RW_REPLY_OK = 2,
    RW_DISCOVER = 4,
    RW_FRAGMENT_FIRST = 5,
    RW_LIST_RESET = 133,
    RW_LIST_RECORD = 134,
    RW_LIST_END = 136,
    RW_POWER_LOG_BEGIN = 137,
    RW_POWER_LIVE = 138,
    RW_POWER_LOG_END = 139,
    RW_POWER_LOGGED = 140,
    RW_GPS_LIVE = 142,
    RW_GPS_LOGGED = 144,
    RW_PLAY_POSITION = 145,
    RW_PLAY_POSITION2 = 146,
    RW_POWER_OFFSET = 147,
    RW_PLAY_GAIN_LIMIT = 148,
    RW_RECORD_NAME_TEXT = 149,
    RW_DRIVE_ENTRY = 150,
    RW_DRIVE_LIST_END = 151,
    RW_RECORD_LIMIT = 152,
    RW_RECORD_LIMIT2 = 153,
    RW_RECORD_FILE_EXISTS = 154,
    RW_ECHO_ANSWER = 156,
    RW_BB_FRAME_TIME = 157,
    RW_BB_RING_STATUS = 158,
    RW_BB_EVENT_SAVED = 159,
    RW_BB_EVENT_END = 160,
    RW_DRIVE_LIST_RESET = 161,
    RW_STORAGE_CHANGED = 162,
    RW_FULLBAND_STEP = 163,
    RW_FULLBAND_QUERY = 164,
    RW_PLAY_GEN1_GAIN_RANGE = 165,
    RW_PLAY_GAIN_LIMITS = 166,
    RW_PLAY_END_OF_FILE = 167,
    RW_CAL_SET0 = 168,
    RW_CAL_SET1 = 169,
    RW_CAL_SET2 = 170,
    RW_CAL_GET0 = 171,
    RW_CAL_GET1 = 172,
    RW_CAL_GET2 = 173,
    RW_CAL_VALUE0 = 174,
    RW_CAL_VALUE1 = 175,
    RW_CAL_VALUE2 = 176,
    RW_EVT_TRIGGER_PORT = 177,
    RW_EVT_STATUS_TEXT = 178,
    RW_EVT_WRITING_TEXT = 179,
    RW_EVT_WRITING_TEXT2 = 180,
    RW_EVT_FURTHER_TEXT = 182,
    RW_EVT_STATUS_WORD = 183,
};

// One datagram as it is kept in a ring slot: the header fields in host order and
// the payload bytes as they arrived.
struct _QrPacket_t {
    std::uint32_t Magic = kQrMagic;
    std::uint32_t CmdId = 0;
    std::uint32_t SubId = 0;
    std::uint32_t Length = 0;  // payload length field
    std::uint32_t Source = 0;  // sender's IPv4 address, network byte order, filled in on receipt
    std::array<std::uint8_t, kQrMaxPayload> Payload{};
};

// Writes the 20-byte header (magic first) at `out`; the length field is written as given.
void QrPutHeader(std::uint8_t* out, std::uint32_t cmd, std::uint32_t subId, std::uint32_t length,
                 std::uint32_t source = 0);

// Builds the datagram the host sends: the payload goes out only when 1..1023 bytes
// and data are given, else a bare header with length 0. Returns the datagram size.
std::size_t QrEncodePacket(std::uint32_t cmd, std::uint32_t subId, std::size_t length,
                           const void* data, std::array<std::uint8_t, kQrPacketSize>& out);

// Writes the header of a caller-built packet and its first `Length` payload bytes.
std::size_t QrEncodePacket(const _QrPacket_t& packet, std::array<std::uint8_t, kQrPacketSize>& out);

// Reads a received datagram into a packet. False when it is shorter than a header
// or lacks the magic. The payload keeps at most 1024 bytes, zero after what arrived,
// and `Length` is bounded by the payload bytes that really came, so nothing later
// reads past what the network delivered.
bool QrDecodePacket(std::span<const std::uint8_t> datagram, _QrPacket_t& out);

// First- or second-generation id of a command that has one of each.
// `ProductCatalog` below 2 means first generation.
std::uint32_t QrCmdForGeneration(std::uint32_t productCatalog, std::uint32_t gen1Cmd,
                                 std::uint32_t gen2Cmd);
bool QrIsSecondGeneration(std::uint32_t productCatalog);
// Second-generation frequency, range and IQ-rate commands: base + system-mode index.
std::uint32_t QrCmd2Family(std::uint32_t base, std::int32_t cmd2Base);
// The device errors a receiver reports for a play file it cannot open: the file
// (missing or unreadable), its mode (a recording runs), an external file or drive it
// lacks.
bool QrIsPlayOpenRefusal(std::uint32_t errorCode);

}  // namespace qr
