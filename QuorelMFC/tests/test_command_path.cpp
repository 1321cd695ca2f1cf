/*
 * Tests the link's outgoing command path against a UDP peer bound to the command port on a
 * loopback address that the link uses as DeviceIP. The cases cover the byte layout of command
 * datagrams, how QrAddCmd is gated by link state and the reply table, and the results reported for
 * an oversized packet and for a closed command socket.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "LinkTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "platform/RecordingWindow.h"

using namespace qr;
using namespace qrtest;
using namespace std::chrono_literals;

namespace {

// The link sends commands to DeviceIP at the command port: a peer stands there.
class CommandPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a bound peer nothing could be received, so the test stops here.
        ASSERT_TRUE(peer.Bound());
        link = std::make_unique<CQuorelMFC>(LoopbackConfig());
        // Commands are addressed to DeviceIP, so it points at the peer.
        link->GetQrCCPtr()->DeviceIP = Addr("127.0.0.5");
        ASSERT_TRUE(link->CreateUDP_TxSocket());
    }

    UdpPeer peer{"127.0.0.5", kQrCommandPort};
    std::unique_ptr<CQuorelMFC> link;
};

}  // namespace

// Only payloads of 1 to 1023 bytes reach the wire: length 0, length 1024 and a null data pointer
// each send the 20-byte header alone.
TEST_F(CommandPathTest, DatagramsOnTheWireCarryOnlyPayloadsOf1To1023Bytes) {
    std::vector<std::uint8_t> data(1024);
    std::iota(data.begin(), data.end(), 0);
    // QrAddCmd refuses most commands unless the link is connected.
    link->GetQrCCPtr()->LinkState = LINK_CONNECTED;
    struct Case {
        std::size_t length;
        const void* data;
        std::size_t onWire;
    } cases[] = {{0, data.data(), 20}, {1, data.data(), 21}, {1023, data.data(), 1043},
                 {1024, data.data(), 20}, {16, nullptr, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        ASSERT_EQ(link->QrAddCmd(CMD_RECORD_FREQ, RW_REQUEST, c.length, c.data, 0), kQrDone);
        auto d = peer.Receive();
        ASSERT_TRUE(d);
        ASSERT_EQ(d->bytes.size(), c.onWire);
        // Bytes 12 and 13 hold the payload length little-endian, e.g. 1023 gives 0xFF then 0x03;
        // the other bytes are compared as they stand.
        const std::uint8_t header[16] = {0xB8, 0x51, 0x7B, 0x05, 31, 0, 0, 0, 1, 0, 0, 0,
                                         static_cast<std::uint8_t>((c.onWire - 20) & 0xFF),
                                         static_cast<std::uint8_t>((c.onWire - 20) >> 8), 0, 0};
        EXPECT_TRUE(std::equal(header, header + 16, d->bytes.begin()));
        EXPECT_EQ(d->bytes[16] | d->bytes[17] | d->bytes[18] | d->bytes[19], 0);  // source is 0
        // For header-only cases this range is empty, so it holds trivially.
        EXPECT_TRUE(std::equal(d->bytes.begin() + 20, d->bytes.end(), data.begin()));
    }
}

// CMD_CONNECT passes in every state, CMD_STATUS only when connected; 131 is the last id the table
// takes, and 132 or above is refused.
TEST_F(CommandPathTest, AddCmdIsGatedByLinkStateAndTheReplyTable) {
    struct Case {
        std::int32_t state;
        std::uint32_t cmd;
        unsigned result;
    } cases[] = {
        {LINK_OFF, CMD_CONNECT, kQrDone},          {LINK_OFF, CMD_STATUS, kQrRefused},
        {LINK_CONNECTING, CMD_CONNECT, kQrDone},   {LINK_CONNECTING, CMD_STATUS, kQrRefused},
        {LINK_CONNECTED, CMD_CONNECT, kQrDone},    {LINK_CONNECTED, CMD_STATUS, kQrDone},
        {LINK_LOST, CMD_CONNECT, kQrDone},         {LINK_LOST, CMD_STATUS, kQrRefused},
        {LINK_CONNECTED, 131, kQrDone},            {LINK_CONNECTED, 132, kQrRefused},
        {LINK_CONNECTED, 0xFFFFFFFF, kQrRefused},
    };
    const WndHandle wnd = 4242;  // any id: the table only stores it
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "state " << c.state << " cmd " << c.cmd);
        _QrCtrlCtx_t* cc = link->GetQrCCPtr();
        cc->LinkState = c.state;
        // The slot is pre-filled with 7 so a refused command shows it untouched.
        if (c.cmd < 132) cc->CmdWnd[c.cmd] = 7;
        EXPECT_EQ(link->QrAddCmd(c.cmd, RW_REQUEST, 0, nullptr, wnd), c.result);
        // A shorter wait where no datagram is expected keeps the refused cases quick.
        auto d = peer.Receive(c.result == kQrDone ? 500ms : 50ms);
        EXPECT_EQ(d.has_value(), c.result == kQrDone);
        if (c.cmd < 132) {
            EXPECT_EQ(cc->CmdWnd[c.cmd].load(), c.result == kQrDone ? wnd : 7u);
        }
    }
    // A null window is stored as well: it clears the slot.
    link->GetQrCCPtr()->LinkState = LINK_CONNECTED;
    EXPECT_EQ(link->QrAddCmd(CMD_STATUS, RW_REQUEST, 0, nullptr, qrplat::kNullWnd), kQrDone);
    EXPECT_EQ(link->GetQrCCPtr()->CmdWnd[CMD_STATUS].load(), qrplat::kNullWnd);
    // Stores the handle without sending anything; an id outside the table is refused.
    EXPECT_EQ(link->QrSetWindowHandleFromCmd(CMD_RECORD_NAME, 9), kQrDone);
    EXPECT_EQ(link->GetQrCCPtr()->CmdWnd[CMD_RECORD_NAME].load(), 9u);
    EXPECT_EQ(link->QrSetWindowHandleFromCmd(200, 9), kQrRefused);
}

TEST_F(CommandPathTest, FailedSendsAreReportedAndOversizedPacketsRefused) {
    _QrPacket_t packet;
    packet.CmdId = CMD_STATUS;
    packet.Length = 1025;
    // 1025 exceeds the payload limit, so the packet is refused before any send.
    EXPECT_EQ(link->QrSendto(packet), kQrRefused);
    packet.Length = 4;
    EXPECT_EQ(link->QrSendto(packet), kQrDone);
    auto d = peer.Receive();
    ASSERT_TRUE(d);
    // The 20-byte header plus the 4-byte payload.
    EXPECT_EQ(d->bytes.size(), 24u);

    // Without a command socket nothing can go out, and the caller is told.
    link->CloseUDP_TxSocket();
    // With no command socket SendCmdData reports kQrSendFailed, and QrAddCmd passes the same
    // result on once the link state lets the command through.
    EXPECT_EQ(link->SendCmdData(CMD_DISCONNECT, RW_REQUEST, 0, nullptr), kQrSendFailed);
    link->GetQrCCPtr()->LinkState = LINK_CONNECTED;
    EXPECT_EQ(link->QrAddCmd(CMD_STATUS, RW_REQUEST, 0, nullptr, 0), kQrSendFailed);
}
