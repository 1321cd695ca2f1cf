// The frame of the IQ view.
#pragma once

#include "CGraphViewFrame.h"
#include "CIQView.h"

namespace qrex {

class CIQFrame : public CGraphViewFrame {
    Q_OBJECT
public:
    CIQFrame(CQuorelExApp& app, const LiveViewTemplate& kind, QWidget* parent = nullptr)
        : CGraphViewFrame(app, kind, new CIQView(app), parent) {}

    CIQView* IQView() const { return static_cast<CIQView*>(View()); }
};

}  // namespace qrex
