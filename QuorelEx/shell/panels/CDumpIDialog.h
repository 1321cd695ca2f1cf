// The I samples' panel (graph 3) of the IQ view: a drag across it is reported
// to the graph with every move.
#pragma once

#include "CDumpGraphPanel.h"

namespace qrex {

class CDumpIDialog : public CDumpGraphPanel {
public:
    explicit CDumpIDialog(CQuorelExApp& app, QWidget* parent = nullptr)
        : CDumpGraphPanel(app, kGraphI, 0, 1, parent) {}
};

}  // namespace qrex
