// The log window: lines queued from several threads appear in order, scrolled to the
// end, and the window keeps a bounded number of them.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <thread>
#include <vector>

#include "ReplayTestSupport.h"
#include "TLogForm.h"

TEST(LogForm, LinesFromSeveralThreadsAppearInOrderAtTheBottom) {
    qsttest::EnsureGuiApp();
    qst::TLogForm form;
    form.show();
    constexpr int kThreads = 4;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&form, t] {
            for (int i = 0; i < kLines; ++i) form.Log(QStringLiteral("t%1 line %2").arg(t).arg(i));
        });
    for (std::thread& t : threads) t.join();
    // Flushes the queue directly instead of waiting for its timer.
    form.Queue().LogTimerTimer();
    const QStringList lines = form.LogMemo()->toPlainText().split('\n');
    // All 1200 lines arrive, none lost or merged.
    ASSERT_EQ(lines.size(), kThreads * kLines);
    std::vector<int> next(kThreads, 0);
    for (const QString& line : lines) {
        // The thread number is the single character after "t", which holds while kThreads is under
        // 10.
        const int t = line.mid(1, 1).toInt();
        EXPECT_EQ(line, QStringLiteral("t%1 line %2").arg(t).arg(next[t]));
        // next[t] checks each thread's lines arrive in the order that thread logged them.
        ++next[t];
    }
    const QScrollBar* bar = form.LogMemo()->verticalScrollBar();
    // A positive maximum shows there is something to scroll, so the next check means the view is
    // at the end.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(form.windowTitle(), "Log");
    EXPECT_TRUE(form.LogMemo()->isReadOnly());
    EXPECT_EQ(form.LogMemo()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST(LogForm, KeepsAtMostTheQueuesLimit) {
    qsttest::EnsureGuiApp();
    qst::TLogForm form;
    // Fifty lines over the limit.
    const int total = qst::TLogQueue::kMaxShownLines + 50;
    for (int i = 0; i < total; ++i) form.Log(QString::number(i));
    form.Queue().LogTimerTimer();
    EXPECT_EQ(form.LogMemo()->blockCount(), qst::TLogQueue::kMaxShownLines);
    // The oldest lines go first: 0 to 49 are dropped and "50" is the top line.
    EXPECT_EQ(form.LogMemo()->document()->firstBlock().text(), QString::number(50));
}
