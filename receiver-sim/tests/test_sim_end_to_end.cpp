// The stand-in driven through the link library, as the application drives a receiver:
// record a few seconds, find the new pair on the drive and open it with the file
// manager, list it, play it back with its logged lines and positions, rename it, copy
// it to another drive with progress, and delete it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <string>

#include "Quorel2FileUtil/CQrFileManage.h"
#include "QrTestKit/QrTestDir.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "QuorelMFC/QrText.h"
#include "SimServiceFixture.h"
#include "platform/RecordingWindow.h"
#include "receiversim/CReceiverSim.h"

using namespace qr;
using namespace simtest;
using qrplat::RecordingWindow;
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kRecordRate = 1'250'000;  // the smallest rate the file utility lists
constexpr auto kWait = kSimWait;

LinkConfig Loopback() {
    LinkConfig config;
    config.broadcastAddress = "127.255.255.255";
    config.unicastDiscovery = {SimAddress()};
    return config;
}

std::vector<std::uint8_t> Utf16(const std::string& text) { return QrUtf8ToUtf16Le(text, false); }

unsigned Send(CQuorelMFC& link, std::uint32_t cmd, const std::vector<std::uint8_t>& payload, RecordingWindow& wnd) {
    return link.QrAddCmd(cmd, RW_REQUEST, payload.size(), payload.empty() ? nullptr : payload.data(), wnd.Handle());
}

qrplat::WPARAM Param(const std::optional<RecordingWindow::Message>& m) { return m ? m->wParam : ~qrplat::WPARAM{0}; }

}  // namespace

TEST(SimEndToEnd, RecordListPlayRenameCopyAndDeleteThroughTheLink) {
    qrtest::QrTestDir dir("sime2e");
    qrsim::SimOptions o = Quiet();
    o.deviceName = "SIM-E2E";
    o.fps = 5;
    o.recordIqRate = kRecordRate;
    o.drivesFolder = (dir.Path() / "drives").string();
    o.diskTotalGB = 500;
    o.diskFreeGB = 400;
    qrsim::CReceiverSim sim(o);
    std::string why;
    ASSERT_TRUE(sim.Start(&why)) << why;
    const fs::path recordD = dir.Path() / "drives" / "D" / "QuorelData" / "Record";
    const fs::path recordC = dir.Path() / "drives" / "C" / "QuorelData" / "Record";

    CQuorelMFC link(Loopback());
    RecordingWindow main, bar, files, copy;
    link.SetMainWndHandle(main.Handle());
    std::string reportedName;
    bar.SetHook([&](const RecordingWindow::Message& m) -> qrplat::LRESULT {
        if (m.msg == WM_RECORD_NAME_REPLY && m.wParam == RW_RECORD_NAME_TEXT) {
            reportedName = *reinterpret_cast<const std::string*>(m.lParam);  // valid during the call only
        }
        return 0;
    });
    _QrCtrlCtx_t* cc = link.GetQrCCPtr();
    cc->DeviceIP = sim.AddressNetworkOrder();
    ASSERT_EQ(link.BeginConnectedUDPThread(), kQrDone);
    cc->LinkState = LINK_CONNECTING;
    std::uint8_t port[2];
    PutLE16(port, link.GetQrUCPtr()->DataPort.load());
    ASSERT_EQ(link.QrAddCmd(CMD_CONNECT, RW_REQUEST, sizeof port, port, main.Handle()), kQrDone);
    ASSERT_EQ(Param(main.WaitFor(WM_LINK_STATE2, kWait)), static_cast<qrplat::WPARAM>(LINK_CONNECTED));
    cc->LinkState = LINK_CONNECTED;
    bar.Clear();
    Send(link, CMD_STATUS, {}, main);  // as the main frame does once connected
    ASSERT_TRUE(main.WaitFor(WM_DISK_INFO, kWait));
    EXPECT_EQ(link.GetQrUCPtr()->DiskTotalGB, 500u);

    // Record: the name is accepted, the receiver reports the recording's states.
    link.QrAddCmd(CMD_RECORD_NAME, RW_REQUEST, 0, nullptr, bar.Handle());
    ASSERT_EQ(Send(link, CMD_RECORD_NAME, Utf16("e2e.qpj"), bar), kQrDone);
    ASSERT_EQ(Param(bar.WaitFor(WM_RECORD_NAME_REPLY, kWait)), static_cast<qrplat::WPARAM>(RW_RECORD_NAME_TEXT));
    EXPECT_EQ(reportedName, "e2e");
    ASSERT_EQ(Param(bar.WaitFor(WM_RECORD_NAME_REPLY, kWait)), static_cast<qrplat::WPARAM>(RW_REPLY_OK));
    Send(link, CMD2_RECORD_START, {}, bar);
    ASSERT_EQ(Param(bar.WaitFor(WM_RECORD_STATE, kWait)), 1u);
    main.Clear();  // the lines of seconds before the start came before the start's report
    for (int second = 0; second < 3; ++second) ASSERT_TRUE(main.WaitFor(WM_POWER_DATA, kWait));
    Send(link, CMD2_RECORD_STOP, {}, bar);
    ASSERT_EQ(Param(bar.WaitFor(WM_RECORD_STATE, kWait)), 3u);
    Send(link, CMD2_RECORD_END, {}, bar);
    ASSERT_EQ(Param(bar.WaitFor(WM_RECORD_STATE, kWait)), 4u);
    // The idle-capture report that sets the run state comes in a datagram of its own
    // after the end report.
    for (int i = 0; i < 400 && link.CopyDevStatus().RunState != 5u; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(link.CopyDevStatus().RunState, 5u);

    CQrFileManage manager;
    manager.ScanFolder(recordD);
    ASSERT_EQ(manager.m_vecProject.size(), 1u);
    const QrProjectInfo_t recorded = manager.m_vecProject[0];
    EXPECT_EQ(recorded.szProjectName, "e2e.qpj");
    EXPECT_EQ(recorded.nIQRate, kRecordRate);
    EXPECT_GE(recorded.nTotalSeconds, 3u);

    // Lists: the drives at the top, then the recording in its folder.
    Send(link, CMD_FOLDER_LIST, ListRequest(qrsim::kRootTreeItem, "root"), files);
    ASSERT_TRUE(files.WaitFor(WM_FOLDER_LIST_DONE, kWait));
    const auto folders = link.CopyFolderList();
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(QrUtf16LeToUtf8({folders[1].data() + qrsim::kFolderNameOffset, 520}), "D:\\");
    Send(link, CMD_FILE_LIST, ListRequest(5, "D:\\QuorelData\\Record\\"), files);
    ASSERT_TRUE(files.WaitFor(WM_FILE_LIST_DONE, kWait));
    const auto list = link.CopyFileList();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(QrUtf16LeToUtf8({list[0].data() + qrsim::kFileNameOffset, 404}), "e2e.qpj");
    const std::uint32_t seconds = GetLE32(list[0].data() + qrsim::kFileSecondsOffset);
    EXPECT_EQ(seconds, recorded.nTotalSeconds);

    // Play it: opened, its logged lines, a position a second, the receiver's stop at the
    // end and, with a play list going on, the end-of-file report.
    cc->RecordPlayMode = MODE_PLAY;
    Send(link, CMD_SYSTEM_MODE, [] { std::vector<std::uint8_t> v(4); PutLE32(v.data(), 6); return v; }(), main);
    link.EditDevStatus([&](DeviceStatus_t& s) {
        s.PlayRepeat[0] = seconds;
        s.PlayRepeat[2] = seconds;
    });
    link.AllocPlayPowerGPSLogBuffer(seconds);
    cc->PlayListCount = 2;
    cc->PlayContinuous = 1;
    main.Clear();
    Send(link, CMD2_FILE_OPEN, Utf16("D:\\QuorelData\\Record\\e2e.qpj"), files);
    ASSERT_EQ(Param(files.WaitFor(WM_FILE_OPENED, kWait)), static_cast<qrplat::WPARAM>(RW_REPLY_OK));
    ASSERT_TRUE(main.WaitFor(WM_POWER_LOG_BEGIN, kWait));
    ASSERT_TRUE(main.WaitFor(WM_POWER_LOG_END, kWait));
    const auto powerLog = link.CopyPowerLog();
    ASSERT_GE(powerLog.size(), seconds);
    for (std::uint32_t s = 0; s < seconds; ++s) EXPECT_EQ(powerLog[s].Index, static_cast<std::int32_t>(s + 1));
    EXPECT_EQ(link.CopyGpsLog()[0].Valid, 1);

    Send(link, CMD2_PLAY_SEEK, [] { return std::vector<std::uint8_t>(4, 0); }(), bar);
    Send(link, CMD2_PLAY_START, {}, main);
    ASSERT_EQ(Param(main.WaitFor(WM_PLAY_STATE, kWait)), 7u);
    std::vector<qrplat::WPARAM> positions;
    while (positions.size() < seconds + 1) {  // the seek's report, then one a second to the last
        auto m = bar.WaitFor(WM_PLAY_POSITION, kWait);
        ASSERT_TRUE(m);
        positions.push_back(m->wParam);
    }
    for (qrplat::WPARAM p : positions) EXPECT_EQ(p, static_cast<qrplat::WPARAM>(RW_PLAY_POSITION));
    ASSERT_EQ(Param(main.WaitFor(WM_PLAY_STATE, kWait)), 9u);
    EXPECT_EQ(link.GetQrUCPtr()->LogIndex, static_cast<std::int32_t>(seconds));
    ASSERT_TRUE(main.WaitFor(WM_PLAY_END, kWait));
    EXPECT_EQ(cc->PlayNextPending.load(), 1);
    cc->RecordPlayMode = MODE_CAPTURE;
    Send(link, CMD_SYSTEM_MODE, [] { std::vector<std::uint8_t> v(4); PutLE32(v.data(), 1); return v; }(), main);

    // Rename: the pair moves, the header names the new IQ file.
    Send(link, CMD_RENAME_FROM, Utf16("D:\\QuorelData\\Record\\e2e.qpj"), files);
    Send(link, CMD_RENAME_TO, Utf16("D:\\QuorelData\\Record\\moved.qpj"), files);
    ASSERT_EQ(Param(files.WaitFor(WM_FILE_RENAME_DONE, kWait)), static_cast<qrplat::WPARAM>(RW_REPLY_OK));
    manager.ScanFolder(recordD);
    ASSERT_EQ(manager.m_vecProject.size(), 1u);
    EXPECT_EQ(manager.m_vecProject[0].szIQFileName, "moved.iqq");
    EXPECT_EQ(manager.m_vecProject[0].nTotalSeconds, recorded.nTotalSeconds);

    // Copy to C: the free size of the target in MB, then the progress of the file.
    Send(link, CMD_COPY_TO_DRIVE, [] { std::vector<std::uint8_t> v(4); PutLE32(v.data(), 2); return v; }(), copy);
    auto free = copy.WaitFor(WM_COPY_FREE_SIZE, kWait);
    ASSERT_TRUE(free);
    EXPECT_EQ(free->lParam, 400 * 1024);
    Send(link, CMD_COPY_FILE, Utf16("D:\\QuorelData\\Record\\moved.qpj"), copy);
    std::vector<qrplat::WPARAM> progress;
    while (progress.empty() || progress.back() != 100) {
        auto m = copy.WaitFor(WM_COPY_PROGRESS, kWait);
        ASSERT_TRUE(m);
        progress.push_back(m->wParam);
    }
    EXPECT_GT(progress.size(), 1u);  // a few steps of a file of several MB
    Send(link, CMD_COPY_CANCEL, {}, copy);
    manager.ScanFolder(recordC);
    ASSERT_EQ(manager.m_vecProject.size(), 1u);
    EXPECT_EQ(manager.m_vecProject[0].szProjectName, "moved.qpj");
    EXPECT_EQ(manager.m_vecProject[0].nIQFileSize, recorded.nIQFileSize);

    // Delete: the pair goes from D:, the copy on C: stays.
    main.Clear();
    Send(link, CMD_FILE_DELETE, Utf16("D:\\QuorelData\\Record\\moved.qpj"), files);
    ASSERT_TRUE(main.WaitFor(WM_DISK_INFO, kWait));
    EXPECT_FALSE(fs::exists(recordD / "moved.qpj"));
    EXPECT_FALSE(fs::exists(recordD / "moved.iqq"));
    EXPECT_TRUE(fs::exists(recordC / "moved.iqq"));

    cc->LinkState = LINK_OFF;
    link.CloseConnectedUDPThread();
}
