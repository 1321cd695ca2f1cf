#pragma once

#include <cstdint>
#include <vector>

namespace dravin {

// The points of one layer, copied out of the caller's buffer (callers reuse theirs).
// Values are kept as float: enough for levels and 16-bit samples, and half the memory
// traffic when a large trace is drawn several times a second.
class GraphLayer {
public:
    // How the caller's bytes are laid out.
    enum class PointKind {
        Value,      // one number per point: int16, float or double by its size
        LevelTime,  // {float level, int32 ms}
        XYTime,     // {float x, float y, int32 ms}
    };

    // The most points one layer holds; a live layer that grows past it drops its oldest.
    static constexpr int kMaxPoints = 1 << 21;

    // Copies `count` points of `valueSize` bytes each; replaces or appends. Returns the
    // number of points dropped at the front to stay within kMaxPoints, or -1 when the
    // size does not fit the kind (nothing changes then).
    int Store(const void* data, int count, int valueSize, bool append, PointKind kind);
    void Clear();

    int Size() const { return static_cast<int>(y_.size()); }
    bool Empty() const { return y_.empty(); }
    bool HasX() const { return !x_.empty(); }
    bool HasTime() const { return !t_.empty(); }
    const std::vector<float>& X() const { return x_; }
    const std::vector<float>& Y() const { return y_; }
    const std::vector<int32_t>& T() const { return t_; }

    // Index of the last point whose time is at most ms, provided ms lies within the
    // layer's time span; -1 otherwise.
    int IndexAtTime(int32_t ms) const;

    bool exists = false;
    uint32_t argb = 0;

private:
    std::vector<float> x_;
    std::vector<float> y_;
    std::vector<int32_t> t_;
};

}  // namespace dravin
