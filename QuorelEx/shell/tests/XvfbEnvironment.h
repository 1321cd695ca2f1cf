// A test program's own X server for all its tests: started before the Qt application
// exists, and stopped after it has gone.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "XvfbServer.h"

namespace qrtest {

class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(m_Server.Start(&why)) << why;
        ::setenv("DISPLAY", m_Server.DisplayName().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    void TearDown() override { m_Server.Stop(); }

private:
    XvfbServer m_Server;
};

}  // namespace qrtest
