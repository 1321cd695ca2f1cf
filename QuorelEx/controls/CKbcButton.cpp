/*
 * Paints the CKbcBmp frame chosen by CurrentFrame. The hover flag comes from enter and leave
 * events, the pressed state from QAbstractButton::isDown, and m_bDisabled overrides both.
 * LoadImageFile resizes the button to one frame and records its geometry in m_rcButton. While
 * m_bDisabled is set, the input handlers stop mouse and key input before QAbstractButton can act
 * on it.
 */
#include "CKbcButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace qrex {

CKbcButton::CKbcButton(QWidget* parent) : QAbstractButton(parent) {}

void CKbcButton::SetPrompter(IPrompter* prompter) {
    m_Bitmap.m_Picture.m_pPrompter = prompter;
    // The owner is the top-level window at the time of this call.
    m_Bitmap.m_Picture.m_pOwner = window();
}

bool CKbcButton::LoadImageFile(const QString& path, std::uint32_t transparent) {
    if (m_Bitmap.m_Picture.m_pOwner == nullptr) m_Bitmap.m_Picture.m_pOwner = window();
    const bool loaded = m_Bitmap.Load(path);
    m_crTransparent = transparent;
    // A failed load can leave this rectangle empty, and sizeHint then falls back to the base
    // class.
    m_rcImage = QRect(0, 0, m_Bitmap.m_nFrameWidth, m_Bitmap.m_nHeight);
    // A face that failed to load leaves the button where and as large as it was.
    if (loaded) setGeometry(QRect(geometry().topLeft(), m_rcImage.size()));
    m_rcButton = geometry();
    update();
    return loaded;
}

QSize CKbcButton::sizeHint() const {
    return m_rcImage.isEmpty() ? QAbstractButton::sizeHint() : m_rcImage.size();
}

int CKbcButton::CurrentFrame() const {
    // Priority runs disabled, then pressed, then hover, then normal.
    if (m_bDisabled) return kFrameDisabled;
    if (isDown()) return kFramePressed;
    if (m_bHover) return kFrameHover;
    return kFrameNormal;
}

void CKbcButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_Bitmap.DrawFrame(painter, CurrentFrame(), m_crTransparent);
}

void CKbcButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    m_bHover = true;
    // Without a custom cursor, unsetting makes the button show its parent's cursor.
    if (m_bCursor)
        setCursor(m_hCursor);
    else
        unsetCursor();
    update();
}

void CKbcButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_bHover = false;
    update();
}

void CKbcButton::mousePressEvent(QMouseEvent* event) {
    // Accepting the press consumes it, so the button never goes down and the parent does not
    // receive it.
    if (m_bDisabled) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void CKbcButton::mouseDoubleClickEvent(QMouseEvent* event) {
    if (m_bDisabled) {
        event->accept();
        return;
    }
    QAbstractButton::mouseDoubleClickEvent(event);
}

void CKbcButton::keyPressEvent(QKeyEvent* event) {
    // A button that looks disabled may not be clicked with Space either.
    if (m_bDisabled) {
        // Ignoring the key lets it go on to the parent widget.
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void CKbcButton::keyReleaseEvent(QKeyEvent* event) {
    if (m_bDisabled) {
        event->ignore();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

}  // namespace qrex
