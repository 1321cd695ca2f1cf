// The small up/down arrow pair beside a number edit of a settings page. It only says
// which way it was pressed; the page steps the edit's text with its own clamps.
#pragma once

#include <QWidget>

class QToolButton;

namespace qrex {

class CSpinButtons : public QWidget {
    Q_OBJECT
public:
    explicit CSpinButtons(QWidget* parent = nullptr);

    QToolButton* UpButton() const { return m_pUp; }
    QToolButton* DownButton() const { return m_pDown; }

signals:
    // +1 for the up arrow, -1 for the down arrow.
    void stepped(int direction);

private:
    QToolButton* m_pUp = nullptr;
    QToolButton* m_pDown = nullptr;
};

}  // namespace qrex
