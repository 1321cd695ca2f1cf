// The desktop session's lock and unlock, from a stand-in for logind on a private bus
// of the test's own (dbus-daemon --session), stop and restart the frame's rendering.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QProcess>
#include <QTest>

#include "CMainFrame.h"
#include "CSessionWatcher.h"
#include "ShellTestSupport.h"

using namespace qrex;
using namespace qrtest;

namespace {

// The fake manager returns this path for any process, and Emit sends its signals from it. So a
// watcher that follows the session reports this path and reacts to these signals, while the "_32"
// path used later counts as another session.
const QString kSessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");
// RecordRender fills this vector each time the frame renders. Renders() clears it first, so a
// non-empty vector after one RenderGraphs call means that call rendered. It is global because the
// render hook is a plain function pointer with no context argument.
std::vector<int> g_renders;

// Stands in for the graph library's render entry. It records the graph index, ignores the float
// and returns the library's true value.
int32_t RecordRender(int32_t g, float) {
    g_renders.push_back(g);
    return dravin::kGraphTrue;
}

}  // namespace

// logind's manager as far as the watcher asks it: the session of a process.
class FakeLoginManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    // Counts session lookups. The first test expects exactly one per Watch.
    int asked = 0;
public slots:
    // Exported under the Manager interface named by Q_CLASSINFO. The pid is ignored and every
    // caller gets kSessionPath.
    QDBusObjectPath GetSessionByPID(uint) {
        ++asked;
        return QDBusObjectPath(kSessionPath);
    }
};

namespace {

class SessionWatcherTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // --nofork keeps the daemon as this QProcess's child, so kill in TearDown ends it.
        // --print-address=1 writes the bus address to standard output, which SetUp reads next.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                      QStringLiteral("--print-address=1")});
        // GTEST_SKIP in SetUp skips the test body: with no dbus-daemon binary, or no address
        // within 5 s, the test is skipped rather than failed.
        if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) GTEST_SKIP() << "no dbus-daemon";
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        // The connection name "fake-logind" is how Emit, the second test and TearDown find this
        // connection again.
        QDBusConnection logind = QDBusConnection::connectToBus(address, QStringLiteral("fake-logind"));
        ASSERT_TRUE(logind.isConnected());
        // Claiming the well-known name sends the watcher's lookup to manager. ExportAllSlots
        // publishes GetSessionByPID.
        ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
        ASSERT_TRUE(logind.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                                          QDBusConnection::ExportAllSlots));
        StartApp();
        frame = app->MainFrame();
        ASSERT_NE(frame, nullptr);
        // Graph 0's render goes to RecordRender, and the graph is flagged as created and shown, so
        // a RenderGraphs call can reach the hook for it.
        app->Graph().m_pfnDravinGraph_Render = &RecordRender;
        app->m_bGraphCreated[0] = 1;
        app->m_bGraphShown[0] = 1;
    }
    void TearDown() override {
        // The created flag that SetUp set by hand is dropped before StopApp, and only while the
        // frame still exists.
        if (app && app->MainFrame() != nullptr) app->m_bGraphCreated[0] = 0;
        StopApp();
        QDBusConnection::disconnectFromBus(QStringLiteral("frame-side"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
        daemon.kill();
        daemon.waitForFinished(5000);
        ShellFixture::TearDown();
    }
    // Sends an argument-less signal of the login1 Session interface from kSessionPath, so it looks
    // like an event of the followed session.
    void Emit(const char* signal) {
        QDBusConnection logind(QStringLiteral("fake-logind"));
        logind.send(QDBusMessage::createSignal(kSessionPath, QStringLiteral("org.freedesktop.login1.Session"),
                                               QString::fromLatin1(signal)));
    }
    bool Renders() {
        g_renders.clear();
        frame->RenderGraphs();
        return !g_renders.empty();
    }

    QProcess daemon;
    QString address;
    FakeLoginManager manager;
    CMainFrame* frame = nullptr;
};

TEST_F(SessionWatcherTest, LockStopsRenderingAndUnlockRestartsIt) {
    // Without a system bus here the frame watches nothing until it is pointed at one.
    frame->SessionWatcher()->Watch(QDBusConnection::connectToBus(address, QStringLiteral("frame-side")));
    // IsWatching may turn true only after the lookup's reply arrives, so it is polled for up to 5
    // s.
    QTRY_VERIFY_WITH_TIMEOUT(frame->SessionWatcher()->IsWatching(), 5000);
    EXPECT_EQ(frame->SessionWatcher()->SessionPath(), kSessionPath);
    EXPECT_EQ(manager.asked, 1);
    ASSERT_TRUE(Renders());

    Emit("Lock");
    // The signal arrives through the event loop, so the flag is polled.
    QTRY_COMPARE_WITH_TIMEOUT(app->m_bRenderEnabled, 0, 5000);
    EXPECT_FALSE(Renders());
    Emit("Unlock");
    QTRY_COMPARE_WITH_TIMEOUT(app->m_bRenderEnabled, 1, 5000);
    EXPECT_TRUE(Renders());

    // A signal of another session changes nothing.
    QDBusConnection logind(QStringLiteral("fake-logind"));
    logind.send(QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1/session/_32"),
                                           QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("Lock")));
    // Nothing is expected to change, so there is nothing to poll for; a fixed wait gives the
    // signal time to arrive.
    QTest::qWait(200);
    EXPECT_EQ(app->m_bRenderEnabled, 1);
}

TEST_F(SessionWatcherTest, NoBusOrNoSessionWatchesNothing) {
    CSessionWatcher watcher([](int) { ADD_FAILURE() << "no event was expected"; });
    // A connection by a name never opened is not connected, so Watch follows nothing.
    watcher.Watch(QDBusConnection(QStringLiteral("no-such-connection")));
    EXPECT_FALSE(watcher.IsWatching());

    // A bus without logind: the lookup fails and nothing is followed.
    QDBusConnection(QStringLiteral("fake-logind")).unregisterService(QStringLiteral("org.freedesktop.login1"));
    watcher.Watch(QDBusConnection::connectToBus(address, QStringLiteral("frame-side")));
    QTest::qWait(300);
    EXPECT_FALSE(watcher.IsWatching());
    // Neither this watcher nor the frame's, which was never pointed at a bus here, follows the
    // session, so the render flag stays 1.
    Emit("Lock");
    QTest::qWait(200);
    EXPECT_EQ(app->m_bRenderEnabled, 1);
}

}  // namespace

#include "test_session_watcher.moc"
