// The spectrum preview: the graph library's binding, the calls the preview makes and
// their order, and the files it refuses to show.
#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>

#include "CDialogSpectrum.h"
#include "CFileUtilGraphBinding.h"
#include "CFileUtilListCtrl.h"
#include "CQuorelFileUtilDlg.h"
#include "FileUtilTestSupport.h"
#include "Quorel2FileUtil/QrProjectInfo.h"
#include "RecordingPrompter.h"
#include "QrTestKit/QrTestDir.h"
#include "QrTestKit/QrTestProject.h"

using namespace qrtest;
namespace fs = std::filesystem;

namespace {
// At this rate a frame of kN samples gives 10,000,000 / 2000 = 5,000 Hz per bin, so the 1600 bins
// span 8,000,000 Hz around kCenter: 96,000,000 to 104,000,000 in the expected SetDataInfo line.
constexpr std::uint32_t kRate = 10000000;  // N 2000, 1600 bins shown
constexpr std::uint32_t kCenter = 100000000;
constexpr std::int32_t kN = 2000;
// The IQ file is padded to 2^21 = 2,097,152 bytes, and only its first 8,000 bytes (2000 samples of
// 4 bytes) hold the tone.
constexpr std::uint64_t kListedBytes = 1u << 21;

QString Q(const fs::path& p) { return QString::fromStdString(p.string()); }

// Splits a stub's call log into one entry per call, in call order; an empty log gives no entries.
std::vector<std::string> Lines(const std::string& log) {
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A pair whose IQ file starts with a full-scale tone at bin 300 of the first frame.
void WriteTonePair(const fs::path& folder, const std::string& base) {
    std::string bytes;
    for (std::int32_t k = 0; k < kN; ++k) {
        // Sample k of a tone that turns 300 times over kN samples, at amplitude 32767, the largest
        // int16 value; at kRate that is 300 × 5,000 = 1,500,000 Hz above kCenter.
        const auto v = std::polar(32767.0, 2.0 * std::numbers::pi * 300 * k / kN);
        for (double part : {v.real(), v.imag()}) {
            // Each part is rounded to int16 and stored low byte first, so every sample takes 4
            // bytes and the tone fills 8,000 bytes.
            const auto s = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(part)));
            bytes.push_back(static_cast<char>(s & 0xFF));
            bytes.push_back(static_cast<char>(s >> 8));
        }
    }
    // Zeros fill the file after the tone.
    bytes.resize(kListedBytes, '\0');
    QrWriteFileBytes(folder / (base + ".iqq"), bytes);
    QrWriteTestProject(folder / (base + ".qpj"),
                       QrTestProjectSpec::Canonical(base + ".iqq", kRate, kCenter, true, 0));
}
}  // namespace

class SpectrumDialogTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureFileUtilApp(); }
    void TearDown() override { CancelWhenModal(); }

    // Builds the main dialog on the given graph library path, opens the test folder and checks the
    // first row, which the spectrum button then previews; any binding reports already land in
    // prompter_ here.
    std::unique_ptr<CQuorelFileUtilDlg> OpenMain(const QString& library) {
        auto main = std::make_unique<CQuorelFileUtilDlg>(prompter_, library);
        main->OpenFolder(Q(dir_.Path()));
        if (main->FileList()->rowCount() > 0) main->SetRowChecked(0, true);
        return main;
    }

    QrTestDir dir_;
    RecordingPrompter prompter_;
};

TEST_F(SpectrumDialogTest, PreviewCallsTheLibraryInItsOrder) {
    WriteTonePair(dir_.Path(), "tone");
    // The stub logs each library call in order; the log is read while the dialog is open and again
    // after it closes.
    StubLibrary stub(StubGraphLibrary());
    auto main = OpenMain(StubGraphLibrary());
    ASSERT_TRUE(main->Graph().IsUsable());
    bool seen = false;
    QString title;
    WhenModal<CDialogSpectrum>(
        [&](CDialogSpectrum& d) {
            title = d.windowTitle();
            // A few periodic renders, then close.
            WaitFor([&] { return Lines(stub.Log()).size() >= 12; }, 5000);
            d.close();
        },
        &seen);
    main->OnBnClickedSpectrum();
    ASSERT_TRUE(seen);
    EXPECT_TRUE(prompter_.texts.isEmpty()) << prompter_.texts.join('|').toStdString();
    EXPECT_EQ(title, QStringLiteral("Spectrum(tone.iqq)"));

    const std::vector<std::string> lines = Lines(stub.Log());
    ASSERT_GE(lines.size(), 12u);
    // The tone reads about -10.32 dB: the level axis tops at -0.02.
    const double tone = main->m_dSpectrum[kN / 2 + 300];
    EXPECT_NEAR(tone, -10.32, 0.05);
    // The data call carries the shown slice, indices 200 to 1799: 1600 values at 8 bytes each make
    // 12800 bytes, and its first and last levels are read from the same array to three decimals.
    char setData[160];
    std::snprintf(setData, sizeof setData, "SetData 0 0 count 1600 bytes 12800 append 0 first %.3f last %.3f",
                  main->m_dSpectrum[200], main->m_dSpectrum[1799]);
    const std::vector<std::string> expected = {
        "Init 0 host 820x460",
        "LoadInfoFromFile 0 FileUtilSpectrum.dgd",
        "ClearData 0 0",
        "GetDataInfo 0",
        "SetDataInfo 0 points 1600 bytes 8 kind -1 x 96000000 104000000 y -0.02 -100.02 unit 1",
        "GetDesignInfo 0",
        "SetDesignInfo 0 labels Hz dB dB width 1.0 points 0 1600",
        "Render 0 0.0",
        setData,
        "Render 0 1.0",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10), expected);
    // Every entry after the first ten, except the last, is the same periodic render.
    for (std::size_t i = 10; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], "Render 0 1.0");
    // Free is the last call, after the dialog has closed.
    EXPECT_EQ(lines.back(), "Free 0");
}

TEST_F(SpectrumDialogTest, ALibraryLackingAFunctionIsNeverCalled) {
    WriteTonePair(dir_.Path(), "tone");
    StubLibrary stub(StubNoRenderGraphLibrary());
    auto main = OpenMain(StubNoRenderGraphLibrary());
    // The library loads but lacks its render function; this is reported once on opening, and the
    // binding counts as loaded but not usable.
    EXPECT_EQ(prompter_.texts, QStringList{"m_pfnDravinGraph_Render NULL"});
    EXPECT_TRUE(main->Graph().IsLoaded());
    EXPECT_FALSE(main->Graph().IsUsable());
    bool seen = false;
    WhenModal<CDialogSpectrum>([](CDialogSpectrum& d) { d.close(); }, &seen);
    // The dialog still opens and the report repeats, yet the empty log shows that no library
    // function was called, not even Init.
    main->OnBnClickedSpectrum();
    EXPECT_TRUE(seen);
    EXPECT_EQ(prompter_.texts, (QStringList{"m_pfnDravinGraph_Render NULL", "m_pfnDravinGraph_Render NULL"}));
    EXPECT_EQ(stub.Log(), "");
}

TEST_F(SpectrumDialogTest, NoLibraryAtAll) {
    WriteTonePair(dir_.Path(), "tone");
    // With no library file the null module is reported on opening and again when the preview is
    // asked for, and the dialog is still shown.
    auto main = OpenMain(MissingGraphLibrary());
    EXPECT_EQ(prompter_.texts, QStringList{"mh_Module is NULL"});
    WhenModal<CDialogSpectrum>([](CDialogSpectrum& d) { d.close(); });
    main->OnBnClickedSpectrum();
    EXPECT_EQ(prompter_.texts, (QStringList{"mh_Module is NULL", "mh_Module is NULL"}));

    // A bare name is never searched for on the library path.
    CFileUtilGraphBinding bare;
    QStringList reports;
    bare.Bind(QStringLiteral("libDravinGraphDLL.so"), [&](const QString& t) { reports << t; });
    EXPECT_EQ(reports, QStringList{"mh_Module is NULL"});
    EXPECT_FALSE(bare.IsLoaded());
}

TEST_F(SpectrumDialogTest, UnreadableOrShortIqFileOpensNoPreview) {
    WriteTonePair(dir_.Path(), "tone");
    StubLibrary stub(StubGraphLibrary());
    auto main = OpenMain(StubGraphLibrary());
    const fs::path iq = dir_ / "tone.iqq";
    bool seen = false;
    // 7,999 bytes is one byte short of the 8,000-byte first frame; the empty content removes the
    // file instead of writing it.
    for (const std::string& content : {std::string(7999, '\1'), std::string()}) {
        if (content.empty()) {
            fs::remove(iq);
        } else {
            QrWriteFileBytes(iq, content);
        }
        // Each attempt reports the missing IQ file with its path and shows no dialog, so seen
        // stays false and the library is never called.
        WhenModal<CDialogSpectrum>([](CDialogSpectrum& d) { d.close(); }, &seen, 300);
        main->OnBnClickedSpectrum();
        EXPECT_EQ(prompter_.texts.last(), QStringLiteral("No IQQ File\n(%1)").arg(Q(iq)));
    }
    // Pending events run first, so a dialog queued to open would have set seen before it is read.
    ProcessEvents();
    EXPECT_FALSE(seen);
    EXPECT_EQ(stub.Log(), "");
}

namespace {
// The tone's trace in the design's data colour (orange) inside the plot.
int OrangeTracePixels(const QImage& shot) {
    int trace = 0;
    // Counts strongly red, weakly blue pixels inside fixed margins from the grab's edges; the
    // tone's trace must give more than 50.
    for (int y = 30; y < shot.height() - 50; ++y) {
        for (int x = 70; x < shot.width() - 20; ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 150 && c.blue() < 100) ++trace;
        }
    }
    return trace;
}
}  // namespace

TEST_F(SpectrumDialogTest, RealLibraryDrawsTheFrame) {
    WriteTonePair(dir_.Path(), "tone");
    auto main = OpenMain(RealGraphLibrary());
    ASSERT_TRUE(main->Graph().IsUsable());
    QImage shot;
    WhenModal<CDialogSpectrum>([&](CDialogSpectrum& d) {
        // The library draws when its render comes round: grab until the trace is there.
        WaitFor([&] {
            shot = d.grab().toImage();
            return OrangeTracePixels(shot) > 50;
        });
        d.close();
    });
    main->OnBnClickedSpectrum();
    EXPECT_TRUE(prompter_.texts.isEmpty()) << prompter_.texts.join('|').toStdString();
    ASSERT_FALSE(shot.isNull());
    // Setting QUOREL_FILEUTIL_PREVIEW_SHOT saves the grab to that path for inspection.
    if (const char* out = std::getenv("QUOREL_FILEUTIL_PREVIEW_SHOT")) shot.save(QString::fromLocal8Bit(out));
    EXPECT_GT(OrangeTracePixels(shot), 50);
}
