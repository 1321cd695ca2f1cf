/*
 * Checks each step of the event server's text handling on its own: command words and names, the
 * name cut, decoding datagrams by length, choosing replies from state, and encoding the reply.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "event/EventUdpCommand.h"
#include "platform/QrUnicode.h"

namespace qrrec {
namespace {

// Gives the UTF-16LE bytes a client would send for the given text.
std::vector<std::uint8_t> Bytes(const std::string& utf8) {
    const std::string b = qrplat::QrEncodeUtf16Le(utf8);
    return {b.begin(), b.end()};
}

EventUdpRequest_t Parse(const std::string& utf8) { return ParseEventCommand(qrplat::QrUtf8ToUtf16(utf8)); }

// In "  Set_EventFile  two" the blank right after the token is skipped and the second blank is
// kept, so the name is " two". Text after get_eventfile is ignored, and "set_eventfilex" is one
// longer token that stays Unknown.
TEST(EventCommand, CommandWordsAndNames) {
    struct Row {
        std::string text;
        EventUdpCommand_e command;
        std::string name;
    } rows[] = {
        {"SET_EVENTFILE my,event", EventUdpCommand_e::SetEventFile, "my event"},
        {"set_eventfile", EventUdpCommand_e::SetEventFile, ""},
        {"set_eventfile ", EventUdpCommand_e::SetEventFile, ""},
        {"  Set_EventFile  two", EventUdpCommand_e::SetEventFile, " two"},
        {"set_eventfile a\r\nb\tc\x7f", EventUdpCommand_e::SetEventFile, "a  b c "},
        {"set_eventfile x\u2028y\u2029", EventUdpCommand_e::SetEventFile, "x y "},
        {"get_eventfile", EventUdpCommand_e::GetEventFile, ""},
        {"GET_EVENTFILE please", EventUdpCommand_e::GetEventFile, ""},
        {"hello", EventUdpCommand_e::Unknown, ""},
        {"", EventUdpCommand_e::Unknown, ""},
        {"   ", EventUdpCommand_e::Unknown, ""},
        {"set_eventfilex", EventUdpCommand_e::Unknown, ""},
    };
    for (const Row& r : rows) {
        const EventUdpRequest_t q = Parse(r.text);
        EXPECT_EQ(q.command, r.command) << r.text;
        EXPECT_EQ(q.name, r.name) << r.text;
    }
}

TEST(EventCommand, NameIsCutTo99Characters) {
    const std::string name(120, 'n');
    EXPECT_EQ(Parse("set_eventfile " + name).name, std::string(99, 'n'));
    // Characters, not bytes: a name of non-ASCII letters is cut at 99 of them.
    std::string wide;
    for (int i = 0; i < 120; ++i) wide += "\u00e9";
    // The 99 is counted in UTF-16 units after the name has gone back to UTF-8.
    EXPECT_EQ(qrplat::QrUtf8ToUtf16(Parse("set_eventfile " + wide).name).size(), 99u);
}

TEST(EventCommand, DatagramDecodedByLength) {
    // Up to the first NUL.
    auto b = Bytes("get_eventfile");
    // Two zero bytes make the NUL unit; the junk after it must not appear.
    b.push_back(0);
    b.push_back(0);
    for (std::uint8_t c : Bytes("junk")) b.push_back(c);
    EXPECT_EQ(DecodeEventDatagram(b), u"get_eventfile");
    // An odd last byte is ignored.
    auto odd = Bytes("hello");
    odd.push_back('x');
    EXPECT_EQ(DecodeEventDatagram(odd), u"hello");
    // A full datagram without NUL is read whole.
    std::vector<std::uint8_t> full(kEventUdpMaxBytes, 0);
    // 2048 bytes made of 'a', 0 pairs decode to 1024 units.
    for (std::size_t i = 0; i < full.size(); i += 2) full[i] = 'a';
    EXPECT_EQ(DecodeEventDatagram(full).size(), kEventUdpMaxBytes / 2);
    EXPECT_TRUE(DecodeEventDatagram({}).empty());
}

// The rows show overlap winning over the recording flag, and get_eventfile answering from the file
// name alone even while not recording. raise is set only on an ok to set_eventfile.
TEST(EventCommand, Decisions) {
    const EventUdpRequest_t set = Parse("set_eventfile my,event");
    const EventUdpRequest_t bare = Parse("set_eventfile");
    const EventUdpRequest_t get = Parse("get_eventfile");
    const EventUdpRequest_t bad = Parse("hello");
    struct Row {
        const EventUdpRequest_t* request;
        EventUdpState_t state;
        std::string reply;
        bool raise;
    } rows[] = {
        {&set, {false, true, ""}, "ok(my event)", true},
        {&bare, {false, true, ""}, "ok(event_is_udp:packet)", true},
        {&set, {true, true, ""}, "fail(event overlap)", false},
        {&set, {true, false, ""}, "fail(event overlap)", false},
        {&set, {false, false, ""}, "fail(invalid state)", false},
        {&get, {false, false, ""}, "fail(invalid file)", false},
        {&get, {false, false, "evt_event_0001.qev"}, "ok(evt_event_0001.qev)", false},
        {&bad, {false, true, "x"}, "fail(invalid command)", false},
    };
    for (const Row& r : rows) {
        const EventUdpDecision_t d = DecideEventCommand(*r.request, r.state);
        EXPECT_EQ(d.reply, r.reply);
        EXPECT_EQ(d.raise, r.raise) << r.reply;
    }
    // A bare set_eventfile raises with the default reason.
    EXPECT_EQ(DecideEventCommand(bare, {false, true, ""}).reason, "event_is_udp:packet");
}

TEST(EventCommand, ReplyIsUtf16WithoutTerminator) {
    // Ten bytes: five units and no trailing zero pair.
    EXPECT_EQ(EncodeEventReply("ok(a)"), std::string("o\0k\0(\0a\0)\0", 10));
}

}  // namespace
}  // namespace qrrec
