// The six View commands: nothing unless connected, one view per kind that hides
// instead of closing, the shown flags, the texts of a missing kind, their menu, and the
// program's icon in every view's title bar.
#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include "views/CIQFrame.h"
#include "CControlImages.h"
#include "CLiveViewFrame.h"
#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "ShellIds.h"
#include "ShellTestSupport.h"

using namespace qrex;
using namespace qrtest;

namespace {

// One row per View command with everything a test checks for it. `frame` is a pointer to a member
// of CQuorelExApp, so (*app).*(v.frame) reads that kind's frame.
struct ViewCommand {
    qrplat::UINT id;
    const char* menuText;
    const char* title;
    const char* notFound;
    std::vector<int> graphs;  // shown flags m_bGraphShown set by the command
    int mapFlag;              // 1 Google, 2 Baidu, 0 none
    // This points to the QPointer slot for the kind, which stays null until the frame is created.
    QPointer<CLiveViewFrame> CQuorelExApp::*frame;
};

// The IQ row covers graphs 3 and 4. The two map rows cover no graph, only their map flag.
const ViewCommand kViewCommands[] = {
    {ID_VIEW_SPECTRUM, "Spectrum", "Spectrum", "Spectrom template not found", {0}, 0, &CQuorelExApp::m_pSpectrumFrame},
    {ID_VIEW_POWER, "Power", "Power", "Power template not found", {1}, 0, &CQuorelExApp::m_pPowerFrame},
    {ID_VIEW_GPS, "GPS", "Gps", "GPS template not found", {2}, 0, &CQuorelExApp::m_pGpsFrame},
    {ID_VIEW_IQ, "IQ", "IQ", "IQ template not found", {3, 4}, 0, &CQuorelExApp::m_pIQFrame},
    {ID_VIEW_GOOGLE_MAP,
     "Google Map",
     "Google Map",
     "Goolge Map template not found",
     {},
     1,
     &CQuorelExApp::m_pGoogleMapFrame},
    {ID_VIEW_BAIDU_MAP,
     "Baidu Map",
     "Baidu Map",
     "Baidu Map template not found",
     {},
     2,
     &CQuorelExApp::m_pBaiduMapFrame},
};

}  // namespace

class ViewCommandTest : public ShellFixture {
protected:
    // The graph flags come first, then the map flag. Every row has at least one of these, so the
    // list is never empty.
    std::vector<int> ShownFlags(const ViewCommand& v) const {
        std::vector<int> flags;
        for (int g : v.graphs) flags.push_back(app->m_bGraphShown[g]);
        if (v.mapFlag == 1) flags.push_back(app->m_bGoogleMapShown);
        if (v.mapFlag == 2) flags.push_back(app->m_bBaiduMapShown);
        return flags;
    }
};

// Six kinds are registered in this order with these ids and names, and none has a frame before it
// is first opened.
TEST_F(ViewCommandTest, RegisteredInOrderWithTheirNames) {
    StartApp();
    const int ids[] = {311, 312, 313, 128, 115, 118};
    const char* names[] = {"Spectrum", "Power", "Gps", "IQ", "Google Map", "Baidu Map"};
    const auto& kinds = app->Templates().Templates();
    // This assert keeps the loop from running past the six-element ids and names arrays.
    ASSERT_EQ(kinds.size(), 6u);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(kinds[i]->Id, ids[i]);
        EXPECT_EQ(kinds[i]->DocName, QString::fromLatin1(names[i]));
        EXPECT_FALSE(kinds[i]->Frame);
    }
}

// In each of the three unconnected link states, the command is handled (OnCommand returns true)
// but opens no frame, sets no flag and shows no prompt.
TEST_F(ViewCommandTest, NothingHappensWhileNotConnected) {
    StartApp();
    for (const ViewCommand& v : kViewCommands) {
        for (int state : {qr::LINK_OFF, qr::LINK_CONNECTING, qr::LINK_LOST}) {
            // The link state is written straight into the control context.
            link->GetQrCCPtr()->LinkState = state;
            EXPECT_TRUE(app->MainFrame()->OnCommand(v.id));
            EXPECT_FALSE((*app).*(v.frame)) << v.title;
            for (int flag : ShownFlags(v)) EXPECT_EQ(flag, 0);
        }
    }
    EXPECT_TRUE(app->MainFrame()->MdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(prompter.texts.isEmpty());
}

TEST_F(ViewCommandTest, EachKindOpensOnceHidesOnCloseAndComesBackTheSame) {
    StartApp();
    MarkConnected();
    // The spectrum is shown three times in the loop below: two triggers and one OnCommand after
    // minimising. That gives the 3 expected at the end.
    int resets = 0;
    // This counting handler answers each axis reset with 0.
    app->MainFrame()->MessageTarget()->On(WM_RESET_SPECTRUM_AXIS, [&](qrplat::WPARAM, qrplat::LPARAM) {
        ++resets;
        return qrplat::LRESULT{0};
    });
    for (const ViewCommand& v : kViewCommands) {
        SCOPED_TRACE(v.title);
        QAction* action = app->MainFrame()->CommandAction(v.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromLatin1(v.menuText));
        // The enabled state is computed by UpdateCommandUI, so it is called before the check.
        app->MainFrame()->UpdateCommandUI(action);
        EXPECT_TRUE(action->isEnabled());

        action->trigger();
        ProcessEvents();
        QPointer<CLiveViewFrame> frame = (*app).*(v.frame);
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_EQ(frame->windowTitle(), QString::fromLatin1(v.title));
        EXPECT_EQ(app->MainFrame()->MdiArea()->activeSubWindow(), frame.data());
        for (int flag : ShownFlags(v)) EXPECT_EQ(flag, 1);

        // Closing hides the frame and clears its flags; the frame itself stays.
        EXPECT_FALSE(frame->close());
        ProcessEvents();
        ASSERT_TRUE(frame);
        EXPECT_FALSE(frame->isVisible());
        for (int flag : ShownFlags(v)) EXPECT_EQ(flag, 0);

        action->trigger();
        ProcessEvents();
        // Reopening must return the very same object, not a new frame.
        EXPECT_EQ(((*app).*(v.frame)).data(), frame.data());
        EXPECT_TRUE(frame->isVisible());
        for (int flag : ShownFlags(v)) EXPECT_EQ(flag, 1);

        // Minimising hides it too.
        frame->showMinimized();
        ProcessEvents();
        EXPECT_FALSE(frame->isVisible());
        for (int flag : ShownFlags(v)) EXPECT_EQ(flag, 0);
        // OnCommand on a minimised frame shows it again in its normal state.
        app->MainFrame()->OnCommand(v.id);
        EXPECT_TRUE(frame->isVisible());
        EXPECT_FALSE(frame->isMinimized());
    }
    // Six subwindows, one per kind: the reopenings created no duplicates.
    EXPECT_EQ(app->MainFrame()->MdiArea()->subWindowList().size(), 6);
    // The spectrum command alone asks for its axis, once per opening.
    EXPECT_EQ(resets, 3);
}

TEST_F(ViewCommandTest, EveryViewWearsTheProgramIconInItsTitleBar) {
    StartApp();
    MarkConnected();
    for (const ViewCommand& v : kViewCommands) {
        SCOPED_TRACE(v.title);
        app->MainFrame()->CommandAction(v.id)->trigger();
        ProcessEvents();
        QPointer<CLiveViewFrame> frame = (*app).*(v.frame);
        ASSERT_TRUE(frame);
        // What the title bar shows where the style puts the window's icon: the program's
        // icon as the style scales it, not the toolkit's own (the frame's icon alone
        // tells nothing: a frame without one reports the main window's).
        QStyleOptionTitleBar option;
        // The option is filled as the style would fill it to paint this frame's title bar. Its
        // height is the style's own title bar height.
        option.initFrom(frame);
        option.subControls = QStyle::SC_All;
        option.titleBarFlags = frame->windowFlags();
        option.titleBarState = frame->windowState();
        option.rect = QRect(0, 0, frame->width(), frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, frame));
        // SC_TitleBarSysMenu is where the style places the window icon.
        const QRect place =
            frame->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarSysMenu, frame);
        ASSERT_FALSE(place.isEmpty());
        // Both images use ARGB32, so their pixel values compare directly.
        const QImage shown = frame->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        shown.save(ScreenshotPath(QStringLiteral("view_icon_%1.png").arg(QString::fromLatin1(v.title))));
        QImage expected(shown.size(), QImage::Format_ARGB32);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            CControlImages::ProgramWindowIcon().paint(&painter, place);
        }
        // Where the icon is opaque the title bar shows exactly its pixels.
        int opaque = 0, same = 0;
        for (int y = place.top(); y <= place.bottom(); ++y) {
            for (int x = place.left(); x <= place.right(); ++x) {
                // Pixels that are not fully opaque blend with the title bar, so only opaque ones
                // are compared.
                if (qAlpha(expected.pixel(x, y)) != 255) continue;
                ++opaque;
                if (shown.pixel(x, y) == expected.pixel(x, y)) ++same;
            }
        }
        // More than a quarter of the place must be opaque, for example over 64 pixels of a 16 by
        // 16 place, so an empty icon cannot pass.
        EXPECT_GT(opaque, place.width() * place.height() / 4);
        EXPECT_EQ(same, opaque) << "the title bar does not show the program's icon";
    }
}

TEST_F(ViewCommandTest, PostedCommandsReachTheApplicationThroughTheFrame) {
    StartApp();
    MarkConnected();
    // PostMessage only queues the command, so the frame does not exist until the events are
    // processed.
    ASSERT_TRUE(qrplat::PostMessage(app->MainWndHandle(), WM_COMMAND, ID_VIEW_POWER, 0));
    EXPECT_FALSE(app->m_pPowerFrame);
    ProcessEvents();
    EXPECT_TRUE(app->m_pPowerFrame);
}

TEST_F(ViewCommandTest, MissingKindShowsItsTextAndSetsNoFlag) {
    StartApp();
    MarkConnected();
    // With the templates cleared, each command prompts its own text, in table order.
    app->Templates().Clear();
    QStringList expected;
    for (const ViewCommand& v : kViewCommands) {
        app->MainFrame()->OnCommand(v.id);
        expected << QString::fromLatin1(v.notFound);
        for (int flag : ShownFlags(v)) EXPECT_EQ(flag, 0);
    }
    EXPECT_EQ(prompter.texts, expected);
}

TEST_F(ViewCommandTest, GraphViewsCreateTheirGraphsWhenFirstShown) {
    StartApp();
    MarkConnected();
    // Opening IQ creates its two graphs, 3 and 4, and leaves the spectrum's graph 0 uncreated.
    app->OnViewIQ();
    ProcessEvents();
    ASSERT_TRUE(app->m_pIQFrame);
    auto* view = qobject_cast<CIQView*>(app->m_pIQFrame->View());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->IPanel().Graph(), 3);
    EXPECT_EQ(view->QPanel().Graph(), 4);
    EXPECT_EQ(app->m_bGraphCreated[3], 1);
    EXPECT_EQ(app->m_bGraphCreated[4], 1);
    // I above Q, each half of the view.
    EXPECT_LT(view->IPanel().geometry().top(), view->QPanel().geometry().top());
    EXPECT_EQ(app->m_bGraphCreated[0], 0);
}

TEST_F(ViewCommandTest, FramesKeepTheirRectanglesForTheExit) {
    StartApp();
    MarkConnected();
    app->OnViewGps();
    ProcessEvents();
    ASSERT_TRUE(app->m_pGpsFrame);
    // The stored default of the GPS frame.
    EXPECT_EQ(app->m_pGpsFrame->geometry(), QRect(474, 0, 474, 270));
    // On exit the rectangle is stored as right and bottom edges: 10 + 300 = 310 and 20 + 200 =
    // 220.
    app->m_pGpsFrame->setGeometry(10, 20, 300, 200);
    StopApp();
    EXPECT_EQ(QSettings("Dravinol", "QuorelEx").value("QrGpsPos/Right").toString(), QStringLiteral("310"));
    EXPECT_EQ(QSettings("Dravinol", "QuorelEx").value("QrGpsPos/Bottom").toString(), QStringLiteral("220"));
}
