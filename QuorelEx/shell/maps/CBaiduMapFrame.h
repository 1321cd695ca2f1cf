// The frame of the Baidu map view. Closing or minimising it hides it and clears its
// shown flag, which stops the point feed; the page stays loaded.
#pragma once

#include "CBaiduMapHView.h"
#include "CLiveViewFrame.h"

namespace qrex {

class CBaiduMapFrame : public CLiveViewFrame {
    Q_OBJECT
public:
    CBaiduMapFrame(CQuorelExApp& app, const LiveViewTemplate& kind, QWidget* parent = nullptr);

    CBaiduMapHView* MapView() const { return static_cast<CBaiduMapHView*>(View()); }
};

}  // namespace qrex
