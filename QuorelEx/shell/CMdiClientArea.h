// The MDI area of the main frame: black, with the background picture centred.
#pragma once

#include <QMdiArea>
#include <QPixmap>

namespace qrex {

class CMdiClientArea : public QMdiArea {
    Q_OBJECT
public:
    explicit CMdiClientArea(QWidget* parent = nullptr);
    void SetBackgroundPicture(const QPixmap& picture);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap m_Picture;
};

}  // namespace qrex
