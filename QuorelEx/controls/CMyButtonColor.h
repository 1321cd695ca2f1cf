// A flat colour swatch button: it shows the colour its page keeps (a COLORREF,
// 0x00BBGGRR) with a dark frame and no text.
#pragma once

#include <QAbstractButton>

#include <cstdint>

namespace qrex {

class CMyButtonColor : public QAbstractButton {
    Q_OBJECT
public:
    explicit CMyButtonColor(QWidget* parent = nullptr);

    static QColor FromColorRef(std::uint32_t color);
    QSize sizeHint() const override;

    std::uint32_t* m_pColor = nullptr;  // owned by the page; null draws the frame only

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qrex
