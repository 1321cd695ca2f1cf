// What the file utility's dialog tests share: one application on the offscreen
// platform, event helpers, a way to act on a dialog once it runs modally, and the
// pairs they work on.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "Quorel2FileUtil/QrFileOps.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace qrtest {

void EnsureFileUtilApp();
void ProcessEvents(int rounds = 3);
// Runs events until `done` holds or the time is up; whether it holds.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000);

QString RealGraphLibrary();
QString StubGraphLibrary();
QString StubNoRenderGraphLibrary();
QString MissingGraphLibrary();
// A stand-in library held open for a test, so that its call log outlives the
// program's own handle.
class StubLibrary {
public:
    explicit StubLibrary(const QString& path);
    ~StubLibrary();
    StubLibrary(const StubLibrary&) = delete;
    StubLibrary& operator=(const StubLibrary&) = delete;

    std::string Log() const;
    void Reset();

private:
    void* module_ = nullptr;
};

// Every WhenModal watcher still waiting; CancelWhenModal drops them (at a test's end,
// so that none acts on the next test's dialogs).
std::vector<QPointer<QTimer>>& ModalWatchers();
void CancelWhenModal();

// Calls `act` with the first modal dialog of type T that runs from now on. A modal
// dialog of another type, or one still open after the time is up, is closed, so that
// a test never hangs on it. `seen` tells whether the T dialog appeared.
template <class T>
void WhenModal(std::function<void(T&)> act, bool* seen = nullptr, int timeoutMs = 10000) {
    auto* timer = new QTimer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    QObject::connect(timer, &QTimer::timeout, [timer, act, seen, deadline] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<T*>(modal)) {
            timer->stop();
            timer->deleteLater();
            if (seen != nullptr) *seen = true;
            act(*dialog);
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            timer->stop();
            timer->deleteLater();
            if (modal != nullptr) modal->close();
        }
    });
    ModalWatchers().push_back(timer);
    timer->start(5);
}

// One answer of a stand-in free-space query, and the message a dialog must give for it.
struct FreeSpaceRow {
    const char* name;
    int error;                // the query's errno; 0: it answers freeBytes
    std::uint64_t freeBytes;
    QString message;
};
// A free-space query that gives `row`'s answer and notes the folder it was asked about.
qr::QrFreeSpaceQuery AnswerFreeSpace(const FreeSpaceRow& row, std::filesystem::path* asked = nullptr);

// Keeps a job's worker inside its first progress report until the job is asked to
// stop (or ten seconds pass), so that a test can press Cancel in the middle of it.
template <class Job>
void HoldUntilStopped(Job& job, std::atomic<bool>& reached) {
    job.SetProgressCallback([&job, &reached](std::uint64_t) {
        reached = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!job.StopRequested() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

}  // namespace qrtest
