#pragma once

// A copy of a record field. The records' doubles are only 4-byte aligned, so gtest's
// comparisons, which take references, must not bind to them directly.
template <typename T>
T Field(T value) {
    return value;
}
