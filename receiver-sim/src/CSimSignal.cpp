/*
 * Synthesises IQ samples as complex Gaussian noise plus configured tones and an optional flat
 * channel made of 64 equal tones. Build precomputes a bank of kBankFrames frames for one frame
 * size and rate from the options' seed, so the same options always give the same samples;
 * NextFrame cycles through that bank and rebuilds it only when the size or rate changes. IqPattern
 * joins the bank into one buffer for recording, and OverloadFrame makes a constant full-scale
 * frame. Each sample is 4 bytes: I, then Q, as signed 16-bit little-endian values.
 */
#include "receiversim/CSimSignal.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "QuorelMFC/QrBytes.h"

namespace qrsim {
namespace {

constexpr double kFullScale = 32767.0;
constexpr int kChannelTones = 64;  // enough lines to look flat at any RBW
constexpr std::int32_t kMaxPoints = 30720;
constexpr std::int32_t kPatternFrameSamples = 16384;

// 0 dBFS gives 32767 and -20 dBFS about 3276.7.
double Amplitude(double dbfs) { return kFullScale * std::pow(10.0, dbfs / 20.0); }

// Rounds to nearest and saturates at the 16-bit limits instead of wrapping.
std::int16_t Clip(double v) {
    return static_cast<std::int16_t>(std::clamp(std::lround(v), -32768L, 32767L));
}

}  // namespace

CSimSignal::CSimSignal(const SimOptions& options) : m_Options(options) {}

// The returned frame stays valid until the next Build; n outside 1..kMaxPoints or a non-positive
// rate yields a shared empty vector.
const std::vector<std::uint8_t>& CSimSignal::NextFrame(std::int32_t n, double rate) {
    static const std::vector<std::uint8_t> kNone;
    if (n <= 0 || n > kMaxPoints || rate <= 0) return kNone;
    // A rebuild reseeds and restarts at frame 0, so the sequence repeats the same way after every
    // change.
    if (n != m_N || rate != m_Rate) Build(n, rate);
    const auto& frame = m_Bank[m_Next];
    m_Next = (m_Next + 1) % m_Bank.size();
    return frame;
}

void CSimSignal::Build(std::int32_t n, double rate) {
    m_N = n;
    m_Rate = rate;
    m_Next = 0;
    m_Bank.assign(kBankFrames, std::vector<std::uint8_t>(4 * static_cast<std::size_t>(n)));
    std::mt19937 random(m_Options.seed);
    std::normal_distribution<double> noise(0.0, Amplitude(m_Options.noiseDbfs) / std::numbers::sqrt2);
    std::uniform_real_distribution<double> phase(0.0, 2 * std::numbers::pi);

    struct Line {
        double freq, amplitude, phase;
    };
    std::vector<Line> lines;
    for (const SimTone& t : m_Options.tones) lines.push_back({t.offsetHz, Amplitude(t.levelDbfs), phase(random)});
    if (m_Options.channel.enabled) {
        // Each of the 64 tones gets the level's amplitude divided by 8, so their summed power
        // equals the channel level.
        const double each = Amplitude(m_Options.channel.levelDbfs) / std::sqrt(double(kChannelTones));
        for (int k = 0; k < kChannelTones; ++k) {
            const double f = m_Options.channel.offsetHz - m_Options.channel.widthHz / 2 +
                             m_Options.channel.widthHz * (k + 0.5) / kChannelTones;
            lines.push_back({f, each, phase(random)});
        }
    }
    // sampleIndex runs on across frames, so the bank is one continuous stretch of signal rather
    // than repeats of one frame.
    std::size_t sampleIndex = 0;
    for (auto& frame : m_Bank) {
        for (std::int32_t k = 0; k < n; ++k, ++sampleIndex) {
            std::complex<double> x(noise(random), noise(random));
            const double t = static_cast<double>(sampleIndex) / rate;
            for (const Line& l : lines) x += std::polar(l.amplitude, 2 * std::numbers::pi * l.freq * t + l.phase);
            qr::PutLE16(&frame[4 * static_cast<std::size_t>(k)], static_cast<std::uint16_t>(Clip(x.real())));
            qr::PutLE16(&frame[4 * static_cast<std::size_t>(k) + 2], static_cast<std::uint16_t>(Clip(x.imag())));
        }
    }
}

const std::vector<std::uint8_t>& CSimSignal::IqPattern(double rate) {
    if (rate <= 0) {
        m_Pattern.clear();
        return m_Pattern;
    }
    // Cached per rate; a different rate rebuilds the pattern.
    if (rate == m_PatternRate && !m_Pattern.empty()) return m_Pattern;
    m_PatternRate = rate;
    // Frames hold min(16384, rate) samples, so at 8000 samples per second each frame is one second
    // and the pattern kBankFrames seconds.
    const auto n = static_cast<std::int32_t>(std::min<double>(kPatternFrameSamples, rate));
    // This replaces the bank NextFrame uses; NextFrame rebuilds afterwards only if its own n or
    // rate differs.
    Build(n, rate);
    m_Pattern.clear();
    for (const auto& frame : m_Bank) m_Pattern.insert(m_Pattern.end(), frame.begin(), frame.end());
    return m_Pattern;
}

std::vector<std::uint8_t> CSimSignal::OverloadFrame(std::int32_t n) {
    std::vector<std::uint8_t> frame(4 * static_cast<std::size_t>(std::clamp(n, 0, kMaxPoints)));
    for (std::size_t k = 0; k + 3 < frame.size(); k += 4) qr::PutLE16(&frame[k], 32767);
    return frame;
}

}  // namespace qrsim
