// The frame of the Gps view.
#pragma once

#include "CGraphViewFrame.h"
#include "CGpsView.h"

namespace qrex {

class CGpsFrame : public CGraphViewFrame {
    Q_OBJECT
public:
    CGpsFrame(CQuorelExApp& app, const LiveViewTemplate& kind, QWidget* parent = nullptr)
        : CGraphViewFrame(app, kind, new CGpsView(app), parent) {}

    CGpsView* GpsView() const { return static_cast<CGpsView*>(View()); }
};

}  // namespace qrex
