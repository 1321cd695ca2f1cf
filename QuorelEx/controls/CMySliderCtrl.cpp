#include "CMySliderCtrl.h"

#include <QKeyEvent>
#include <QLabel>
#include <QWheelEvent>

namespace qrex {
namespace {

constexpr int kMillisecondsPerStep = 10;

// The keys a plain slider would move itself with; every other key (Tab, Enter, Esc)
// stays with the dialog.
bool IsMovingKey(int key) {
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
    }
}

}  // namespace

CMySliderCtrl::CMySliderCtrl(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

QString CMySliderCtrl::LabelText(int position) {
    return QString::number(position * kMillisecondsPerStep) + QStringLiteral("ms");
}

void CMySliderCtrl::SetPos(int position) {
    setValue(position);
    UpdateLabel();
}

void CMySliderCtrl::UpdateLabel() {
    m_strLabel = LabelText(value());
    if (m_pLabel != nullptr) m_pLabel->setText(m_strLabel);
}

void CMySliderCtrl::mousePressEvent(QMouseEvent* event) {
    UpdateLabel();
    QSlider::mousePressEvent(event);
}

void CMySliderCtrl::mouseMoveEvent(QMouseEvent* event) {
    QSlider::mouseMoveEvent(event);
    UpdateLabel();
}

void CMySliderCtrl::mouseReleaseEvent(QMouseEvent* event) {
    QSlider::mouseReleaseEvent(event);
    // Qt sends no moves without a button held, so a click in the groove would
    // otherwise leave the label behind the position.
    UpdateLabel();
}

void CMySliderCtrl::wheelEvent(QWheelEvent* event) { event->accept(); }

void CMySliderCtrl::keyPressEvent(QKeyEvent* event) {
    if (IsMovingKey(event->key())) {
        event->accept();
        return;
    }
    event->ignore();
}

}  // namespace qrex
