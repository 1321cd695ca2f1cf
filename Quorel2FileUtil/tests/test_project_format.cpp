// The pair's arithmetic, numbers, names and header writer.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "Quorel2FileUtil/QrProjectFormat.h"

using namespace qr;

// Each case expects the whole seconds in `bytes / (4 * rate)`, rounded down. For example,
// 2147483648 / (4 * 30000000) = 17.89 gives 17, and a rate of 0 gives 0 rather than a division.
TEST(ProjectFormat, SecondsAndByteRanges) {
    struct Case {
        std::uint64_t bytes;
        std::uint32_t rate;
        std::uint64_t seconds;
    } cases[] = {
        {4ull * 1250000 * 10 + 3, 1250000, 10},  // trailing bytes belong to no second
        {2147483648ull, 30000000, 17},
        {2000000000ull, 20000000, 25},
        {0, 30000000, 0},
        {1000, 0, 0},
        {4ull * 70000000 * 3600, 70000000, 3600},  // an hour at the highest rate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QrTotalSeconds(c.bytes, c.rate), c.seconds) << c.bytes << " @ " << c.rate;
    }
    // The range covers seconds 10 up to but not including 20. Start is 4 * 30000000 * 10 =
    // 1200000000 and count is 4 * 30000000 * (20 - 10), which is the same number.
    const QrByteRange r1 = QrSecondRangeBytes(30000000, 10, 20);
    EXPECT_EQ(r1.start, 1200000000u);
    EXPECT_EQ(r1.count, 1200000000u);
    // Beyond 32 bits, signed and unsigned.
    const QrByteRange r2 = QrSecondRangeBytes(30000000, 30, 40);
    // 4 * 30000000 * 30 = 3600000000 still fits an unsigned 32-bit value but not a signed one.
    EXPECT_EQ(r2.start, 3600000000u);
    // 4 * 70000000 * 86000 is about 2.4e10, past any 32-bit type, so start and count must be
    // carried in 64 bits.
    const QrByteRange r3 = QrSecondRangeBytes(70000000, 86000, 86400);
    EXPECT_EQ(r3.start, 4ull * 70000000 * 86000);
    EXPECT_EQ(r3.count, 4ull * 70000000 * 400);
}

// The cases fix the parse rules. Leading whitespace is skipped and one sign is allowed, but only
// directly before a digit, so "- 1" gives 0. Digits stop at the first non-digit, no digits gives
// 0, and values beyond int64 clamp to its limits instead of wrapping.
TEST(ProjectFormat, DecimalParsingLikeAtoiWithoutWrapping) {
    struct Case {
        const char* text;
        std::int64_t value;
    } cases[] = {
        {"30000000", 30000000}, {"  -5", -5}, {"+7", 7}, {"12abc", 12}, {"abc", 0}, {"", 0},
        {"1\r", 1}, {"4304967296", 4304967296}, {"99999999999999999999999", std::numeric_limits<std::int64_t>::max()},
        {"-99999999999999999999999", std::numeric_limits<std::int64_t>::min()}, {"\t42", 42}, {"- 1", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(QrParseDecimal(c.text), c.value) << '"' << c.text << '"';
    // Formatting must keep the sign and every digit of a value past 32 bits.
    EXPECT_EQ(QrFormatDecimal(-1234567890123), "-1234567890123");
}

// Every name that is not plain is also not writable. Writable is stricter: it also refuses ',',
// which would split a header field, and '<', '>' and '|'. A leading dot alone, or a 204-character
// name, is still accepted.
TEST(ProjectFormat, PlainAndWritableNames) {
    struct Case {
        std::string name;
        bool plain;
        bool writable;
    } cases[] = {
        {"rec.iqq", true, true},
        {"rec 2024-06-15 10h.iqq", true, true},
        {std::string(200, 'a') + ".iqq", true, true},
        {"../x.iqq", false, false},
        {"..", false, false},
        {".", false, false},
        {"a/b.iqq", false, false},
        {"a\\b.iqq", false, false},
        {"/etc/passwd", false, false},
        {"C:x.iqq", false, false},
        {"*", false, false},
        {"rec?.iqq", false, false},
        {"", false, false},
        {std::string("a\x01" "b.iqq"), false, false},
        {"a\tb.iqq", false, false},
        {"a,b.iqq", true, false},
        {"a<b>.iqq", true, false},
        {"a|b.iqq", true, false},
        {".hidden.iqq", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QrIsPlainFileName(c.name), c.plain) << c.name;
        EXPECT_EQ(QrIsWritableFileName(c.name), c.writable) << c.name;
    }
}

TEST(ProjectFormat, HeaderWriter) {
    // The key order is fixed. AGC prints as 1 or 0 from the flag, Tracking prints 1 in both calls,
    // and the rate prints as the full unsigned 32-bit value.
    EXPECT_EQ(QrFormatProjectHeader("test.iqq", 30000000, 2400000000u, true),
              "$Ver,1,IQ FileName,test.iqq,IQ Rate,30000000,Center,2400000000,Tracking,1,AGC,1");
    EXPECT_EQ(QrFormatProjectHeader("a.iqq", 4294967295u, 100000, false),
              "$Ver,1,IQ FileName,a.iqq,IQ Rate,4294967295,Center,100000,Tracking,1,AGC,0");
}

TEST(ProjectFormat, SplitFields) {
    // Splitting keeps empty fields, including the one after a trailing comma, and empty input
    // yields one empty field rather than none.
    EXPECT_EQ(QrSplitFields("a,,b,"), (std::vector<std::string_view>{"a", "", "b", ""}));
    EXPECT_EQ(QrSplitFields(""), (std::vector<std::string_view>{""}));
}
