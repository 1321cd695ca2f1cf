/*
 * Turns each command the simulator handles into one log line (number, name, decoded payload,
 * summary of replies, optional note) and hands it to a sink; Event passes text through unchanged.
 * Both do nothing when no sink is set, and mutex_ serialises the sink calls so lines from
 * different threads do not interleave. Payloads are decoded by command kind: UTF-16LE text, list
 * requests, signed 16-bit values, a connect port, or up to four 32-bit numbers.
 */
#include "receiversim/CSimLog.h"

#include <algorithm>

#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrProtocol.h"
#include "QuorelMFC/QrText.h"
#include "receiversim/SimRecords.h"

namespace qrsim {
namespace {

using namespace qr;

constexpr std::size_t kMaxShownText = 120;

struct NameOf {
    std::uint32_t cmd;
    const char* name;
};

// Several codes share one name (a request, its CMD2 form and its reply); CommandName searches
// linearly and returns the first match.
constexpr NameOf kNames[] = {
    {CMD_DISCOVER, "DISCOVER"}, {CMD_CONNECT, "CONNECT"}, {CMD_DISCONNECT, "DISCONNECT"},
    {CMD_STREAM_CAPTURE, "STREAM_CAPTURE"}, {CMD_STREAM_PLAY, "STREAM_PLAY"},
    {CMD_RECORD_START, "RECORD_START"}, {CMD2_RECORD_START, "RECORD_START"},
    {CMD_RECORD_STOP, "RECORD_STOP"}, {CMD2_RECORD_STOP, "RECORD_STOP"},
    {CMD_PLAY_START, "PLAY_START"}, {CMD2_PLAY_START, "PLAY_START"}, {CMD_PLAY_START_REPLY, "PLAY_START"},
    {CMD_PLAY_STOP, "PLAY_STOP"}, {CMD2_PLAY_STOP, "PLAY_STOP"}, {CMD_PLAY_STOP_REPLY, "PLAY_STOP"},
    {CMD_PLAY_PAUSE, "PLAY_PAUSE"}, {CMD2_PLAY_PAUSE, "PLAY_PAUSE"}, {CMD_PLAY_PAUSE_REPLY, "PLAY_PAUSE"},
    {CMD_PLAY_RESUME, "PLAY_RESUME"}, {CMD2_PLAY_RESUME, "PLAY_RESUME"}, {CMD_PLAY_RESUME_REPLY, "PLAY_RESUME"},
    {CMD_RECORD_END, "RECORD_END"}, {CMD2_RECORD_END, "RECORD_END"},
    {CMD_STATE6, "STATE6"}, {CMD2_STATE6, "STATE6"}, {CMD_POWER_LOG, "POWER_LOG"}, {CMD_GPS_LOG, "GPS_LOG"},
    {CMD_FILE_OPEN_REPLY, "FILE_OPEN"}, {CMD_FILE_OPEN, "FILE_OPEN"}, {CMD2_FILE_OPEN, "FILE_OPEN"},
    {CMD_FILE_OPEN_REPLY2, "FILE_OPEN"}, {CMD_RECORD_NAME, "RECORD_NAME"}, {CMD_FILE_DELETE, "FILE_DELETE"},
    {CMD_COPY_TO_DRIVE, "COPY_TO_DRIVE"}, {CMD_COPY_FILE, "COPY_FILE"}, {CMD_COPY_CANCEL, "COPY_CANCEL"},
    {CMD_RENAME_FROM, "RENAME_FROM"}, {CMD_RENAME_TO, "RENAME_TO"}, {CMD_STATUS, "STATUS"},
    {CMD_RECORD_PLAY_MODE, "RECORD_PLAY_MODE"}, {CMD_PLAY_FREQ, "PLAY_FREQ"}, {CMD2_PLAY_FREQ, "PLAY_FREQ"},
    {CMD_PLAY_GAIN, "PLAY_GAIN"}, {CMD2_PLAY_GAIN, "PLAY_GAIN"}, {CMD_PLAY_IQ_RATE, "PLAY_IQ_RATE"},
    {CMD2_PLAY_IQ_RATE, "PLAY_IQ_RATE"}, {CMD_PLAY_SEEK, "PLAY_SEEK"}, {CMD2_PLAY_SEEK, "PLAY_SEEK"},
    {CMD_PLAY_REPEAT, "PLAY_REPEAT"}, {CMD2_PLAY_REPEAT, "PLAY_REPEAT"}, {CMD_PLAY_SPECT_INV, "PLAY_SPECT_INV"},
    {CMD2_PLAY_SPECT_INV, "PLAY_SPECT_INV"}, {CMD_RECORD_FREQ, "RECORD_FREQ"}, {CMD_RECORD_RANGE, "RECORD_RANGE"},
    {CMD_RECORD_PREAMP, "RECORD_PREAMP"}, {CMD_RECORD_BW, "RECORD_BW"}, {CMD_RECORD_PLAYBACK, "RECORD_PLAYBACK"},
    {CMD2_RECORD_PLAYBACK, "RECORD_PLAYBACK"}, {CMD_RECORD_AGC, "RECORD_AGC"}, {CMD2_RECORD_AGC, "RECORD_AGC"},
    {CMD_SYSTEM_REF10MHZ, "SYSTEM_REF10MHZ"}, {CMD2_SYSTEM_REF10MHZ, "SYSTEM_REF10MHZ"},
    {CMD_SYSTEM_TRIGGER, "SYSTEM_TRIGGER"}, {CMD2_SYSTEM_TRIGGER, "SYSTEM_TRIGGER"}, {CMD_STORAGE, "STORAGE"},
    {CMD_RECORD_DRIVE, "RECORD_DRIVE"}, {CMD_FOLDER_LIST, "FOLDER_LIST"}, {CMD_FILE_LIST, "FILE_LIST"},
    {CMD_DISK_INFO, "DISK_INFO"}, {CMD_RECORD_LIMIT, "RECORD_LIMIT"}, {CMD_DEVICE_ERROR, "DEVICE_ERROR"},
    {CMD_DATA_RATE, "DATA_RATE"}, {CMD_LINK_CLOSED, "LINK_CLOSED"}, {CMD_AGC_POLL, "AGC_POLL"},
    {CMD_RECORD_AGC_SPEED, "RECORD_AGC_SPEED"}, {CMD2_RECORD_AGC_SPEED, "RECORD_AGC_SPEED"},
    {CMD_RECORD_STOP_TYPE, "RECORD_STOP_TYPE"}, {CMD_RECORD_STOP_TIME, "RECORD_STOP_TIME"},
    {CMD_RES_BW, "RES_BW"}, {CMD_UPDATE_SPEED, "UPDATE_SPEED"}, {CMD_ECHO, "ECHO"},
    {CMD_FILE_REMOVE, "FILE_REMOVE"}, {CMD_DISK_RESCAN, "DISK_RESCAN"}, {CMD_SYSTEM_TRIG_LEVEL, "SYSTEM_TRIG_LEVEL"},
    {CMD2_SYSTEM_TRIG_LEVEL, "SYSTEM_TRIG_LEVEL"}, {CMD_BBREC_START, "BBREC_START"},
    {CMD2_BBREC_START, "BBREC_START"}, {CMD_BBREC_STOP, "BBREC_STOP"}, {CMD2_BBREC_STOP, "BBREC_STOP"},
    {CMD_BBREC_STATUS, "BBREC_STATUS"}, {CMD_BBREC_PARAM, "BBREC_PARAM"}, {CMD_BBREC_EVENT, "BBREC_EVENT"},
    {CMD_FULLBAND_STEP, "FULLBAND_STEP"}, {CMD2_FULLBAND_STEP, "FULLBAND_STEP"},
    {CMD_STREAM_FULLBAND, "STREAM_FULLBAND"}, {CMD_SYSTEM_MODE, "SYSTEM_MODE"}, {CMD2_FREQ, "FREQ"},
    {CMD2_FREQ + 1, "FREQ"}, {CMD2_FREQ + 2, "FREQ"}, {CMD2_FREQ + 3, "FREQ"}, {CMD2_RANGE, "RANGE"},
    {CMD2_RANGE + 1, "RANGE"}, {CMD2_RANGE + 2, "RANGE"}, {CMD2_RANGE + 3, "RANGE"}, {CMD2_IQ_RATE, "IQ_RATE"},
    {CMD2_IQ_RATE + 1, "IQ_RATE"}, {CMD2_IQ_RATE + 2, "IQ_RATE"}, {CMD2_IQ_RATE + 3, "IQ_RATE"},
    {CMD_FULLBAND_RANGE, "FULLBAND_RANGE"}, {CMD_AWGN_ENB, "AWGN_ENB"}, {CMD_AWGN_LEVEL, "AWGN_LEVEL"},
    {CMD_PLAY_STATUS, "PLAY_STATUS"}, {CMD_CONSOLE, "CONSOLE"}, {CMD_MODULE_CAL, "MODULE_CAL"},
    {CMD_EVENT_LIST, "EVENT_LIST"}, {CMD_EVTREC_START, "EVTREC_START"}, {CMD_EVTREC_STOP, "EVTREC_STOP"},
    {CMD_EVTREC_PARAM, "EVTREC_PARAM"}, {CMD_EVTREC_READY, "EVTREC_READY"}, {CMD_EVTREC_EVENT, "EVTREC_EVENT"},
    {CMD_EVTREC_TEXT, "EVTREC_TEXT"},
};

// Commands whose payload is UTF-16LE text.
bool IsTextCommand(std::uint32_t cmd) {
    switch (cmd) {
    case CMD_RECORD_NAME: case CMD_FILE_DELETE: case CMD_COPY_FILE: case CMD_RENAME_FROM: case CMD_RENAME_TO:
    case CMD_FILE_OPEN: case CMD2_FILE_OPEN: case CMD_FILE_REMOVE: case CMD_CONSOLE: case CMD_EVTREC_EVENT:
        return true;
    default: return false;
    }
}

// Commands whose payload starts with a signed 16-bit little-endian value; CMD2_RANGE covers four
// consecutive codes, as in kNames.
bool IsInt16Command(std::uint32_t cmd) {
    return cmd == CMD_PLAY_GAIN || cmd == CMD2_PLAY_GAIN || cmd == CMD_RECORD_RANGE ||
           (cmd >= CMD2_RANGE && cmd < CMD2_RANGE + 4);
}

// Printable text, cut, with control characters shown as '?'.
std::string Shown(std::string text) {
    // The cut happens before the replacement, so an overlong text shows its first 120 bytes, then
    // "...", inside quotes.
    if (text.size() > kMaxShownText) text = text.substr(0, kMaxShownText) + "...";
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return "\"" + text + "\"";
}

}  // namespace

const char* CSimLog::CommandName(std::uint32_t cmd) {
    for (const NameOf& n : kNames) {
        if (n.cmd == cmd) return n.name;
    }
    // Codes not in kNames are shown as "?".
    return "?";
}

std::string CSimLog::DescribePayload(std::uint32_t cmd, std::uint32_t subId, std::span<const std::uint8_t> p) {
    // The RW_REQUEST sub-id is left out; any other is shown as " sub N".
    std::string sub = subId == RW_REQUEST ? "" : " sub " + std::to_string(subId);
    // An empty payload shows only the sub-id part, even for text commands.
    if (p.empty()) return sub;
    if (IsTextCommand(cmd)) return sub + " " + Shown(QrUtf16LeToUtf8(p));
    if (cmd == CMD_FOLDER_LIST || cmd == CMD_FILE_LIST) {
        const SimListRequest r = DecodeListRequest(p);
        return sub + " item " + std::to_string(r.treeItem) + " " + Shown(r.path);
    }
    if (IsInt16Command(cmd) && p.size() >= 2) {
        // The cast shows a raw value of 0xFFFF as -1.
        return sub + " " + std::to_string(static_cast<std::int16_t>(GetLE16(p.data())));
    }
    if (cmd == CMD_CONNECT && p.size() >= 2) return sub + " port " + std::to_string(GetLE16(p.data()));
    // Payloads of 4, 8, 12 or 16 bytes show as unsigned 32-bit little-endian numbers, e.g. 8 bytes
    // as " 5 1000"; other sizes show their length, e.g. " (6 bytes)".
    if (p.size() % 4 == 0 && p.size() <= 16) {
        for (std::size_t at = 0; at < p.size(); at += 4) sub += " " + std::to_string(GetLE32(p.data() + at));
        return sub;
    }
    return sub + " (" + std::to_string(p.size()) + " bytes)";
}

// Only adjacent equal replies collapse: [(40,RW_REQUEST), (40,RW_REQUEST), (41,3)] gives "reply 40
// x2, 41/3", while a repeat further on is listed again.
std::string CSimLog::DescribeReplies(const std::vector<Packet>& replies) {
    std::string text;
    for (std::size_t i = 0; i < replies.size();) {
        std::size_t n = 1;
        while (i + n < replies.size() && replies[i + n] == replies[i]) ++n;
        if (!text.empty()) text += ", ";
        text += std::to_string(replies[i].first);
        if (replies[i].second != RW_REQUEST) text += "/" + std::to_string(replies[i].second);
        if (n > 1) text += " x" + std::to_string(n);
        i += n;
    }
    return text.empty() ? "no reply" : "reply " + text;
}

void CSimLog::Command(std::uint32_t cmd, std::uint32_t subId, std::span<const std::uint8_t> payload,
                      const std::vector<Packet>& replies, bool handled, const std::string& note) {
    if (!sink_) return;
    // The line is built before the lock is taken, so formatting never holds up other threads.
    std::string line = "cmd " + std::to_string(cmd) + " " + CommandName(cmd) + DescribePayload(cmd, subId, payload);
    line += " -> ";
    // An unhandled command shows "ignored" whatever replies are passed.
    line += handled ? DescribeReplies(replies) : "ignored";
    if (!note.empty()) line += " (" + note + ")";
    std::lock_guard lock(mutex_);
    sink_(line);
}

void CSimLog::Event(std::string_view text) {
    if (!sink_) return;
    std::lock_guard lock(mutex_);
    sink_(text);
}

}  // namespace qrsim
