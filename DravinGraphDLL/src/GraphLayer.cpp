/*
 * Converts the caller's raw point bytes into float arrays according to PointKind, keeping x, y and
 * time parallel by index, so point k of each present array belongs together. Store checks the
 * layout first, copies or appends, and then trims the oldest points to stay within kMaxPoints.
 * IndexAtTime reads the time array back to find a point.
 */
#include "GraphLayer.h"

#include <algorithm>
#include <cstring>

namespace dravin {

namespace {

// A level and time point is a float plus an int32, and an x, y and time point is two floats plus
// an int32; Store rejects any other size for these kinds.
constexpr int kLevelTimeBytes = 8;
constexpr int kXYTimeBytes = 12;

template <typename T>
T ReadAt(const unsigned char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);  // the caller's buffer need not be aligned
    return v;
}

template <typename T>
void DropFront(std::vector<T>& v, std::size_t n) {
    // Clamps n to the vector's size and leaves an empty x or time array empty, so a kind without x
    // or time never grows those arrays.
    if (n == 0 || v.empty()) return;
    v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size())));
}

}  // namespace

int GraphLayer::Store(const void* data, int count, int valueSize, bool append, PointKind kind) {
    // Every check comes before Clear, so a rejected call returns -1 and leaves the stored points
    // as they were.
    if (count < 0 || count > kMaxPoints || (count > 0 && data == nullptr)) return -1;
    switch (kind) {
    case PointKind::Value:
        if (valueSize != 2 && valueSize != 4 && valueSize != 8) return -1;
        break;
    case PointKind::LevelTime:
        if (valueSize != kLevelTimeBytes) return -1;
        break;
    case PointKind::XYTime:
        if (valueSize != kXYTimeBytes) return -1;
        break;
    }
    const bool wantX = kind == PointKind::XYTime;
    const bool wantT = kind != PointKind::Value;
    // Appending points of another layout than the stored ones starts afresh.
    if (!append || (!y_.empty() && (HasX() != wantX || HasTime() != wantT))) Clear();

    // After a replace, base is 0; after an append, the new points go right after the old ones.
    const std::size_t base = y_.size();
    y_.resize(base + static_cast<std::size_t>(count));
    if (wantX) x_.resize(base + static_cast<std::size_t>(count));
    if (wantT) t_.resize(base + static_cast<std::size_t>(count));

    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; i < count; ++i) {
        const unsigned char* p = bytes + static_cast<std::size_t>(i) * static_cast<std::size_t>(valueSize);
        const std::size_t k = base + static_cast<std::size_t>(i);
        switch (kind) {
        case PointKind::Value:
            if (valueSize == 2) y_[k] = static_cast<float>(ReadAt<int16_t>(p));
            else if (valueSize == 4) y_[k] = ReadAt<float>(p);
            else y_[k] = static_cast<float>(ReadAt<double>(p));
            break;
        case PointKind::LevelTime:
            y_[k] = ReadAt<float>(p);
            t_[k] = ReadAt<int32_t>(p + sizeof(float));
            break;
        case PointKind::XYTime:
            x_[k] = ReadAt<float>(p);
            y_[k] = ReadAt<float>(p + sizeof(float));
            t_[k] = ReadAt<int32_t>(p + 2 * sizeof(float));
            break;
        }
    }

    const std::size_t size = y_.size();
    // Example: holding 2097142 points and appending 30 gives 2097172, so the 20 oldest go and
    // Store returns 20.
    if (size <= static_cast<std::size_t>(kMaxPoints)) return 0;
    const std::size_t drop = size - static_cast<std::size_t>(kMaxPoints);
    DropFront(y_, drop);
    DropFront(x_, drop);
    DropFront(t_, drop);
    return static_cast<int>(drop);
}

void GraphLayer::Clear() {
    x_.clear();
    y_.clear();
    t_.clear();
}

int GraphLayer::IndexAtTime(int32_t ms) const {
    if (t_.empty()) return -1;
    const auto [lo, hi] = std::minmax_element(t_.begin(), t_.end());
    // A time before the first or after the last stored time finds nothing, even when a restarted
    // log has points on either side of it.
    if (ms < *lo || ms > *hi) return -1;
    // Times are normally ascending, but a live log may restart: take the latest point
    // at or before ms, and among equal times the newest.
    int best = -1;
    // Example: times {100, 200, 50, 150} with ms 160 give index 3, the largest time not above 160;
    // an equal later time replaces an earlier one through the >= test.
    for (int i = 0; i < static_cast<int>(t_.size()); ++i) {
        const int32_t t = t_[static_cast<std::size_t>(i)];
        if (t <= ms && (best < 0 || t >= t_[static_cast<std::size_t>(best)])) best = i;
    }
    return best;
}

}  // namespace dravin
