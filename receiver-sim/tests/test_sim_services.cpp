// The stand-in's recording and playback services seen from the wire: each command in,
// the packets that come back, and what is left on its drives.
#include <gtest/gtest.h>

#include <regex>

#include "QrTestKit/QrTestProject.h"
#include "SimServiceFixture.h"

using namespace qrsim;
using namespace simtest;
namespace fs = std::filesystem;

namespace {

constexpr Key kDeviceError{qr::CMD_DEVICE_ERROR, qr::RW_REQUEST};

// The TIME field of a power line.
int TimeOf(const std::string& line) {
    const auto comma = line.rfind(',');
    return comma == std::string::npos ? -1 : std::stoi(line.substr(comma + 1));
}

}  // namespace

TEST_F(SimService, RecordsAPairAndAnswersItsNameStartStopAndEnd) {
    Start();
    // The record bar sends the name without a terminator.
    auto r = Exchange(qr::CMD_RECORD_NAME, Text("take1.qpj"), {qr::CMD_RECORD_NAME, qr::RW_REPLY_OK});
    ASSERT_EQ(KeysOf(r), (Keys{{qr::CMD_RECORD_NAME, qr::RW_RECORD_NAME_TEXT}, {qr::CMD_RECORD_NAME, qr::RW_REPLY_OK}}));
    EXPECT_EQ(r[0].Text(), "take1");
    EXPECT_EQ(KeysOf(Exchange(qr::CMD2_RECORD_START, {}, {qr::CMD2_RECORD_START, 1})),
              (Keys{{qr::CMD2_RECORD_START, 1}}));
    EXPECT_EQ(sim->Recording(), SimRecordKind::Manual);
    EXPECT_EQ(sim->Status().RunState, 2u);

    // The live lines carry the recording's own seconds, 1, 2, 3 ...
    std::vector<int> times;
    while (times.size() < 3) {
        auto p = host.Expect(qr::CMD_POWER_LOG, qr::RW_POWER_LIVE);
        ASSERT_TRUE(p);
        times.push_back(TimeOf(p->Text()));
    }
    EXPECT_EQ(times[1], times[0] + 1);
    EXPECT_EQ(times[2], times[0] + 2);
    EXPECT_EQ(KeysOf(Exchange(qr::CMD2_RECORD_STOP, {}, {qr::CMD2_RECORD_STOP, 1})), (Keys{{qr::CMD2_RECORD_STOP, 1}}));
    EXPECT_EQ(KeysOf(Exchange(qr::CMD2_RECORD_END, {}, {qr::CMD2_RECORD_END, 1})), (Keys{{qr::CMD2_RECORD_END, 1}}));
    EXPECT_EQ(sim->Recording(), SimRecordKind::None);
    EXPECT_EQ(sim->Status().RunState, 5u);

    // The pair: a header, a power line and a GPS line per second, one second of IQ each.
    const auto lines = qrtest::QrReadProjectLines(Record() / "take1.qpj");
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "$Ver,1,IQ FileName,take1.iqq,IQ Rate,8000,Center,474000000,Tracking,1,AGC,0");
    const std::size_t seconds = (lines.size() - 1) / 2;
    for (std::size_t s = 1; s <= seconds; ++s) {
        EXPECT_EQ(TimeOf(lines[2 * s - 1]), static_cast<int>(s));
        EXPECT_EQ(lines[2 * s].rfind("$GPRMC,", 0), 0u);
    }
    EXPECT_EQ(fs::file_size(Record() / "take1.iqq"), seconds * 4 * 8000);

    // The same name again exists; a name that is not plain is refused.
    EXPECT_EQ(KeysOf(Exchange(qr::CMD_RECORD_NAME, Text("take1.qpj", true),
                              {qr::CMD_RECORD_NAME, qr::RW_RECORD_FILE_EXISTS})),
              (Keys{{qr::CMD_RECORD_NAME, qr::RW_RECORD_FILE_EXISTS}}));
    for (const char* bad : {"..\\evil.qpj", "a/b.qpj", "c:x.qpj", "a*.qpj", "..", "a,b.qpj"}) {
        SCOPED_TRACE(bad);
        r = Exchange(qr::CMD_RECORD_NAME, Text(bad), kDeviceError);
        ASSERT_EQ(KeysOf(r), Keys{kDeviceError});
        EXPECT_EQ(r[0].Word(), static_cast<std::uint32_t>(kErrRecordFile));
    }
    host.Send(qr::CMD_RECORD_NAME, 1);  // no name: the host only registers for the replies
    EXPECT_TRUE(Quietly(100ms).empty());
    EXPECT_FALSE(fs::exists(Record().parent_path() / "evil.qpj"));

    // Started without a name, the receiver names the recording after the moment.
    r = Exchange(qr::CMD2_RECORD_START, {}, {qr::CMD_RECORD_NAME, qr::RW_RECORD_NAME_TEXT});
    ASSERT_EQ(KeysOf(r), (Keys{{qr::CMD2_RECORD_START, 1}, {qr::CMD_RECORD_NAME, qr::RW_RECORD_NAME_TEXT}}));
    EXPECT_TRUE(std::regex_match(r[1].Text(), std::regex(R"(\d{8}_\d{6}(_\d+)?)"))) << r[1].Text();
    Exchange(qr::CMD2_RECORD_STOP, {}, {qr::CMD2_RECORD_STOP, 1});
    EXPECT_TRUE(fs::exists(Record() / (r[1].Text() + ".qpj")));

    EXPECT_TRUE(Logged("cmd 16 RECORD_NAME \"take1.qpj\" -> reply 16/149, 16/2"));
    EXPECT_TRUE(Logged("cmd 93 RECORD_START -> reply 93 (recording D:\\QuorelData\\Record\\take1.qpj at 8000 Hz)"));
    EXPECT_TRUE(Logged("cmd 16 RECORD_NAME \"..\\evil.qpj\" -> reply 45 (not a plain file name)"));
}

TEST_F(SimService, StopsByItselfAtTheStopTimeAndWarnsAsTheDriveFills) {
    SimOptions o = Options();
    o.recordIqRate = 262'144;  // one MiB a second
    o.limitWarnMB = 1024;
    o.limitStopMB = 1020;
    Start(o);
    sim->SetDisk(1, 1);

    // Stop type "auto": the receiver ends the recording after the stop time by itself.
    host.Send(qr::CMD_RECORD_STOP_TYPE, 1, U32(1));
    host.Send(qr::CMD_RECORD_STOP_TIME, 1, U32(2));
    auto r = Exchange(qr::CMD2_RECORD_START, {}, {qr::CMD2_RECORD_STOP, 1});
    const Keys keys = KeysOf(r);
    EXPECT_EQ(keys.front(), (Key{qr::CMD2_RECORD_START, 1}));
    EXPECT_NE(std::find(keys.begin(), keys.end(), Key{qr::CMD_RECORD_LIMIT, qr::RW_RECORD_LIMIT}), keys.end());
    EXPECT_FALSE(sim->WaitForCommand(qr::CMD2_RECORD_STOP, std::nullopt, 0ms));  // the host never asked
    EXPECT_EQ(sim->Recording(), SimRecordKind::None);
    EXPECT_EQ(sim->Status().RunState, 3u);
    Exchange(qr::CMD2_RECORD_END, {}, {qr::CMD2_RECORD_END, 1});

    // Manual stop: as the free space keeps shrinking the second warning follows.
    host.Send(qr::CMD_RECORD_STOP_TYPE, 1, U32(0));
    r = Exchange(qr::CMD2_RECORD_START, {}, {qr::CMD_RECORD_LIMIT, qr::RW_RECORD_LIMIT2}, kSimWait);
    EXPECT_EQ(KeysOf(r).back(), (Key{qr::CMD_RECORD_LIMIT, qr::RW_RECORD_LIMIT2}));
    Exchange(qr::CMD2_RECORD_STOP, {}, {qr::CMD2_RECORD_STOP, 1});
    Exchange(qr::CMD2_RECORD_END, {}, {qr::CMD2_RECORD_END, 1});

    // No room for another second: the recording stops with "disk full", and what was
    // written stays.
    sim->SetDisk(1, 0);
    r = Exchange(qr::CMD2_RECORD_START, {}, kDeviceError);
    ASSERT_EQ(KeysOf(r), (Keys{{qr::CMD2_RECORD_START, 1}, {qr::CMD_RECORD_NAME, qr::RW_RECORD_NAME_TEXT},
                               {qr::CMD2_RECORD_STOP, 1}, kDeviceError}));
    EXPECT_EQ(r.back().Word(), static_cast<std::uint32_t>(kErrDiskFull));
    std::size_t pairs = 0;
    for (const auto& e : fs::directory_iterator(Record())) pairs += e.path().extension() == ".qpj";
    EXPECT_EQ(pairs, 3u);
}

TEST_F(SimService, PlaysAFileWithItsLogPositionsFramesAndEndOfFile) {
    SimOptions o = Options();
    o.secondMs = 100;  // frames between the seconds
    Start(o);
    const auto pair = qrtest::QrWriteTestPair(Record(), "seed", 8000, 100'000'000, 3);

    auto r = Exchange(qr::CMD2_PLAY_START, {}, kDeviceError);  // nothing is open
    EXPECT_EQ(r.back().Word(), static_cast<std::uint32_t>(kErrPlayFile));
    r = Exchange(qr::CMD2_FILE_OPEN, Text("D:\\QuorelData\\Record\\seed.qpj"), {qr::CMD_POWER_LOG, qr::RW_POWER_LOG_END});
    const Keys opened = {{qr::CMD2_FILE_OPEN, qr::RW_REPLY_OK},   {qr::CMD_PLAY_STATUS, qr::RW_PLAY_GAIN_LIMITS},
                         {qr::CMD_POWER_LOG, qr::RW_POWER_OFFSET}, {qr::CMD_POWER_LOG, qr::RW_PLAY_GAIN_LIMIT},
                         {qr::CMD_POWER_LOG, qr::RW_PLAY_POSITION2}, {qr::CMD_GPS_LOG, qr::RW_PLAY_POSITION2},
                         {qr::CMD_POWER_LOG, qr::RW_POWER_LOG_BEGIN}, {qr::CMD_POWER_LOG, qr::RW_POWER_LOGGED},
                         {qr::CMD_GPS_LOG, qr::RW_GPS_LOGGED},     {qr::CMD_POWER_LOG, qr::RW_POWER_LOGGED},
                         {qr::CMD_GPS_LOG, qr::RW_GPS_LOGGED},     {qr::CMD_POWER_LOG, qr::RW_POWER_LOGGED},
                         {qr::CMD_GPS_LOG, qr::RW_GPS_LOGGED},     {qr::CMD_POWER_LOG, qr::RW_POWER_LOG_END}};
    ASSERT_EQ(KeysOf(r), opened);
    EXPECT_EQ(static_cast<std::int16_t>(qr::GetLE16(r[1].payload.data())), 300);
    EXPECT_EQ(static_cast<std::int16_t>(qr::GetLE16(r[1].payload.data() + 2)), -300);
    EXPECT_EQ(static_cast<std::int16_t>(qr::GetLE16(r[2].payload.data())), 125);  // gain 12.5 dB of the file
    EXPECT_EQ(r[4].Text(), "0");  // a new file starts at 0
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(r[7 + 2 * s].Text(), pair.spec.seconds[s].PowerLine());
        EXPECT_EQ(r[8 + 2 * s].Text(), pair.spec.seconds[s].GpsLine());
    }
    EXPECT_EQ(sim->Status().PlayRepeat[0], 3u);
    EXPECT_EQ(sim->Status().PlayIQRate, 8000u);  // it plays at the file's own rate

    // Play: a position a second up to the last, the receiver's own stop, end of file.
    host.Send(qr::CMD_SYSTEM_MODE, 1, U32(6));  // play mode: the stream is the file's
    sim->SetStreaming(true);
    host.Send(qr::CMD2_PLAY_START, 1);
    // One pass over everything that comes back, so that no report is skipped while the
    // first frame is awaited: on a busy machine that frame may come seconds later.
    std::optional<Packet> first;
    r.clear();
    const auto end = std::chrono::steady_clock::now() + kSimWait;
    while (std::chrono::steady_clock::now() < end) {
        auto p = host.Receive(20ms);
        if (!p) continue;
        if (!first && p->cmd == qr::CMD_STREAM_PLAY && p->sub == qr::RW_FRAGMENT_FIRST) {
            first = p;
            sim->SetStreaming(false);
        }
        if (Background(*p)) continue;
        r.push_back(*p);
        if (p->cmd == qr::CMD_PLAY_STATUS && p->sub == qr::RW_PLAY_END_OF_FILE) break;
    }
    ASSERT_TRUE(first);
    const std::string iq = qrtest::QrReadFileBytes(pair.iq);
    ASSERT_EQ(first->payload.size(), 1024u);
    // The file's own samples, a frame of N at its rate from where the play stood (the
    // start of a second, frames on from there), the fragment padded with zeros.
    const auto frameBytes = static_cast<std::size_t>(4 * sim->PointCount());
    ASSERT_GT(frameBytes, 0u);
    ASSERT_LE(frameBytes, 1024u);
    constexpr std::size_t kSecondBytes = 4 * 8000;
    bool fromTheFile = false;
    for (std::size_t second = 0; second < 3 && !fromTheFile; ++second) {
        for (std::size_t at = second * kSecondBytes; at + frameBytes <= iq.size() && !fromTheFile; at += frameBytes) {
            std::string expected = iq.substr(at, frameBytes);
            expected.resize(1024, '\0');
            fromTheFile = std::string(first->payload.begin(), first->payload.end()) == expected;
        }
    }
    EXPECT_TRUE(fromTheFile);
    const Keys played = {{qr::CMD2_PLAY_START, 1},
                         {qr::CMD_POWER_LOG, qr::RW_PLAY_POSITION},  {qr::CMD_GPS_LOG, qr::RW_PLAY_POSITION},
                         {qr::CMD_POWER_LOG, qr::RW_PLAY_POSITION},  {qr::CMD_GPS_LOG, qr::RW_PLAY_POSITION},
                         {qr::CMD_POWER_LOG, qr::RW_PLAY_POSITION},  {qr::CMD_GPS_LOG, qr::RW_PLAY_POSITION},
                         {qr::CMD_PLAY_STOP_REPLY, 1},               {qr::CMD_PLAY_STATUS, qr::RW_PLAY_END_OF_FILE}};
    ASSERT_EQ(KeysOf(r), played);
    EXPECT_EQ(r[1].Text(), "1");
    EXPECT_EQ(r[5].Text(), "3");
    EXPECT_EQ(sim->Status().RunState, 9u);

    // Pause holds the position; resume goes on; seek reports where it went; stop.
    Exchange(qr::CMD2_PLAY_START, {}, {qr::CMD_GPS_LOG, qr::RW_PLAY_POSITION});
    EXPECT_EQ(KeysOf(Exchange(qr::CMD2_PLAY_PAUSE, {}, {qr::CMD2_PLAY_PAUSE, 1})), (Keys{{qr::CMD2_PLAY_PAUSE, 1}}));
    EXPECT_EQ(sim->Playing(), SimPlayState::Paused);
    EXPECT_TRUE(Quietly(250ms).empty());
    r = Exchange(qr::CMD2_PLAY_SEEK, U32(1), {qr::CMD_GPS_LOG, qr::RW_PLAY_POSITION});
    EXPECT_EQ(KeysOf(r), (Keys{{qr::CMD_POWER_LOG, qr::RW_PLAY_POSITION}, {qr::CMD_GPS_LOG, qr::RW_PLAY_POSITION}}));
    EXPECT_EQ(r.back().Text(), "1");
    EXPECT_EQ(KeysOf(Exchange(qr::CMD2_PLAY_RESUME, {}, {qr::CMD2_PLAY_RESUME, 1})), (Keys{{qr::CMD2_PLAY_RESUME, 1}}));
    r = Until({qr::CMD_POWER_LOG, qr::RW_PLAY_POSITION});
    EXPECT_EQ(r.back().Text(), "2");  // on from where the seek put it
    EXPECT_EQ(KeysOf(Exchange(qr::CMD2_PLAY_STOP, {}, {qr::CMD2_PLAY_STOP, 1})).back(), (Key{qr::CMD2_PLAY_STOP, 1}));
    EXPECT_TRUE(Quietly(250ms).empty());

    // A repeat range plays from its start to its end.
    host.Send(qr::CMD2_PLAY_REPEAT, 1, [] {
        std::vector<std::uint8_t> v(12);
        qr::PutLE32(v.data(), 3);
        qr::PutLE32(v.data() + 4, 1);
        qr::PutLE32(v.data() + 8, 2);
        return v;
    }());
    host.Send(qr::CMD2_PLAY_SEEK, 1, U32(0));
    r = Exchange(qr::CMD2_PLAY_START, {}, {qr::CMD_PLAY_STATUS, qr::RW_PLAY_END_OF_FILE});
    std::vector<std::string> positions;
    for (const Packet& p : r) {
        if (p.cmd == qr::CMD_POWER_LOG && p.sub == qr::RW_PLAY_POSITION) positions.push_back(p.Text());
    }
    EXPECT_EQ(positions, (std::vector<std::string>{"0", "2"}));  // the seek's report, then 2 from start 1

    // Files that cannot be opened leave the open one as it is.
    for (const char* bad : {"D:\\QuorelData\\Record\\none.qpj", "D:\\..\\..\\etc\\passwd", "D:\\QuorelData\\Record\\seed.iqq"}) {
        SCOPED_TRACE(bad);
        r = Exchange(qr::CMD2_FILE_OPEN, Text(bad), kDeviceError);
        ASSERT_EQ(KeysOf(r), Keys{kDeviceError});
        EXPECT_EQ(r[0].Word(), static_cast<std::uint32_t>(kErrPlayFile));
    }
    EXPECT_EQ(sim->Playing(), SimPlayState::Stopped);
}

// A seek to the file's last second, then play on (resumed from a pause, or playing all
// along): the play ends there with its end-of-file report, and no position past the
// file's length is ever reported.
TEST_F(SimService, ASeekToTheLastSecondEndsThePlayWithNoPositionPastIt) {
    SimOptions o = Options();
    o.secondMs = 100;
    Start(o);
    constexpr std::uint32_t kSeconds = 30;
    qrtest::QrWriteTestPair(Record(), "seed", 8000, 100'000'000, kSeconds);
    Exchange(qr::CMD2_FILE_OPEN, Text("D:\\QuorelData\\Record\\seed.qpj"), {qr::CMD_POWER_LOG, qr::RW_POWER_LOG_END});
    for (const bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "resumed from a pause" : "playing all along");
        Exchange(qr::CMD2_PLAY_START, {}, {qr::CMD2_PLAY_START, 1});
        if (paused) Exchange(qr::CMD2_PLAY_PAUSE, {}, {qr::CMD2_PLAY_PAUSE, 1});
        auto r = Exchange(qr::CMD2_PLAY_SEEK, U32(kSeconds), {qr::CMD_GPS_LOG, qr::RW_PLAY_POSITION});
        if (paused) host.Send(qr::CMD2_PLAY_RESUME, 1);
        const auto rest = Until({qr::CMD_PLAY_STATUS, qr::RW_PLAY_END_OF_FILE});
        r.insert(r.end(), rest.begin(), rest.end());
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(KeysOf(r).back(), (Key{qr::CMD_PLAY_STATUS, qr::RW_PLAY_END_OF_FILE}));
        for (const Packet& p : r) {
            if (p.sub == qr::RW_PLAY_POSITION) {
                EXPECT_LE(std::stoul(p.Text()), kSeconds) << p.cmd;
            }
        }
        EXPECT_EQ(sim->Playing(), SimPlayState::Stopped);
    }
}

TEST_F(SimService, BlackBoxRingReportsUnitsAndSavesEvents) {
    SimOptions o = Options();
    o.recordIqRate = 1000;
    o.blackBoxUnits = 4;
    Start(o);
    qrtest::QrWriteFileBytes(Record() / "bbr_record_0009.qpj", "an old ring unit");
    std::vector<std::uint8_t> param(kBBRecParamSize);
    qr::PutLE32(param.data(), 3);  // seconds per unit
    qr::PutLE32(param.data() + 4, 2);
    host.Send(qr::CMD_BBREC_PARAM, 1, param);

    auto r = Exchange(qr::CMD2_BBREC_START, {}, {qr::CMD_RECORD_NAME, qr::RW_RECORD_NAME_TEXT});
    ASSERT_EQ(KeysOf(r), (Keys{{qr::CMD2_BBREC_START, 1}, {qr::CMD_BBREC_STATUS, qr::RW_BB_RING_STATUS},
                               {qr::CMD_RECORD_NAME, qr::RW_RECORD_NAME_TEXT}}));
    EXPECT_EQ(r[1].Word(0), 0u);
    EXPECT_EQ(r[1].Word(1), 4u);
    EXPECT_EQ(r[1].Word(2), 1u);
    EXPECT_EQ(r[2].Text(), "bbr_record_0000");
    EXPECT_FALSE(fs::exists(Record() / "bbr_record_0009.qpj"));  // the old ring went

    // Frame stamps carry the unit being recorded; each new unit is reported.
    auto stamp = host.Expect(qr::CMD_BBREC_STATUS, qr::RW_BB_FRAME_TIME);
    ASSERT_TRUE(stamp);
    EXPECT_EQ(stamp->Word(0), 0u);
    std::uint32_t unit = 0, recorded = 1;
    while (recorded < 3) {
        auto ring = host.Expect(qr::CMD_BBREC_STATUS, qr::RW_BB_RING_STATUS);
        ASSERT_TRUE(ring);
        EXPECT_EQ(ring->Word(0), (unit + 1) % 4);
        unit = ring->Word(0);
        recorded = ring->Word(2);
    }

    // An event in the unit being recorded is saved once that unit is complete, with the
    // units kept up to it.
    std::vector<std::uint8_t> event(kBBRecEventSize, 0);
    qr::PutLE32(event.data(), 7);
    qr::PutLE32(event.data() + kBBRecEventStampOffset, unit);
    qr::PutLEDouble(event.data() + kBBRecEventValuesOffset, -30.5);
    r = Exchange(qr::CMD_BBREC_EVENT, event, {qr::CMD_BBREC_STATUS, qr::RW_BB_EVENT_SAVED});
    const Packet& saved = r.back();
    EXPECT_EQ(saved.Word(0), 0u);  // event index
    EXPECT_EQ(saved.Word(1), 2u);  // units kept
    EXPECT_EQ(saved.Word(2), (unit + 3) % 4);
    EXPECT_EQ(saved.Word(3), unit);
    const auto lines = qrtest::QrReadProjectLines(Record() / "bbr_event_0000.bbr");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "$BBR,0,TYPE,7,UNIT," + std::to_string(unit));
    EXPECT_EQ(lines[1], "VALUES,-30.5,0,0");

    // The ring never holds more than its units.
    while (recorded < 4 || unit != 1) {
        auto ring = host.Expect(qr::CMD_BBREC_STATUS, qr::RW_BB_RING_STATUS);
        ASSERT_TRUE(ring);
        unit = ring->Word(0);
        recorded = ring->Word(2);
    }
    EXPECT_EQ(KeysOf(Exchange(qr::CMD2_BBREC_STOP, {}, {qr::CMD2_BBREC_STOP, 1})).back(), (Key{qr::CMD2_BBREC_STOP, 1}));
    std::size_t units = 0;
    for (const auto& e : fs::directory_iterator(Record())) units += e.path().extension() == ".qpj";
    EXPECT_EQ(units, 4u);
    EXPECT_EQ(sim->Recording(), SimRecordKind::None);
    EXPECT_EQ(KeysOf(Exchange(qr::CMD_BBREC_EVENT, event, kDeviceError)), Keys{kDeviceError});  // not recording
}

TEST_F(SimService, EventRecordingKeepsTheFilesAroundAnEvent) {
    SimOptions o = Options();
    o.recordIqRate = 1000;
    Start(o);
    std::vector<std::uint8_t> param(8);
    qr::PutLE32(param.data(), 2);  // seconds per file
    qr::PutLE32(param.data() + 4, 2);
    host.Send(qr::CMD_EVTREC_PARAM, 1, param);
    sim->SetDisk(100, 50);
    auto r = Exchange(qr::CMD_EVTREC_READY, {}, {qr::CMD_EVTREC_READY, 1});
    ASSERT_EQ(r.back().payload.size(), qr::kEvtStatusSize);
    EXPECT_EQ(qr::GetLE64(r.back().payload.data()), 100ull << 30);
    EXPECT_EQ(qr::GetLE64(r.back().payload.data() + 48), 50ull << 30);  // available for events

    r = Exchange(qr::CMD_EVTREC_START, {}, {qr::CMD_EVTREC_TEXT, qr::RW_EVT_STATUS_TEXT});
    ASSERT_EQ(KeysOf(r), (Keys{{qr::CMD_EVTREC_START, 1}, {qr::CMD_RECORD_NAME, qr::RW_RECORD_NAME_TEXT},
                               {qr::CMD_EVTREC_TEXT, qr::RW_EVT_STATUS_TEXT}}));
    EXPECT_EQ(r[2].Text(), "evt_record_0000");
    for (int files = 0; files < 3; ++files) ASSERT_TRUE(host.Expect(qr::CMD_EVTREC_TEXT, qr::RW_EVT_STATUS_TEXT));

    r = Exchange(qr::CMD_EVTREC_EVENT, Text("event_is_user:button"), {qr::CMD_EVTREC_TEXT, qr::RW_EVT_FURTHER_TEXT});
    std::vector<Packet> texts;  // the receiver's texts on the event, without the file changes
    for (const Packet& p : r) {
        if (p.cmd == qr::CMD_EVTREC_TEXT && p.sub != qr::RW_EVT_STATUS_TEXT) texts.push_back(p);
    }
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].sub, static_cast<std::uint32_t>(qr::RW_EVT_WRITING_TEXT2));
    EXPECT_EQ(texts[0].Text(), "event_is_user:button");
    EXPECT_EQ(texts[1].sub, static_cast<std::uint32_t>(qr::RW_EVT_WRITING_TEXT));
    EXPECT_EQ(texts[1].Text(), "evt_event_0000.qev");
    EXPECT_EQ(texts[2].Text(), "kept 2 files");
    const auto lines = qrtest::QrReadProjectLines(Record() / "evt_event_0000.qev");
    ASSERT_EQ(lines.size(), 3u);  // the file being written and the one before it
    EXPECT_EQ(lines[0], "$QEV,evt_event_0000.qev,REASON,event_is_user:button");

    // The ring goes on and removes old files, but not the kept ones.
    for (int files = 0; files < 4; ++files) ASSERT_TRUE(host.Expect(qr::CMD_EVTREC_TEXT, qr::RW_EVT_STATUS_TEXT));
    EXPECT_EQ(KeysOf(Exchange(qr::CMD_EVTREC_STOP, {}, {qr::CMD_EVTREC_STOP, 1})).back(), (Key{qr::CMD_EVTREC_STOP, 1}));
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string kept = lines[i].substr(lines[i].find(',') + 1);
        EXPECT_TRUE(fs::exists(Record() / kept)) << kept;
    }
    EXPECT_FALSE(fs::exists(Record() / "evt_record_0000.qpj"));
    r = Exchange(qr::CMD_EVENT_LIST, {}, {qr::CMD_EVENT_LIST, qr::RW_LIST_END});
    ASSERT_EQ(KeysOf(r), (Keys{{qr::CMD_EVENT_LIST, qr::RW_LIST_RESET}, {qr::CMD_EVENT_LIST, qr::RW_LIST_RECORD},
                               {qr::CMD_EVENT_LIST, qr::RW_LIST_END}}));
    EXPECT_EQ(qr::QrUtf16LeToUtf8({r[1].payload.data() + kEventNameOffset, 2 * kEventNameUnits}), "evt_event_0000.qev");
}

// Every service once, in the order a session uses them: the command in, the packets out.
TEST_F(SimService, EachServiceAnswersWithItsPackets) {
    SimOptions o = Options();
    o.secondMs = 1e6;  // no receiver seconds: only what the commands themselves bring
    Start(o);
    keepDiskInfo = true;
    qrtest::QrWriteTestPair(Record(), "a", 8000, 100'000'000, 3);
    const std::string record = "D:\\QuorelData\\Record\\";
    auto words = [](std::initializer_list<std::uint32_t> values) {
        std::vector<std::uint8_t> v;
        for (std::uint32_t w : values) {
            const auto b = U32(w);
            v.insert(v.end(), b.begin(), b.end());
        }
        return v;
    };
    std::vector<std::uint8_t> event(kBBRecEventSize, 0);

    using namespace qr;
    const Key list133{0, RW_LIST_RESET}, list134{0, RW_LIST_RECORD}, list136{0, RW_LIST_END};
    auto listOf = [&](std::uint32_t cmd, int records) {
        Keys k = {{cmd, list133.second}};
        for (int i = 0; i < records; ++i) k.emplace_back(cmd, list134.second);
        k.emplace_back(cmd, list136.second);
        return k;
    };
    struct Row {
        std::uint32_t cmd, sub;
        std::vector<std::uint8_t> payload;
        Keys out;
    };
    Keys opened = {{CMD2_FILE_OPEN, RW_REPLY_OK}, {CMD_PLAY_STATUS, RW_PLAY_GAIN_LIMITS},
                   {CMD_POWER_LOG, RW_POWER_OFFSET}, {CMD_POWER_LOG, RW_PLAY_GAIN_LIMIT},
                   {CMD_POWER_LOG, RW_PLAY_POSITION2}, {CMD_GPS_LOG, RW_PLAY_POSITION2},
                   {CMD_POWER_LOG, RW_POWER_LOG_BEGIN}};
    for (int s = 0; s < 3; ++s) opened.insert(opened.end(), {{CMD_POWER_LOG, RW_POWER_LOGGED}, {CMD_GPS_LOG, RW_GPS_LOGGED}});
    opened.emplace_back(CMD_POWER_LOG, RW_POWER_LOG_END);
    Keys eventStop = {{CMD_EVTREC_TEXT, RW_EVT_WRITING_TEXT}, {CMD_EVTREC_TEXT, RW_EVT_FURTHER_TEXT}};
    for (const Key& k : listOf(CMD_EVENT_LIST, 1)) eventStop.push_back(k);
    eventStop.emplace_back(CMD_EVTREC_STOP, 1);

    const Row rows[] = {
        {CMD_STATUS, 1, {}, {{CMD_DISK_INFO, 1}}},
        {CMD_DISK_RESCAN, 1, {}, {{CMD_DISK_INFO, 1}}},
        {CMD_STORAGE, 1, U32(0), {{CMD_STORAGE, RW_DRIVE_LIST_RESET}, {CMD_STORAGE, RW_DRIVE_ENTRY},
                                  {CMD_STORAGE, RW_DRIVE_ENTRY}, {CMD_STORAGE, RW_DRIVE_LIST_END}}},
        {CMD_FOLDER_LIST, 1, ListRequest(kRootTreeItem, "root"), listOf(CMD_FOLDER_LIST, 2)},
        {CMD_FILE_LIST, 1, ListRequest(3, record), listOf(CMD_FILE_LIST, 1)},
        {CMD_RECORD_NAME, 1, Text("t.qpj"), {{CMD_RECORD_NAME, RW_RECORD_NAME_TEXT}, {CMD_RECORD_NAME, RW_REPLY_OK}}},
        {CMD2_RECORD_START, 1, {}, {{CMD2_RECORD_START, 1}}},
        {CMD2_RECORD_STOP, 1, {}, {{CMD2_RECORD_STOP, 1}}},
        {CMD2_RECORD_END, 1, {}, {{CMD2_RECORD_END, 1}}},
        {CMD2_FILE_OPEN, 1, Text(record + "a.qpj"), opened},
        {CMD2_PLAY_START, 1, {}, {{CMD2_PLAY_START, 1}}},
        {CMD2_PLAY_PAUSE, 1, {}, {{CMD2_PLAY_PAUSE, 1}}},
        {CMD2_PLAY_RESUME, 1, {}, {{CMD2_PLAY_RESUME, 1}}},
        {CMD2_PLAY_SEEK, 1, U32(1), {{CMD_POWER_LOG, RW_PLAY_POSITION}, {CMD_GPS_LOG, RW_PLAY_POSITION}}},
        {CMD2_PLAY_REPEAT, 1, words({3, 0, 3}), {}},
        {CMD2_PLAY_IQ_RATE, 1, U32(8000), {}},
        {CMD2_PLAY_STOP, 1, {}, {{CMD2_PLAY_STOP, 1}}},
        {CMD_RENAME_FROM, 1, Text(record + "a.qpj"), {}},
        {CMD_RENAME_TO, 1, Text(record + "r.qpj"), {{CMD_RENAME_TO, RW_REPLY_OK}}},
        {CMD_COPY_TO_DRIVE, 1, U32(2), {{CMD_COPY_TO_DRIVE, 1}}},
        {CMD_COPY_FILE, 1, Text(record + "r.qpj"), {{CMD_COPY_FILE, 1}}},
        {CMD_COPY_CANCEL, 1, {}, {}},
        {CMD_FILE_DELETE, 1, Text(record + "r.qpj"), {{CMD_DISK_INFO, 1}}},
        {CMD_FILE_REMOVE, 1, Text(record + "t*.*"), {{CMD_DISK_INFO, 1}}},
        {CMD_BBREC_PARAM, 1, words({60, 3}), {}},
        {CMD2_BBREC_START, 1, {}, {{CMD2_BBREC_START, 1}, {CMD_BBREC_STATUS, RW_BB_RING_STATUS},
                                   {CMD_RECORD_NAME, RW_RECORD_NAME_TEXT}}},
        {CMD_BBREC_EVENT, 1, event, {}},  // saved when its unit is complete: here, at the stop
        {CMD2_BBREC_STOP, 1, {}, {{CMD_BBREC_STATUS, RW_BB_EVENT_SAVED}, {CMD2_BBREC_STOP, 1}}},
        {CMD2_RECORD_END, 1, {}, {{CMD2_RECORD_END, 1}}},
        {CMD_EVTREC_PARAM, 1, words({60, 3}), {}},
        {CMD_EVTREC_READY, 1, {}, {{CMD_EVTREC_READY, 1}}},
        {CMD_EVTREC_START, 1, {}, {{CMD_EVTREC_START, 1}, {CMD_RECORD_NAME, RW_RECORD_NAME_TEXT},
                                   {CMD_EVTREC_TEXT, RW_EVT_STATUS_TEXT}}},
        {CMD_EVTREC_EVENT, 1, Text("event_is_udp:packet"), {{CMD_EVTREC_TEXT, RW_EVT_WRITING_TEXT2}}},
        {CMD_EVTREC_STOP, 1, {}, eventStop},
        {CMD_EVENT_LIST, 1, {}, listOf(CMD_EVENT_LIST, 1)},
        {CMD_MODULE_CAL, RW_CAL_SET2, U32(5), {}},
        {CMD_MODULE_CAL, RW_CAL_GET2, {}, {{CMD_MODULE_CAL, RW_CAL_VALUE2}}},
        {CMD_CONSOLE, 1, Text("ls"), {}},
        {CMD_ECHO, RW_ECHO_ANSWER, {}, {}},
        {CMD_RECORD_BW, 1, U32(1), {{CMD_RECORD_BW, 1}}},
        {CMD2_IQ_RATE + 1, 1, U32(30'000'000), {{CMD2_IQ_RATE + 1, 1}}},
        {CMD_RECORD_FREQ, 1, U32(100'000'000), {}},
        {CMD_DISCONNECT, 1, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.cmd) + " " + CSimLog::CommandName(row.cmd));
        host.Send(row.cmd, row.sub, row.payload);
        ASSERT_TRUE(sim->WaitForCommand(row.cmd, row.sub, kSimWait));
        if (row.out.empty()) {
            EXPECT_EQ(KeysOf(Quietly(60ms)), Keys{});
        } else {
            EXPECT_EQ(KeysOf(Until(row.out.back())), row.out);
        }
    }
    EXPECT_FALSE(sim->IsConnected());
}
