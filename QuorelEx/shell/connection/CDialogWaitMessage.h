// A small captionless box that shows a message followed by a growing row of dots while
// something lasts. Its owner sets the text and the key mode, then runs it modally.
//
// Key modes: 0 keys do nothing and the box closes itself after five minutes; 1 Enter or
// Esc first stops a running report; 2 Enter or Esc first empties the link's packet
// queue. In modes 1 and 2 other keys do nothing.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <mutex>

class QLabel;
class QTimer;

namespace qrex {

class CDialogWaitMessage : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTimerDots = 1;
    static constexpr int kTimerAutoClose = 101;
    static constexpr int kAutoCloseMs = 300'000;
    static constexpr int kTextControlId = 1294;

    explicit CDialogWaitMessage(QWidget* parent = nullptr);

    // May be called from a worker thread; the box shows the text at its next tick.
    void SetMessageText(const QString& text);
    // What the text control shows now.
    QString DisplayedText() const;
    int Dots() const;

    // What Enter or Esc does first in modes 1 and 2.
    void SetKeyActions(std::function<void()> stopReport, std::function<void()> clearQueue);

    // One timer's tick, as the box's timers call it.
    void OnTimer(int id);
    bool IsTimerRunning(int id) const;
    int TimerPeriod(int id) const;

    int m_nMaxDots = 10;
    int m_nTickMs = 300;
    QString m_strDot = QStringLiteral(".");
    int m_nKeyMode = 0;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void StartTimer(int id, int ms, bool singleShot);

    mutable std::mutex m_TextMutex;  // the text and the dots, set from a worker thread
    int m_nDots = 0;
    QString m_strMessage = QStringLiteral("Changing modulation mode");

    QLabel* m_pText = nullptr;
    std::map<int, QTimer*> m_Timers;
    std::function<void()> m_StopReport;
    std::function<void()> m_ClearQueue;
};

}  // namespace qrex
