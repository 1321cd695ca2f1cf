// Little-endian field access for records that travel on the wire or sit in files.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace qr {

// Reads and writes 16-, 32- and 64-bit integers, floats and doubles as little-endian bytes at a
// raw pointer, one byte at a time. Results are the same on any host byte order and need no
// alignment. Floats and doubles pass their bit patterns through std::bit_cast to the integer
// routines of the same width. The caller must supply enough bytes at the pointer, since nothing is
// checked.
inline void PutLE16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutLE32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void PutLE64(std::uint8_t* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint16_t GetLE16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t GetLE32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    // Walks from the highest byte down, shifting what came before up by 8 bits each step: bytes 78
    // 56 34 12 give 0x12345678.
    for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
inline std::uint64_t GetLE64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
inline void PutLEFloat(std::uint8_t* p, float v) { PutLE32(p, std::bit_cast<std::uint32_t>(v)); }
inline float GetLEFloat(const std::uint8_t* p) { return std::bit_cast<float>(GetLE32(p)); }
inline void PutLEDouble(std::uint8_t* p, double v) { PutLE64(p, std::bit_cast<std::uint64_t>(v)); }
inline double GetLEDouble(const std::uint8_t* p) { return std::bit_cast<double>(GetLE64(p)); }

}  // namespace qr
