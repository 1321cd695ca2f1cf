// The operating-mode combo of the main toolbar: a drop-down list whose items depend on
// the receiver's generation. A choice and Enter post the mode command to the main
// window; Escape hands the focus back; the mouse wheel never changes the mode.
#pragma once

#include <QComboBox>

#include "platform/WindowMessages.h"

namespace qrex {

class CSelectModeComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kWidth = 170;

    CSelectModeComboBox(qrplat::UINT commandId, qrplat::WndHandle mainWnd, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;

private:
    qrplat::UINT m_nCommandId;
    qrplat::WndHandle m_hMainWnd;
};

}  // namespace qrex
