/*
 * Shows one spectrum frame in a graph that the bound library draws over the fixed-size dialog.
 * OnInitDialog refuses an unusable binding, creates graph 0, loads its design file and starts a
 * one-shot timer. That timer's tick sets the axes and posts SpectrumReady to this dialog, whose
 * slot hands the trimmed, centred data to the graph and starts the periodic render timer.
 * OnDestroy stops both timers and frees the graph at most once, keyed on m_bGraphCreated.
 */
#include "CDialogSpectrum.h"

#include <cstring>

#include "CFileUtilGraphBinding.h"
#include "IPrompter.h"

namespace {
constexpr const char* kDesignMissingText = "FileUtilSpectrum.dgd is not exist";
constexpr const char* kLevelUnit = "dB";
constexpr float kTraceWidth = 1.0f;
// Values are doubles, 8 bytes each; the size is used both in the data info and in the byte size
// passed to SetData.
constexpr std::int32_t kBytesPerValue = sizeof(double);
constexpr std::int32_t kSpectrumDataKind = -1;
constexpr float kFirstRender = 0.0f;
constexpr float kPeriodicRender = 1.0f;

// Zero-fills the 32-byte label and copies at most 31 characters, so the text always ends in a
// null, even when cut short.
void SetLabel(char (&label)[32], const char* text) {
    std::memset(label, 0, sizeof label);
    std::strncpy(label, text, sizeof label - 1);
}
}  // namespace

CDialogSpectrum::CDialogSpectrum(const CFileUtilGraphBinding& graph, qrex::IPrompter& prompter,
                                 const qr::QrProjectInfo_t& project, const QString& iqFileName,
                                 const double* spectrum, std::int32_t n, QWidget* parent)
    : QDialog(parent),
      m_Graph(graph),
      m_Prompter(prompter),
      m_nCenterFreq(project.nCenterFreq),
      m_nRateClass(project.nRateClass),
      m_nIQRate(project.nIQRate),
      m_strIQFileName(iqFileName),
      m_dSpectrum(spectrum, spectrum + (n > 0 ? n : 0)),
      m_nPointCount(n > 0 ? n : 0) {
    setWindowTitle(QStringLiteral("Spectrum"));
    // The graph is sized once, when it is created: the dialog keeps that size.
    setFixedSize(kWidth, kHeight);
    m_Timer1.setSingleShot(true);
    m_Timer1.setInterval(kSetupDelayMs);
    m_Timer2.setInterval(kRenderPeriodMs);
    connect(&m_Timer1, &QTimer::timeout, this, &CDialogSpectrum::OnTimer1);
    connect(&m_Timer2, &QTimer::timeout, this, &CDialogSpectrum::OnTimer2);
    // Queued, so the data is set from the event loop after OnTimer1 has returned.
    connect(this, &CDialogSpectrum::SpectrumReady, this, &CDialogSpectrum::OnSpectrumData, Qt::QueuedConnection);
}

CDialogSpectrum::~CDialogSpectrum() { OnDestroy(); }

bool CDialogSpectrum::OnInitDialog() {
    if (!m_Graph.IsUsable()) {
        // A library that lacks a function is never called at all.
        for (const QString& text : m_Graph.UnusableTexts()) m_Prompter.MessageBox(text, qrex::IPrompter::Icon::Error);
        return false;
    }
    // The graph is created at the dialog's current size, which setFixedSize keeps. m_bGraphCreated
    // is set before the design load, so a failed load still frees the graph.
    m_Graph.m_pfnDravinGraph_Init(kGraph, static_cast<QWidget*>(this), width(), height());
    m_bGraphCreated = true;
    if (m_Graph.m_pfnDravinGraph_LoadInfoFromFile(kGraph, kDesignFile) != dravin::kGraphTrue) {
        m_Prompter.MessageBox(QString::fromLatin1(kDesignMissingText), qrex::IPrompter::Icon::Error);
        return false;
    }
    // The axes are set on the one-shot timer's tick rather than here.
    m_Timer1.start();
    setWindowTitle(QStringLiteral("Spectrum(%1)").arg(m_strIQFileName));
    return true;
}

void CDialogSpectrum::OnTimer1() {
    SetupAxes(m_nCenterFreq, m_nRateClass, m_nPointCount);
    emit SpectrumReady();
}

void CDialogSpectrum::OnTimer2() {
    if (m_bGraphCreated) m_Graph.m_pfnDravinGraph_Render(kGraph, kPeriodicRender);
}

void CDialogSpectrum::SetupAxes(std::uint32_t center, std::int32_t rateClass, std::int32_t n) {
    if (!m_bGraphCreated) return;
    m_Graph.m_pfnDravinGraph_ClearData(kGraph, kLayer);
    // An empty spectrum passes null. The axes decide the point count and how many values are
    // trimmed.
    const qr::QrPreviewAxes axes =
        qr::QrComputePreviewAxes(center, rateClass, m_nIQRate, n, m_dSpectrum.empty() ? nullptr : m_dSpectrum.data());
    m_nTrimCount = axes.trimCount;

    // Each info block is read from the graph, changed in the listed fields and written back, so
    // fields not named here keep the graph's values.
    GraphDataInfo_t data{};
    m_Graph.m_pfnDravinGraph_GetDataInfo(kGraph, &data);
    data.nPointCount = axes.pointCount;
    data.nBytesPerValue = kBytesPerValue;
    data.nDataKind = kSpectrumDataKind;
    data.dXStart = axes.xStart;
    data.dXEnd = axes.xEnd;
    data.dYTop = axes.yTop;
    data.dYBottom = axes.yBottom;
    m_Graph.m_pfnDravinGraph_SetDataInfo(kGraph, &data);

    GraphDesignInfo_t design{};
    m_Graph.m_pfnDravinGraph_GetDesignInfo(kGraph, &design);
    SetLabel(design.szLabelY, kLevelUnit);
    SetLabel(design.szLabel4, kLevelUnit);
    design.fLineWidth = kTraceWidth;
    design.nFirstPoint = 0;
    design.nLastPoint = axes.pointCount;
    m_Graph.m_pfnDravinGraph_SetDesignInfo(kGraph, &design);

    m_Graph.m_pfnDravinGraph_Render(kGraph, kFirstRender);
}

void CDialogSpectrum::OnSpectrumData() {
    if (!m_bGraphCreated) return;
    // The trim is split between both ends: with 1024 points and a trim of 24, 1000 values are sent
    // starting at index 12. Nothing is sent when the trim leaves no points, but rendering still
    // starts.
    const std::int32_t count = m_nPointCount - m_nTrimCount;
    if (count > 0) {
        m_Graph.m_pfnDravinGraph_SetData(kGraph, kLayer, m_dSpectrum.data() + m_nTrimCount / 2, count,
                                         count * kBytesPerValue, 0);
    }
    m_Timer2.start();
}

void CDialogSpectrum::OnDestroy() {
    m_Timer1.stop();
    m_Timer2.stop();
    // Clearing the flag first makes a second call skip Free, for example from the destructor after
    // an explicit OnDestroy.
    if (m_bGraphCreated) {
        m_bGraphCreated = false;
        m_Graph.m_pfnDravinGraph_Free(kGraph);
    }
}
