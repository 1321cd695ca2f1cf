// The first connect of a run on a real X server: the map views' web pages open while
// the "Connected!" box is up. The main window must keep the native window it was first
// shown with, so that the box stays tied to it (above it, the window blocked only by
// the box), and what follows the box goes out once the box is answered.
#include <QMessageBox>
#include <QWindow>

#include <cstdlib>

#include "CLiveViewFrame.h"
#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "CQtPrompter.h"
#include "ConnectionTestSupport.h"
#include "QuorelMFC/QrBytes.h"
#include "ShellIds.h"
#include "ShellTestSupport.h"
#include "XvfbEnvironment.h"
#include "maps/CMapHView.h"
#include "maps/CWebMapPage.h"
#include "receiversim/CReceiverSim.h"

using namespace qrex;
using namespace qrtest;

namespace {

[[maybe_unused]] const auto* const kXServer = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

constexpr int kFirstConnectTimeoutMs = 60000;  // the browser starts within it

bool PageLoaded(const QPointer<CLiveViewFrame>& frame) {
    auto* view = frame ? qobject_cast<CMapHView*>(frame->View()) : nullptr;
    auto* page = view != nullptr ? dynamic_cast<CWebMapPage*>(&view->Page()) : nullptr;
    return page != nullptr && page->IsLoaded();
}

}  // namespace

class FirstConnectTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        realMapPages = true;
        appPrompter = &boxes;  // real boxes, answered by a click
    }
    void TearDown() override {
        ShellFixture::TearDown();
        sim.reset();
    }

    CQtPrompter boxes;
    std::unique_ptr<qrsim::CReceiverSim> sim;
};

TEST_F(FirstConnectTest, TheBoxStaysOnTheMainWindowAndWhatFollowsGoesOutOnceAnswered) {
    const struct {
        const char* name;
        std::uint32_t model;
        const char* modeKey;      // the stored operating mode ...
        int mode;                 // ... and its value
        std::uint32_t modeCommand;  // what applying it sends, only after the box
    } cases[] = {
        {"SIM-G1", 0, "QrRecordPlayMode", qr::MODE_CAPTURE, qr::CMD_RECORD_PLAY_MODE},
        {"SIM-G2", 9, "Qr2SystemMode", 6, qr::CMD_SYSTEM_MODE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim = std::make_unique<qrsim::CReceiverSim>(StandIn("127.0.0.2", c.name, c.model));
        std::string why;
        ASSERT_TRUE(sim->Start(&why)) << why;
        StartApp();
        app->Profile().WriteProfileInt(QString::fromLatin1(c.name), QString::fromLatin1(c.modeKey), c.mode);
        CMainFrame* frame = app->MainFrame();
        ASSERT_TRUE(frame->isVisible());
        QWindow* const shownWindow = frame->windowHandle();
        const WId shownId = frame->winId();

        // While the box is up, once both map pages have loaded in their views.
        struct {
            bool seen = false;
            bool parentIsFrame = false, transientIsFrame = false;
            WId frameId = 0;
            QString pane1;
            int modeCommands = -1;
        } up;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (up.seen || box == nullptr || box->text() != QStringLiteral("Connected!")) return;
            if (!PageLoaded(app->m_pGoogleMapFrame) || !PageLoaded(app->m_pBaiduMapFrame)) return;
            up.seen = true;
            up.parentIsFrame = box->parentWidget() == frame;
            up.transientIsFrame = box->windowHandle() != nullptr && box->windowHandle()->transientParent() == shownWindow &&
                                  frame->windowHandle() == shownWindow;
            up.frameId = frame->winId();
            up.pane1 = frame->StatusBar()->PaneText(1);
            up.modeCommands = Count(*sim, c.modeCommand);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        watch.start(50);

        DiscoveryChoice choice(QStringLiteral("127.0.0.2"));
        qrplat::PostMessage(frame->Handle(), WM_COMMAND, ID_CONNECT, 0);
        ASSERT_TRUE(WaitUntil([&] { return up.seen; }, kFirstConnectTimeoutMs));
        watch.stop();
        EXPECT_TRUE(choice.Done());
        EXPECT_TRUE(up.parentIsFrame);
        EXPECT_TRUE(up.transientIsFrame);
        EXPECT_EQ(up.frameId, shownId);
        EXPECT_EQ(up.pane1, QStringLiteral("Disconnected"));
        EXPECT_EQ(up.modeCommands, 0);

        // Answered: the frame goes on, and the stored mode reaches the stand-in.
        ASSERT_TRUE(WaitUntil([&] { return frame->StatusBar()->PaneText(1) == QStringLiteral("Connected"); }));
        ASSERT_TRUE(WaitUntil([&] { return Count(*sim, c.modeCommand) > 0; }));
        for (const auto& e : sim->Journal()) {
            if (e.cmd != c.modeCommand) continue;
            ASSERT_EQ(e.payload.size(), 4u);
            EXPECT_EQ(qr::GetLE32(e.payload.data()), static_cast<std::uint32_t>(c.mode));
            break;
        }
        EXPECT_EQ(frame->winId(), shownId);
        EXPECT_EQ(frame->windowHandle(), shownWindow);

        StopApp();
        sim.reset();
    }
}
