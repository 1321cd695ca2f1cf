// Recordings of the receiver stand-in played back as a user plays them: a unit of the
// RF-trigger ring, whose lines the graphs, the maps and the report take, and files of
// other sample rates than the play rate the receiver had, which play with a spectrum.
#include <gtest/gtest.h>

#include <QStringList>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "BarIds.h"
#include "CDumpPlayBar.h"
#include "CFft.h"
#include "CMainFrame.h"
#include "CPaneDialogCaptuePlayCtrlBar.h"
#include "CReportRun.h"
#include "PlaybackTestSupport.h"
#include "Quorel2FileUtil/QrProjectFormat.h"
#include "QrTestKit/QrTestProject.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "ShellIds.h"

namespace qrtest {
namespace {

namespace fs = std::filesystem;
using namespace qrex::bars;

constexpr double kSecondMs = 300;
constexpr std::int32_t kMs = 1000;
constexpr std::uint32_t kUnitSeconds = 4;
constexpr std::uint32_t kKeepUnits = 3;
constexpr std::uint32_t kRunPreview = 5;

class RecordedPlayback : public PlaybackFixture {
protected:
    // Both markers stand on the second the receiver reports last.
    bool MarkersAtLogIndex() {
        const std::int32_t ms = link->GetQrUCPtr()->LogIndex * kMs;
        return ms > 0 && MarkMs(kPowerGraph) == ms && MarkMs(kGpsGraph) == ms;
    }
    void SendWords(std::uint32_t cmd, std::vector<std::uint32_t> words) {
        std::vector<std::uint8_t> bytes(4 * words.size());
        for (std::size_t i = 0; i < words.size(); ++i) qr::PutLE32(bytes.data() + 4 * i, words[i]);
        link->QrAddCmd(cmd, qr::RW_REQUEST, bytes.size(), bytes.empty() ? nullptr : bytes.data(), frame->Handle());
    }
    static std::vector<float> PowersOf(const fs::path& project) {
        std::vector<float> powers;
        for (const std::string& line : QrReadProjectLines(project)) {
            if (line.rfind("$GAIN", 0) != 0) continue;
            const auto f = qr::QrSplitFields(line)[qr::kQrPowerFieldPower];
            float v = 0;
            std::from_chars(f.data(), f.data() + f.size(), v);
            powers.push_back(v);
        }
        return powers;
    }
};

TEST_F(RecordedPlayback, APlayedRingUnitMovesTheMarksAndItsReportRowsHoldItsPowers) {
    StartConnected(0, kSecondMs);
    ASSERT_FALSE(HasFatalFailure());
    OpenGraphViews();
    ASSERT_FALSE(HasFatalFailure());
    // The ring as the RF-trigger dialog starts and ends it, with short units.
    SendWords(qr::CMD_BBREC_PARAM, {kUnitSeconds, kKeepUnits});
    SendWords(qr::CMD_BBREC_START, {});
    const fs::path folder = DriveRecordFolder('D');
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(folder / "bbr_record_0003.qpj"); }));
    SendWords(qr::CMD_BBREC_STOP, {});
    SendWords(qr::CMD_RECORD_END, {});
    ASSERT_TRUE(WaitUntil([&] {
        return sim->Recording() == qrsim::SimRecordKind::None && Live().RunState == kRunPreview;
    }));
    const fs::path unit = folder / "bbr_record_0002.qpj";  // the third unit: seconds 9 to 12 of the ring
    const std::vector<float> powers = PowersOf(unit);
    ASSERT_EQ(powers.size(), kUnitSeconds);
    int units = 0;
    for (const auto& e : fs::directory_iterator(folder)) units += e.path().extension() == ".qpj";

    sim->SetStreaming(true);
    Command(qrex::ID_MODE_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Play; }));
    OpenByClicks({QStringLiteral("bbr_record_0002.qpj")}, units);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(HoldsLog(kPowerGraph, kUnitSeconds));
    EXPECT_TRUE(HoldsLog(kGpsGraph, kUnitSeconds));

    ClickPlayButton(IDC_PLAY_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return link->GetQrUCPtr()->LogIndex >= 2; }));
    EXPECT_TRUE(WaitUntil([&] { return MarkersAtLogIndex(); }))
        << "log " << link->GetQrUCPtr()->LogIndex << " power " << MarkMs(kPowerGraph).value_or(-1);

    // Log to Excel writes a row a second with the powers the unit recorded.
    const qrex::ReportInput input = Pane().Report().TakeInput();
    ASSERT_EQ(input.seconds.size(), powers.size());
    for (std::size_t s = 0; s < powers.size(); ++s) {
        EXPECT_NEAR(input.seconds[s].power, powers[s], 0.005) << "second " << s + 1;
    }
}

// A pair at `rate` whose IQ file starts with a tone `offset` above the centre and is
// silent (and sparse) after that.
void WriteTonePair(const fs::path& folder, const std::string& base, std::uint32_t rate, std::uint32_t center,
                   int seconds, double offset, std::uint64_t toneSamples) {
    fs::create_directories(folder);
    QrWriteTestProject(folder / (base + ".qpj"),
                       QrTestProjectSpec::Canonical(base + ".iqq", rate, center, false, seconds));
    const fs::path iq = folder / (base + ".iqq");
    {
        std::ofstream out(iq, std::ios::binary);
        std::vector<std::uint8_t> sample(4);
        constexpr double kAmplitude = 8000;
        auto word = [](double v) { return static_cast<std::uint16_t>(static_cast<std::int16_t>(v)); };
        for (std::uint64_t n = 0; n < toneSamples; ++n) {
            const double phase = 2 * std::numbers::pi * offset * static_cast<double>(n) / rate;
            qr::PutLE16(sample.data(), word(kAmplitude * std::cos(phase)));
            qr::PutLE16(sample.data() + 2, word(kAmplitude * std::sin(phase)));
            out.write(reinterpret_cast<const char*>(sample.data()), 4);
        }
    }
    fs::resize_file(iq, std::uint64_t{4} * rate * static_cast<std::uint64_t>(seconds));
}

struct RateRow {
    const char* name;
    std::uint32_t rate;
};

void PrintTo(const RateRow& row, std::ostream* os) { *os << row.name; }

class PlayRate : public RecordedPlayback, public ::testing::WithParamInterface<RateRow> {};

// The receiver played at 10 MHz before; the file's own rate is what it plays at, and
// what the spectrum is planned for.
TEST_P(PlayRate, AFilePlaysWithASpectrumAtItsOwnRate) {
    const RateRow row = GetParam();
    constexpr std::uint32_t kSecondGeneration = 9;
    constexpr double kReceiverSecondMs = 1000;  // frames of the file's first second for a while
    constexpr std::uint64_t kToneFrames = 40;
    const double offset = row.rate / 12.0;
    const auto n = qr::CFft::RbwPointCount(row.rate, 1);
    WriteTonePair(DriveRecordFolder('D'), "tone", row.rate, kCenter, 2, offset, kToneFrames * n);
    StartConnected(kSecondGeneration, kReceiverSecondMs);
    ASSERT_FALSE(HasFatalFailure());
    OpenGraphViews();
    ASSERT_FALSE(HasFatalFailure());
    Command(qrex::ID_MODE2_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return sim->Stream() == qrsim::SimStream::Play; }));
    ASSERT_EQ(Live().ViewerResBW, 1u);
    OpenByClicks({QStringLiteral("tone.qpj")}, 1);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Live().PlayIQRate, row.rate);

    // The first spectrum shown is searched for its peak.
    sim->SetStreaming(true);
    Ctx().PeakSearch = 1;
    ClickPlayButton(IDC_PLAY_PLAY);
    ASSERT_TRUE(WaitUntil([&] { return Ctx().PeakSearch == 0; })) << "no spectrum shown, N " << Ctx().Fft.PointCnt;
    EXPECT_EQ(Ctx().Fft.PointCnt, n);
    float freq = 0;
    app->Graph().GetMarkData(0, 0, 0, 0, &freq);
    const double bin = static_cast<double>(row.rate) / n;
    EXPECT_NEAR(freq, kCenter + offset, bin + 1.0);
}

INSTANTIATE_TEST_SUITE_P(Rates, PlayRate,
                         ::testing::Values(RateRow{"1MHz", 1'000'000}, RateRow{"60MHz", 60'000'000}),
                         [](const ::testing::TestParamInfo<RateRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qrtest
