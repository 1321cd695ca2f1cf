/*
 * Turns an event datagram into a reply. DecodeEventDatagram reads the datagram's UTF-16LE text,
 * and ParseEventCommand picks out the command and a cleaned name. DecideEventCommand then weighs
 * that request against the caller's state to choose the reply and whether an event is raised.
 * EncodeEventReply turns the reply back into bytes. No state is kept between calls.
 */
#include "event/EventUdpCommand.h"

#include <algorithm>

#include "platform/QrUnicode.h"

namespace qrrec {
namespace {

constexpr char16_t kBlank = u' ';
constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kDelete = 0x7F;
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameWord(std::u16string_view a, std::u16string_view b) {
    // Only ASCII letters are compared without regard to case; every other character must match
    // exactly, and a length mismatch fails before any character is compared.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return Lower(x) == Lower(y);
           });
}

}  // namespace

std::u16string DecodeEventDatagram(std::span<const std::uint8_t> datagram) {
    std::u16string text;
    // At most kEventUdpMaxBytes are read, and halving with integer division drops an odd last
    // byte: 11 bytes give 5 units, 2049 bytes give 1024.
    const std::size_t units = std::min(datagram.size(), kEventUdpMaxBytes) / 2;
    for (std::size_t i = 0; i < units; ++i) {
        const auto c = static_cast<char16_t>(datagram[2 * i] | (datagram[2 * i + 1] << 8));
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}

std::u16string CleanEventReason(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        // The test c < 0x20 covers tab, CR and LF, so "a\r\nb\tc" becomes "a  b c".
        if (c == u',' || c < kFirstPrintable || c == kDelete || c == kLineSeparator || c == kParagraphSeparator) {
            c = kBlank;
        }
    }
    return out;
}

EventUdpRequest_t ParseEventCommand(std::u16string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) ++start;
    std::size_t end = start;
    while (end < text.size() && !IsBlank(text[end])) ++end;
    // A text without any token is taken whole as the command.
    const std::u16string_view word = start == end ? text : text.substr(start, end - start);
    EventUdpRequest_t request;
    // The whole token is compared, so "set_eventfilex" is a longer token and stays Unknown.
    if (SameWord(word, u"set_eventfile")) {
        request.command = EventUdpCommand_e::SetEventFile;
        // The name starts after the token and the one character that follows it.
        const std::size_t nameStart = std::min(text.size(), end + 1);
        // In "  Set_EventFile  two" the token ends at index 15; that blank is skipped and the name
        // is " two". With nothing after the token, min makes the name empty.
        std::u16string name = CleanEventReason(text.substr(nameStart));
        // The cut counts UTF-16 units and runs after cleaning, so blanked characters still count:
        // 120 "é" keep 99.
        if (name.size() > kEventNameMaxChars) name.resize(kEventNameMaxChars);
        request.name = qrplat::QrUtf16ToUtf8(name);
    } else if (SameWord(word, u"get_eventfile")) {
        request.command = EventUdpCommand_e::GetEventFile;
    }
    return request;
}

std::string EncodeEventReply(std::string_view utf8) { return qrplat::QrEncodeUtf16Le(utf8); }

std::string OkReply(std::string_view text) { return "ok(" + std::string(text) + ")"; }

EventUdpDecision_t DecideEventCommand(const EventUdpRequest_t& request, const EventUdpState_t& state) {
    EventUdpDecision_t d;
    switch (request.command) {
    case EventUdpCommand_e::SetEventFile:
        // Overlap is checked first, so a busy event is reported even when recording has stopped.
        if (state.eventProcessing) {
            d.reply = kReplyOverlap;
        } else if (!state.recording) {
            d.reply = kReplyInvalidState;
        } else {
            d.raise = true;
            // An empty name is replaced by the default reason, and the reply echoes whichever
            // reason is raised.
            d.reason = request.name.empty() ? std::string(kEventUdpDefaultReason) : request.name;
            d.reply = OkReply(d.reason);
        }
        break;
    case EventUdpCommand_e::GetEventFile:
        // Only the file name decides this reply; the recording flag is not consulted.
        d.reply = state.currentEventFile.empty() ? std::string(kReplyInvalidFile) : OkReply(state.currentEventFile);
        break;
    case EventUdpCommand_e::Unknown: d.reply = kReplyInvalidCommand; break;
    }
    return d;
}

}  // namespace qrrec
