/*
 * Builds the status bar's panes once: a sunken label for each one except the progress pane, which
 * holds a progress bar. SetPaneWidth fixes most widths and records the progress bar's own width.
 * FitMessagePane runs again on each message change and each resize. It narrows the bar toward a
 * floor while the message text needs room, and gives the width back once the text no longer needs
 * it.
 */
#include "CQrStatusBar.h"

#include <QLabel>
#include <QLayout>
#include <QProgressBar>

#include <algorithm>

namespace qrex {

CQrStatusBar::CQrStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(true);
    for (int i = 0; i < kPaneCount; ++i) {
        QWidget* pane = nullptr;
        if (i == kProgressPane) {
            m_pProgress = new QProgressBar(this);
            m_pProgress->setTextVisible(false);
            pane = m_pProgress;
        } else {
            auto* label = new QLabel(this);
            label->setFrameShape(QFrame::Panel);
            label->setFrameShadow(QFrame::Sunken);
            pane = label;
        }
        // Stretch 1 for the message pane alone, so it takes all spare width.
        addWidget(pane, i == kMessagePane ? 1 : 0);
        m_Panes[static_cast<std::size_t>(i)] = pane;
    }
}

void CQrStatusBar::SetPaneWidth(int pane, int width) {
    if (pane < 0 || pane >= kPaneCount) return;
    QWidget* widget = m_Panes[static_cast<std::size_t>(pane)];
    if (pane == kMessagePane) {
        // At least this wide, whatever its text; wider with the room the others leave.
        widget->setMinimumWidth(width);
        return;
    }
    widget->setFixedWidth(width);
    if (pane == kProgressPane) {
        m_nProgressWidth = width;
        FitMessagePane();
    }
}

void CQrStatusBar::FitMessagePane() {
    // There is nothing to fit until SetPaneWidth has given the progress bar its own width.
    if (m_nProgressWidth <= 0) return;
    QLayout* box = layout();
    if (box != nullptr) box->activate();  // the widths below are of one layout
    auto* message = static_cast<QLabel*>(m_Panes[kMessagePane]);
    // An empty message needs no room, so the bar goes back to its full width.
    const int need = message->text().isEmpty() ? 0 : message->sizeHint().width();
    // The message pane's room with the progress bar at its own width.
    const int room = message->width() + m_pProgress->width() - m_nProgressWidth;
    // If the bar's own width is under 40, the floor equals it and the bar never shrinks.
    const int least = std::min(kMinProgressWidth, m_nProgressWidth);
    // Shrinks by the shortfall, need minus room. Example: own width 100, need 300, room 240 gives
    // 100 - 60 = 40. A need of 400 would give -60, which is clamped up to 40.
    const int progress = std::clamp(m_nProgressWidth - std::max(0, need - room), least, m_nProgressWidth);
    // When the width is unchanged, resizes skip the second layout pass.
    if (progress == m_pProgress->width()) return;
    m_pProgress->setFixedWidth(progress);
    // Laid out again so the message pane takes the freed width at once.
    if (box != nullptr) box->activate();
}

void CQrStatusBar::resizeEvent(QResizeEvent* event) {
    // The base handler runs first so that the widths read in FitMessagePane follow the new size.
    QStatusBar::resizeEvent(event);
    FitMessagePane();
}

void CQrStatusBar::SetPaneText(int pane, const QString& text) {
    // Only label panes are accepted, because the cast below assumes a QLabel.
    if (pane < 0 || pane >= kPaneCount || pane == kProgressPane) return;
    auto* label = static_cast<QLabel*>(m_Panes[static_cast<std::size_t>(pane)]);
    label->setText(text);
    if (pane == kMessagePane) FitMessagePane();
    // repaint draws at once rather than scheduling, so the text shows even if the event loop does
    // not run before the next change.
    label->repaint();
}

QString CQrStatusBar::PaneText(int pane) const {
    if (pane < 0 || pane >= kPaneCount || pane == kProgressPane) return {};
    return static_cast<QLabel*>(m_Panes[static_cast<std::size_t>(pane)])->text();
}

QWidget* CQrStatusBar::Pane(int pane) const {
    if (pane < 0 || pane >= kPaneCount) return nullptr;
    return m_Panes[static_cast<std::size_t>(pane)];
}

}  // namespace qrex
