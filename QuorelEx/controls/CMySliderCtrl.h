// The AGC-speed slider: its label shows the position in milliseconds (position x 10),
// and neither the wheel nor the keyboard may move it, so a stray scroll over the page
// never changes the receiver's AGC speed.
#pragma once

#include <QSlider>
#include <QString>

class QLabel;

namespace qrex {

class CMySliderCtrl : public QSlider {
    Q_OBJECT
public:
    explicit CMySliderCtrl(QWidget* parent = nullptr);

    int GetPos() const { return value(); }
    // Sets the position and shows it in the label.
    void SetPos(int position);
    void SetRange(int minimum, int maximum) { setRange(minimum, maximum); }
    // Writes "<position x 10>ms" into m_pLabel (when set) and m_strLabel.
    void UpdateLabel();
    static QString LabelText(int position);

    QLabel* m_pLabel = nullptr;  // the static beside the slider; owned by the page
    QString m_strLabel;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace qrex
