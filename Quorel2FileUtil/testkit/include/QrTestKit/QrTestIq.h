// Test support: IQ files whose bytes reveal any slicing error, and sparse files for
// the size rules.
//
// Pattern: sample k of the file (4 bytes, I then Q, little-endian) holds
// Q = k & 0xFFFF and I = (k >> 16) ^ 0xA5A5, so every sample of a 16 GiB file is
// distinct and a copy taken from the wrong offset, even by one byte, shows at once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace qrtest {

struct QrIqSample {
    std::int16_t i;
    std::int16_t q;
};

QrIqSample QrPatternSample(std::uint64_t k);
// The byte at `offset` of a pattern file.
std::uint8_t QrPatternByte(std::uint64_t offset);

// A pattern file of `bytes` bytes (any count, a partial last sample included).
void QrWriteIqPattern(const std::filesystem::path& path, std::uint64_t bytes);
// Whole seconds of pattern at `rate`.
void QrWriteIqPatternSeconds(const std::filesystem::path& path, std::uint32_t rate, std::uint32_t seconds);
// -1 when the file holds exactly `expectedBytes` of the pattern starting at pattern
// byte `firstPatternByte`; else the file offset of the first difference (or the
// shorter length).
std::int64_t QrFindPatternMismatch(const std::filesystem::path& path, std::uint64_t firstPatternByte,
                                   std::uint64_t expectedBytes);
// A file of `bytes` bytes that takes no disk space.
void QrWriteSparse(const std::filesystem::path& path, std::uint64_t bytes);

}  // namespace qrtest
