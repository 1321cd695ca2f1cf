/*
 * Runs the GPS panel's seek. It takes the second under the GPS mark and moves the GPS and power
 * marks to it, recentring the track if needed. It then redraws the shown graphs and seeks
 * playback.
 */
#include "CDumpGpsDialog.h"

#include <algorithm>
#include <climits>

#include "CQuorelExApp.h"

namespace qrex {

CDumpGpsDialog::CDumpGpsDialog(CQuorelExApp& app, QWidget* parent)
    : CDumpGraphPanel(app, kGps, WM_GPS_GRAPH_SEEK, 0, parent) {}

void CDumpGpsDialog::OnGraphSeek() {
    if (!Exists(kGps) || !Exists(kPower)) return;
    const std::optional<std::uint32_t> s = SeekSecond(kGps);
    if (!s) return;
    const CDravinGraphBinding& graph = App().Graph();
    // Seconds become ms in 64 bits, capped at INT32_MAX: 3,000,000 s gives 3e9, which is capped to
    // 2147483647.
    const auto ms = static_cast<std::int32_t>(std::min<std::uint64_t>(std::uint64_t{*s} * 1000U, INT32_MAX));
    graph.TimeMark(kGps, 0, ms);
    // The track recentres when the mark left the visible area.
    float x = 0, y = 0;
    graph.GetMarkData(kGps, 0, 0, 0, &x);
    graph.GetMarkData(kGps, 0, 0, 1, &y);
    graph.IfOutThenToCenter(kGps, x, y);
    RenderIfShown(kGps);
    graph.TimeMark(kPower, 0, ms);
    RenderIfShown(kPower);
    SeekReceiver(*s);
}

}  // namespace qrex
