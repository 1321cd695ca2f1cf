/*
 * Checks the event log file and the text written to it. This covers the exact bytes of a UTF-16LE
 * log, reopen and failure behaviour, and the time prefix. It also covers the disk-status lines,
 * the space sums, and number formatting that ignores the locale.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "QuorelMFC/QrBytes.h"
#include "event/CEventLogFile.h"
#include "event/EventLogText.h"

namespace qrrec {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// UTF-16LE of ASCII text.
std::string U16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        // A zero high byte is right only for ASCII, and every call here passes ASCII.
        out += c;
        out += '\0';
    }
    return out;
}

class EventLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each process gets its own folder, and TearDown removes it with all its files.
        dir = fs::temp_directory_path() / ("evtlog_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(EventLogTest, GoldenBytesAndReopenEmpties) {
    const fs::path path = dir / "EventLog.log";
    CEventLogFile log;
    ASSERT_TRUE(log.Open(path.string()));
    ASSERT_TRUE(log.WriteLine("\r\n"));
    ASSERT_TRUE(log.WriteLine("[2026-12-12 09:05:07]Start"));
    ASSERT_TRUE(log.WriteLine("\u00e9"));
    log.Close();
    // The expected bytes are the FF FE mark, then each line with CRLF added. A "\r\n" line alone
    // becomes two CRLFs, and "é" becomes the single unit E9 00.
    const std::string want = std::string("\xFF\xFE", 2) + U16("\r\n\r\n") + U16("[2026-12-12 09:05:07]Start\r\n") +
                             std::string("\xE9\0\r\0\n\0", 6);
    EXPECT_EQ(ReadAll(path), want);

    // The next recording's log starts empty.
    ASSERT_TRUE(log.Open(path.string()));
    ASSERT_TRUE(log.WriteLine("x"));
    log.Close();
    EXPECT_EQ(ReadAll(path), std::string("\xFF\xFE", 2) + U16("x\r\n"));
}

TEST_F(EventLogTest, FailuresAreReported) {
    CEventLogFile log;
    // A missing parent folder makes Open fail, and WriteLine on a closed log returns false.
    EXPECT_FALSE(log.Open((dir / "missing" / "EventLog.log").string()));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_FALSE(log.WriteLine("x"));
    // A full device: the write fails and file logging ends.
    if (fs::exists("/dev/full")) {
        ASSERT_TRUE(!log.Open("/dev/full"));  // even the mark cannot be written
        EXPECT_FALSE(log.IsOpen());
    }
}

TEST(EventLogText, PrefixWithFixedTime) {
    std::tm t{};
    // tm_year counts from 1900 and tm_mon from 0, so these values give 2026-01-02.
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 3;
    t.tm_min = 4;
    t.tm_sec = 5;
    EXPECT_EQ(EventLogPrefix(t), "[2026-01-02 03:04:05]");
}

TEST(EventLogText, DiskStatusBlockVerbatim) {
    std::array<std::uint8_t, qr::kEvtStatusSize> b{};
    const std::uint64_t v64[7] = {1000, 600, 400, 100, 200, 300, 500};
    // The block holds seven 64-bit values, then three 32-bit counts at offsets 56, 60 and 64. The
    // lines list available values after used ones and are compared exactly.
    for (int i = 0; i < 7; ++i) qr::PutLE64(b.data() + 8 * i, v64[i]);
    qr::PutLE32(b.data() + 56, 7);
    qr::PutLE32(b.data() + 60, 8);
    qr::PutLE32(b.data() + 64, 9);
    const EvtStatus_t s = ReadEvtStatus(b);
    const std::vector<std::string> want = {
        "\r\n", "Total:1000", "Free:600", "Used:400", "\r\n", "RecordForever Used:100",
        "RecordForever Available:300", "RecordForever iqq:7 Files", "\r\n", "RecordEvent Used:200",
        "RecordEvent Available:500", "FrecordEvent iqq:8 Files", "FrecordEvent qev:9 Files", "\r\n"};
    EXPECT_EQ(DiskStatusLines(s), want);
}

TEST(EventLogText, RequiredBytesRoomAndShortfall) {
    // 2 min per file, 5 files, 60 MHz: beyond 32 bits.
    const std::uint64_t required = EventRequiredBytes(120, 60'000'000, 5);
    // 120 × 60,000,000 × 5 is 36,000,000,000; the expected value is four times that, which is past
    // 2^32.
    EXPECT_EQ(required, 144'000'000'000ull);
    EvtStatus_t s;
    s.eventAvailable = required;
    // Room needs available >= required: an equal amount passes, one byte less fails.
    EXPECT_TRUE(EventHasRoom(required, s));
    s.eventAvailable = required - 1;
    EXPECT_FALSE(EventHasRoom(required, s));
    // Shortfall as the receiver's tools count it: 2 x required - (free + used areas),
    // the sum reduced by 2^31 once it is above it; never below 0.
    s.free = 1000;
    s.foreverUsed = 20;
    s.eventUsed = 30;
    // 2 × 1000 − (1000 + 20 + 30) = 950.
    EXPECT_EQ(EventShortfallBytes(1000, s), 950u);
    s.free = (1ull << 31) + 100;
    s.foreverUsed = s.eventUsed = 0;
    // The sum 2^31 + 100 is above 2^31, so it drops to 100, and 2000 − 100 = 1900.
    EXPECT_EQ(EventShortfallBytes(1000, s), 1900u);
    s.free = 5000;
    // 2000 − 5000 is below zero, so the result is 0.
    EXPECT_EQ(EventShortfallBytes(1000, s), 0u);
}

TEST(EventLogText, NumbersWithoutLocale) {
    EXPECT_EQ(FormatOneDecimal(-30.54), "-30.5");
    EXPECT_EQ(FormatOneDecimal(0), "0.0");
    EXPECT_EQ(PowerEventReason(-30.5, -60, -20), "event_is_power:-30.5(-60.0~-20.0)");
    // Leading blanks and trailing text are skipped, text with no number gives 0, and a plus sign
    // is read.
    EXPECT_DOUBLE_EQ(ParseDecimal(" -12.25dBm"), -12.25);
    EXPECT_DOUBLE_EQ(ParseDecimal("abc"), 0);
    EXPECT_DOUBLE_EQ(ParseDecimal("+3"), 3);
}

}  // namespace
}  // namespace qrrec
