/*
 * Puts the five graph instances into the state that the operating mode, sample rate, power unit
 * and receiver settings call for. Each public helper copies the live status from the link, checks
 * through Exists that a graph was created, reads the graph's data or design record, changes a few
 * fields and writes it back; a failed read skips that write. The spectrum axis comes from a rate
 * and an excluded width picked by generation and mode, and the link's exclude or total count sets
 * how many points are shown. Every text goes through SetText, which caps it at the graph's byte
 * limit.
 */
#include "MainFrameGraphSetup.h"

#include <QByteArray>
#include <QString>

#include <cstring>

#include "CLiveViewFrame.h"
#include "CQuorelExApp.h"
#include "QuorelMFC/CQuorelMFC.h"

namespace qrex {
namespace {

// Graph indices passed to the binding and used to index m_bGraphCreated and m_bGraphShown.
constexpr int kSpectrum = 0, kPower = 1, kGps = 2, kGraphI = 3, kGraphQ = 4;
// Custom text id 9 carries the level text on the spectrum and the title on the power graph.
constexpr int kLevelTextId = 9;
constexpr int kPreAmpTextId = 10;
// Byte limit for a custom text including its terminator, so SetText keeps at most 199 bytes of
// text.
constexpr std::size_t kMaxTextBytes = 200;
// First-generation fixed rates with their excluded widths; each width is a fifth of its rate (10
// MHz gives 2 MHz, 30 MHz gives 6 MHz), the same split that rate / kExcludedFraction gives for the
// other cases.
constexpr std::uint32_t kGen1RateNarrow = 10'000'000, kGen1ExcludedNarrow = 2'000'000;
constexpr std::uint32_t kGen1RateWide = 30'000'000, kGen1ExcludedWide = 6'000'000;
// Full-band span for the first generation; the second generation takes FullBandStart and
// FullBandEnd from the control context instead.
constexpr double kGen1FullBandStartHz = 30'000'000.0, kGen1FullBandEndHz = 990'000'000.0;
constexpr std::uint32_t kExcludedFraction = 5;  // one fifth of the rate lies outside the shown band
constexpr double kMicrosPerSecond = 1'000'000.0;
constexpr double kHzPerMHz = 1'000'000.0;
constexpr double kMsPerSecond = 1000.0;
constexpr float kLineWidth = 1.0F;
constexpr std::uint32_t kEast = 2;
constexpr std::size_t kHemisphereChar = 1;  // the letter between two blanks

// Only the value 1 counts as created; 0 and any other value mean the graph is skipped.
bool Exists(const CQuorelExApp& app, int g) { return app.m_bGraphCreated[g] == 1; }

// Both the graph's shown flag and the global render flag must be exactly 1 before a render is
// asked for.
void RenderIfShown(CQuorelExApp& app, int g) {
    if (app.m_bGraphShown[g] == 1 && app.m_bRenderEnabled == 1) app.Graph().Render(g, 0.0F);
}

// Latin-1 bytes cut to fit the limit: a 250-byte text keeps its first 199 bytes.
void SetText(CQuorelExApp& app, int g, int id, const QString& text) {
    QByteArray bytes = text.toLatin1();
    if (static_cast<std::size_t>(bytes.size()) >= kMaxTextBytes) bytes.truncate(kMaxTextBytes - 1);
    app.Graph().SetCustomText(g, id, bytes.constData());
}

// Zero-fills all 32 bytes, then copies at most 31, so the label always ends in a terminator and no
// old bytes stay past the new text.
void SetLabel(char (&label)[32], const char* text) {
    std::memset(label, 0, sizeof label);
    std::strncpy(label, text, sizeof label - 1);
}

// Any unit the link reports other than dBm and dBmV, including an unknown one, is labelled dBuV.
const char* UnitText(const CQuorelExApp& app) {
    switch (app.m_pLink->GetPowerUnitdBType()) {
        case qr::POWER_UNIT_DBM:
            return "dBm";
        case qr::POWER_UNIT_DBMV:
            return "dBmV";
        default:
            return "dBuV";
    }
}

// Unit labels and the shown range of the spectrum's design record.
void SetSpectrumDesign(CQuorelExApp& app, std::int32_t lastPoint) {
    // If the design record can't be read, nothing is changed; otherwise the shown range runs from
    // point 0 to lastPoint.
    GraphDesignInfo_t design{};
    if (app.Graph().GetDesignInfo(kSpectrum, &design) != dravin::kGraphTrue) return;
    SetLabel(design.szLabelY, UnitText(app));
    SetLabel(design.szLabel4, "dB");
    design.nFirstPoint = 0;
    design.nLastPoint = lastPoint;
    design.fLineWidth = kLineWidth;
    app.Graph().SetDesignInfo(kSpectrum, &design);
}

// AGC on wins over any value; otherwise the tenths are cut by integer division toward zero, so
// -305 shows as -30 and -5 as 0.
QString RangeOrAgcText(const qr::DeviceStatus_t& s, std::int32_t rangeTenths) {
    if (s.RecordAGCEnb == 1) return QStringLiteral("AGC Processing");
    return QStringLiteral("Range:%1 dBm").arg(rangeTenths / 10);
}

}  // namespace

void ResetSpectrumAxis(CQuorelExApp& app, std::uint32_t centreHz, std::int32_t pointCount, int keepData) {
    qr::_QrCtrlCtx_t& c = *app.m_pCtrlCtx;
    const qr::DeviceStatus_t s = app.Link().CopyDevStatus();
    const std::int32_t mode = c.RecordPlayMode.load();
    // Full-band mode keeps its own axis (SetFullBandAxis), so nothing here runs in it.
    if (mode == qr::MODE_FULLBAND || !Exists(app, kSpectrum)) return;
    const CDravinGraphBinding& graph = app.Graph();
    if (keepData == 0) {
        graph.ClearData(kSpectrum, 0);
        if (Exists(app, kGraphI)) graph.ClearData(kGraphI, 0);
        if (Exists(app, kGraphQ)) graph.ClearData(kGraphQ, 0);
    }
    std::uint32_t rate = 0, excluded = 0;
    // The second generation takes the play or live IQ rate by system mode; the first takes the
    // play rate in play mode, else a fixed rate chosen by RecordBW.
    if (app.IsSecondGeneration()) {
        rate = s.SystemMode == qr::QR2_MODE_PLAY ? s.PlayIQRate : s.IQRate;
        excluded = rate / kExcludedFraction;
    } else if (mode == qr::MODE_PLAY) {
        rate = s.PlayIQRate;
        excluded = rate / kExcludedFraction;
    } else if (s.RecordBW == 1) {
        rate = kGen1RateWide;
        excluded = kGen1ExcludedWide;
    } else {
        rate = kGen1RateNarrow;
        excluded = kGen1ExcludedNarrow;
    }
    // The link works out its excluded bin count from rate and width; shown is pointCount minus it,
    // e.g. 1024 - 204 = 820.
    app.m_pLink->CalcuExcludeCnt(rate, excluded);
    const std::int32_t shown = pointCount - app.m_pLink->GetExcludeCnt();

    GraphDataInfo_t data{};
    // A zero unit or no shown points leaves the old axis; the level text and render below still
    // run.
    if (shown > 0 && graph.GetDataInfo(kSpectrum, &data) == dravin::kGraphTrue && data.dXUnit != 0.0) {
        data.nPointCount = shown;
        data.nBytesPerValue = sizeof(double);
        data.nDataKind = -1;
        // In floating point: a low centre minus twice the band would wrap as an integer.
        const double centre = centreHz, band = 2.0 * excluded;
        // Centre 100 MHz with a 2 MHz excluded width gives a band of 4 MHz: 96 MHz to 104 MHz,
        // which a unit of 1e6 turns into 96 to 104.
        data.dXStart = (centre - band) / data.dXUnit;
        data.dXEnd = (centre + band) / data.dXUnit;
        graph.SetDataInfo(kSpectrum, &data);
    }
    if (shown > 0) SetSpectrumDesign(app, shown - 1);
    // Play mode shows the play gain, every other mode the record range; UpdateLevelText picks the
    // format.
    UpdateLevelText(app, mode, mode == qr::MODE_PLAY ? s.PlayGain : s.RecordRange);
    RenderIfShown(app, kSpectrum);
}

void SetFullBandAxis(CQuorelExApp& app, std::int32_t bandwidthIndex) {
    if (!Exists(app, kSpectrum)) return;
    qr::_QrCtrlCtx_t& c = *app.m_pCtrlCtx;
    const qr::DeviceStatus_t s = app.Link().CopyDevStatus();
    const CDravinGraphBinding& graph = app.Graph();
    graph.ClearData(kSpectrum, 0);
    if (Exists(app, kGraphI)) graph.ClearData(kGraphI, 0);
    if (Exists(app, kGraphQ)) graph.ClearData(kGraphQ, 0);

    const bool second = app.IsSecondGeneration();
    std::uint32_t rate = 0, excluded = 0;
    if (second) {
        rate = s.IQRate;
        excluded = rate / kExcludedFraction;
    } else if (bandwidthIndex == 0) {
        rate = kGen1RateNarrow;
        excluded = kGen1ExcludedNarrow;
    } else if (bandwidthIndex == 1) {
        rate = kGen1RateWide;
        excluded = kGen1ExcludedWide;
    } else {
        rate = s.PlayIQRate;
        excluded = rate / kExcludedFraction;
    }
    app.m_pLink->QrExtensionFullBandCalcuTotalCnt(rate, excluded);
    // The total is read from the update context after the calculation call for this rate and
    // width.
    const std::int32_t total = app.m_pUpdateCtx->FullBandTotalCnt;

    GraphDataInfo_t data{};
    if (total > 0 && graph.GetDataInfo(kSpectrum, &data) == dravin::kGraphTrue && data.dXUnit != 0.0) {
        data.nPointCount = total;
        data.nBytesPerValue = sizeof(double);
        data.nDataKind = -1;
        // Min and max hold are turned off so no hold trace from the earlier axis stays drawn.
        data.nMinHold = 0;
        data.nMaxHold = 0;
        const double from = second ? static_cast<double>(c.FullBandStart) : kGen1FullBandStartHz;
        const double to = second ? static_cast<double>(c.FullBandEnd) : kGen1FullBandEndHz;
        data.dXStart = from / data.dXUnit;
        data.dXEnd = to / data.dXUnit;
        graph.SetDataInfo(kSpectrum, &data);
    }
    if (total > 0) SetSpectrumDesign(app, total - 1);
    // The level text here always uses the record range, never the play gain.
    SetText(app, kSpectrum, kLevelTextId, RangeOrAgcText(s, s.RecordRange));
    RenderIfShown(app, kSpectrum);
}

void UpdateIQGraphScale(CQuorelExApp& app, std::int32_t mode) {
    const qr::_QrCtrlCtx_t& c = *app.m_pCtrlCtx;
    const qr::DeviceStatus_t s = app.Link().CopyDevStatus();
    const std::int32_t n = c.Fft.PointCnt;
    std::uint32_t rate = 0;
    if (mode == qr::MODE_PLAY) {
        rate = s.PlayIQRate;
    } else if (mode == qr::MODE_CAPTURE) {
        rate = app.IsSecondGeneration() ? s.IQRate : (s.RecordBW == 1 ? kGen1RateWide : kGen1RateNarrow);
    } else {
        return;
    }
    if (rate == 0 || n <= 0) return;
    // Microseconds per point: n = 1024 at 10 MHz gives 1023 / 10e6 * 1e6 / 1024, about 0.0999 µs.
    const double step = static_cast<double>(n - 1) / rate * kMicrosPerSecond / n;
    const CDravinGraphBinding& graph = app.Graph();
    for (int g : {kGraphI, kGraphQ}) {
        if (!Exists(app, g)) continue;
        GraphDesignInfo_t design{};
        if (graph.GetDesignInfo(g, &design) != dravin::kGraphTrue) continue;
        design.nLastPoint = n;
        graph.SetDesignInfo(g, &design);
    }
    for (int g : {kGraphQ, kGraphI}) {
        if (!Exists(app, g)) continue;
        GraphDataInfo_t data{};
        if (graph.GetDataInfo(g, &data) != dravin::kGraphTrue) continue;
        // Each data record gets n points, an x end of n and the step as its unit.
        data.nPointCount = n;
        data.dXEnd = n;
        data.dXUnit = step;
        graph.SetDataInfo(g, &data);
    }
}

void UpdateLevelText(CQuorelExApp& app, std::int32_t mode, std::int16_t valueTenths) {
    if (!Exists(app, kSpectrum)) return;
    QString text;
    if (mode == qr::MODE_PLAY) {
        // One decimal place: 125 tenths shows "Gain:12.5 dB", -3 shows "Gain:-0.3 dB".
        text = QStringLiteral("Gain:%1 dB").arg(QString::number(valueTenths / 10.0, 'f', 1));
    } else if (mode == qr::MODE_CAPTURE || mode == qr::MODE_FULLBAND) {
        text = RangeOrAgcText(app.Link().CopyDevStatus(), valueTenths);
    } else {
        return;
    }
    SetText(app, kSpectrum, kLevelTextId, text);
}

void UpdatePreAmpText(CQuorelExApp& app, int agcOn, int preAmpOn) {
    if (!Exists(app, kSpectrum)) return;
    const CDravinGraphBinding& graph = app.Graph();
    // The pre-amp text's checked state follows preAmpOn, whatever its visibility.
    graph.SetCustomTextChecked(kSpectrum, kPreAmpTextId, preAmpOn != 0 ? dravin::kGraphTrue : dravin::kGraphFalse);
    // Shown only on the first generation, with AGC on and outside play mode.
    const bool visible =
        !app.IsSecondGeneration() && agcOn != 0 && app.m_pCtrlCtx->RecordPlayMode.load() != qr::MODE_PLAY;
    graph.SetCustomTextVisible(kSpectrum, kPreAmpTextId, visible ? dravin::kGraphTrue : dravin::kGraphFalse);
    // A press at (1, 1), where the graph keeps no item, makes it redraw its texts.
    graph.InputUpdate(kSpectrum, 1, 1, 0, 1, 1, 0);
}

// Play mode takes the caller's rate, capture the rate from the status; 30 MHz reads "IQ Power
// @30.0MHz BW".
void UpdatePowerGraphTitle(CQuorelExApp& app, std::int32_t mode, std::uint32_t playRateHz) {
    if (!Exists(app, kPower)) return;
    const qr::DeviceStatus_t s = app.Link().CopyDevStatus();
    std::uint32_t rate = 0;
    if (mode == qr::MODE_PLAY) {
        rate = playRateHz;
    } else if (mode == qr::MODE_CAPTURE) {
        rate = app.IsSecondGeneration() ? s.IQRate : (s.RecordBW != 0 ? kGen1RateWide : kGen1RateNarrow);
    } else {
        return;
    }
    SetText(app, kPower, kLevelTextId,
            QStringLiteral("IQ Power @%1MHz BW").arg(QString::number(rate / kHzPerMHz, 'f', 1)));
}

void SetPowerGraphLength(CQuorelExApp& app, std::int32_t seconds) {
    if (!Exists(app, kPower)) return;
    const CDravinGraphBinding& graph = app.Graph();
    GraphDataInfo_t data{};
    if (graph.GetDataInfo(kPower, &data) == dravin::kGraphTrue) {
        // One point per second plus the start point, in milliseconds: 60 seconds gives 61 points,
        // x end 61000 and design points 0 to 60.
        data.nPointCount = seconds + 1;
        data.dXEnd = (seconds + 1) * kMsPerSecond;
        graph.SetDataInfo(kPower, &data);
    }
    GraphDesignInfo_t design{};
    if (graph.GetDesignInfo(kPower, &design) == dravin::kGraphTrue) {
        design.nFirstPoint = 0;
        design.nLastPoint = seconds;
        graph.SetDesignInfo(kPower, &design);
    }
}

void ClearAllGraphs(CQuorelExApp& app) {
    const CDravinGraphBinding& graph = app.Graph();
    if (Exists(app, kSpectrum)) graph.ClearData(kSpectrum, 0);
    if (Exists(app, kPower)) {
        // The power graph has two data series, 0 and 1, and both are emptied.
        graph.ClearData(kPower, 0);
        graph.ClearData(kPower, 1);
    }
    for (int g : {kGps, kGraphI, kGraphQ}) {
        if (Exists(app, g)) graph.ClearData(g, 0);
    }
    // The spectrum's min and max hold restart only after its data is gone; the maps are cleared
    // even when no graph exists.
    if (Exists(app, kSpectrum)) graph.MinMaxHoldInit(kSpectrum, 0);
    app.ClearMaps();
}

void ClearPlayLogGraphs(CQuorelExApp& app) {
    const CDravinGraphBinding& graph = app.Graph();
    if (Exists(app, kPower)) {
        graph.ClearData(kPower, 0);
        graph.ClearData(kPower, 1);
    }
    if (Exists(app, kGps)) graph.ClearData(kGps, 0);
    app.ClearMaps();
}

void UpdateGpsHemisphere(CQuorelExApp& app, const qr::GpsInfo_t& gps) {
    if (!Exists(app, kGps)) return;
    GraphDesignInfo_t design{};
    if (app.Graph().GetDesignInfo(kGps, &design) != dravin::kGraphTrue) return;
    // EastWest equal to 2 gives 'E', any other value 'W'; a non-zero NorthSouth gives 'S', zero
    // 'N'.
    const char eastWest = static_cast<std::uint32_t>(gps.EastWest) == kEast ? 'E' : 'W';
    const char northSouth = gps.NorthSouth != 0 ? 'S' : 'N';
    // Both letters already right: the record is not written back, so a steady position causes no
    // update.
    if (design.szLabelX[kHemisphereChar] == eastWest && design.szLabelY[kHemisphereChar] == northSouth) return;
    design.szLabelX[kHemisphereChar] = eastWest;
    design.szLabelY[kHemisphereChar] = northSouth;
    app.Graph().SetDesignInfo(kGps, &design);
}

int GetSpectrumView(CQuorelExApp& app, QWidget** out) {
    // The first template named Spectrum that has a frame decides: if its view is null the result
    // is 0, and no later template is tried.
    for (const auto& kind : app.Templates().Templates()) {
        if (kind->DocName != QLatin1String("Spectrum") || !kind->Frame) continue;
        QWidget* view = kind->Frame->View();
        if (view == nullptr) return 0;
        *out = view;
        return 1;
    }
    return 0;
}

}  // namespace qrex
