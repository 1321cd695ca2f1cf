#include "CQrStatusBar.h"

#include <QLabel>
#include <QProgressBar>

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
        addWidget(pane, 0);
        m_Panes[static_cast<std::size_t>(i)] = pane;
    }
}

void CQrStatusBar::SetPaneWidth(int pane, int width) {
    if (pane < 0 || pane >= kPaneCount) return;
    m_Panes[static_cast<std::size_t>(pane)]->setFixedWidth(width);
}

void CQrStatusBar::SetPaneText(int pane, const QString& text) {
    if (pane < 0 || pane >= kPaneCount || pane == kProgressPane) return;
    auto* label = static_cast<QLabel*>(m_Panes[static_cast<std::size_t>(pane)]);
    label->setText(text);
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
