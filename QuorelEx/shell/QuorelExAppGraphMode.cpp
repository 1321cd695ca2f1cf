// The graph mode of one graph and the spectrum's marker readouts.
#include <algorithm>

#include "CQuorelExApp.h"
#include "QuorelMFC/CQuorelMFC.h"

namespace qrex {
namespace {

// Graph index 0 is the spectrum; only that graph carries marker texts.
constexpr int kSpectrum = 0;
constexpr std::int32_t kMarkerMode = 2;
// Custom texts 11 to 14 are the marker readouts.
constexpr int kMarkerTextFirst = 11, kMarkerTextLast = 14;

}  // namespace

// Out-of-range or uncreated graphs are ignored. In marker mode with 2 markers, shownLast is 13, so
// texts 11 to 13 are shown. In other modes shownLast is 10, which hides all four.
void CQuorelExApp::SetGraphMode(int graph, std::int32_t mode) {
    if (graph < 0 || graph >= kGraphInstances || m_bGraphCreated[graph] != 1) return;
    m_Graph.SetMode(graph, mode);
    if (graph != kSpectrum) return;
    m_pCtrlCtx->SpectrumMode = mode;
    const int shownLast = mode == kMarkerMode ? kMarkerTextFirst + m_pLink->GetMarkerCounts() : kMarkerTextFirst - 1;
    for (int t = kMarkerTextFirst; t <= kMarkerTextLast; ++t) {
        m_Graph.SetCustomTextVisible(kSpectrum, t, t <= shownLast ? dravin::kGraphTrue : dravin::kGraphFalse);
    }
}

void CQuorelExApp::SetSpectrumMarkerCount(std::int32_t count) {
    if (m_bGraphCreated[kSpectrum] != 1) return;
    // All readouts are hidden first. The shown count then comes from the link's GetMarkerCounts,
    // not from the count argument.
    m_Graph.SetMarkCount(kSpectrum, count + 1);
    for (int t = kMarkerTextFirst; t <= kMarkerTextLast; ++t)
        m_Graph.SetCustomTextVisible(kSpectrum, t, dravin::kGraphFalse);
    if (m_pCtrlCtx->SpectrumMode != kMarkerMode) return;
    const int last = std::min(kMarkerTextFirst + m_pLink->GetMarkerCounts(), kMarkerTextLast);
    for (int t = kMarkerTextFirst; t <= last; ++t) m_Graph.SetCustomTextVisible(kSpectrum, t, dravin::kGraphTrue);
}

}  // namespace qrex
