// The frame of a graph live view with a view class of its own (power, GPS, IQ): the
// common live-view frame holding the view it is given.
#pragma once

#include "CLiveViewFrame.h"

namespace qrex {

class CGraphViewFrame : public CLiveViewFrame {
    Q_OBJECT
public:
    CGraphViewFrame(CQuorelExApp& app, const LiveViewTemplate& kind, QWidget* view, QWidget* parent = nullptr)
        : CLiveViewFrame(app, kind, parent, false) {
        setWidget(view);
    }
};

}  // namespace qrex
