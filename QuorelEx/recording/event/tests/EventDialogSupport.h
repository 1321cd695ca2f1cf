// A fixture for the recording dialogs' tests: the application with its control-bar
// pane and both dialogs, connected to a receiver stand-in on loopback.
#pragma once

#include <string>

#include "BarsTestSupport.h"

namespace qrrec {
class CDialogEventRecord;
class CRecordingDialogs;
}  // namespace qrrec

namespace qrtest {

inline constexpr std::uint32_t kSecondGeneration = 9;

class EventDialogFixture : public BarsFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Like StartConnected, with the recording dialogs installed.
    void StartWithDialogs(std::uint32_t catalog, double secondMs, std::uint32_t recordIqRate = 1000);
    qrrec::CRecordingDialogs& Dialogs();
    qrrec::CDialogEventRecord& EventDialog();
    // Text of a UTF-16LE file (byte-order mark dropped).
    static QString ReadUtf16File(const std::filesystem::path& p);
};

// A loopback client of the event server.
class UdpClient {
public:
    explicit UdpClient(std::uint16_t port);
    ~UdpClient();
    void Send(const std::string& utf8);
    // The reply, or "<none>" when nothing came within `ms` (Qt events run meanwhile).
    std::string Receive(int ms = 3000);

private:
    int m_Fd = -1;
    std::uint16_t m_Port = 0;
};

}  // namespace qrtest
