// A fixture that cannot start its receiver stand-in (its address and port taken) stops
// the test there with the stand-in's reason, instead of running the body on without it.
#include <gtest/gtest-spi.h>

#include "LiveSpectrumSupport.h"
#include "QuorelMFC/LinkConfig.h"
#include "QuorelMFC/QrUdp.h"
#include "StandInLink.h"

using namespace qrtest;

namespace {

class StandInSupportTest : public LiveSpectrumFixture {};

TEST_F(StandInSupportTest, ATakenAddressFailsWithTheStandInsReasonAndStops) {
    // Someone else holds the stand-in's address and command port.
    std::uint32_t address = 0;
    ASSERT_TRUE(qr::ParseIPv4("127.0.0.2", address));
    int squatter = qr::QrUdpOpen();
    ASSERT_TRUE(qr::QrUdpBind(squatter, address, qr::kQrCommandPort));

    ::testing::TestPartResultArray failures;
    bool stopped = false;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        try {
            StartConnected();
        } catch (const StandInUnavailable&) {
            stopped = true;
        }
    }
    qr::QrUdpClose(squatter);
    EXPECT_TRUE(stopped) << "the fixture went on without its stand-in";
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find("cannot bind 127.0.0.2:50505"), std::string::npos) << message;
    EXPECT_EQ(sim, nullptr);
    EXPECT_EQ(app, nullptr);  // nothing after the failed start ran
}

}  // namespace
