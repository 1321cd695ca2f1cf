// Every file the stand-in records numbers its seconds from 1, as a receiver does: a
// recording of the record bar or the scheduler, each file of an event recording and
// each unit of the black-box ring. A player keeps only lines whose index lies within
// the file's own length.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "QrTestKit/QrTestProject.h"
#include "SimServiceFixture.h"

using namespace qrsim;
using namespace simtest;
namespace fs = std::filesystem;

namespace {

using Command = std::pair<std::uint32_t, std::vector<std::uint8_t>>;

std::vector<std::uint8_t> Words(std::uint32_t a, std::uint32_t b) {
    std::vector<std::uint8_t> w(8);
    qr::PutLE32(w.data(), a);
    qr::PutLE32(w.data() + 4, b);
    return w;
}

struct RecorderRow {
    const char* name;
    std::vector<Command> setup;  // sent before the start
    std::uint32_t start;
    Key progress;                // what the stand-in sends as the recording goes on
    int count;                   // how many of those to wait for
    std::uint32_t stop;          // 0: it stops by itself
    std::size_t files;           // pairs with recorded seconds it leaves at least
};

void PrintTo(const RecorderRow& row, std::ostream* os) { *os << row.name; }

class SimRecordLines : public SimService, public ::testing::WithParamInterface<RecorderRow> {};

// The TIME field of a power line.
int TimeOf(const std::string& line) {
    const auto comma = line.rfind(',');
    return comma == std::string::npos ? -1 : std::stoi(line.substr(comma + 1));
}

TEST_P(SimRecordLines, EveryFileNumbersItsLinesFromOne) {
    const RecorderRow& row = GetParam();
    SimOptions o = Options();
    o.recordIqRate = 1000;
    Start(o);
    for (const auto& [cmd, payload] : row.setup) host.Send(cmd, qr::RW_REQUEST, payload);
    host.Send(row.start, qr::RW_REQUEST);
    for (int i = 0; i < row.count; ++i) {
        ASSERT_TRUE(host.Expect(row.progress.first, row.progress.second)) << i;
    }
    if (row.stop != 0) Exchange(row.stop, {}, {row.stop, qr::RW_REQUEST});
    Exchange(qr::CMD2_RECORD_END, {}, {qr::CMD2_RECORD_END, qr::RW_REQUEST});
    ASSERT_EQ(sim->Recording(), SimRecordKind::None);

    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(Record())) {
        if (entry.path().extension() != ".qpj") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const auto lines = qrtest::QrReadProjectLines(entry.path());
        ASSERT_FALSE(lines.empty());
        // A unit begun just before the stop may hold its header only.
        if (lines.size() >= 3) ++files;
        for (std::size_t s = 1; 2 * s < lines.size(); ++s) {
            EXPECT_EQ(TimeOf(lines[2 * s - 1]), static_cast<int>(s));
        }
    }
    EXPECT_GE(files, row.files);
}

INSTANTIATE_TEST_SUITE_P(
    Recorders, SimRecordLines,
    ::testing::Values(
        RecorderRow{"record_bar", {{qr::CMD_RECORD_NAME, Text("bar_take.qpj")}}, qr::CMD2_RECORD_START,
                    {qr::CMD_POWER_LOG, qr::RW_POWER_LIVE}, 3, qr::CMD2_RECORD_STOP, 1},
        // A scheduled recording stops by itself after its stop time.
        RecorderRow{"scheduler",
                    {{qr::CMD_RECORD_NAME, Text("sched_take")},
                     {qr::CMD_RECORD_STOP_TYPE, U32(1)},
                     {qr::CMD_RECORD_STOP_TIME, U32(3)}},
                    qr::CMD2_RECORD_START, {qr::CMD2_RECORD_STOP, qr::RW_REQUEST}, 1, 0, 1},
        // Files of 2 s, five kept: the first name comes with the start, three more follow.
        RecorderRow{"event", {{qr::CMD_EVTREC_PARAM, Words(2, 5)}}, qr::CMD_EVTREC_START,
                    {qr::CMD_EVTREC_TEXT, qr::RW_EVT_STATUS_TEXT}, 4, qr::CMD_EVTREC_STOP, 3},
        // Ring units of 2 s: the first report comes with the start, three more follow.
        RecorderRow{"rf_trigger_units", {{qr::CMD_BBREC_PARAM, Words(2, 3)}}, qr::CMD2_BBREC_START,
                    {qr::CMD_BBREC_STATUS, qr::RW_BB_RING_STATUS}, 4, qr::CMD2_BBREC_STOP, 3}),
    [](const ::testing::TestParamInfo<RecorderRow>& info) { return std::string(info.param.name); });

}  // namespace
