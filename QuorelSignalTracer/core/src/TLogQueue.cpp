/*
 * Collects log lines from any thread into a locked string list and, on a repeating Qt timer in
 * this object's thread, moves them into the shown history and emits each batch. The history keeps
 * only the newest kMaxShownLines.
 */
#include "QuorelSignalTracer/TLogQueue.h"

namespace qst {

TLogQueue::TLogQueue(QObject* Parent) : QObject(Parent) {
    fLogTimer.setInterval(kLogTimerIntervalMs);
    connect(&fLogTimer, &QTimer::timeout, this, &TLogQueue::LogTimerTimer);
    fLogTimer.start();
}

void TLogQueue::Log(const QString& S) { fLogStrList.Add(S.toStdString()); }

void TLogQueue::Log(const std::string& S) { fLogStrList.Add(S); }

void TLogQueue::LogTimerTimer() {
    QStringList batch;
    // Holding the lock across count, copy and clear means a line added meanwhile is neither lost
    // nor shown twice.
    fLogStrList.Lock();
    const int count = fLogStrList.Count();
    batch.reserve(count);
    for (int i = 0; i < count; ++i) batch.append(QString::fromStdString(fLogStrList.Strings(i)));
    fLogStrList.Clear();
    fLogStrList.UnLock();
    // Ticks with nothing queued emit nothing.
    if (batch.isEmpty()) return;
    for (const QString& line : batch) fLines.push_back(line);
    while (fLines.size() > static_cast<std::size_t>(kMaxShownLines)) fLines.pop_front();
    emit LinesAdded(batch);
}

QStringList TLogQueue::Lines() const {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(fLines.size()));
    for (const QString& line : fLines) lines.append(line);
    return lines;
}

}  // namespace qst
