// The project file's text: encodings, line ends, damaged input, and the writer's bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Quorel2FileUtil/CQrTextReader.h"
#include "Quorel2FileUtil/CQrTextWriter.h"
#include "Quorel2FileUtil/QrTextCodec.h"
#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestProject.h"

using namespace qr;
using namespace qrtest;

namespace {

// Lines that exercise the codecs: multi-byte UTF-8 up to four bytes long, an empty line, a lone CR
// in mid-line, and a line with empty fields between commas.
const std::vector<std::string> kLines = {
    "$Ver,1,IQ FileName,t\xC3\xBCr\xE2\x82\xAC.iqq,IQ Rate,30000000,Center,2400000000,Tracking,1,AGC,1",
    "$GAIN,12.5,POWER,-45.67,KEY,0,TIME,1",
    "",
    "clef \xF0\x9D\x84\x9E and a lone \r inside",
    "$GPRMC,100503.000,A,3730.0000,N,12700.0000,E,19.5032,84.4,150624,,,A",
};

// Drops empty lines, so the tracer comparison holds whether or not the tracer keeps blank lines.
std::vector<std::string> WithoutBlank(std::vector<std::string> lines) {
    std::erase_if(lines, [](const std::string& s) { return s.empty(); });
    return lines;
}

// One encoding and the dialects the first test expects to read it; a false flag only skips that
// dialect's check.
struct EncodingCase {
    QrTestEncoding encoding;
    bool utilityReads;  // the utility reads UTF-16LE without a mark, and UTF-8 with one
    bool tracerReads;   // the tracer chooses by the mark and reads 8-bit text without one
};

}  // namespace

// Every encoding a reader accepts, with every line end, gives the same lines.
TEST(TextCodec, EncodingsAndLineEndsReadAlike) {
    const EncodingCase encodings[] = {
        {QrTestEncoding::Utf16LeBom, true, true}, {QrTestEncoding::Utf16LeNoBom, true, false},
        {QrTestEncoding::Utf8Bom, true, true},    {QrTestEncoding::Utf16BeBom, false, true},
        {QrTestEncoding::Ansi, false, true},
    };
    // Each of the three line ends must give the same decoded lines.
    const QrTestLineEnd ends[] = {QrTestLineEnd::CrLf, QrTestLineEnd::Lf, QrTestLineEnd::CrCrLf};
    // A lone CR inside a line ends it for the tracer, not for the utility.
    std::vector<std::string> tracerExpected;
    // Splits each line at its first CR, which is enough because no line in kLines holds two; the
    // fourth line becomes the text before the CR and " inside".
    for (const std::string& line : kLines) {
        const std::size_t cr = line.find('\r');
        if (cr == std::string::npos) {
            tracerExpected.push_back(line);
        } else {
            tracerExpected.push_back(line.substr(0, cr));
            tracerExpected.push_back(line.substr(cr + 1));
        }
    }
    for (const auto& enc : encodings) {
        for (QrTestLineEnd end : ends) {
            // With and without a line end after the last line; either way the last line must come
            // back, and a final line end must not add an empty one.
            for (bool finalEnd : {true, false}) {
                SCOPED_TRACE(testing::Message() << "encoding " << static_cast<int>(enc.encoding) << " end "
                                                << static_cast<int>(end) << " final " << finalEnd);
                const std::string bytes = QrEncodeTestText(kLines, enc.encoding, end, finalEnd);
                if (enc.utilityReads) {
                    // The utility must return kLines exactly: the blank line stays, and the lone
                    // CR stays inside its line.
                    EXPECT_EQ(CQrTextReader::DecodeLines(bytes, QrTextDialect::Utility), kLines);
                }
                if (enc.tracerReads) {
                    EXPECT_EQ(WithoutBlank(CQrTextReader::DecodeLines(bytes, QrTextDialect::Tracer)),
                              WithoutBlank(tracerExpected));
                }
            }
        }
    }
}

// Reading from a file in chunks: lines, CR LF pairs, surrogate pairs and single bytes
// of a UTF-16 unit that straddle chunk boundaries come out whole.
TEST(TextCodec, ChunkBoundariesInAFile) {
    QrTestDir dir;
    std::vector<std::string> lines;
    // Line lengths grow by i % 97 extra letters, so line ends and multi-byte characters land at
    // many different offsets within the reader's chunks.
    for (int i = 0; i < 3000; ++i) {
        // The four-byte UTF-8 character becomes a surrogate pair in UTF-16, so pairs and their
        // single bytes also cross chunk boundaries.
        std::string line = "$GAIN," + std::to_string(i) + ",\xF0\x9D\x84\x9E";
        line.append(static_cast<std::size_t>(i % 97), static_cast<char>('a' + i % 26));
        lines.push_back(line);
    }
    for (QrTestEncoding enc : {QrTestEncoding::Utf16LeBom, QrTestEncoding::Utf16BeBom, QrTestEncoding::Utf8Bom}) {
        const auto path = dir / "chunks.qpj";
        QrWriteFileBytes(path, QrEncodeTestText(lines, enc, QrTestLineEnd::CrLf));
        for (QrTextDialect dialect : {QrTextDialect::Utility, QrTextDialect::Tracer}) {
            // The utility reads no UTF-16BE, so that pair is not tried.
            if (enc == QrTestEncoding::Utf16BeBom && dialect == QrTextDialect::Utility) continue;
            CQrTextReader reader;
            ASSERT_TRUE(reader.Open(path, dialect));
            std::vector<std::string> got;
            std::string line;
            CQrTextReader::Status st;
            while ((st = reader.ReadLine(line)) == CQrTextReader::Status::Line) got.push_back(line);
            EXPECT_EQ(st, CQrTextReader::Status::End);
            EXPECT_EQ(got, lines) << "encoding " << static_cast<int>(enc);
        }
    }
}

// Each bad unit of damaged UTF-16 becomes the replacement character's UTF-8 bytes, and the good
// characters around it are kept.
TEST(TextCodec, DamagedUtf16DoesNotCrash) {
    const std::string replacement = "\xEF\xBF\xBD";
    // The byte strings take an explicit length because they hold zero bytes, where a plain literal
    // would stop.
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        // an odd trailing byte
        {std::string("\xFF\xFE" "A\0B\0", 6) + "C", {"AB" + replacement}},
        // a high surrogate followed by a plain character, and a lone low surrogate
        {std::string("\xFF\xFE" "\x3D\xD8" "A\0" "\x00\xDC" "\n\0", 10), {replacement + "A" + replacement}},
        // a high surrogate at the very end
        {std::string("\xFF\xFE" "x\0" "\x3D\xD8", 6), {"x" + replacement}},
        // a mark only
        {std::string("\xFF\xFE", 2), {}},
        {std::string(), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CQrTextReader::DecodeLines(c.bytes, QrTextDialect::Utility), c.lines);
    }
}

// In the tracer's 8-bit reading each line is judged on its own: the valid UTF-8 line is kept as it
// is, while the second line is not valid UTF-8, so its byte E9 is read as Latin-1 and comes out as
// C3 A9.
TEST(TextCodec, AnsiFallsBackToLatin1PerLine) {
    const std::string bytes = "caf\xC3\xA9\r\ncaf\xE9\r\n";
    EXPECT_EQ(CQrTextReader::DecodeLines(bytes, QrTextDialect::Tracer),
              (std::vector<std::string>{"caf\xC3\xA9", "caf\xC3\xA9"}));
}

TEST(TextCodec, OverlongLineIsAnErrorNotAnAllocation) {
    std::string text(CQrTextReader::kMaxLineBytes + 10, 'x');
    CQrTextReader reader;
    reader.OpenBytes("\xEF\xBB\xBF" + text + "\n", QrTextDialect::Utility);
    std::string line;
    EXPECT_EQ(reader.ReadLine(line), CQrTextReader::Status::Error);
    EXPECT_EQ(reader.LastError(), EOVERFLOW);
}

// Open returns false and LastError carries the errno: EISDIR for a directory, ENOENT for a missing
// path.
TEST(TextCodec, ReaderRefusesADirectoryAndAMissingFile) {
    QrTestDir dir;
    CQrTextReader reader;
    EXPECT_FALSE(reader.Open(dir.Path(), QrTextDialect::Utility));
    EXPECT_EQ(reader.LastError(), EISDIR);
    EXPECT_FALSE(reader.Open(dir / "missing.qpj", QrTextDialect::Utility));
    EXPECT_EQ(reader.LastError(), ENOENT);
}

// The writer's bytes for the header example: mark FF FE, UTF-16LE, CR LF.
TEST(TextCodec, WriterGoldenBytes) {
    const std::string header = "$Ver,1,IQ FileName,test.iqq,IQ Rate,30000000,Center,2400000000,Tracking,1,AGC,1";
    // Each ASCII byte followed by a zero byte is its UTF-16LE form; the FF FE mark comes first and
    // CR LF ends the line.
    std::string expected("\xFF\xFE", 2);
    for (char c : header + "\r\n") {
        expected.push_back(c);
        expected.push_back('\0');
    }
    EXPECT_EQ(CQrTextWriter::Encode({header}), expected);

    QrTestDir dir;
    const auto path = dir / "w.qpj";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // The same bytes through the streaming writer: mark, then line, then Flush, before the file is
    // read back.
    CQrTextWriter writer(fd);
    EXPECT_TRUE(writer.WriteBom());
    EXPECT_TRUE(writer.WriteLine(header));
    EXPECT_TRUE(writer.Flush());
    ::close(fd);
    EXPECT_EQ(QrReadFileBytes(path), expected);
}

TEST(TextCodec, WriterReportsAFailedWrite) {
    QrTestDir dir;
    const auto path = dir / "ro.qpj";
    QrWriteFileBytes(path, "");
    // A read-only descriptor makes every write fail with EBADF.
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    CQrTextWriter writer(fd);
    // These results are not checked; the failure only has to show by Flush.
    writer.WriteBom();
    writer.WriteLine("text");
    EXPECT_FALSE(writer.Flush());
    EXPECT_EQ(writer.LastError(), EBADF);
    // After a failed flush the writer refuses further lines.
    EXPECT_FALSE(writer.WriteLine("more"));
    ::close(fd);
}

TEST(TextCodec, Utf16RoundTrip) {
    const std::string text = "A\xC3\xBC\xE2\x82\xAC\xF0\x9D\x84\x9E";
    EXPECT_EQ(QrUtf16ToUtf8(QrUtf8ToUtf16(text)), text);
    // One-, two-, three- and four-byte UTF-8 characters; only the last needs a surrogate pair, so
    // 1 + 1 + 1 + 2 = 5 UTF-16 units.
    EXPECT_EQ(QrUtf8ToUtf16(text).size(), 5u);
    // A byte that starts no valid UTF-8 sequence becomes the replacement character, and its
    // neighbours are kept.
    EXPECT_EQ(QrSanitizeUtf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
}
