/*
 * Drives the link object's receive dispatcher directly with hand-built packets, with no socket in
 * between, and checks which recording window each reply reaches, how the device-status run state
 * moves, and how log, list and status data are stored. Each test gets a fresh CQuorelMFC on a
 * loopback configuration, with one recording window registered as the main window and a second
 * placed into command-window slots as a case needs. Replies are posted rather than delivered at
 * once, so every read of a window goes through Got, which first sends a barrier message to both
 * windows and then filters the barrier out. Tests set generation, record/play mode and run state
 * before each dispatch because routing and state changes depend on them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinkTestSupport.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "QuorelMFC/QrText.h"
#include "platform/RecordingWindow.h"

using namespace qr;
using namespace qrtest;
using namespace std::chrono_literals;
using qrplat::RecordingWindow;

namespace {

// Message id used only as a flush marker. Got strips it, so it never shows up in expectations.
constexpr qrplat::UINT kBarrier = qrplat::WM_APP + 1;
// Slot sentinel meaning "the main window". It is negative, so it cannot collide with a CmdWnd
// index.
constexpr int kMain = -1;

// Builds a packet whose Length is the payload byte count. The payload is copied to the start of
// the fixed Payload array, and the rest of that array is left as constructed.
_QrPacket_t Packet(std::uint32_t cmd, std::uint32_t sub, std::vector<std::uint8_t> payload = {}) {
    _QrPacket_t p;
    p.CmdId = cmd;
    p.SubId = sub;
    p.Length = static_cast<std::uint32_t>(payload.size());
    std::copy(payload.begin(), payload.end(), p.Payload.begin());
    return p;
}

// Four-byte little-endian encoding: for example, 55 gives the bytes 0x37, 0, 0, 0.
std::vector<std::uint8_t> U32(std::uint32_t v) {
    std::vector<std::uint8_t> b(4);
    PutLE32(b.data(), v);
    return b;
}

// Text payloads such as file names and log lines go out as UTF-16LE, produced by QrUtf8ToUtf16Le.
std::vector<std::uint8_t> Text(const std::string& s) { return QrUtf8ToUtf16Le(s, true); }

// Feeds packets straight to the dispatcher; the main window and one reply window
// record what arrives.
class DispatcherTest : public ::testing::Test {
protected:
    // cc and uc are raw pointers into contexts owned by link, so they stay valid only while this
    // link lives.
    void SetUp() override {
        link = std::make_unique<CQuorelMFC>(LoopbackConfig());
        link->SetMainWndHandle(main.Handle());
        cc = link->GetQrCCPtr();
        uc = link->GetQrUCPtr();
    }
    // Only generation 1 maps to ProductCatalog 1; every other value stores 9. The connect test
    // below likewise treats catalog 1 as first generation.
    void Generation(int gen) { link->SetDevStatusField(&DeviceStatus_t::ProductCatalog, gen == 1 ? 1 : 9); }
    // Runs the dispatcher synchronously on the control-receive path. Any window notices it makes
    // are posted and handled later, which is why reads go through Got.
    void Dispatch(const _QrPacket_t& p) { link->ProcessRxCmd(QR_CTRL_RX, &p); }
    // Every post made so far has been handled once this returns.
    void Settle() {
        // Both windows are flushed because a single dispatch may post to either of them.
        qrplat::MessageRouter::Instance().SendMessage(main.Handle(), kBarrier, 0, 0);
        qrplat::MessageRouter::Instance().SendMessage(reply.Handle(), kBarrier, 0, 0);
    }
    // Got does not clear the window, so earlier messages come back again. That is why tests call
    // Clear before each case.
    std::vector<RecordingWindow::Message> Got(RecordingWindow& w) {
        Settle();
        std::vector<RecordingWindow::Message> out;
        for (const auto& m : w.Messages()) {
            if (m.msg != kBarrier) out.push_back(m);
        }
        return out;
    }

    // Declared before link, so members are destroyed in reverse order and the windows outlive the
    // link that posts to them.
    RecordingWindow main, reply;
    std::unique_ptr<CQuorelMFC> link;
    _QrCtrlCtx_t* cc = nullptr;
    const QrUpdateCtx_t* uc = nullptr;
};

// One routing case: the generation to select, the packet to send, where its notice must land, and
// the run state expected afterwards.
struct Route {
    const char* name;
    int gen;
    std::uint32_t cmd, sub;
    std::vector<std::uint8_t> payload;
    int slot;  // kMain or the reply-window slot that must receive it
    qrplat::UINT msg;
    qrplat::WPARAM wParam;
    std::int64_t runState;  // -1: unchanged
};

}  // namespace

TEST_F(DispatcherTest, RoutesEachReplyToItsWindow) {
    const Route routes[] = {
        {"record start gen1", 1, 5, 1, {}, 5, WM_RECORD_STATE, 1, 2},
        {"record start gen2", 2, 93, 1, {}, 93, WM_RECORD_STATE, 1, 2},
        {"black box start", 1, 61, 1, {}, 61, WM_RECORD_STATE, 1, 2},
        {"event record start", 2, 126, 1, {}, 126, WM_RECORD_STATE, 1, 2},
        {"record stop gen1", 1, 6, 1, {}, 5, WM_RECORD_STATE, 3, 3},
        {"record stop gen2", 2, 94, 1, {}, 93, WM_RECORD_STATE, 3, 3},
        {"black box stop", 1, 62, 1, {}, 62, WM_RECORD_STATE, 3, 3},
        {"black box stop gen2", 2, 102, 1, {}, 102, WM_RECORD_STATE, 3, 3},
        {"event record stop", 2, 127, 1, {}, 126, WM_RECORD_STATE, 3, 3},
        // Routed in play, where a record end leaves the run state (see the table by mode).
        {"record end gen1", 1, 11, 1, {}, 5, WM_RECORD_STATE, 4, -1},
        {"record end gen2", 2, 99, 1, {}, 93, WM_RECORD_STATE, 4, -1},
        {"state 6", 2, 100, 1, {}, kMain, 0, 0, 6},
        {"play start", 2, 117, 1, {}, kMain, WM_PLAY_STATE, 7, 8},
        {"play stop", 2, 96, 1, {}, kMain, WM_PLAY_STATE, 9, 9},
        {"play pause", 1, 9, 1, {}, kMain, WM_PLAY_STATE, 10, 10},
        {"play resume", 1, 120, 1, {}, kMain, WM_PLAY_STATE, 11, 8},
        {"file opened", 2, 106, 2, {}, 106, WM_FILE_OPENED, 2, 13},
        {"file opened 122", 2, 122, 2, {}, 122, WM_FILE_OPENED, 2, 13},
        {"record name ok", 2, 16, 2, {}, 16, WM_RECORD_NAME_REPLY, 2, -1},
        {"record name exists", 2, 16, 154, {}, 16, WM_RECORD_NAME_REPLY, 154, -1},
        {"copy progress", 2, 19, 1, U32(55), 19, WM_COPY_PROGRESS, 55, -1},
        {"rename done", 2, 22, 2, {}, 22, WM_FILE_RENAME_DONE, 2, -1},
        {"record bandwidth", 1, 34, 1, {}, kMain, WM_RECORD_BW_CHANGED, 0, -1},
        {"iq rate reply", 2, 80, 1, {}, kMain, WM_RECORD_BW_CHANGED, 0, -1},
        {"drive entry", 2, 39, 150, U32(4), 39, WM_DRIVE_ENTRY, 4, -1},
        {"drive list end", 2, 39, 151, {}, 39, WM_DRIVE_ENTRY, 25, -1},
        {"drive list reset", 2, 39, 161, {}, 39, WM_DRIVE_LIST_RESET, 0, -1},
        {"storage changed", 2, 39, 162, {}, kMain, WM_STORAGE_CHANGED, 0, -1},
        {"disk info", 2, 43, 1, U32(100), kMain, WM_DISK_INFO, 1, -1},
        {"record limit gen1", 1, 44, 152, {}, 5, WM_RECORD_LIMIT, 152, -1},
        {"record limit gen2", 2, 44, 153, {}, 93, WM_RECORD_LIMIT, 153, -1},
        {"device error", 2, 45, 1, U32(7), kMain, WM_DEVICE_ERROR, 7, -1},
        {"data rate", 2, 46, 1, U32(1234), kMain, WM_DATA_RATE, 1234, -1},
        {"echo request", 2, 57, 1, {}, kMain, WM_ECHO_REQUEST, 0, -1},
        {"ring status gen2", 2, 63, 158, {}, 101, WM_BBREC_RING_STATUS, 158, -1},
        {"event saved gen1", 1, 63, 159, {}, 61, WM_BBREC_EVENT_SAVED, 159, -1},
        {"event end gen1", 1, 63, 160, {}, 61, WM_BBREC_EVENT_END, 160, -1},
        {"calibration value", 2, 115, 175, U32(9), 115, WM_MODULE_CAL_DATA, 1, -1},
        {"event recording ready", 2, 129, 1, {}, 129, WM_EVTREC_STATUS, 0, -1},
        {"trigger port high", 2, 131, 177, {}, 126, WM_EVTREC_TRIGGER_PORT, 177, -1},
        {"event written", 2, 131, 179, Text("a.qpj"), 126, WM_EVTREC_EVENT_DONE, 179, -1},
        {"event text", 2, 131, 182, Text("x"), 126, WM_EVTREC_LOG, 182, -1},
        {"play position gen1", 1, 13, 145, Text("12"), 28, WM_PLAY_POSITION, 145, -1},
        {"play position gen2", 2, 13, 146, {}, 107, WM_PLAY_POSITION, 146, -1},
        {"folder list done", 2, 41, 136, {}, 41, WM_FOLDER_LIST_DONE, 0, -1},
        {"file list done", 2, 42, 136, {}, 42, WM_FILE_LIST_DONE, 0, -1},
        {"event list done", 2, 121, 136, {}, 121, WM_FILE_LIST_DONE, 0, -1},
    };
    // Every row starts from empty windows and empty command slots, so only the slot named by the
    // row can receive anything.
    for (const Route& r : routes) {
        SCOPED_TRACE(r.name);
        main.Clear();
        reply.Clear();
        // With every other slot null, a notice sent to the wrong slot reaches no recording window
        // and the row fails.
        for (auto& w : cc->CmdWnd) w = qrplat::kNullWnd;
        if (r.slot != kMain) cc->CmdWnd[r.slot] = reply.Handle();
        Generation(r.gen);
        // All rows run in play mode. This is why the record-end rows expect the run state to stay
        // unchanged.
        cc->RecordPlayMode = MODE_PLAY;
        // 77 appears nowhere as an expected state in the table, so any unintended change to the
        // run state is visible.
        link->SetDevStatusField(&DeviceStatus_t::RunState, 77);
        Dispatch(Packet(r.cmd, r.sub, r.payload));

        const auto atMain = Got(main);
        const auto atReply = Got(reply);
        const auto& target = r.slot == kMain ? atMain : atReply;
        // A zero msg means nothing may be posted anywhere. For example, the "state 6" row only
        // moves the run state to 6.
        if (r.msg == 0) {
            EXPECT_TRUE(atMain.empty() && atReply.empty());
        } else {
            // A dispatch may post more than one message, so the row checks only that the expected
            // one is present and what it carries.
            auto it = std::find_if(target.begin(), target.end(), [&](const auto& m) { return m.msg == r.msg; });
            ASSERT_NE(it, target.end());
            EXPECT_EQ(it->wParam, r.wParam);
        }
        // A negative runState expects the preset 77 back. For example, "copy progress" keeps 77,
        // while "play start" must leave 8.
        EXPECT_EQ(link->CopyDevStatus().RunState, r.runState < 0 ? 77u : static_cast<std::uint32_t>(r.runState));
    }
}

// A play reply that comes after the host left play (capture or full band) still tells
// the main window, but leaves the run state the switch set; in play it moves it.
TEST_F(DispatcherTest, PlayRepliesMoveTheRunStateOnlyInPlay) {
    struct Reply {
        int gen;
        std::uint32_t cmd;
        qrplat::WPARAM wParam;
        std::uint32_t runState;  // in play
    };
    // Each reply is paired with the generation it belongs to. Its wParam and in-play run state
    // match the play rows of the routing table, so play start posts 7 and moves to 8.
    const Reply replies[] = {{1, CMD_PLAY_START, 7, 8},   {2, CMD2_PLAY_STOP, 9, 9},
                             {1, CMD_PLAY_PAUSE_REPLY, 10, 10}, {2, CMD2_PLAY_RESUME, 11, 8}};
    const std::int32_t modes[] = {MODE_CAPTURE, MODE_FULLBAND, MODE_PLAY};
    for (const std::int32_t mode : modes) {
        for (const Reply& r : replies) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", command " << r.cmd);
            main.Clear();
            Generation(r.gen);
            cc->RecordPlayMode = mode;
            // 5 is the run state the mode switch is taken to have set. Outside play it must
            // survive the reply.
            link->SetDevStatusField(&DeviceStatus_t::RunState, 5);
            Dispatch(Packet(r.cmd, 1));
            const auto got = Got(main);
            // In every mode, exactly one notice reaches the main window.
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].msg, WM_PLAY_STATE);
            EXPECT_EQ(got[0].wParam, r.wParam);
            // For example, CMD2_PLAY_RESUME in MODE_CAPTURE expects 5, and in MODE_PLAY expects 8.
            EXPECT_EQ(link->CopyDevStatus().RunState, mode == MODE_PLAY ? r.runState : 5u);
        }
    }
}

// The file-open answers belong to play and the record end to capture and full band: in
// the other mode their message still goes out, but the run state stays as it was.
TEST_F(DispatcherTest, ReportsOfAnotherModeLeaveTheRunState) {
    struct Report {
        std::uint32_t cmd;
        qrplat::UINT msg;
        qrplat::WPARAM wParam;
        std::uint32_t runState;  // in its own mode
        bool play;               // its own mode is play
    };
    // Four file-open reply variants that belong to play, and two record ends that belong to
    // capture and full band.
    const Report reports[] = {{CMD_FILE_OPEN_REPLY, WM_FILE_OPENED, 2, 13, true},
                              {CMD_FILE_OPEN, WM_FILE_OPENED, 2, 13, true},
                              {CMD2_FILE_OPEN, WM_FILE_OPENED, 2, 13, true},
                              {CMD_FILE_OPEN_REPLY2, WM_FILE_OPENED, 2, 13, true},
                              {CMD_RECORD_END, WM_RECORD_STATE, 4, 5, false},
                              {CMD2_RECORD_END, WM_RECORD_STATE, 4, 5, false}};
    const std::int32_t modes[] = {MODE_CAPTURE, MODE_FULLBAND, MODE_PLAY};
    constexpr std::uint32_t kBefore = 9;
    for (const std::int32_t mode : modes) {
        for (const Report& r : reports) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", command " << r.cmd);
            reply.Clear();
            // A record end is delivered to the window registered for its record start, as "record
            // end gen1" reaches slot 5 in the routing table. Every other report uses its own
            // command id as the slot.
            const std::uint32_t slot = r.cmd == CMD_RECORD_END ? CMD_RECORD_START
                                       : r.cmd == CMD2_RECORD_END ? CMD2_RECORD_START
                                                                  : r.cmd;
            cc->CmdWnd[slot] = reply.Handle();
            cc->RecordPlayMode = mode;
            link->SetDevStatusField(&DeviceStatus_t::RunState, kBefore);
            // The sub id sent doubles as the expected wParam: 2 for a file open, 4 for a record
            // end.
            Dispatch(Packet(r.cmd, r.wParam));
            const auto got = Got(reply);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].msg, r.msg);
            EXPECT_EQ(got[0].wParam, r.wParam);
            // A report is in its own mode when its play flag matches whether the mode is play. For
            // example, CMD_RECORD_END in MODE_FULLBAND must set 5, while in MODE_PLAY it must
            // leave 9.
            const bool own = (mode == MODE_PLAY) == r.play;
            EXPECT_EQ(link->CopyDevStatus().RunState, own ? r.runState : kBefore);
            // The slot is released because nothing else resets CmdWnd between rows of this loop.
            cc->CmdWnd[slot] = qrplat::kNullWnd;
        }
    }
}

TEST_F(DispatcherTest, LinkDropsCountOnlyWhileConnected) {
    Generation(2);
    // In every state other than connected, neither a close nor a disconnect may post anything.
    for (std::int32_t state : {LINK_CONNECTING, LINK_LOST, LINK_OFF}) {
        cc->LinkState = state;
        Dispatch(Packet(CMD_LINK_CLOSED, 1));
        Dispatch(Packet(CMD_DISCONNECT, 1));
    }
    EXPECT_TRUE(Got(main).empty());

    // Once connected, one close yields two notices: the close itself, then a state change
    // reporting LINK_LOST.
    cc->LinkState = LINK_CONNECTED;
    Dispatch(Packet(CMD_LINK_CLOSED, 1));
    const auto got = Got(main);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].msg, WM_LINK_CLOSED);  // closed first, then the state
    EXPECT_EQ(got[1].msg, WM_LINK_STATE2);
    EXPECT_EQ(got[1].wParam, static_cast<qrplat::WPARAM>(LINK_LOST));
}

TEST_F(DispatcherTest, RecordLimitIsHeldBackWhileAnRfTriggerWindowIsOpen) {
    Generation(1);
    cc->CmdWnd[5] = reply.Handle();
    // With RFTriggerWnd holding a window handle, the first-generation limit reply must not reach
    // the record-start slot 5.
    link->m_QrUC.RFTriggerWnd = main.Handle();
    Dispatch(Packet(CMD_RECORD_LIMIT, 152));
    EXPECT_TRUE(Got(reply).empty());
}

TEST_F(DispatcherTest, ConnectReplyIsTakenOnlyFromTheDeviceAndOnlyAsFarAsItGoes) {
    cc->DeviceIP = Addr("127.0.0.2");
    DeviceStatus_t fromDevice = DeviceStatusDefaults();
    fromDevice.ProductCatalog = 1;
    fromDevice.RunState = 9;
    std::memset(fromDevice.DeviceName, 'N', sizeof fromDevice.DeviceName);  // no terminator
    const auto bytes = DeviceStatusToBytes(fromDevice);

    // The same bytes from an address other than DeviceIP must be ignored: no notice, and
    // ProductCatalog keeps the fresh link's 0.
    auto foreign = Packet(CMD_CONNECT, 1, {bytes.begin(), bytes.end()});
    foreign.Source = Addr("127.0.0.9");
    Dispatch(foreign);
    EXPECT_TRUE(Got(main).empty());
    EXPECT_EQ(link->CopyDevStatus().ProductCatalog, 0u);

    // IQRate is preset so the test can show that fields past the end of a short reply keep their
    // previous values.
    link->SetDevStatusField(&DeviceStatus_t::IQRate, 12345);
    auto reply = Packet(CMD_CONNECT, 1, {bytes.begin(), bytes.begin() + 176});  // stops before IQRate
    reply.Source = Addr("127.0.0.2");
    Dispatch(reply);
    const auto got = Got(main);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, WM_LINK_STATE);  // model 1: first generation
    EXPECT_EQ(link->CopyDevStatus().ProductCatalog, 1u);
    // The device's RunState of 9 is not what remains after the reply; the test expects 0.
    EXPECT_EQ(link->CopyDevStatus().RunState, 0u);
    EXPECT_EQ(link->CopyDevStatus().IQRate, 12345u);
    EXPECT_EQ(link->CopyDeviceSection(), std::string(10, 'N'));
}

TEST_F(DispatcherTest, LoggedPowerAndGpsAreStoredOnlyInsideTheBuffer) {
    cc->RecordPlayMode = MODE_PLAY;
    // 1000 seconds is far beyond the three-second buffer allocated below, so the index bounds must
    // come from the buffer, not this claim.
    link->EditDevStatus([&](DeviceStatus_t& s) { s.PlayRepeat[0] = 1000; });  // claims more seconds than the buffer holds
    auto line = [&](int index) {
        Dispatch(Packet(CMD_POWER_LOG, 140, Text("$GAIN,0,POWER,-50.5,X,0,TIME," + std::to_string(index))));
        Dispatch(Packet(CMD_GPS_LOG, 144, Text("$GPRMC,010203,A,4807.0380,N,01131.0000,E,1.0,0,010124")));
    };
    line(5);  // no buffer yet: nothing stored, nothing broken
    EXPECT_TRUE(link->CopyPowerLog().empty());

    // Valid indexes then run from 1 to 13, and each is stored at position Index - 1.
    ASSERT_EQ(link->AllocPlayPowerGPSLogBuffer(3), kQrDone);  // 13 entries
    // Sub 137 opens the file's log. Its own notice, if any, is flushed and cleared next so it does
    // not count below.
    Dispatch(Packet(CMD_POWER_LOG, 137, {}));                  // the file's log begins
    Settle();
    main.Clear();
    // Indexes 0, 14 and 999 fall outside 1 to 13 and are dropped. Only 1 and 13 are stored, at
    // positions 0 and 12.
    for (int index : {0, 1, 13, 14, 999}) line(index);
    const auto power = link->CopyPowerLog();
    const auto gps = link->CopyGpsLog();
    ASSERT_EQ(power.size(), 13u);
    EXPECT_EQ(power[0].Index, 1);
    EXPECT_FLOAT_EQ(power[0].Power, -50.5f);  // stored before the unit offset is added
    EXPECT_EQ(power[12].Index, 13);
    EXPECT_EQ(gps[0].Index, 1);
    // The NMEA ddmm.mmmm latitude 4807.0380 is 48 + 7.038 / 60, which is about 48.1173 degrees.
    EXPECT_NEAR(gps[0].Latitude, 48.1173, 1e-4);
    // The ddmmyy date 010124 gives the year 2024.
    EXPECT_EQ(gps[12].Year, 2024);
    // Only the stored lines go on to the window, gathered behind one notice.
    const auto msgs = Got(main);
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].msg, WM_LOGGED_LINES);
    std::vector<LoggedLine_t> drawn;
    // TakeLoggedLines hands over the lines gathered behind that one notice. Each stored index
    // contributes a power line followed by a GPS line.
    link->TakeLoggedLines(drawn);
    std::vector<std::pair<std::uint32_t, std::int32_t>> seconds;
    for (const auto& l : drawn) seconds.emplace_back(l.SubId, l.Index);
    EXPECT_EQ(seconds, (std::vector<std::pair<std::uint32_t, std::int32_t>>{
                           {RW_POWER_LOGGED, 1}, {RW_GPS_LOGGED, 1}, {RW_POWER_LOGGED, 13}, {RW_GPS_LOGGED, 13}}));

    // Live lines are not taken while playing.
    main.Clear();
    // Subs 138 and 142 carry live lines rather than logged ones.
    Dispatch(Packet(CMD_POWER_LOG, 138, Text("$GAIN,0,POWER,-1,X,0,TIME,2")));
    Dispatch(Packet(CMD_GPS_LOG, 142, Text("$GPRMC,010203,A,0,N,0,E,1.0,0,010124")));
    EXPECT_TRUE(Got(main).empty());
}

// The logs of a loaded file, handed out while another file's open waits and handed
// back when it came to nothing, keep the lines of that file that came in meanwhile.
TEST_F(DispatcherTest, PlayLogsHandedBackKeepTheLinesThatCameInMeanwhile) {
    cc->RecordPlayMode = MODE_PLAY;
    auto line = [&](int index) {
        Dispatch(Packet(CMD_POWER_LOG, 140, Text("$GAIN,0,POWER,-50.5,X,0,TIME," + std::to_string(index))));
        Dispatch(Packet(CMD_GPS_LOG, 144, Text("$GPRMC,010203,A,4807.0380,N,01131.0000,E,1.0,0,010124")));
    };
    link->EditDevStatus([&](DeviceStatus_t& s) { s.PlayRepeat[0] = 4; });
    // With the file's length at 4 seconds, indexes 1 to 14 fit.
    ASSERT_EQ(link->AllocPlayPowerGPSLogBuffer(4), kQrDone);  // 14 entries
    Dispatch(Packet(CMD_POWER_LOG, 137, {}));
    line(1);
    // Taking the logs moves them out, leaving the link with empty power and GPS logs.
    PlayLogs_t kept = link->TakePlayPowerGPSLog();
    EXPECT_TRUE(link->CopyPowerLog().empty());
    EXPECT_TRUE(link->CopyGpsLog().empty());
    ASSERT_EQ(kept.Power.size(), 14u);
    EXPECT_EQ(kept.Power[0].Index, 1);

    // Another file of 2 s asked for; a late line of the loaded one arrives.
    link->EditDevStatus([&](DeviceStatus_t& s) { s.PlayRepeat[0] = 2; });
    ASSERT_EQ(link->AllocPlayPowerGPSLogBuffer(2), kQrDone);
    line(2);
    link->EditDevStatus([&](DeviceStatus_t& s) { s.PlayRepeat[0] = 4; });
    link->RestorePlayPowerGPSLog(std::move(kept));
    const auto power = link->CopyPowerLog();
    const auto gps = link->CopyGpsLog();
    ASSERT_EQ(power.size(), 14u);
    ASSERT_EQ(gps.size(), 14u);
    EXPECT_EQ(power[0].Index, 1);
    EXPECT_EQ(power[1].Index, 2);
    EXPECT_FLOAT_EQ(power[1].Power, -50.5f);
    EXPECT_EQ(gps[1].Index, 2);
    EXPECT_EQ(power[2].Index, 0);
    line(3);  // the loaded file's log goes on into its own buffer
    EXPECT_EQ(link->CopyPowerLog()[2].Index, 3);
}

TEST_F(DispatcherTest, PlayGainLimitRule) {
    struct Case {
        std::int16_t v, min, max;
    } cases[] = {{0, -300, 300}, {50, -300, 250}, {-500, -300, 300}, {-700, -200, 300}, {-1000, 100, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        std::vector<std::uint8_t> payload(2);
        // Negative values are sent as their two's-complement bits: -500 becomes 0xFE0C.
        PutLE16(payload.data(), static_cast<std::uint16_t>(c.v));
        Dispatch(Packet(CMD_POWER_LOG, 148, payload));
        EXPECT_EQ(uc->PlayGainMin, c.min);
        EXPECT_EQ(uc->PlayGainMax, c.max);
    }
}

TEST_F(DispatcherTest, PlayEndFiresOnceAndTheLogEndStartsTheNextFile) {
    // A count of 3 gives the play list files beyond the current one.
    cc->PlayListCount = 3;
    Dispatch(Packet(CMD_PLAY_STATUS, 167));
    // The repeated play-end status must not post a second WM_PLAY_END.
    Dispatch(Packet(CMD_PLAY_STATUS, 167));
    auto got = Got(main);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, WM_PLAY_END);
    EXPECT_EQ(cc->PlayNextPending.load(), 1);

    main.Clear();
    // Sub 139 ends the file's log. With a next file pending, it also asks for autostart, clears
    // the pending flag and resets LogIndex to 0.
    Dispatch(Packet(CMD_POWER_LOG, 139));
    got = Got(main);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].msg, WM_POWER_LOG_END);
    EXPECT_EQ(got[1].msg, WM_PLAY_AUTOSTART);
    EXPECT_EQ(cc->PlayNextPending.load(), 0);
    EXPECT_EQ(uc->LogIndex, 0);
}

TEST_F(DispatcherTest, ListsArePublishedWholeAtTheEnd) {
    cc->CmdWnd[CMD_FILE_LIST] = reply.Handle();
    cc->FileListReady = 0;
    // 1024 bytes is more than one list record holds, so only the leading part of this record is
    // kept.
    std::vector<std::uint8_t> big(1024, 0xAB);
    Dispatch(Packet(CMD_FILE_LIST, 133));
    Dispatch(Packet(CMD_FILE_LIST, 134, big));
    // A short record is zero-padded, so byte 3 after the three sent bytes reads 0.
    Dispatch(Packet(CMD_FILE_LIST, 134, {1, 2, 3}));
    // Records stay buffered until sub 136 ends the transfer and publishes them all at once.
    EXPECT_TRUE(link->CopyFileList().empty());  // not yet published
    Dispatch(Packet(CMD_FILE_LIST, 136));
    const auto files = link->CopyFileList();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0][663], 0xAB);  // cut to one record
    EXPECT_EQ(files[1][2], 3);
    EXPECT_EQ(files[1][3], 0);
    // Publishing also sets FileListReady and posts one notice to the file-list slot.
    EXPECT_EQ(cc->FileListReady, 1);
    EXPECT_EQ(Got(reply).size(), 1u);

    Dispatch(Packet(CMD_FILE_LIST, 133));  // a new transfer leaves the published list alone
    EXPECT_EQ(link->CopyFileList().size(), 2u);
}

TEST_F(DispatcherTest, ListTransfersKeepAtMostTheCapAndSayWhatTheyDropped) {
    std::vector<std::string> reports;
    // The sink collects every error text the link reports, so a row can check both whether a drop
    // report was made and its exact wording.
    link->SetErrorSink([&](const std::string& text) { reports.push_back(text); });
    struct Row {
        std::uint32_t cmd;
        std::size_t sent;
        std::size_t kept;
        const char* report;  // empty: none
    } rows[] = {
        {CMD_FOLDER_LIST, kMaxListRecords, kMaxListRecords, ""},
        {CMD_FILE_LIST, kMaxListRecords + 3, kMaxListRecords, "File list: 3 entries beyond 8192 were dropped"},
        {CMD_EVENT_LIST, kMaxListRecords + 1, kMaxListRecords, "Event list: 1 entries beyond 8192 were dropped"},
        {CMD_FILE_LIST, 2, 2, ""},  // the next transfer counts afresh
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cmd);
        reports.clear();
        // Every transfer starts with a reset, so the drop count begins at zero for each row.
        Dispatch(Packet(r.cmd, RW_LIST_RESET));
        // Each record carries its own index as payload, so the last kept record shows which
        // records survived the cap.
        for (std::size_t i = 0; i < r.sent; ++i) Dispatch(Packet(r.cmd, RW_LIST_RECORD, U32(static_cast<std::uint32_t>(i))));
        EXPECT_TRUE(reports.empty());  // told once, at the end
        Dispatch(Packet(r.cmd, RW_LIST_END));
        const std::size_t kept = r.cmd == CMD_FOLDER_LIST ? link->CopyFolderList().size()
                                  : r.cmd == CMD_FILE_LIST ? link->CopyFileList().size()
                                                           : link->CopyEventList().size();
        EXPECT_EQ(kept, r.kept);
        // An empty report string means no report may be made.
        if (*r.report == '\0') {
            EXPECT_TRUE(reports.empty());
        } else {
            EXPECT_EQ(reports, std::vector<std::string>{r.report});
        }
    }
    // The first records are the ones kept.
    EXPECT_EQ(GetLE32(link->CopyEventList().back().data()), kMaxListRecords - 1);
}

TEST_F(DispatcherTest, EachRfEventNeedsItsOwnRunOfZeroStatusWords) {
    // Sends one status word under the event-text command.
    auto word = [&](std::uint32_t v) { Dispatch(Packet(CMD_EVTREC_TEXT, RW_EVT_STATUS_WORD, U32(v))); };
    struct Row {
        const char* words;  // '0' a zero word, '1' another word
        int processing;     // RFEventProcessing afterwards
    } rows[] = {
        {"000000", 0},   // the sixth ends it
        {"00000", 1},    // the next event, right after: five are not enough again
        {"0000010", 0},  // another word neither counts nor resets
        {"00000", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.words);
        // Each row re-arms processing. Row two shows that the count does not carry over from the
        // event that row one ended.
        link->SetRFTriggerEventProcessing(1);
        // A '1' sends the word 1, which neither adds to nor clears the zero run.
        for (const char* c = r.words; *c != '\0'; ++c) word(*c == '0' ? 0 : 1);
        EXPECT_EQ(link->GetRFTriggerEventProcessing(), r.processing);
    }
    // An event that ends by the host's hand leaves no count behind either.
    link->SetRFTriggerEventProcessing(1);
    for (int i = 0; i < 5; ++i) word(0);
    // Disarming by hand clears the partial count of five, so the single zero after re-arming
    // cannot end the new event.
    link->SetRFTriggerEventProcessing(0);
    link->SetRFTriggerEventProcessing(1);
    word(0);
    EXPECT_EQ(link->GetRFTriggerEventProcessing(), 1);
}

TEST_F(DispatcherTest, FullBandStepQueryIsAnsweredByTheLibrary) {
    // Listens on the device address and command port so the test can capture the datagram the
    // library sends back.
    UdpPeer peer("127.0.0.5", kQrCommandPort);
    ASSERT_TRUE(peer.Bound());
    cc->DeviceIP = Addr("127.0.0.5");
    // The reply needs the transmit socket, bound toward DeviceIP set just above.
    ASSERT_TRUE(link->CreateUDP_TxSocket());
    Generation(2);
    Dispatch(Packet(CMD2_FULLBAND_STEP, 164));
    auto d = peer.Receive();
    ASSERT_TRUE(d);
    // The answer is a 24-byte datagram. The test checks the command id at offset 4 and the value 1
    // at offsets 8 and 20.
    ASSERT_EQ(d->bytes.size(), 24u);
    EXPECT_EQ(GetLE32(d->bytes.data() + 4), static_cast<std::uint32_t>(CMD2_FULLBAND_STEP));
    EXPECT_EQ(GetLE32(d->bytes.data() + 8), 1u);
    EXPECT_EQ(GetLE32(d->bytes.data() + 20), 1u);
}
