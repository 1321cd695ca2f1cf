// The main toolbar: the receiver address combo and the operating-mode combo, then the
// spectrum modes, the live views, tiling, auto range, simultaneous playback and AGC.
// Every button carries its command id and runs it through the main window; its
// enabling follows the window's command state.
#pragma once

#include <QToolBar>

#include <functional>
#include <vector>

#include "platform/WindowMessages.h"

class QAction;

namespace qrex {

class CIPComboBox;
class CSelectModeComboBox;

class CToolBarMain : public QToolBar {
    Q_OBJECT
public:
    static constexpr int kImageSize = 24;
    static constexpr int kButtonSize = 30;

    using CommandRunner = std::function<void(qrplat::UINT)>;

    CToolBarMain(const QString& title, qrplat::WndHandle mainWnd, CommandRunner run, QWidget* parent = nullptr);

    CIPComboBox* IPCombo() const { return m_pIPCombo; }
    CSelectModeComboBox* ModeCombo() const { return m_pModeCombo; }
    // Refills the mode combo with one generation's modes, the first selected. Nothing
    // is sent: the combo reports only the user's own choices.
    void ResetModeCombo(bool secondGeneration);
    // The command ids of the buttons and combos, in their order (0: a separator).
    static const std::vector<qrplat::UINT>& ButtonOrder();
    QAction* ButtonAction(qrplat::UINT id) const;
    std::vector<QAction*> ButtonActions() const;

private:
    CIPComboBox* m_pIPCombo = nullptr;
    CSelectModeComboBox* m_pModeCombo = nullptr;
};

}  // namespace qrex
