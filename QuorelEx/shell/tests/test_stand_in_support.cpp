// A fixture that cannot start its receiver stand-in (its address and port taken) stops
// the test there with the stand-in's reason, instead of running the body on without it.
#include "LiveSpectrumSupport.h"
#include "StandInLink.h"

using namespace qrtest;

namespace {

class StandInSupportTest : public LiveSpectrumFixture {};

TEST_F(StandInSupportTest, ATakenAddressFailsWithTheStandInsReasonAndStops) {
    const TakenAddressOutcome outcome = StartWithTheStandInsAddressTaken("127.0.0.2", [&] { StartConnected(); });
    EXPECT_TRUE(outcome.stopped) << "the fixture went on without its stand-in";
    ASSERT_EQ(outcome.failures.size(), 1U);
    EXPECT_NE(outcome.failures[0].find("cannot bind 127.0.0.2:50505"), std::string::npos) << outcome.failures[0];
    EXPECT_EQ(sim, nullptr);
    EXPECT_EQ(app, nullptr);  // nothing after the failed start ran
}

}  // namespace
