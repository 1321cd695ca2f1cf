// The signal tracer's log: lines are queued from any thread and moved, every 250 ms on
// the owner's thread, to the lines the log window shows, in the order they were
// queued. Each move is one batch (one LinesAdded), however many lines arrived, so the
// window updates at most four times a second. The shown lines are bounded: a replay
// logs a line per tick, and the program may run for days.
#pragma once

#include <deque>
#include <string>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "QuorelSignalTracer/TTupSafeStringList.h"

namespace qst {

class TLogQueue : public QObject {
    Q_OBJECT

public:
    static constexpr int kLogTimerIntervalMs = 250;
    static constexpr int kMaxShownLines = 10000;

    // The timer starts at once, on the creating thread's event loop.
    explicit TLogQueue(QObject* Parent = nullptr);

    // Any thread.
    void Log(const QString& S);
    void Log(const std::string& S);  // UTF-8

    // Moves the queued lines to the shown ones and announces them (the timer's work;
    // callable directly).
    void LogTimerTimer();

    // The newest kMaxShownLines lines, oldest first (owner's thread).
    QStringList Lines() const;
    int QueuedCount() const { return fLogStrList.Count(); }

signals:
    void LinesAdded(const QStringList& Lines);

private:
    TTupSafeStringList fLogStrList;  // the queue, written by any thread
    QTimer fLogTimer;
    std::deque<QString> fLines;
};

}  // namespace qst
