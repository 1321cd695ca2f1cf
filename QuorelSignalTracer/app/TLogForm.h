// The tracer's log window: a dark read-only text view of the lines the log queue
// collects from any thread, updated in batches and kept scrolled to the end.
#pragma once

#include <QWidget>

#include <functional>

#include "QuorelSignalTracer/TLogQueue.h"

class QPlainTextEdit;

namespace qst {

class TLogForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int kClientWidth = 596;
    static constexpr int kClientHeight = 344;
    static constexpr int kPadding = 8;

    explicit TLogForm(QWidget* Parent = nullptr);

    // Any thread.
    void Log(const QString& S) { fLogQueue.Log(S); }
    TLogQueue& Queue() { return fLogQueue; }
    QPlainTextEdit* LogMemo() const { return fLogMemo; }
    // Centres the window on this one the next time it is shown.
    void SetCentreOn(QWidget* Window) { fCentreOn = Window; }

signals:
    void VisibilityChanged(bool Shown);

protected:
    void showEvent(QShowEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    void OnLinesAdded(const QStringList& Lines);

    TLogQueue fLogQueue;
    QPlainTextEdit* fLogMemo;
    QWidget* fCentreOn = nullptr;
};

}  // namespace qst
