// The maker's logo in the command bar, drawn by our own code: a small signal trace
// over a dark badge and the maker's name. A click reports itself.
#pragma once

#include <QWidget>

namespace qst {

class TDravinolLogo : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 112;
    static constexpr int kHeight = 28;

    explicit TDravinolLogo(QWidget* Parent = nullptr);
    QSize sizeHint() const override { return {kWidth, kHeight}; }

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
};

}  // namespace qst
