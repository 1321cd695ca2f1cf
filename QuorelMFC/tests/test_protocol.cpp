/*
 * Tests the wire format: packet encoding and decoding into the fixed-size _QrPacket_t, and the
 * choice of a command id by product generation. It also covers the DeviceStatus_t byte image with
 * its fixed offsets, and the UTF-16LE and Latin-1 text conversions. Most tests run a table of Case
 * rows, with SCOPED_TRACE naming the failing row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "QuorelMFC/DeviceStatus.h"
#include "QuorelMFC/QrProtocol.h"
#include "QuorelMFC/QrText.h"

using namespace qr;

namespace {

// Byte i is i*7+3 modulo 256, so a payload copied from a wrong offset, or cut short, fails the
// std::equal checks.
std::vector<std::uint8_t> Pattern(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

}  // namespace

TEST(QrPacket, EncodesTheHeaderAndOnlyAPayloadOf1To1023Bytes) {
    const auto data = Pattern(1024);
    struct Case {
        std::size_t length;
        bool withData;
        std::size_t expectedPayload;
    } cases[] = {{0, true, 0}, {1, true, 1}, {1023, true, 1023}, {1024, true, 0}, {5, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::array<std::uint8_t, kQrPacketSize> out{};
        // A length of 0 or 1024, or a null data pointer, yields a bare 20-byte header whose length
        // field is 0. Otherwise the payload follows the header and the size grows by it.
        const std::size_t size = QrEncodePacket(0x2A, 0x01020304, c.length, c.withData ? data.data() : nullptr, out);
        ASSERT_EQ(size, 20 + c.expectedPayload);
        // The command id at bytes 4..7 and the sub id at 8..11 are little-endian, so 0x01020304
        // appears as 04 03 02 01. They are followed by a 16-bit payload length.
        const std::uint8_t header[20] = {0xB8, 0x51, 0x7B, 0x05, 0x2A, 0, 0, 0, 0x04, 0x03, 0x02, 0x01,
                                         static_cast<std::uint8_t>(c.expectedPayload & 0xFF),
                                         static_cast<std::uint8_t>(c.expectedPayload >> 8), 0, 0, 0, 0, 0, 0};
        EXPECT_TRUE(std::equal(header, header + 20, out.begin()));
        EXPECT_TRUE(std::equal(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(c.expectedPayload),
                               out.begin() + 20));
    }
}

TEST(QrPacket, DecodingIsBoundedByWhatArrived) {
    struct Case {
        std::size_t datagram;  // bytes that arrived
        std::uint32_t lengthField;
        bool accepted;
        std::uint32_t expectedLength;
    } cases[] = {
        {19, 0, false, 0},        // shorter than a header
        {20, 0, true, 0},
        {20, 1000, true, 0},      // claims a payload that never came
        {120, 1000, true, 100},
        {1044, 1024, true, 1024},
        {1044, 5000, true, 1024},
        {2047, 1024, true, 1024},  // a longer datagram keeps one slot's worth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.datagram);
        auto bytes = Pattern(c.datagram);
        // The 19-byte row also gets the magic and a length, so it is rejected only for its size.
        if (bytes.size() >= 16) {
            const std::uint8_t magic[4] = {0xB8, 0x51, 0x7B, 0x05};
            std::copy(magic, magic + 4, bytes.begin());
            for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<std::uint8_t>(c.lengthField >> (8 * i));
        }
        _QrPacket_t p;
        ASSERT_EQ(QrDecodePacket(bytes, p), c.accepted);
        if (!c.accepted) continue;
        // The kept length is the smallest of the length field, the bytes after the header and
        // 1024. For example, 120 bytes with a field of 1000 keep 100.
        EXPECT_EQ(p.Length, c.expectedLength);
        const std::size_t arrived = std::min<std::size_t>(c.datagram - 20, 1024);
        EXPECT_TRUE(std::equal(bytes.begin() + 20, bytes.begin() + 20 + static_cast<std::ptrdiff_t>(arrived),
                               p.Payload.begin()));
        EXPECT_TRUE(std::all_of(p.Payload.begin() + static_cast<std::ptrdiff_t>(arrived), p.Payload.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
    std::vector<std::uint8_t> badMagic(40, 0);
    _QrPacket_t p;
    EXPECT_FALSE(QrDecodePacket(badMagic, p));
}

TEST(QrPacket, CommandIdByGeneration) {
    struct Case {
        std::uint32_t catalog;
        std::uint32_t expected;
    } cases[] = {{0, CMD_PLAY_FREQ}, {1, CMD_PLAY_FREQ}, {2, CMD2_PLAY_FREQ}, {37, CMD2_PLAY_FREQ}};
    // Catalogs 0 and 1 take the first-generation id, and 2 and above take the second.
    for (const Case& c : cases) EXPECT_EQ(QrCmdForGeneration(c.catalog, CMD_PLAY_FREQ, CMD2_PLAY_FREQ), c.expected);
    EXPECT_EQ(QrCmd2Family(CMD2_FREQ, 0), 71u);
    EXPECT_EQ(QrCmd2Family(CMD2_RANGE, 3), 78u);
    EXPECT_EQ(QrCmd2Family(CMD2_IQ_RATE, 2), 81u);
    EXPECT_EQ(QrCmd2Family(CMD2_IQ_RATE, 9), 82u);  // never leaves its family
}

TEST(DeviceStatus, BytesSitAtTheirOffsetsAndRoundTrip) {
    DeviceStatus_t s = DeviceStatusDefaults();
    s.RecordRange = -123;
    s.ProductCatalog = 9;
    s.SourceIP = 0x0200007F;  // 127.0.0.2 as it sits in memory
    s.RecordCalDBm = 1.5f;
    std::memcpy(s.DeviceName, "SIM-A", 5);
    const DeviceStatusBytes b = DeviceStatusToBytes(s);
    // The default RecordFreq sits in bytes 0..3 (the overlay test below sets it through byte 0),
    // and RecordRange sits as an int16 at 4..5.
    EXPECT_EQ(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24, 474'000'000);
    EXPECT_EQ(static_cast<std::int16_t>(b[4] | b[5] << 8), -123);
    EXPECT_EQ(b[168], 9);
    // SourceIP's bytes are stored in memory order, so its low byte 0x7F lands at offset 100 and
    // 0x02 at 103.
    EXPECT_EQ(b[100], 127);
    EXPECT_EQ(b[103], 2);
    EXPECT_EQ(b[112], 'S');
    EXPECT_EQ(b[204] | b[205] << 8, 0x4000);
    double hd = 0;
    std::memcpy(&hd, &b[208], 8);
    EXPECT_DOUBLE_EQ(hd, 46511.7188);

    // Converting the parsed struct back must reproduce every byte, not only the fields set here.
    const DeviceStatusBytes again = DeviceStatusToBytes(DeviceStatusFromBytes(b));
    EXPECT_EQ(again, b);
}

TEST(DeviceStatus, OverlayKeepsTheRestAndNameStaysInItsField) {
    DeviceStatus_t s = DeviceStatusDefaults();
    std::vector<std::uint8_t> shortReply(8, 0);
    shortReply[0] = 1;  // RecordFreq = 1
    // Only the 8 reply bytes are copied over the struct; fields past them keep their values.
    DeviceStatusOverlay(s, shortReply);
    EXPECT_EQ(s.RecordFreq, 1u);
    EXPECT_EQ(s.IQRate, 60'000'000u);  // beyond the reply: unchanged

    std::memset(s.DeviceName, 'X', sizeof s.DeviceName);  // no terminator at all
    // Without a terminator the name is cut at the field's 10 bytes instead of reading on into the
    // next field.
    EXPECT_EQ(DeviceStatusName(s), std::string(10, 'X'));
}

TEST(QrText, Utf16StopsAtTheTerminatorOrTheEnd) {
    const auto bytes = QrUtf8ToUtf16Le("Rec\xC3\xA9 1", true);
    // Six UTF-16 units (é is one) plus the two-byte terminator make 14 bytes.
    EXPECT_EQ(bytes.size(), 14u);
    EXPECT_EQ(QrUtf16LeToUtf8(bytes), "Rec\xC3\xA9 1");
    // Without a terminator the decode ends with the bytes given, an odd byte ignored.
    EXPECT_EQ(QrUtf16LeToUtf8({bytes.data(), 7}), "Rec");
    const std::uint8_t lone[] = {0x00, 0xD8, 'A', 0};
    // An unpaired high surrogate becomes U+FFFD (EF BF BD), and decoding goes on with the next
    // unit.
    EXPECT_EQ(QrUtf16LeToUtf8(lone), "\xEF\xBF\xBD" "A");
    EXPECT_EQ(QrLatin1ToUtf8("\xE9"), "\xC3\xA9");
}
