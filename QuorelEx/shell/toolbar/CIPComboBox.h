// The receiver address combo of the main toolbar: an editable drop-down of the addresses
// used since the program started. Enter and a choice from the list post the IP command
// to the main window; Escape hands the focus back to it. Only the user's own actions
// post anything: items the program inserts or selects do not.
#pragma once

#include <QComboBox>

#include "platform/WindowMessages.h"

namespace qrex {

class CIPComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kWidth = 140;

    CIPComboBox(qrplat::UINT commandId, qrplat::WndHandle mainWnd, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void PostCommand();
    // True for Enter and Escape, which were handled (the command posted or the focus moved).
    bool HandleKey(int key);

    qrplat::UINT m_nCommandId;
    qrplat::WndHandle m_hMainWnd;
    bool m_bInKeyBase = false;  // the base handling of Enter may re-select an item
};

}  // namespace qrex
