// Feeds synthetic receiver data to the five graphs of the graph library and saves
// screenshots: the marker view (the given PNG path), the band-power view (-band.png)
// and the 3-D waterfall (-3d.png). Runs headless with QT_QPA_PLATFORM=offscreen.
//
//   DravinGraphDemo [output.png]

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "GraphLibrary.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Every spectrum frame has this length; the same count also sets the data record, the zoom window,
// the band-power indices and the mask, so all of these change together.
constexpr int kSpectrumPoints = 23334;
// Point i lies at (i / kSpectrumPoints - 0.5) x kSpanHz from the centre: point 0 is at -4 MHz (470
// MHz) and point 11667 at 0 (474 MHz).
constexpr double kCentreHz = 474e6;
constexpr double kSpanHz = 8e6;
constexpr int kIQPoints = 30720;
constexpr double kIQRate = 10e6;
// Power and GPS records come one per second, stamped s x 1000 ms, so the play position is 420000
// ms.
constexpr int kLogSeconds = 1000;
constexpr int kPlaySecond = 420;
constexpr int kWaterfallFrames = 340;

// Ties a graph instance to its design file and its place in the window; widget is filled in by
// main as a child, which the window deletes.
struct Host {
    int graph;
    const char* design;
    QRect rect;
    QWidget* widget = nullptr;
};

// Each call makes a new distribution, but all draws come from the one shared generator, so the
// order of calls in main fixes every value drawn.
double Noise(std::mt19937& rng, double sigma) {
    std::normal_distribution<double> n(0.0, sigma);
    return n(rng);
}

// A receiver's view of a UHF channel: a DVB-T block, a CW carrier and an FM-like hump
// over a noise floor; `phase` makes successive frames differ.
std::vector<double> Spectrum(std::mt19937& rng, double phase) {
    std::vector<double> s(kSpectrumPoints);
    for (int i = 0; i < kSpectrumPoints; ++i) {
        const double f = (static_cast<double>(i) / kSpectrumPoints - 0.5) * kSpanHz;  // offset from centre
        // Every part is summed as linear power and turned back into dBm at the end, so parts that
        // overlap add together.
        double p = std::pow(10.0, (-104.0 + Noise(rng, 2.2)) / 10.0);
        const double edge = std::fabs(f + 0.4e6) - 1.9e6;  // DVB-T block of 3.8 MHz at -0.4 MHz
        // Inside the block (edge < 0) the level is -68 dBm; outside it falls 40 dB per MHz and is
        // scaled by 0.3: at +2 MHz, edge is 0.5 MHz, giving -88 dBm before that scale.
        p += std::pow(10.0, (-68.0 - std::max(0.0, edge) * 40e-6 + Noise(rng, 0.8)) / 10.0) * (edge < 0 ? 1.0 : 0.3);
        // The carrier peaks at -38 dBm near +2.6 MHz and moves 30 kHz either way with phase; 6 kHz
        // from its centre it is 3 dB lower.
        const double cw = (f - 2.6e6 - 30e3 * std::sin(phase)) / 6e3;
        p += std::pow(10.0, (-38.0 - cw * cw * 3.0) / 10.0);
        const double fm = (f - 3.3e6) / 90e3;
        p += std::pow(10.0, (-75.0 + 6.0 * std::sin(phase * 3.0)) / 10.0) * std::exp(-fm * fm);
        s[static_cast<std::size_t>(i)] = 10.0 * std::log10(p);
    }
    return s;
}

// Reads the current records and writes them back changed, so untouched fields keep what the design
// file set; this must run before FeedSpectrum so the frames match the point count and axis.
void SetUpSpectrum(GraphLibrary& lib, int mode) {
    GraphDataInfo_t data{};
    lib.GetDataInfo(0, &data);
    data.nPointCount = kSpectrumPoints;
    data.nBytesPerValue = 8;
    data.nDataKind = -1;
    data.dXStart = kCentreHz - kSpanHz / 2;
    data.dXEnd = kCentreHz + kSpanHz / 2;
    data.dYBottom = -120.0;
    data.dYTop = -20.0;
    data.nMaxHold = -1;
    lib.SetDataInfo(0, &data);
    GraphDesignInfo_t look{};
    lib.GetDesignInfo(0, &look);
    std::snprintf(look.szLabelY, sizeof look.szLabelY, "dBm");
    std::snprintf(look.szLabel4, sizeof look.szLabel4, "dB");
    look.nFirstPoint = 0;
    look.nLastPoint = kSpectrumPoints - 1;
    look.fLineWidth = 1.0f;
    lib.SetDesignInfo(0, &look);
    lib.SetMode(0, mode);
    // Text 9 is kTextLevel; text 10, kTextPreAmp, is shown and ticked.
    lib.SetCustomText(0, 9, "Range:-20 dBm");
    lib.SetCustomTextVisible(0, 10, -1);
    lib.SetCustomTextChecked(0, 10, -1);
}

void FeedSpectrum(GraphLibrary& lib, std::mt19937& rng, int frames) {
    for (int k = 0; k < frames; ++k) {
        // The phase advances 0.21 per frame so that the carrier and the hump move between frames.
        const std::vector<double> s = Spectrum(rng, k * 0.21);
        // A byteSize of count x 8 tells the library the values are doubles; append 0 replaces the
        // frame rather than adding to it.
        lib.SetData(0, 0, s.data(), kSpectrumPoints, kSpectrumPoints * 8, 0);
        lib.Render(0, 0.05f);
    }
}

// The generator is taken by copy, so the frame made here leaves main's generator where it was.
void ShowMarkers(GraphLibrary& lib, std::mt19937 rng) {
    lib.SetMarkCount(0, 2);
    float f1 = 0;
    float l1 = 0;
    float f2 = 0;
    float l2 = 0;
    // Marker 1 on the strongest point, as the application's peak search does.
    const std::vector<double> s = Spectrum(rng, 11 * 0.21);
    int peak = 0;
    for (int i = 1; i < kSpectrumPoints; ++i) {
        if (s[static_cast<std::size_t>(i)] > s[static_cast<std::size_t>(peak)]) peak = i;
    }
    lib.SetMarkPosition(0, 0, 0, peak);
    // Marker 2 sits at the block centre, -0.4 MHz: 23334 x (0.5 - 0.05) = 10500.3, which becomes
    // point 10500.
    lib.SetMarkPosition(0, 0, 1, static_cast<int>(kSpectrumPoints * (0.5 - 0.4e6 / kSpanHz)));
    lib.GetMarkData(0, 0, 0, 0, &f1);
    lib.GetMarkData(0, 0, 0, 1, &l1);
    lib.GetMarkData(0, 0, 1, 0, &f2);
    lib.GetMarkData(0, 0, 1, 1, &l2);
    char text[200];
    std::snprintf(text, sizeof text, "M1: %.3fMHz, %.1fdBm", f1 / 1e6, l1);
    lib.SetCustomText(0, 11, text);
    std::snprintf(text, sizeof text, "M1-M2: %.3fMHz, %.1fdB", (f1 - f2) / 1e6, l1 - l2);
    lib.SetCustomText(0, 12, text);
    lib.SetCustomTextVisible(0, 11, -1);
    lib.SetCustomTextVisible(0, 12, -1);
}

void FeedPower(GraphLibrary& lib, std::mt19937& rng) {
    // Layer 1 gets its colour in ARGB with alpha 0x7F; it collects the level read back at the play
    // mark.
    lib.AddNewLayer(1, 1, 0x7FFF0000);
    lib.SetCustomText(1, 9, "IQ Power @10.0MHz BW");
    GraphDataInfo_t data{};
    lib.GetDataInfo(1, &data);
    data.dYBottom = -90.0;
    data.dYTop = 10.0;
    lib.SetDataInfo(1, &data);
    lib.SetMode(1, 2);
    for (int s = 0; s < kLogSeconds; ++s) {
        const dravin::PowerPoint p{static_cast<float>(-42.0 + 9.0 * std::sin(s / 70.0) + 4.0 * std::sin(s / 13.0) + Noise(rng, 1.0)),
                                   s * 1000};
        lib.SetData(1, 0, &p, 1, sizeof p, 1);
    }
    // Moves the play mark second by second up to 420 s and copies each delivered reading into
    // layer 1, so layer 1 follows layer 0 up to the play position.
    for (int s = 0; s <= kPlaySecond; ++s) {
        lib.TimeMark(1, 0, s * 1000);
        float level = 0;
        if (lib.GetMarkData(1, 0, 0, 1, &level) == dravin::kGraphTrue) {
            const dravin::PowerPoint p{level, s * 1000};
            lib.SetData(1, 1, &p, 1, sizeof p, 1);
        }
    }
    // SetMarkVisible counts marks from 1, so mark 1 here is the mark that TimeMark moves as mark
    // 0.
    lib.SetMarkVisible(1, 1, -1);
}

void FeedGps(GraphLibrary& lib, std::mt19937& rng) {
    lib.SetMode(2, 2);
    const double lon0 = 121.4737;
    const double lat0 = 31.2304;
    for (int s = 0; s < kLogSeconds; ++s) {
        const double a = 2.0 * kPi * s / kLogSeconds;
        // The radius is 0.010 with a ripple of 0.003 three times per lap, x is stretched by 1.3,
        // and one lap takes all 1000 seconds.
        const double r = 0.010 + 0.003 * std::sin(3.0 * a);
        const dravin::GpsPoint p{static_cast<float>(lon0 + r * 1.3 * std::cos(a) + Noise(rng, 0.00003)),
                                 static_cast<float>(lat0 + r * std::sin(a) + Noise(rng, 0.00003)), s * 1000};
        lib.IfOutThenToCenter(2, p.x, p.y);
        lib.SetData(2, 0, &p, 1, sizeof p, 1);
    }
    lib.TimeMark(2, 0, kPlaySecond * 1000);
}

void FeedIQ(GraphLibrary& lib, std::mt19937& rng) {
    std::vector<int16_t> i(kIQPoints);
    std::vector<int16_t> q(kIQPoints);
    for (int n = 0; n < kIQPoints; ++n) {
        const double t = n / kIQRate;
        // The envelope runs from 0.2 to 0.9, so the 120 kHz tone peaks near 18000, plus noise with
        // sigma 600, which keeps it inside int16.
        const double env = 0.55 + 0.35 * std::sin(2.0 * kPi * 9e3 * t);
        i[static_cast<std::size_t>(n)] = static_cast<int16_t>(20000.0 * env * std::cos(2.0 * kPi * 120e3 * t) + Noise(rng, 600.0));
        q[static_cast<std::size_t>(n)] = static_cast<int16_t>(20000.0 * env * std::sin(2.0 * kPi * 120e3 * t) + Noise(rng, 600.0));
    }
    for (int g : {3, 4}) {
        GraphDataInfo_t data{};
        lib.GetDataInfo(g, &data);
        data.nPointCount = kIQPoints;
        data.nBytesPerValue = 2;
        data.dXEnd = kIQPoints;
        // Microseconds per point: 30719 / 10e6 s x 1e6 / 30720 gives about 0.1 us; dXStart keeps
        // the value from the design file.
        data.dXUnit = (kIQPoints - 1) / kIQRate * 1e6 / kIQPoints;
        lib.SetDataInfo(g, &data);
        lib.SetMode(g, 0);
        lib.SetData(g, 0, g == 3 ? i.data() : q.data(), kIQPoints, kIQPoints * 2, 0);
    }
}

bool Save(QWidget& window, const QString& path) {
    // Runs pending paint and layout events so that the grab shows the last render.
    QApplication::processEvents();
    const bool ok = window.grab().toImage().save(path);
    std::printf("%s %s\n", ok ? "saved" : "could not save", path.toLocal8Bit().constData());
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("graph-demo.png");
    // The library is loaded from the executable's own directory, not from the search path.
    GraphLibrary lib(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libDravinGraphDLL.so")).toStdString());
    // In each failure case one of Error and Missing is empty, so the message shows only the one
    // that applies.
    if (!lib.Loaded() || !lib.Missing().empty()) {
        std::fprintf(stderr, "graph library: %s%s\n", lib.Error().c_str(), lib.Missing().c_str());
        return 1;
    }

    QWidget window;
    window.resize(1600, 1050);
    Host hosts[] = {{0, "Spectrum.dgd", QRect(0, 0, 1600, 500)},
                    {1, "Power.dgd", QRect(0, 500, 800, 250)},
                    {3, "IQData.dgd", QRect(0, 750, 800, 150)},
                    {4, "IQData.dgd", QRect(0, 900, 800, 150)},
                    {2, "GPS.dgd", QRect(800, 500, 800, 550)}};
    for (Host& h : hosts) {
        h.widget = new QWidget(&window);
        h.widget->setGeometry(h.rect);
        // Init comes before LoadInfoFromFile on each instance; a design file that does not load
        // only prints a warning.
        lib.Init(h.graph, h.widget, h.rect.width(), h.rect.height());
        if (lib.LoadInfoFromFile(h.graph, h.design) != dravin::kGraphTrue) {
            std::fprintf(stderr, "design file %s not loaded; built-in copy used\n", h.design);
        }
        lib.SetTextFont(h.graph, "Arial", 10);
    }
    window.show();

    // A fixed seed gives the same images on every run.
    std::mt19937 rng(20190508);
    SetUpSpectrum(lib, dravin::kModeMarker);
    FeedSpectrum(lib, rng, 12);
    ShowMarkers(lib, rng);
    FeedPower(lib, rng);
    FeedGps(lib, rng);
    FeedIQ(lib, rng);
    lib.InputUpdate(0, 30, 26, 0, 0, 0, 1);  // hover on "Y Max" shows the focus
    for (const Host& h : hosts) lib.Render(h.graph, 0.2f);
    bool ok = Save(window, out);

    // Only the last suffix is dropped: for out.png the path is ".", so the later images are
    // ./out-band.png and ./out-3d.png.
    const QString stem = QFileInfo(out).path() + QLatin1Char('/') + QFileInfo(out).completeBaseName();
    lib.SetMode(0, dravin::kModeBandPower);
    // Points 5541 to 9625 (23334 x 0.2375 and x 0.4125, rounded down) cover -2.1 to -0.7 MHz; the
    // text is fixed, not measured.
    lib.SetBandPowerArea(0, static_cast<int>(kSpectrumPoints * 0.2375), static_cast<int>(kSpectrumPoints * 0.4125));
    lib.SetBandPowerText(0, "-52.317dBm");
    std::vector<float> mask(kSpectrumPoints);
    for (int k = 0; k < kSpectrumPoints; ++k) {
        // Offsets are taken from the block centre at -0.4 MHz: within 1.9 MHz the mask is -60 dBm,
        // within 2.6 MHz it is -85 dBm, and beyond that INFINITY.
        const double f = (static_cast<double>(k) / kSpectrumPoints - 0.5) * kSpanHz + 0.4e6;
        mask[static_cast<std::size_t>(k)] = std::fabs(f) < 1.9e6 ? -60.0f : (std::fabs(f) < 2.6e6 ? -85.0f : INFINITY);
    }
    lib.SetMaskLayer(0, mask.data(), kSpectrumPoints);
    lib.SetMaskLayerVisible(0, -1);
    lib.Render(0, 0.2f);
    // Save is placed before && so each screenshot is still taken after an earlier one failed.
    ok = Save(window, stem + QStringLiteral("-band.png")) && ok;

    lib.SetMaskLayerVisible(0, 0);
    // With the mask hidden, 340 more frames from the same generator go into the 3-D view.
    lib.SetMode(0, dravin::kMode3D);
    FeedSpectrum(lib, rng, kWaterfallFrames);
    ok = Save(window, stem + QStringLiteral("-3d.png")) && ok;

    // Each graph is freed while its host widget still exists, as the header requires; the exit
    // code is 0 only when all three saves worked.
    for (const Host& h : hosts) lib.Free(h.graph);
    return ok ? 0 : 1;
}
