// The GPS track's panel (graph 2): a click on the recorded track in play mode moves
// playback to that second and the power curve's mark with it.
#pragma once

#include "CDumpGraphPanel.h"
#include "ShellIds.h"

namespace qrex {

inline constexpr qrplat::UINT WM_GPS_GRAPH_SEEK = qrplat::WM_USER + 1026;

class CDumpGpsDialog : public CDumpGraphPanel {
    Q_OBJECT
public:
    explicit CDumpGpsDialog(CQuorelExApp& app, QWidget* parent = nullptr);

protected:
    void OnGraphSeek() override;
};

}  // namespace qrex
