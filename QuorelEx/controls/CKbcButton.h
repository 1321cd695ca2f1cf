// A push button whose face is a four-frame image strip: frame 0 normally, 1 under the
// pointer, 2 while pressed, 3 while its owner has given it the disabled look. With the
// disabled look it ignores the mouse and the keyboard but stays an enabled window, so
// the bars can switch it without disturbing the focus chain.
#pragma once

#include <QAbstractButton>
#include <QCursor>
#include <QRect>

#include <cstdint>

#include "CKbcBmp.h"

namespace qrex {

class IPrompter;

class CKbcButton : public QAbstractButton {
    Q_OBJECT
public:
    enum Frame { kFrameNormal = 0, kFrameHover = 1, kFramePressed = 2, kFrameDisabled = 3 };
    // The colour key the bars give their faces.
    static constexpr std::uint32_t kBarColorKey = 0x00FEFEFE;

    explicit CKbcButton(QWidget* parent = nullptr);

    // Loads the face strip, keeps the colour key (a COLORREF) and makes the button one
    // frame in size, its top-left corner where it was. False when the face did not load.
    bool LoadImageFile(const QString& path, std::uint32_t transparent);
    // Where a face that cannot be loaded is reported.
    void SetPrompter(IPrompter* prompter);
    // The frame the button shows now.
    int CurrentFrame() const;
    QSize sizeHint() const override;

    CKbcBmp m_Bitmap;
    std::uint32_t m_crTransparent = 0;
    bool m_bDisabled = false;  // the disabled look; the owner sets it and repaints
    QRect m_rcImage;
    QRect m_rcButton;          // in the parent's coordinates
    bool m_bHover = false;
    bool m_bCursor = false;    // show m_hCursor over the button
    QCursor m_hCursor;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

}  // namespace qrex
