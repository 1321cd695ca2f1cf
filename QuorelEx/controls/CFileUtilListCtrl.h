// The file utility's list: a combo list control on which a double click does nothing,
// so the dialog never hears of one.
#pragma once

#include "CComboListCtrl.h"

namespace qrex {

class CFileUtilListCtrl : public CComboListCtrl {
    Q_OBJECT
public:
    using CComboListCtrl::CComboListCtrl;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace qrex
