// The prompts of the commands, as a user meets them: the status text in pane 0 while a
// toolbar button or menu item is under the pointer, the other panes staying as they
// are, the tooltip of the button; and the font of the menus.
#include <QAction>
#include <QFontMetrics>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include <string>

#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "CommandPrompts.h"
#include "ShellIds.h"
#include "ShellTestSupport.h"
#include "toolbar/CToolBarMain.h"

using namespace qrex;
using namespace qrtest;

class CommandPromptTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        StartApp();
        // SetUp takes the panes' picture last, after ProcessEvents, so the view command's redraw
        // is already on screen and only a prompt can make later pictures differ.
        frame = app->MainFrame();
        ASSERT_NE(frame, nullptr);
        // Connected with the spectrum view active: its commands are enabled.
        MarkConnected();
        frame->SetStatusPane(1, qr::LINK_CONNECTED);
        ASSERT_TRUE(frame->OnCommand(ID_VIEW_SPECTRUM));
        ProcessEvents();
        panesBefore = PanesPicture();
    }
    // Compares each top-level entry's text exactly, mnemonic ampersand included, so callers pass
    // "&Analyzer"; returns nullptr when no entry matches or the entry has no menu.
    QMenu* MenuTitled(const QString& title) const {
        for (QAction* entry : frame->menuBar()->actions()) {
            if (entry->text() == title) return entry->menu();
        }
        return nullptr;
    }
    // Pane 0 is converted to std::string so EXPECT_EQ can compare it with the C strings of the
    // cases and empty() can test that the prompt went away.
    std::string StatusText() const { return frame->StatusBar()->PaneText(0).toStdString(); }
    // What the status bar shows of panes 1 to 7, as drawn.
    QImage PanesPicture() const {
        CQrStatusBar* bar = frame->StatusBar();
        // The grab covers the union of the rectangles of panes 1 to kPaneCount-1, gaps included;
        // pane 0 is left out because it is the one the prompts change.
        QRect panes = bar->Pane(1)->geometry();
        for (int i = 2; i < CQrStatusBar::kPaneCount; ++i) panes |= bar->Pane(i)->geometry();
        // Comparing two QImage values compares every pixel, so any redraw that changes a pane
        // shows up as a difference.
        return bar->grab(panes).toImage();
    }
    // While a prompt shows, the other panes stay on screen as they were.
    void ExpectPanesKept(UINT id) const {
        // Pane 1 must still read "Connected", the text SetUp put there, and every pixel must match
        // the picture taken in SetUp; the command id is streamed in to name the failing case.
        EXPECT_TRUE(frame->StatusBar()->Pane(1)->isVisible()) << id;
        EXPECT_EQ(frame->StatusBar()->PaneText(1).toStdString(), "Connected") << id;
        EXPECT_TRUE(PanesPicture() == panesBefore) << id << ": the panes' pixels changed under the prompt";
    }

    CMainFrame* frame = nullptr;
    QImage panesBefore;
};

TEST_F(CommandPromptTest, ToolbarButtonsShowTheirStatusTextUnderThePointerAndTheirTooltip) {
    struct Case {
        UINT id;
        const char* status;
        const char* tip;
    };
    // Each case gives a button's command, the text expected in pane 0 while it is hovered, and its
    // tooltip.
    for (const Case c : {Case{ID_AUTO_RANGE, "Capture,Play:Auto Range", "Auto Range"},
                         Case{ID_GRAPH_3D, "3D", "3D Spectrum"}}) {
        QAction* action = frame->ToolBar()->ButtonAction(c.id);
        ASSERT_NE(action, nullptr) << c.id;
        // QToolBar::widgetForAction gives the button the toolbar made for the action; the tooltip
        // is read from the button, not the action.
        QWidget* button = frame->ToolBar()->widgetForAction(action);
        ASSERT_NE(button, nullptr) << c.id;
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(c.tip)) << c.id;
        // Hovering the button's centre makes Qt post the action's status tip, and ProcessEvents
        // lets it reach pane 0 before the check.
        QTest::mouseMove(button, button->rect().center());
        ProcessEvents();
        EXPECT_EQ(StatusText(), c.status) << c.id;
        ExpectPanesKept(c.id);
        // Moving the pointer onto the MDI area, away from any button, must clear pane 0.
        QTest::mouseMove(frame->MdiArea(), frame->MdiArea()->rect().center());
        ProcessEvents();
        EXPECT_TRUE(StatusText().empty()) << c.id << ": the text goes with the pointer";
    }
    // A command without a prompt keeps its own name as its tooltip.
    QAction* power = frame->ToolBar()->ButtonAction(ID_VIEW_POWER);
    ASSERT_NE(power, nullptr);
    // ID_VIEW_POWER has no prompt, so its action has no status tip and the button's tooltip falls
    // back to the action's text.
    EXPECT_EQ(frame->ToolBar()->widgetForAction(power)->toolTip(), QStringLiteral("Power"));
    EXPECT_TRUE(power->statusTip().isEmpty());
}

TEST_F(CommandPromptTest, MenuItemsShowTheirStatusTextInMenusOfTheMenuFont) {
    QMenu* analyzer = MenuTitled(QStringLiteral("&Analyzer"));
    ASSERT_NE(analyzer, nullptr);
    QMenuBar* bar = frame->menuBar();
    // actionGeometry of the menu's own action gives the title's rectangle in menu-bar coordinates;
    // clicking its centre opens the menu.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(analyzer->menuAction()).center());
    ProcessEvents();
    ASSERT_TRUE(analyzer->isVisible());
    struct Case {
        UINT id;
        const char* status;
        const char* tip;
    };
    for (const Case c : {Case{ID_GRAPH_ZOOM, "Zoom Mode", "Zoom"},
                         Case{ID_SPECTRUM_UNDO, "Spectrum Undo", "Spectrum Undo"},
                         Case{ID_GRAPH_BAND_POWER, "Band Power Mode", "Band Power"}}) {
        QAction* item = frame->CommandAction(c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_EQ(item->toolTip(), QString::fromLatin1(c.tip)) << c.id;
        // Each frame action is looked up inside the open Analyzer menu; hovering its centre shows
        // its status tip in pane 0.
        QTest::mouseMove(analyzer, analyzer->actionGeometry(item).center());
        ProcessEvents();
        EXPECT_EQ(StatusText(), c.status) << c.id;
        ExpectPanesKept(c.id);
    }
    analyzer->grab().save(ScreenshotPath(QStringLiteral("quorelex-menu-analyzer.png")));
    frame->grab().save(ScreenshotPath(QStringLiteral("quorelex-menu-frame.png")));
    // The menus' line height is that of the menu font.
    for (const QWidget* w : {static_cast<const QWidget*>(analyzer), static_cast<const QWidget*>(bar)}) {
        const int height = QFontMetrics(w->font()).height();
        // The line height must lie within two pixels below kMenuFontHeight: if that constant were
        // 16, heights 14, 15 and 16 would pass.
        EXPECT_LE(height, CMainFrame::kMenuFontHeight);
        EXPECT_GE(height, CMainFrame::kMenuFontHeight - 2);
    }
    analyzer->close();
    ProcessEvents();
    // Closing the menu must also clear pane 0.
    EXPECT_TRUE(StatusText().empty()) << "the text goes with the menu";
}

// Runs without the fixture: CommandPrompt returns the status text and the tooltip joined by one
// newline, as in "Marker Mode\nMarker", and an empty string for a command with none.
TEST(CommandPrompt, EveryPromptHasAStatusTextAndATooltip) {
    const UINT ids[] = {ID_GRAPH_3D,     ID_GRAPH_2D,      ID_GRAPH_ZOOM, ID_GRAPH_MARKER,
                        ID_GRAPH_BAND_POWER, ID_SPECTRUM_UNDO, ID_AUTO_RANGE};
    for (UINT id : ids) EXPECT_EQ(CommandPrompt(id).count(QLatin1Char('\n')), 1) << id;
    EXPECT_EQ(CommandPrompt(ID_GRAPH_MARKER), QStringLiteral("Marker Mode\nMarker"));
    EXPECT_TRUE(CommandPrompt(ID_VIEW_POWER).isEmpty());
}
