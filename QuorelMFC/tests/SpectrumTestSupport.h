// Shared pieces of the spectrum-chain tests: sample frames with tones and noise as a
// receiver sends them, their 1024-byte fragments, and a link whose main window
// records every message.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "LinkTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "platform/RecordingWindow.h"

namespace qrtest {

inline constexpr qrplat::UINT kBarrier = qrplat::WM_APP + 1;
inline constexpr std::size_t kFragment = 1024;

// A complex tone amplitude x exp(j 2 pi bin k / n): it lies `bin` bins above the centre.
struct Tone {
    double bin = 0;
    double amplitude = 0;
};

// N interleaved little-endian 16-bit I/Q pairs. `noise` adds a deterministic
// uniform noise of that many steps either side.
inline std::vector<std::uint8_t> MakeFrame(int n, std::vector<Tone> tones, int noise = 0,
                                           std::uint32_t seed = 1) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(4 * n));
    std::uint32_t state = seed;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return noise == 0 ? 0 : static_cast<int>(state >> 16) % (2 * noise + 1) - noise;
    };
    for (int k = 0; k < n; ++k) {
        double i = 0, q = 0;
        for (const Tone& t : tones) {
            const double phase = 2 * std::numbers::pi * t.bin * k / n;
            i += t.amplitude * std::cos(phase);
            q += t.amplitude * std::sin(phase);
        }
        const auto si = static_cast<std::int16_t>(std::lround(i) + next());
        const auto sq = static_cast<std::int16_t>(std::lround(q) + next());
        qr::PutLE16(&frame[4 * k], static_cast<std::uint16_t>(si));
        qr::PutLE16(&frame[4 * k + 2], static_cast<std::uint16_t>(sq));
    }
    return frame;
}

// Every pair the same.
inline std::vector<std::uint8_t> ConstantFrame(int n, std::int16_t i, std::int16_t q) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(4 * n));
    for (int k = 0; k < n; ++k) {
        qr::PutLE16(&frame[4 * k], static_cast<std::uint16_t>(i));
        qr::PutLE16(&frame[4 * k + 2], static_cast<std::uint16_t>(q));
    }
    return frame;
}

inline qr::_QrPacket_t Packet(std::uint32_t cmd, std::uint32_t sub, const std::uint8_t* data = nullptr,
                              std::size_t length = 0) {
    qr::_QrPacket_t p;
    p.CmdId = cmd;
    p.SubId = sub;
    p.Length = static_cast<std::uint32_t>(length);
    if (data != nullptr) std::copy_n(data, length, p.Payload.begin());
    return p;
}

inline qr::_QrPacket_t U32Packet(std::uint32_t cmd, std::uint32_t sub, std::uint32_t value) {
    std::uint8_t b[4];
    qr::PutLE32(b, value);
    return Packet(cmd, sub, b, 4);
}

// The frame cut into 1024-byte fragments numbered from 5, the last one padded.
inline std::vector<qr::_QrPacket_t> Fragments(std::uint32_t cmd, const std::vector<std::uint8_t>& frame) {
    std::vector<qr::_QrPacket_t> out;
    for (std::size_t at = 0; at < frame.size(); at += kFragment) {
        qr::_QrPacket_t p = Packet(cmd, static_cast<std::uint32_t>(5 + at / kFragment));
        p.Length = kFragment;
        std::copy_n(frame.begin() + at, std::min(kFragment, frame.size() - at), p.Payload.begin());
        out.push_back(p);
    }
    return out;
}

// The window as its formula gives it, computed here apart from the engine.
inline double FlatTop(int i, int n) {
    const double x = static_cast<double>(i) / (n - 1);
    return 0.21557895 - 0.41663158 * std::cos(6.283185307 * x) + 0.277263158 * std::cos(12.566370614 * x) -
           0.083578947 * std::cos(18.849555921 * x) + 0.006947368 * std::cos(25.132741228 * x);
}
inline double Blackman(int i, int n) {
    const double x = static_cast<double>(i) / (n - 1);
    return 0.42 - 0.5 * std::cos(6.283185307 * x) + 0.08 * std::cos(12.566370614 * x);
}

// The level of transform bin `bin` of a frame, straight from the definition:
// windowed DFT, divided by N and by 2^15, in dB against the calibration reference.
inline double DirectLevel(const std::vector<std::uint8_t>& frame, int n, int bin, bool blackman,
                          double compensation, double unitOffset) {
    double re = 0, im = 0;
    for (int k = 0; k < n; ++k) {
        const double w = blackman ? Blackman(k, n) : FlatTop(k, n);
        const double i = static_cast<std::int16_t>(qr::GetLE16(&frame[4 * k])) * w;
        const double q = static_cast<std::int16_t>(qr::GetLE16(&frame[4 * k + 2])) * w;
        const double a = -2 * std::numbers::pi * bin * k / n;
        re += i * std::cos(a) - q * std::sin(a);
        im += i * std::sin(a) + q * std::cos(a);
    }
    const double mag = std::hypot(re, im) / n / 32768.0;
    return 20 * std::log10(mag * 1.414 / 0.2236) - (blackman ? 11.5 : 5.8) + compensation + unitOffset;
}

// A link whose main window records what it is told; packets go straight to the
// dispatcher on the test's thread.
class SpectrumFixture : public ::testing::Test {
protected:
    void SetUp() override {
        link = std::make_unique<qr::CQuorelMFC>(LoopbackConfig());
        link->SetMainWndHandle(main.Handle());
        link->SetErrorSink([this](const std::string& text) {
            std::lock_guard lock(errorMutex);
            errors.push_back(text);
        });
        cc = link->GetQrCCPtr();
        uc = &link->m_QrUC;
        link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 5);  // preview
    }

    void Dispatch(const qr::_QrPacket_t& p) { link->ProcessRxCmd(qr::QR_CTRL_RX, &p); }
    void Feed(const std::vector<qr::_QrPacket_t>& packets) {
        for (const auto& p : packets) Dispatch(p);
    }
    void FeedFrame(const std::vector<std::uint8_t>& frame, std::uint32_t cmd = qr::CMD_STREAM_CAPTURE) {
        Feed(Fragments(cmd, frame));
    }

    // What the main window got since the last call; every post has been handled.
    std::vector<qrplat::RecordingWindow::Message> Got() {
        qrplat::MessageRouter::Instance().SendMessage(main.Handle(), kBarrier, 0, 0);
        std::vector<qrplat::RecordingWindow::Message> out;
        for (const auto& m : main.Messages()) {
            if (m.msg != kBarrier) out.push_back(m);
        }
        main.Clear();
        return out;
    }
    static std::size_t Count(const std::vector<qrplat::RecordingWindow::Message>& got, qrplat::UINT msg) {
        return static_cast<std::size_t>(
            std::count_if(got.begin(), got.end(), [msg](const auto& m) { return m.msg == msg; }));
    }
    std::size_t SpectraFor(const std::vector<std::uint8_t>& frame, std::uint32_t cmd = qr::CMD_STREAM_CAPTURE) {
        FeedFrame(frame, cmd);
        return Count(Got(), qr::WM_SPECTRUM_DATA);
    }

    // One long first frame builds any pending plan and applies the pending settings;
    // afterwards every complete frame gives a spectrum.
    void Prime(std::uint32_t cmd = qr::CMD_STREAM_CAPTURE) {
        FeedFrame(MakeFrame(qr::kQrMaxPoints, {}, 20), cmd);
        Got();
    }

    std::vector<std::string> Errors() {
        std::lock_guard lock(errorMutex);
        return errors;
    }

    qrplat::RecordingWindow main;
    std::unique_ptr<qr::CQuorelMFC> link;
    qr::_QrCtrlCtx_t* cc = nullptr;
    qr::QrUpdateCtx_t* uc = nullptr;
    std::mutex errorMutex;
    std::vector<std::string> errors;
};

}  // namespace qrtest
