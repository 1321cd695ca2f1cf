/*
 * Builds the arrow pair as two auto-repeating tool buttons, stacked with no margin or gap, and
 * turns their clicks into one stepped signal carrying +1 or -1.
 */
#include "settings/CSpinButtons.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace qrex {
namespace {

constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 11;

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setFixedSize(kButtonWidth, kButtonHeight);
    // Holding an arrow repeats its clicked signal, so the page gets one stepped per repeat and
    // steps the edit each time.
    button->setAutoRepeat(true);
    // Pressing a spin arrow must leave the focus in its edit.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

CSpinButtons::CSpinButtons(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pUp = MakeArrow(this, Qt::UpArrow);
    m_pDown = MakeArrow(this, Qt::DownArrow);
    layout->addWidget(m_pUp);
    layout->addWidget(m_pDown);
    connect(m_pUp, &QToolButton::clicked, this, [this] { emit stepped(1); });
    connect(m_pDown, &QToolButton::clicked, this, [this] { emit stepped(-1); });
}

}  // namespace qrex
