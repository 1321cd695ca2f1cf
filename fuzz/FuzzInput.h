// Takes a fuzz input apart: small numbers from its front, and the rest as length-
// prefixed pieces (a 16-bit little-endian length, then that many bytes, cut short at
// the end of the input).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : rest_(data, size) {}

    std::uint8_t Byte() {
        if (rest_.empty()) return 0;
        const std::uint8_t b = rest_[0];
        rest_ = rest_.subspan(1);
        return b;
    }
    std::uint32_t U32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(Byte()) << (8 * i);
        return v;
    }
    bool Empty() const { return rest_.empty(); }
    std::span<const std::uint8_t> Rest() const { return rest_; }
    std::span<const std::uint8_t> Piece() {
        std::size_t n = Byte();
        n |= static_cast<std::size_t>(Byte()) << 8;
        n = std::min(n, rest_.size());
        const auto piece = rest_.first(n);
        rest_ = rest_.subspan(n);
        return piece;
    }

private:
    std::span<const std::uint8_t> rest_;
};
