// The frame of the Google map view. Closing or minimising it hides it and clears its
// shown flag, which stops the point feed; the page stays loaded.
#pragma once

#include "CGoogleMapHView.h"
#include "CLiveViewFrame.h"

namespace qrex {

class CGoogleMapFrame : public CLiveViewFrame {
    Q_OBJECT
public:
    CGoogleMapFrame(CQuorelExApp& app, const LiveViewTemplate& kind, QWidget* parent = nullptr);

    CGoogleMapHView* MapView() const { return static_cast<CGoogleMapHView*>(View()); }
};

}  // namespace qrex
