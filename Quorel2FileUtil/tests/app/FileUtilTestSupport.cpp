/*
 * Implements the shared helpers of the dialog tests. These are a process-wide QApplication created
 * once, event pumping and waiting, the list of pending modal watchers, the graph library paths
 * given at build time, and StubLibrary. StubLibrary holds a library open with dlopen and reaches
 * its log and reset functions by name.
 */
#include "FileUtilTestSupport.h"

#include <QFile>

#include <dlfcn.h>

namespace qrtest {
namespace {
// QApplication keeps references to argc and argv, so they live for the whole run at namespace
// scope.
int g_argc = 1;
char g_name[] = "fileutil_app_tests";
char* g_argv[] = {g_name, nullptr};
}  // namespace

void EnsureFileUtilApp() {
    // Created on the first call and never deleted, so all tests in the process share one
    // application.
    static QApplication* application = nullptr;
    if (application == nullptr) application = new QApplication(g_argc, g_argv);
}

qr::QrFreeSpaceQuery AnswerFreeSpace(const FreeSpaceRow& row, std::filesystem::path* asked) {
    // The row is copied into the closure, so the query may outlive the caller's row, and asked may
    // be null. bytes is set even when an error is returned.
    return [row, asked](const std::filesystem::path& folder, std::uint64_t& bytes) {
        if (asked != nullptr) *asked = folder;
        bytes = row.freeBytes;
        return row.error;
    };
}

void ProcessEvents(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Sends deferred deletions explicitly, so objects passed to deleteLater are destroyed
        // during each round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// done is checked before each round, so a condition that already holds returns at once. Each round
// spends up to 5 ms on events and then sleeps 1 ms.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::vector<QPointer<QTimer>>& ModalWatchers() {
    static std::vector<QPointer<QTimer>> watchers;
    return watchers;
}

void CancelWhenModal() {
    // A timer already destroyed by deleteLater leaves its QPointer null, and deleting null does
    // nothing.
    for (const QPointer<QTimer>& timer : ModalWatchers()) delete timer.data();
    ModalWatchers().clear();
}

// Each path comes from a compile definition and is only read.
QString RealGraphLibrary() { return QStringLiteral(QUOREL_TEST_GRAPH_LIBRARY); }
QString StubGraphLibrary() { return QStringLiteral(QUOREL_TEST_STUB_LIBRARY); }
QString StubNoRenderGraphLibrary() { return QStringLiteral(QUOREL_TEST_STUB_NO_RENDER_LIBRARY); }
QString MissingGraphLibrary() { return QStringLiteral("/nonexistent/libDravinGraphDLL.so"); }

StubLibrary::StubLibrary(const QString& path)
    : module_(dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL)) {
    Reset();
}

StubLibrary::~StubLibrary() {
    if (module_ != nullptr) dlclose(module_);
}

std::string StubLibrary::Log() const {
    if (module_ == nullptr) return "(no library)";
    // The function is looked up by name on each call; a library without it reports "(no log)".
    auto log = reinterpret_cast<const char* (*)()>(dlsym(module_, "FileUtilStub_Log"));
    return log != nullptr ? log() : "(no log)";
}

void StubLibrary::Reset() {
    if (module_ == nullptr) return;
    if (auto clear = reinterpret_cast<void (*)()>(dlsym(module_, "FileUtilStub_Reset"))) clear();
}

}  // namespace qrtest
