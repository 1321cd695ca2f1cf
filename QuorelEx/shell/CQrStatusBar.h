// The main frame's status bar: eight panes, all text except pane 6, which holds a
// progress bar. Pane 0, the messages, takes the room the others leave, and while its
// text needs more, the progress bar's room down to a narrowest width, so that a message
// is read in full.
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
    static constexpr int kMessagePane = 0;
    static constexpr int kAgcPane = 4;
    static constexpr int kProgressPane = 6;
    // The narrowest the progress bar gets for a message.
    static constexpr int kMinProgressWidth = 40;

    explicit CQrStatusBar(QWidget* parent = nullptr);

    // The pane's width; the message pane's least width.
    void SetPaneWidth(int pane, int width);
    // Pane texts, redrawn at once; the progress pane has none.
    void SetPaneText(int pane, const QString& text);
    QString PaneText(int pane) const;
    // The pane's own widget (a label, or the progress bar); null for no pane.
    QWidget* Pane(int pane) const;
    QProgressBar* Progress() const { return m_pProgress; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The progress bar yields what the message pane's text needs beyond its room.
    void FitMessagePane();

    std::array<QWidget*, kPaneCount> m_Panes{};
    QProgressBar* m_pProgress = nullptr;
    int m_nProgressWidth = 0;  // the progress bar's own width
};

}  // namespace qrex
