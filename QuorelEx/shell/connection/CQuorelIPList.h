// The list of answering receivers in the discovery dialog: a report view with check
// boxes and full-row selection. A click on a row's check box toggles that box, as a
// check box does; beyond that a click and a double click are reported to the dialog,
// which checks, selects and connects.
#pragma once

#include <QTreeWidget>

namespace qrex {

class CQuorelIPList : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kControlId = 1043;

    explicit CQuorelIPList(QWidget* parent = nullptr);

    int RowCount() const { return topLevelItemCount(); }
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    // The rectangle of a row in the viewport, for tests that click it.
    QRect RowRect(int row) const;
    // The rectangle of a row's check box in the viewport; empty for no row.
    QRect CheckBoxRect(int row) const;

signals:
    // row -1: the press hit no row. x is in the list's client area; onBox: the click
    // hit the row's check box, which has toggled itself.
    void RowClicked(int row, int x, bool onBox);
    void RowDoubleClicked(int row, int x);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    int RowAt(const QPoint& pos) const;
    bool m_bAfterDoubleClick = false;  // the release that ends a double click is no click
};

}  // namespace qrex
