// The graph set-up helpers, over a graph library stand-in that keeps each graph's
// records and logs the calls.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "CLiveViewFrame.h"
#include "MainFrameGraphSetup.h"
#include "ShellTestSupport.h"

using namespace qrex;
using namespace qrtest;

namespace {

// Records of what the set-up helpers write: each graph's data and design info, a count of the
// writes to each, the latest custom text per graph and id, and an ordered log of the clear, hold,
// check, visible, input and render calls. Tests compare that log with exact sequences, so the
// order of calls counts.
struct FakeGraphs {
    GraphDataInfo_t data[kGraphInstances];
    GraphDesignInfo_t design[kGraphInstances];
    int dataWrites[kGraphInstances];
    int designWrites[kGraphInstances];
    std::map<std::pair<int, int>, std::string> texts;
    std::vector<std::string> calls;
};
FakeGraphs g_fake;

// Builds one log entry from the name and its arguments in order; for example Call("Clear", {3, 0})
// gives "Clear 3 0".
std::string Call(const char* name, std::initializer_list<int> args) {
    std::string s = name;
    for (int a : args) s += " " + std::to_string(a);
    return s;
}

// The readers neither count nor log, so tests see only the writes the helpers make.
int32_t GetData(int32_t g, GraphDataInfo_t* info) {
    *info = g_fake.data[g];
    return -1;
}
// Keeps the written record and counts the write, so that a test can prove a helper wrote nothing
// by checking for a zero count.
int32_t SetData(int32_t g, const GraphDataInfo_t* info) {
    g_fake.data[g] = *info;
    ++g_fake.dataWrites[g];
    return -1;
}
int32_t GetDesign(int32_t g, GraphDesignInfo_t* info) {
    *info = g_fake.design[g];
    return -1;
}
int32_t SetDesign(int32_t g, const GraphDesignInfo_t* info) {
    g_fake.design[g] = *info;
    ++g_fake.designWrites[g];
    return -1;
}
int32_t Clear(int32_t g, int32_t layer) {
    g_fake.calls.push_back(Call("Clear", {g, layer}));
    return -1;
}
int32_t Hold(int32_t g, int32_t layer) {
    g_fake.calls.push_back(Call("Hold", {g, layer}));
    return -1;
}
// Only the last text per (graph, id) is kept, and nothing goes into the call log, so tests read
// the final text rather than the sequence of texts.
int32_t Text(int32_t g, int32_t id, const char* text) {
    g_fake.texts[{g, id}] = text;
    return -1;
}
int32_t Checked(int32_t g, int32_t id, int32_t flag) {
    g_fake.calls.push_back(Call("Checked", {g, id, flag}));
    return -1;
}
int32_t Visible(int32_t g, int32_t id, int32_t flag) {
    g_fake.calls.push_back(Call("Visible", {g, id, flag}));
    return -1;
}
// All seven arguments are logged in order, so the pre-amp test can match the whole input update at
// once.
int32_t Input(int32_t g, int32_t x, int32_t y, int32_t w, int32_t d, int32_t l, int32_t m) {
    g_fake.calls.push_back(Call("Input", {g, x, y, w, d, l, m}));
    return -1;
}
// Only the graph number is logged; the float argument is dropped.
int32_t Render(int32_t g, float) {
    g_fake.calls.push_back(Call("Render", {g}));
    return -1;
}

}  // namespace

class GraphSetupTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        StartApp(MissingGraphLibrary());
        g_fake = FakeGraphs{};
        // Runs after g_fake is reset, so each graph starts with an axis unit of 1e6. The
        // below-zero test shows that with a zero unit ResetSpectrumAxis writes nothing.
        for (auto& d : g_fake.data) d.dXUnit = 1'000'000.0;  // axis in MHz
        CDravinGraphBinding& b = app->Graph();
        b.m_pfnDravinGraph_GetDataInfo = &GetData;
        b.m_pfnDravinGraph_SetDataInfo = &SetData;
        b.m_pfnDravinGraph_GetDesignInfo = &GetDesign;
        b.m_pfnDravinGraph_SetDesignInfo = &SetDesign;
        b.m_pfnDravinGraph_ClearData = &Clear;
        b.m_pfnDravinGraph_MinMaxHoldInit = &Hold;
        b.m_pfnDravinGraph_SetCustomText = &Text;
        b.m_pfnDravinGraph_SetCustomTextChecked = &Checked;
        b.m_pfnDravinGraph_SetCustomTextVisible = &Visible;
        b.m_pfnDravinGraph_InputUpdate = &Input;
        b.m_pfnDravinGraph_Render = &Render;
        for (int g = 0; g < kGraphInstances; ++g) {
            app->m_bGraphCreated[g] = 1;
            app->m_bGraphShown[g] = 1;
        }
        cc = link->GetQrCCPtr();
        cc->RecordPlayMode = qr::MODE_CAPTURE;
        link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, 0);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordRange, -355);
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, 0);
    }
    void TearDown() override {
        // No view holds these graphs; nothing may free them.
        for (int g = 0; g < kGraphInstances; ++g) app->m_bGraphCreated[g] = 0;
        ShellFixture::TearDown();
    }
    // std::map::operator[] inserts an empty string for a missing key, so a text never written
    // reads as "".
    std::string Text9(int g) { return g_fake.texts[{g, 9}]; }
    qr::_QrCtrlCtx_t* cc = nullptr;
};

// Worked example: RecordBW 1 gives a 30 MHz band, of which 6 MHz is excluded. That leaves 1600
// points, with a last point of 1599, and the axis runs from 474 - 12 = 462 MHz to 474 + 12 = 486
// MHz. The range of -355 tenths is shown truncated as -35. The spectrum and the graphs 3 and 4 are
// cleared before graph 0 is rendered.
TEST_F(GraphSetupTest, SpectrumAxisOfAFirstGenerationWideCapture) {
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordBW, 1);
    ResetSpectrumAxis(*app, 474'000'000, 2000, 0);
    // 6 MHz of 30 MHz excluded: 400 of 2000 bins; the band is the centre +- 12 MHz.
    const GraphDataInfo_t& d = g_fake.data[0];
    EXPECT_EQ(d.nPointCount, 1600);
    EXPECT_EQ(d.nBytesPerValue, 8);
    EXPECT_EQ(d.nDataKind, -1);
    EXPECT_DOUBLE_EQ(d.dXStart, 462.0);
    EXPECT_DOUBLE_EQ(d.dXEnd, 486.0);
    const GraphDesignInfo_t& s = g_fake.design[0];
    EXPECT_STREQ(s.szLabelY, "dBm");
    EXPECT_STREQ(s.szLabel4, "dB");
    EXPECT_EQ(s.nFirstPoint, 0);
    EXPECT_EQ(s.nLastPoint, 1599);
    EXPECT_FLOAT_EQ(s.fLineWidth, 1.0F);
    EXPECT_EQ(Text9(0), "Range:-35 dBm");
    EXPECT_EQ(g_fake.calls, (std::vector<std::string>{"Clear 0 0", "Clear 3 0", "Clear 4 0", "Render 0"}));
}

// Three cases. With a last argument of 1 the axis is written once but no graph is cleared. In
// full-band mode nothing is written or called. With graph 0 not created, no call reaches the
// library.
TEST_F(GraphSetupTest, SpectrumAxisKeepsDataOrStaysAwayInFullBand) {
    ResetSpectrumAxis(*app, 100'000'000, 2000, 1);
    EXPECT_EQ(g_fake.dataWrites[0], 1);
    EXPECT_EQ(std::count_if(g_fake.calls.begin(), g_fake.calls.end(),
                            [](const std::string& c) { return c.rfind("Clear", 0) == 0; }),
              0);
    g_fake = FakeGraphs{};
    cc->RecordPlayMode = qr::MODE_FULLBAND;
    ResetSpectrumAxis(*app, 100'000'000, 2000, 0);
    EXPECT_EQ(g_fake.dataWrites[0] + g_fake.designWrites[0], 0);
    EXPECT_TRUE(g_fake.calls.empty());
    cc->RecordPlayMode = qr::MODE_CAPTURE;
    app->m_bGraphCreated[0] = 0;
    ResetSpectrumAxis(*app, 100'000'000, 2000, 0);
    EXPECT_TRUE(g_fake.calls.empty());
}

// Catalog 9 in LF AM mode at 60 MHz with a 1 MHz centre gives an axis from -23 to 25 MHz. The
// start stays a negative number rather than wrapping.
TEST_F(GraphSetupTest, SpectrumAxisBelowZeroDoesNotWrapAndAZeroUnitIsLeftAlone) {
    link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, 9);
    link->SetDevStatusField(&qr::DeviceStatus_t::SystemMode, qr::QR2_MODE_LF_AM);
    link->SetDevStatusField(&qr::DeviceStatus_t::IQRate, 60'000'000);
    ResetSpectrumAxis(*app, 1'000'000, 2000, 0);
    EXPECT_DOUBLE_EQ(g_fake.data[0].dXStart, -23.0);
    EXPECT_DOUBLE_EQ(g_fake.data[0].dXEnd, 25.0);

    g_fake.data[0] = GraphDataInfo_t{};  // a design file that gave no axis unit
    // The write count is reset so that the check below counts only the second call.
    g_fake.dataWrites[0] = 0;
    ResetSpectrumAxis(*app, 1'000'000, 2000, 0);
    EXPECT_EQ(g_fake.dataWrites[0], 0);
}

// The first half: generation 0 takes its point count from the link's FullBandTotalCnt and uses a
// fixed 30 to 990 MHz axis. Hold flags set to -1 come back as 0, and with AGC on the level text
// reads "AGC Processing". The second half: catalog 9 takes its axis from FullBandStart and
// FullBandEnd, so 48 000 000 and 160 000 000 Hz become 48 and 160 MHz.
TEST_F(GraphSetupTest, FullBandAxisByGeneration) {
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, 1);
    g_fake.data[0].nMinHold = -1;
    g_fake.data[0].nMaxHold = -1;
    SetFullBandAxis(*app, 0);
    const std::int32_t total = link->GetQrUCPtr()->FullBandTotalCnt;
    ASSERT_GT(total, 0);
    EXPECT_EQ(g_fake.data[0].nPointCount, total);
    EXPECT_EQ(g_fake.data[0].nMinHold, 0);
    EXPECT_EQ(g_fake.data[0].nMaxHold, 0);
    EXPECT_DOUBLE_EQ(g_fake.data[0].dXStart, 30.0);
    EXPECT_DOUBLE_EQ(g_fake.data[0].dXEnd, 990.0);
    EXPECT_EQ(g_fake.design[0].nLastPoint, total - 1);
    EXPECT_EQ(Text9(0), "AGC Processing");

    link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, 9);
    link->SetDevStatusField(&qr::DeviceStatus_t::IQRate, 60'000'000);
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, 0);
    cc->FullBandStart = 48'000'000;
    cc->FullBandEnd = 160'000'000;
    SetFullBandAxis(*app, 2);
    EXPECT_DOUBLE_EQ(g_fake.data[0].dXStart, 48.0);
    EXPECT_DOUBLE_EQ(g_fake.data[0].dXEnd, 160.0);
    EXPECT_EQ(Text9(0), "Range:-35 dBm");
}

// With RecordBW 0, which the power title test shows as 10 MHz, and 2000 FFT points, graphs 3 and 4
// both get 2000 points, an x end of 2000 and a unit of 1999 / 10e6 * 1e6 / 2000.
TEST_F(GraphSetupTest, IQScaleFromRateAndPointCount) {
    cc->Fft.PointCnt = 2000;
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordBW, 0);
    UpdateIQGraphScale(*app, qr::MODE_CAPTURE);
    for (int g : {3, 4}) {
        EXPECT_EQ(g_fake.design[g].nLastPoint, 2000);
        EXPECT_EQ(g_fake.data[g].nPointCount, 2000);
        EXPECT_DOUBLE_EQ(g_fake.data[g].dXEnd, 2000.0);
        EXPECT_DOUBLE_EQ(g_fake.data[g].dXUnit, 1999.0 / 10'000'000.0 * 1'000'000.0 / 2000.0);
    }
    // A play rate of 0 (not yet reported) gives no axis at all.
    g_fake = FakeGraphs{};
    link->SetDevStatusField(&qr::DeviceStatus_t::PlayIQRate, 0);
    UpdateIQGraphScale(*app, qr::MODE_PLAY);
    EXPECT_EQ(g_fake.dataWrites[3] + g_fake.dataWrites[4] + g_fake.designWrites[3] + g_fake.designWrites[4], 0);
}

// Level values come in tenths. In play, -35 gives "Gain:-3.5 dB" and 120 gives "Gain:12.0 dB". In
// capture, -355 gives "Range:-35 dBm", and in full band -5 gives "Range:0 dBm", so the fraction is
// dropped toward zero. The row with a raw mode of 2 expects the text to be left alone.
TEST_F(GraphSetupTest, LevelTextByMode) {
    const struct {
        std::int32_t mode;
        std::int16_t value;
        std::uint32_t agc;
        const char* text;
    } rows[] = {
        {qr::MODE_PLAY, -35, 0, "Gain:-3.5 dB"},      {qr::MODE_PLAY, 120, 1, "Gain:12.0 dB"},
        {qr::MODE_CAPTURE, -355, 0, "Range:-35 dBm"}, {qr::MODE_CAPTURE, -355, 1, "AGC Processing"},
        {qr::MODE_FULLBAND, -5, 0, "Range:0 dBm"},    {2, -355, 0, "unchanged"},
    };
    for (const auto& row : rows) {
        // Seeded again for each row, so that a row which writes nothing is seen as "unchanged"
        // rather than as the previous row's text.
        g_fake.texts[{0, 9}] = "unchanged";
        link->SetDevStatusField(&qr::DeviceStatus_t::RecordAGCEnb, row.agc);
        UpdateLevelText(*app, row.mode, row.value);
        EXPECT_EQ(Text9(0), row.text) << row.mode << " " << row.value;
    }
}

// Generation 0 in capture with AGC sets text 10 checked and visible, then sends one input update.
// In play both flags go to 0. Catalog 9 hides the text even in capture.
TEST_F(GraphSetupTest, PreAmpTextShowsOnlyForFirstGenerationCaptureWithAgc) {
    UpdatePreAmpText(*app, 1, 1);
    EXPECT_EQ(g_fake.calls, (std::vector<std::string>{"Checked 0 10 -1", "Visible 0 10 -1", "Input 0 1 1 0 1 1 0"}));
    g_fake.calls.clear();
    cc->RecordPlayMode = qr::MODE_PLAY;
    UpdatePreAmpText(*app, 1, 0);
    EXPECT_EQ(g_fake.calls[0], "Checked 0 10 0");
    EXPECT_EQ(g_fake.calls[1], "Visible 0 10 0");
    g_fake.calls.clear();
    cc->RecordPlayMode = qr::MODE_CAPTURE;
    link->SetDevStatusField(&qr::DeviceStatus_t::ProductCatalog, 9);
    UpdatePreAmpText(*app, 1, 1);
    EXPECT_EQ(g_fake.calls[1], "Visible 0 10 0");
}

// RecordBW 0 and 1 give 10.0 and 30.0 MHz. In play the rate argument is used, so 4 687 502 Hz
// shows as 4.7 MHz. Full band leaves the previous title in place. A length of 60 seconds gives 61
// points, 0 to 60, and an x end of 61 000.
TEST_F(GraphSetupTest, PowerTitleAndLength) {
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordBW, 0);
    UpdatePowerGraphTitle(*app, qr::MODE_CAPTURE, 0);
    EXPECT_EQ(Text9(1), "IQ Power @10.0MHz BW");
    link->SetDevStatusField(&qr::DeviceStatus_t::RecordBW, 1);
    UpdatePowerGraphTitle(*app, qr::MODE_CAPTURE, 0);
    EXPECT_EQ(Text9(1), "IQ Power @30.0MHz BW");
    UpdatePowerGraphTitle(*app, qr::MODE_PLAY, 4'687'502);
    EXPECT_EQ(Text9(1), "IQ Power @4.7MHz BW");
    UpdatePowerGraphTitle(*app, qr::MODE_FULLBAND, 0);
    EXPECT_EQ(Text9(1), "IQ Power @4.7MHz BW");

    SetPowerGraphLength(*app, 60);
    EXPECT_EQ(g_fake.data[1].nPointCount, 61);
    EXPECT_DOUBLE_EQ(g_fake.data[1].dXEnd, 61'000.0);
    EXPECT_EQ(g_fake.design[1].nFirstPoint, 0);
    EXPECT_EQ(g_fake.design[1].nLastPoint, 60);
}

// Layer 0 of each graph is cleared, plus layer 1 of the power graph, and the spectrum's min/max
// hold is reset last. Graphs not created are skipped, and the hold goes with graph 0.
TEST_F(GraphSetupTest, ClearAllGraphsClearsWhatExists) {
    ClearAllGraphs(*app);
    EXPECT_EQ(g_fake.calls, (std::vector<std::string>{"Clear 0 0", "Clear 1 0", "Clear 1 1", "Clear 2 0", "Clear 3 0",
                                                      "Clear 4 0", "Hold 0 0"}));
    g_fake.calls.clear();
    app->m_bGraphCreated[0] = 0;
    app->m_bGraphCreated[3] = 0;
    ClearAllGraphs(*app);
    EXPECT_EQ(g_fake.calls, (std::vector<std::string>{"Clear 1 0", "Clear 1 1", "Clear 2 0", "Clear 4 0"}));
}

// Labels already reading " E " and " N " for EastWest 2 and NorthSouth 0 cause no design write.
// Values 3 and 1 write " W " and " S " once.
TEST_F(GraphSetupTest, GpsHemisphereIsWrittenOnlyWhenItChanges) {
    std::strcpy(g_fake.design[2].szLabelX, " E ");
    std::strcpy(g_fake.design[2].szLabelY, " N ");
    qr::GpsInfo_t gps;
    gps.EastWest = 2;
    gps.NorthSouth = 0;
    UpdateGpsHemisphere(*app, gps);
    EXPECT_EQ(g_fake.designWrites[2], 0);
    gps.EastWest = 3;
    gps.NorthSouth = 1;
    UpdateGpsHemisphere(*app, gps);
    EXPECT_EQ(g_fake.designWrites[2], 1);
    EXPECT_STREQ(g_fake.design[2].szLabelX, " W ");
    EXPECT_STREQ(g_fake.design[2].szLabelY, " S ");
}

TEST_F(GraphSetupTest, SpectrumViewIsFoundOnceOpen) {
    // A sentinel that is never dereferenced; it shows that the out parameter is left untouched
    // while no spectrum frame exists.
    QWidget* view = reinterpret_cast<QWidget*>(0x1);
    EXPECT_EQ(GetSpectrumView(*app, &view), 0);
    EXPECT_EQ(view, reinterpret_cast<QWidget*>(0x1));
    for (int g = 0; g < kGraphInstances; ++g) app->m_bGraphCreated[g] = 0;
    MarkConnected();
    app->OnViewSpectrum();
    ProcessEvents();
    ASSERT_TRUE(app->m_pSpectrumFrame);
    EXPECT_EQ(GetSpectrumView(*app, &view), 1);
    EXPECT_EQ(view, app->m_pSpectrumFrame->View());
}
