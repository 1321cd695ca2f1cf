// The power graph's panel (graph 1): a click on the recorded power curve in play mode
// moves playback to that second and the GPS track's mark with it.
#pragma once

#include "CDumpGraphPanel.h"
#include "ShellIds.h"

namespace qrex {

inline constexpr qrplat::UINT WM_POWER_GRAPH_SEEK = qrplat::WM_USER + 1025;

class CDumpPowerDialog : public CDumpGraphPanel {
    Q_OBJECT
public:
    explicit CDumpPowerDialog(CQuorelExApp& app, QWidget* parent = nullptr);

protected:
    void OnGraphSeek() override;
};

}  // namespace qrex
