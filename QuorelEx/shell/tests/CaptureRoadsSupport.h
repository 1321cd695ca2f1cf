// The main frame with its real bars, play folder and scheduler against the receiver
// stand-in, for the roads into and out of capture: the mode commands of either
// generation, what the user sees of capture (a frame drawn, the scheduler opening), and
// a recording made and stopped with the record bar.
#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>

#include "PlaybackTestSupport.h"
#include "platform/WindowMessages.h"

namespace qrtest {

class CaptureRoadsFixture : public PlaybackFixture {
public:
    // Models of either generation, for the tables of the tests.
    static constexpr std::uint32_t kFirstGeneration = 0;
    static constexpr std::uint32_t kSecondGeneration = 9;

protected:
    // The generation the mode commands and recording commands are picked for.
    void UseGeneration(std::uint32_t catalog) { m_Catalog = catalog; }
    std::uint32_t Catalog() const { return m_Catalog; }
    bool Second() const { return m_Catalog == kSecondGeneration; }
    qrplat::UINT PlayCommand() const;
    qrplat::UINT CaptureCommand() const;
    qrplat::UINT FullBandCommand() const;
    std::uint32_t RecordEndCommand() const;

    // The frame's Recording Scheduler runs the real scheduler dialog.
    void InstallScheduler();

    // Connected in capture with the graph views open; the stand-in streams.
    void StartStreamingInCapture(double secondMs);
    // Types the name into the record bar, clicks Record and waits until the stand-in
    // records and the bar shows it.
    void RecordWithTheBar(const QString& name);

    // The next frames the stand-in sends are drawn (the spectrum and full-band handlers
    // take a peak search request only when they draw), within `ms`.
    void ExpectNextFrameDrawn(const char* where, int ms = kStandInSettleMs);
    // Recording Scheduler from the menu opens the scheduler, which is closed once up.
    void ExpectSchedulerOpens();

private:
    std::uint32_t m_Catalog = kFirstGeneration;
};

// A table of rows that each name the generation (`catalog`) their roads are driven for.
template <class RowT>
class CaptureRoadsTable : public CaptureRoadsFixture, public ::testing::WithParamInterface<RowT> {
protected:
    void SetUp() override {
        CaptureRoadsFixture::SetUp();
        UseGeneration(this->GetParam().catalog);
    }
};

}  // namespace qrtest
