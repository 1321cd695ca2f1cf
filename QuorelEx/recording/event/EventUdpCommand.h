// The text commands that other programs send to the event server: decoding a
// datagram, picking its command and building the reply. Free of sockets and widgets,
// so the UI thread evaluates every command and tests reach each rule directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qrrec {

inline constexpr std::size_t kEventUdpMaxBytes = 2048;
inline constexpr std::uint16_t kEventUdpPortMin = 50400;
inline constexpr std::uint16_t kEventUdpPortMax = 50500;
inline constexpr std::size_t kEventNameMaxChars = 99;

inline constexpr std::string_view kEventUdpDefaultReason = "event_is_udp:packet";
inline constexpr std::string_view kReplyOverlap = "fail(event overlap)";
inline constexpr std::string_view kReplyInvalidState = "fail(invalid state)";
inline constexpr std::string_view kReplyInvalidFile = "fail(invalid file)";
inline constexpr std::string_view kReplyInvalidCommand = "fail(invalid command)";

enum class EventUdpCommand_e { SetEventFile, GetEventFile, Unknown };

struct EventUdpRequest_t {
    EventUdpCommand_e command = EventUdpCommand_e::Unknown;
    std::string name;  // set_eventfile: the cleaned name (may be empty)
};

// UTF-16LE text of the datagram up to its first NUL or its end; an odd last byte is
// not half a character and is ignored.
std::u16string DecodeEventDatagram(std::span<const std::uint8_t> datagram);

// The command word (first blank-delimited token, case-insensitive) and, for
// set_eventfile, its name: the text after the token and the one character after it,
// ',' and control characters blanked, cut to 99 characters.
EventUdpRequest_t ParseEventCommand(std::u16string_view text);

// Commas, control characters and the Unicode line and paragraph separators become
// blanks, so a reason can neither split a log line nor forge one.
std::u16string CleanEventReason(std::u16string_view text);

// UTF-16LE bytes of a reply, without terminator.
std::string EncodeEventReply(std::string_view utf8);

// "ok(%s)".
std::string OkReply(std::string_view text);

// What the dialog knows when it evaluates set_eventfile.
struct EventUdpState_t {
    bool eventProcessing = false;
    bool recording = false;
    std::string currentEventFile;  // the receiver's current event file, may be empty
};

// The reply text of a request; `raise` is set when an event must be raised with
// `reason`. The caller raises it before it answers.
struct EventUdpDecision_t {
    std::string reply;
    bool raise = false;
    std::string reason;
};
EventUdpDecision_t DecideEventCommand(const EventUdpRequest_t& request, const EventUdpState_t& state);

}  // namespace qrrec
