/*
 * Runs the power panel's seek. It takes the second under the power mark, moves the power and GPS
 * marks to it, redraws the shown graphs and seeks playback.
 */
#include "CDumpPowerDialog.h"

#include <algorithm>
#include <climits>

#include "CQuorelExApp.h"

namespace qrex {

CDumpPowerDialog::CDumpPowerDialog(CQuorelExApp& app, QWidget* parent)
    : CDumpGraphPanel(app, kPower, WM_POWER_GRAPH_SEEK, 0, parent) {}

void CDumpPowerDialog::OnGraphSeek() {
    if (!Exists(kPower) || !Exists(kGps)) return;
    const std::optional<std::uint32_t> s = SeekSecond(kPower);
    if (!s) return;
    const CDravinGraphBinding& graph = App().Graph();
    const auto ms = static_cast<std::int32_t>(std::min<std::uint64_t>(std::uint64_t{*s} * 1000U, INT32_MAX));
    graph.TimeMark(kPower, 0, ms);
    RenderIfShown(kPower);
    // The track is recentred, and the mark placed again after the move, only when the GPS mark
    // could be placed.
    if (graph.TimeMark(kGps, 0, ms) == dravin::kGraphTrue) {
        // The track recentres when the mark left the visible area.
        float x = 0, y = 0;
        graph.GetMarkData(kGps, 0, 0, 0, &x);
        graph.GetMarkData(kGps, 0, 0, 1, &y);
        graph.IfOutThenToCenter(kGps, x, y);
        graph.TimeMark(kGps, 0, ms);
    }
    RenderIfShown(kGps);
    SeekReceiver(*s);
}

}  // namespace qrex
