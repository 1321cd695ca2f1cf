// Where the texts of the shipped graphs go at the sizes the views take: axis labels
// evenly spaced, no text over another, and the per-division text telling the grid
// actually drawn, also after a zoom and an undo. Checked on the rectangles the library
// reports for the frame it drew, not on pixels.

#include <QRectF>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GraphTestSupport.h"

namespace {

using dravin::kGraphTrue;

constexpr int kSpectrumPoints = 1024;
constexpr double kStartHz = 450e6;
constexpr double kStopHz = 498e6;
constexpr int kPowerSeconds = 1000;
constexpr double kEvenTolerance = 1.5;  // pixels: label centres are not rounded
constexpr int kLevelText = 9;
constexpr int kPreAmpText = 10;
constexpr int kYGapText = 8;
constexpr int kCentreText = 4;
constexpr int kSpanText = 6;
constexpr int kYCentreText = 7;
constexpr int kYReadouts[] = {2, 3, kYCentreText};

enum Kind { kItem = 0, kXLabel = 1, kYLabel = 2 };

QRectF Rect(const DravinGraphDrawnText_t& t) { return QRectF(t.fLeft, t.fTop, t.fWidth, t.fHeight); }

const DravinGraphDrawnText_t* Item(const std::vector<DravinGraphDrawnText_t>& texts, int id) {
    for (const auto& t : texts) {
        if (t.nKind == kItem && t.nId == id) return &t;
    }
    return nullptr;
}

// The centres along one axis of the labels of that axis and of the readouts standing
// on its lines, sorted.
std::vector<double> Centres(const std::vector<DravinGraphDrawnText_t>& texts, int kind, bool withReadouts,
                            bool withCentre = true) {
    std::vector<double> c;
    for (const auto& t : texts) {
        const bool readout = withReadouts && t.nKind == kItem && (withCentre || t.nId != kYCentreText) &&
                             std::find(std::begin(kYReadouts), std::end(kYReadouts), t.nId) != std::end(kYReadouts);
        if (t.nKind != kind && !readout) continue;
        c.push_back(kind == kYLabel ? Rect(t).center().y() : Rect(t).center().x());
    }
    std::sort(c.begin(), c.end());
    return c;
}

::testing::AssertionResult EvenlySpaced(const std::vector<double>& c) {
    if (c.size() < 2) return ::testing::AssertionFailure() << "fewer than two labels";
    double lo = c[1] - c[0];
    double hi = lo;
    for (std::size_t i = 2; i < c.size(); ++i) {
        lo = std::min(lo, c[i] - c[i - 1]);
        hi = std::max(hi, c[i] - c[i - 1]);
    }
    if (hi - lo > kEvenTolerance) return ::testing::AssertionFailure() << "spacing from " << lo << " to " << hi;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult NoneOverlap(const std::vector<DravinGraphDrawnText_t>& texts) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (Rect(texts[i]).intersects(Rect(texts[j]))) {
                return ::testing::AssertionFailure() << "'" << texts[i].szText << "' meets '" << texts[j].szText << "'";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

struct Size {
    int width;
    int height;
};
// The live views' default size, a small window and a full screen.
constexpr Size kSizes[] = {{480, 270}, {320, 200}, {1920, 1080}};

struct Span {
    double bottom;
    double top;
    double gap;
    const char* perDivision;
};

class LayoutTest : public GraphFixture {
protected:
    void Open(int g, const char* design, Size s) {
        host->resize(s.width, s.height);
        if (created[g]) ASSERT_EQ(lib.Resize(g, s.width, s.height), kGraphTrue);
        else Create(g, s.width, s.height);
        ASSERT_EQ(lib.LoadInfoFromFile(g, design), kGraphTrue);
    }
    void SetLevels(int g, const Span& span) {
        GraphDataInfo_t d;
        lib.GetDataInfo(g, &d);
        d.dYBottom = span.bottom;
        d.dYTop = span.top;
        d.dYGap = span.gap;
        ASSERT_EQ(lib.SetDataInfo(g, &d), kGraphTrue);
    }
    // The spectrum as the application sets it up: 450 to 498 MHz, a level text.
    void OpenSpectrum(Size s, const char* level = "Range:-20 dBm") {
        ASSERT_NO_FATAL_FAILURE(Open(0, "Spectrum.dgd", s));
        GraphDataInfo_t d;
        lib.GetDataInfo(0, &d);
        d.nPointCount = kSpectrumPoints;
        d.dXStart = kStartHz;
        d.dXEnd = kStopHz;
        ASSERT_EQ(lib.SetDataInfo(0, &d), kGraphTrue);
        GraphDesignInfo_t look;
        lib.GetDesignInfo(0, &look);
        look.nFirstPoint = 0;
        look.nLastPoint = kSpectrumPoints - 1;
        ASSERT_EQ(lib.SetDesignInfo(0, &look), kGraphTrue);
        std::vector<double> v(kSpectrumPoints);
        for (int i = 0; i < kSpectrumPoints; ++i) v[static_cast<std::size_t>(i)] = -100.0 + 30.0 * std::exp(-std::pow((i - 600) / 20.0, 2));
        ASSERT_EQ(lib.SetData(0, 0, v.data(), kSpectrumPoints, kSpectrumPoints * 8, 0), kGraphTrue);
        ASSERT_EQ(lib.SetCustomText(0, kLevelText, level), kGraphTrue);
    }
    // The power strip of a 1000-second play file.
    void OpenPower(Size s) {
        ASSERT_NO_FATAL_FAILURE(Open(1, "Power.dgd", s));
        GraphDataInfo_t d;
        lib.GetDataInfo(1, &d);
        d.nPointCount = kPowerSeconds + 1;
        d.dXEnd = (kPowerSeconds + 1) * 1000.0;
        ASSERT_EQ(lib.SetDataInfo(1, &d), kGraphTrue);
        GraphDesignInfo_t look;
        lib.GetDesignInfo(1, &look);
        look.nFirstPoint = 0;
        look.nLastPoint = kPowerSeconds;
        ASSERT_EQ(lib.SetDesignInfo(1, &look), kGraphTrue);
        ASSERT_EQ(lib.SetCustomText(1, kLevelText, "IQ Power @10.0MHz BW"), kGraphTrue);
        std::vector<dravin::PowerPoint> points;
        for (int i = 0; i <= kPowerSeconds; i += 5) points.push_back({static_cast<float>(-40.0 + 10.0 * std::sin(i / 50.0)), i * 1000});
        const auto n = static_cast<int32_t>(points.size());
        ASSERT_EQ(lib.SetData(1, 0, points.data(), n, n * static_cast<int32_t>(sizeof(dravin::PowerPoint)), 0), kGraphTrue);
    }
    // Renders (a grab, so that DRAVIN_GRAPH_TEST_DUMP keeps the picture) and reports.
    std::vector<DravinGraphDrawnText_t> Draw(int g) {
        Grab(g);
        return DrawnTexts(g);
    }
    void Drag(int g, int x1, int y1, int x2, int y2) {
        lib.InputUpdate(g, x1, y1, 0, 1, 1, 0);
        lib.InputUpdate(g, (x1 + x2) / 2, (y1 + y2) / 2, 0, 0, 1, 1);
        lib.InputUpdate(g, x2, y2, 0, 0, 1, 1);
        lib.InputUpdate(g, x2, y2, 0, 0, 0, 0);
    }
    std::string PerDivision(int g) {
        const auto texts = Draw(g);
        const DravinGraphDrawnText_t* t = Item(texts, kYGapText);
        return t == nullptr ? std::string() : std::string(t->szText);
    }
};

TEST_F(LayoutTest, SpectrumTextsStayApartAndLevelLabelsEvenAtEverySize) {
    const Span spans[] = {{-120, -20, 10, "dBm   10 dB/div"},
                          {-100, -40, 10, "dBm   10 dB/div"},
                          {-60, -25, 5, "dBm   5 dB/div"},
                          {-81, -73, 1, "dBm   1 dB/div"}};
    for (const Size& size : kSizes) {
        for (const Span& span : spans) {
            for (bool preAmp : {false, true}) {
                SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << ", " << span.bottom << " .. "
                                                << span.top << (preAmp ? ", pre-amplifier shown" : ""));
                ASSERT_NO_FATAL_FAILURE(OpenSpectrum(size, preAmp ? "AGC Processing" : "Range:-20 dBm"));
                lib.SetCustomTextVisible(0, kPreAmpText, preAmp ? -1 : 0);
                ASSERT_NO_FATAL_FAILURE(SetLevels(0, span));
                const auto texts = Draw(0);
                EXPECT_TRUE(NoneOverlap(texts)) << Describe(texts);
                // The centre readout stands on a line only when the span has an even
                // number of divisions.
                const bool centreOnLine = std::fmod((span.top - span.bottom) / span.gap, 2.0) == 0.0;
                EXPECT_TRUE(EvenlySpaced(Centres(texts, kYLabel, true, centreOnLine))) << Describe(texts);
                // The texts the user edits with the wheel stay: level, centre, the axis readouts.
                for (int id : {kLevelText, kCentreText, 2, 3, 7}) EXPECT_NE(Item(texts, id), nullptr) << id << "\n" << Describe(texts);
                if (preAmp) {
                    EXPECT_NE(Item(texts, kPreAmpText), nullptr) << Describe(texts);
                }
                if (size.width >= 480) {
                    EXPECT_NE(Item(texts, kYGapText), nullptr) << Describe(texts);
                }
                if (const auto* t = Item(texts, kYGapText)) {
                    EXPECT_STREQ(t->szText, span.perDivision);
                }
            }
        }
    }
    // With room, every bottom text keeps its own row.
    ASSERT_NO_FATAL_FAILURE(OpenSpectrum(kSizes[2]));
    const auto wide = Draw(0);
    for (int id : {0, 1, 4, 5, 6}) EXPECT_NE(Item(wide, id), nullptr) << id;
    EXPECT_FLOAT_EQ(Item(wide, 0)->fTop, Item(wide, kCentreText)->fTop) << "start and centre share a row";
    // Where start, centre and stop do not fit in one row, the centre moves to the row
    // below, between the step and the span.
    ASSERT_NO_FATAL_FAILURE(OpenSpectrum(kSizes[0]));
    const auto normal = Draw(0);
    ASSERT_NE(Item(normal, kCentreText), nullptr);
    ASSERT_NE(Item(normal, kSpanText), nullptr) << Describe(normal);
    EXPECT_FLOAT_EQ(Item(normal, kCentreText)->fTop, Item(normal, kSpanText)->fTop) << Describe(normal);
    EXPECT_NE(Item(normal, 0), nullptr) << Describe(normal);
    EXPECT_NE(Item(normal, 1), nullptr) << Describe(normal);
}

TEST_F(LayoutTest, PowerTextsStayApartAndBothAxesLabelEvenly) {
    const Span spans[] = {{-90, 10, 10, "dBm   10 dB/div"}, {-70, -20, 5, "dBm   5 dB/div"}};
    for (const Size& size : kSizes) {
        for (const Span& span : spans) {
            SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << ", " << span.bottom << " .. " << span.top);
            ASSERT_NO_FATAL_FAILURE(OpenPower(size));
            ASSERT_NO_FATAL_FAILURE(SetLevels(1, span));
            const auto texts = Draw(1);
            EXPECT_TRUE(NoneOverlap(texts)) << Describe(texts);
            EXPECT_TRUE(EvenlySpaced(Centres(texts, kYLabel, true))) << Describe(texts);
            EXPECT_TRUE(EvenlySpaced(Centres(texts, kXLabel, false))) << Describe(texts);
            for (int id : {2, 3, 7}) EXPECT_NE(Item(texts, id), nullptr) << id;
            if (const auto* t = Item(texts, kYGapText)) {
                EXPECT_STREQ(t->szText, span.perDivision);
            }
        }
    }
}

TEST_F(LayoutTest, ZoomGivesTheLevelAxisAStepThatFitsAndUndoBringsItBack) {
    const Size size = kSizes[0];
    ASSERT_NO_FATAL_FAILURE(OpenSpectrum(size));
    ASSERT_NO_FATAL_FAILURE(SetLevels(0, {-120, -20, 10, ""}));
    ASSERT_EQ(PerDivision(0), "dBm   10 dB/div");
    ASSERT_EQ(lib.SetMode(0, dravin::kModeZoom), kGraphTrue);
    // A box of about 7 dB: the plot spans 26 .. 225 for 100 dB.
    const int top = 26 + static_cast<int>(std::lround(199 * 0.41));
    const int bottom = top + 14;
    Drag(0, 150, top, 350, bottom);
    GraphDataInfo_t d;
    lib.GetDataInfo(0, &d);
    const double span = d.dYTop - d.dYBottom;
    ASSERT_LT(span, 12.0);
    // The record is packed: its doubles are read by value, never bound by reference.
    const double zoomedGap = d.dYGap;
    ASSERT_GT(zoomedGap, 0.0);
    EXPECT_LT(zoomedGap, span / 4) << "the grid keeps lines inside the zoomed span";
    const double divisions = span / d.dYGap;
    EXPECT_NEAR(divisions, std::round(divisions), 1e-6) << "the zoomed limits sit on grid lines";
    const std::string expected = "dBm   " + QString::number(d.dYGap, 'g', 6).toStdString() + " dB/div";
    EXPECT_EQ(PerDivision(0), expected);
    auto texts = Draw(0);
    EXPECT_TRUE(NoneOverlap(texts)) << Describe(texts);
    EXPECT_TRUE(EvenlySpaced(Centres(texts, kYLabel, true))) << Describe(texts);
    EXPECT_GE(Centres(texts, kYLabel, true).size(), 3u) << Describe(texts);

    // The wheel on Y Max now steps by the new division.
    const DravinGraphDrawnText_t* yMax = Item(texts, 3);
    ASSERT_NE(yMax, nullptr);
    const QPointF at = Rect(*yMax).center();
    const double zoomedTop = d.dYTop;
    lib.InputUpdate(0, static_cast<int>(at.x()), static_cast<int>(at.y()), 1, 0, 0, 1);
    lib.GetDataInfo(0, &d);
    EXPECT_DOUBLE_EQ(double{d.dYTop}, zoomedTop + d.dYGap);

    // Undo takes back the step, then the zoom with its grid.
    ASSERT_EQ(lib.Undo(0), kGraphTrue);
    ASSERT_EQ(lib.Undo(0), kGraphTrue);
    lib.GetDataInfo(0, &d);
    EXPECT_EQ(double{d.dYGap}, 10.0);
    EXPECT_EQ(double{d.dYBottom}, -120.0);
    EXPECT_EQ(PerDivision(0), "dBm   10 dB/div");

    // A span the caller sets that the gap does not suit draws a step that does, and
    // says so.
    ASSERT_NO_FATAL_FAILURE(SetLevels(0, {-75, -69, 10, ""}));
    EXPECT_EQ(PerDivision(0), "dBm   0.5 dB/div");
    texts = Draw(0);
    EXPECT_TRUE(NoneOverlap(texts)) << Describe(texts);
}

TEST_F(LayoutTest, FrequencyAxisLabelsThinEvenly) {
    // A spectrum with labels under its frequency grid instead of start, centre and stop.
    const std::string design = WriteDesign("Ticks.dgd",
                                           "[graph]\nstyle = spectrum\nmargins = 62 26 16 30\npoints = 1001\n"
                                           "x_start = 470000000\nx_end = 478000000\nx_unit = 1\ny_bottom = -120\n"
                                           "y_top = -20\ny_gap = 10\nfirst = 0\nlast = 1000\nx_format = frequency\n"
                                           "x_ticks = 1\ny_ticks = 1\n");
    for (const Size& size : kSizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        ASSERT_NO_FATAL_FAILURE(Open(0, design.c_str(), size));
        const auto texts = Draw(0);
        EXPECT_TRUE(NoneOverlap(texts)) << Describe(texts);
        const auto xs = Centres(texts, kXLabel, false);
        EXPECT_GE(xs.size(), 3u) << Describe(texts);
        EXPECT_TRUE(EvenlySpaced(xs)) << Describe(texts);
        EXPECT_TRUE(EvenlySpaced(Centres(texts, kYLabel, false))) << Describe(texts);
    }
}

}  // namespace
