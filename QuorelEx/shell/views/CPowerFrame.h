// The frame of the Power view.
#pragma once

#include "CGraphViewFrame.h"
#include "CPowerView.h"

namespace qrex {

class CPowerFrame : public CGraphViewFrame {
    Q_OBJECT
public:
    CPowerFrame(CQuorelExApp& app, const LiveViewTemplate& kind, QWidget* parent = nullptr)
        : CGraphViewFrame(app, kind, new CPowerView(app), parent) {}

    CPowerView* PowerView() const { return static_cast<CPowerView*>(View()); }
};

}  // namespace qrex
