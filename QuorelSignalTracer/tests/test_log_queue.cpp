// The log that the log window shows: lines from any thread, moved in order and in
// one batch per timer tick, bounded in number; the model's log lines reach it.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include <QSignalSpy>
#include <QTest>

#include "QrTestKit/QrTestDir.h"
#include "QuorelSignalTracer/TLogQueue.h"
#include "QuorelSignalTracer/TQuorelQPJ.h"
#include "TracerTestSupport.h"

namespace {

using namespace qst;

// Each test first makes sure a Qt application exists, because TLogQueue is a Qt object whose
// signal is spied on or whose lines are awaited.
class LogQueueTest : public ::testing::Test {
protected:
    void SetUp() override { qsttest::EnsureApp(); }
};

// Four threads log 1000 numbered lines each at once. After they are joined, a single LogTimerTimer
// call must emit exactly one LinesAdded batch with all 4000 lines. Lines from different threads
// may interleave, but each thread's own order must hold.
TEST_F(LogQueueTest, LinesFromSeveralThreadsArriveInOneBatchInTheirOrder) {
    constexpr int kThreads = 4;
    constexpr int kLines = 1000;
    TLogQueue log;
    QSignalSpy batches(&log, &TLogQueue::LinesAdded);
    std::vector<std::future<void>> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.push_back(std::async(std::launch::async, [&log, t] {
            for (int i = 0; i < kLines; ++i) log.Log(QString("%1:%2").arg(t).arg(i));
        }));
    }
    for (auto& w : writers) w.get();
    log.LogTimerTimer();
    ASSERT_EQ(batches.count(), 1);
    const QStringList batch = batches.at(0).at(0).toStringList();
    ASSERT_EQ(batch.size(), kThreads * kLines);
    // next[t] counts the lines seen so far from thread t, so each line's index must equal it. With
    // 1000 lines per thread, the last one checked is 999.
    std::vector<int> next(kThreads, 0);
    for (const QString& line : batch) {
        const QStringList parts = line.split(':');
        const int t = parts[0].toInt();
        EXPECT_EQ(parts[1].toInt(), next[t]++);
    }
    EXPECT_EQ(log.Lines(), batch);
    EXPECT_EQ(log.QueuedCount(), 0);

    log.LogTimerTimer();  // nothing queued: no batch
    EXPECT_EQ(batches.count(), 1);
}

// With kMaxShownLines + 5 lines logged, the oldest five are dropped, so the first line kept is "5"
// and the last is total - 1.
TEST_F(LogQueueTest, ShownLinesAreBoundedToTheNewest) {
    TLogQueue log;
    const int total = TLogQueue::kMaxShownLines + 5;
    for (int i = 0; i < total; ++i) log.Log(std::to_string(i));
    log.LogTimerTimer();
    const QStringList lines = log.Lines();
    ASSERT_EQ(lines.size(), TLogQueue::kMaxShownLines);
    EXPECT_EQ(lines.front(), "5");
    EXPECT_EQ(lines.back(), QString::number(total - 1));
}

// LogTimerTimer is never called here. qWaitFor runs the event loop for up to 30 s until the queue
// moves, on its own, the three lines that the failed load logs.
TEST_F(LogQueueTest, TheTimerMovesTheModelsLinesWithoutHelp) {
    qrtest::QrTestDir dir("qstlog");
    TLogQueue log;
    TQuorelQPJ qpj;
    qpj.SetOnLog([&log](const std::string& s) { log.Log(s); });
    EXPECT_FALSE(qpj.LoadFromFile(dir / "missing.qpj"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Lines().size() == 3; }, 30000));
    EXPECT_EQ(log.Lines(), (QStringList{"QPJ Logger : missing.qpj file load start.",
                                        "QPJ Logger : missing.qpj is not exists.",
                                        "QPJ Logger : missing.qpj file load failed."}));
}

}  // namespace
