// The Q samples' panel (graph 4) of the IQ view: a drag across it is reported
// to the graph with every move.
#pragma once

#include "CDumpGraphPanel.h"

namespace qrex {

class CDumpQDialog : public CDumpGraphPanel {
public:
    explicit CDumpQDialog(CQuorelExApp& app, QWidget* parent = nullptr)
        : CDumpGraphPanel(app, kGraphQ, 0, 1, parent) {}
};

}  // namespace qrex
