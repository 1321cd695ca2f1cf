// A recording of the stand-in opens in the signal tracer: the lines it writes are the
// ones the tracer replays.
#include <gtest/gtest.h>

#include <ctime>

#include "QrTestKit/QrTestDir.h"
#include "QuorelSignalTracer/TQuorelQPJ.h"
#include "receiversim/CSimRecordWriter.h"
#include "receiversim/CSimSignal.h"
#include "receiversim/CSimTrack.h"

using namespace qrsim;

TEST(SimTracer, ARecordingLoadsInTheSignalTracer) {
    qrtest::QrTestDir dir("simtracer");
    SimOptions options;
    CSimSignal signal(options);
    CSimTrack track(options.track, std::time(nullptr));
    constexpr std::uint32_t kRate = 1000;
    CSimRecordWriter writer;
    // Create and each later writer call return 0 on success, which each ASSERT relies on.
    ASSERT_EQ(writer.Create(dir.Path(), "trace", kRate, 474'000'000, true), 0);
    for (int s = 1; s <= 5; ++s) {
        // Each call writes one second: a power line for second s, a GPS sentence, and 4 * kRate
        // bytes of IQ, which is kRate four-byte samples.
        ASSERT_EQ(writer.AppendSecond(track.PowerLine(s, CSimTrack::PowerAt(s), 0.0, true), track.GpsSentence(100 + s),
                                      signal.IqPattern(kRate), 4ull * kRate),
                  0);
    }
    ASSERT_EQ(writer.Close(), 0);

    qst::TQuorelQPJ qpj;
    std::string log;
    // Lines the tracer logs are gathered so that a failed load prints them with the assertion.
    qpj.SetOnLog([&](const std::string& line) { log += line + "\n"; });
    ASSERT_TRUE(qpj.LoadFromFile(dir.Path() / "trace.qpj")) << log;
    EXPECT_EQ(qpj.IQFileName(), "trace.iqq");
    EXPECT_EQ(qpj.IQRate(), kRate);
    EXPECT_TRUE(qpj.AGC());
    ASSERT_EQ(qpj.GetDataCount(), 5);
    for (int i = 0; i < 5; ++i) {
        const qst::TQPJFile_Data d = qpj.GetData(i);
        // Entries come back in write order, so entry i holds second i + 1 and its power from
        // PowerAt.
        EXPECT_EQ(d.fdTime, i + 1);
        EXPECT_NEAR(d.fdPower, CSimTrack::PowerAt(i + 1), 0.01);
        EXPECT_TRUE(d.fdAvailable);
        EXPECT_NEAR(d.fdLatitude, options.track.startLatitude, 0.01);
    }
}
