// The main frame's status bar: eight fixed panes, all text except pane 6, which holds
// a progress bar.
#pragma once

#include <QStatusBar>

#include <array>

class QLabel;
class QProgressBar;

namespace qrex {

class CQrStatusBar : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int kPaneCount = 8;
    static constexpr int kAgcPane = 4;
    static constexpr int kProgressPane = 6;

    explicit CQrStatusBar(QWidget* parent = nullptr);

    void SetPaneWidth(int pane, int width);
    // Pane texts, redrawn at once; the progress pane has none.
    void SetPaneText(int pane, const QString& text);
    QString PaneText(int pane) const;
    // The pane's own widget (a label, or the progress bar); null for no pane.
    QWidget* Pane(int pane) const;
    QProgressBar* Progress() const { return m_pProgress; }

private:
    std::array<QWidget*, kPaneCount> m_Panes{};
    QProgressBar* m_pProgress = nullptr;
};

}  // namespace qrex
