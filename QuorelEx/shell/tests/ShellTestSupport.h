// Shared pieces of the shell tests: a prompter and desktop that record what the
// program asked, a Qt application with its settings in a temporary folder, and a
// fixture that builds the link object and the application object.
#pragma once

#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "CQuorelExApp.h"
#include "IDesktopServices.h"
#include "RecordingPrompter.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/LinkConfig.h"

namespace qrtest {

class FakeDesktop : public qrex::IDesktopServices {
public:
    bool GetScreenSaverActive() override { return saverActive; }
    void SetScreenSaverActive(bool active) override { saverActive = active; }
    bool CheckConnection(const std::string& url) override {
        checkedUrls.push_back(url);
        return reachable;
    }
    bool OpenFile(const std::string& path) override {
        openedFiles.push_back(path);
        return true;
    }
    bool OpenUrl(const std::string& url) override {
        openedUrls.push_back(url);
        return true;
    }

    bool saverActive = true;
    bool reachable = true;
    std::vector<std::string> checkedUrls;
    std::vector<std::string> openedFiles;
    std::vector<std::string> openedUrls;
};

// A map page that shows an empty window and ignores every call: the tests that do not
// look at the maps need no browser.
class BlankMapPage : public qrex::IMapPage {
public:
    BlankMapPage() : m_Widget(std::make_unique<QWidget>()) {}
    ~BlankMapPage() override {
        if (m_Widget && m_Widget->parent() != nullptr) (void)m_Widget.release();  // its view owns it
    }
    QWidget* Widget() override { return m_Widget.get(); }
    void Navigate() override {}
    void InvokePageScript(const QString&, const QString&) override {}

private:
    std::unique_ptr<QWidget> m_Widget;
};

// A call of a page's script function, as a map view made it.
struct MapScriptCall {
    QString name;
    QString text;
    bool operator==(const MapScriptCall&) const = default;
};
inline void PrintTo(const MapScriptCall& c, std::ostream* os) {
    *os << c.name.toStdString() << "(\"" << c.text.toStdString() << "\")";
}

// A map page that records its navigations and every script call.
class RecordingMapPage : public qrex::IMapPage {
public:
    RecordingMapPage() : m_Widget(new QWidget) {}
    ~RecordingMapPage() override {
        if (m_Widget->parent() == nullptr) delete m_Widget;
    }
    QWidget* Widget() override { return m_Widget; }
    void Navigate() override { ++navigations; }
    void InvokePageScript(const QString& name, const QString& text) override { calls.push_back({name, text}); }

    int navigations = 0;
    std::vector<MapScriptCall> calls;

private:
    QWidget* m_Widget;
};

// Counts the events of one type that reach a watched object itself (for key presses:
// also those a child passes on because it ignores them).
class EventCounter : public QObject {
public:
    explicit EventCounter(QEvent::Type type) : m_Type(type) {}
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_Type) ++count;
        return false;
    }

private:
    QEvent::Type m_Type;
};

// The Qt application of the test process, created once with its settings under a
// temporary XDG_CONFIG_HOME; safe to call from every test.
void EnsureQtTestEnvironment();
// Replaces the program's command-line arguments after the program name.
void SetCommandLineArguments(const std::vector<std::string>& arguments);
// Runs posted events, deferred deletions included.
void ProcessEvents(int rounds = 3);

qr::LinkConfig LoopbackConfig();
QString RealGraphLibrary();
QString StubGraphLibrary();
QString MissingGraphLibrary();
// Where a test keeps a picture for a look: QUOREL_SCREENSHOT_DIR when set, else beside the test.
QString ScreenshotPath(const QString& file);

class ShellFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The application object bound to the given library; started when `init` is set.
    void StartApp(const QString& graphLibrary = RealGraphLibrary(), bool init = true);
    void StopApp();
    // The link state the connection handling would set after a receiver's reply.
    void MarkConnected();

    std::unique_ptr<qr::CQuorelMFC> link;
    // Runs on the application object before it starts (to hand it parts of the program).
    std::function<void(qrex::CQuorelExApp&)> beforeInit;
    RecordingPrompter prompter;
    // When set, the program's boxes and dialogs go there instead (real boxes to answer).
    qrex::IPrompter* appPrompter = nullptr;
    FakeDesktop desktop;
    std::unique_ptr<qrex::CQuorelExApp> app;
    // The map views get the real web page instead of a blank one.
    bool realMapPages = false;
};

}  // namespace qrtest
