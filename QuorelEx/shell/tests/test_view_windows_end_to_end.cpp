// The live graph views as windows, driven as a user drives them with the receiver
// stand-in streaming: the toolbar's Horizontal tiling leaves no piece of the old layout
// in the gap below a graph panel, and closing the spectrum after a zoom drawn with the
// mouse puts the whole view back, with an Undo afterwards that stays out of the zoom.
// Pictures go to QUOREL_SCREENSHOT_DIR when it is set, else beside the test.
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <vector>

#include "CMainFrame.h"
#include "LiveSpectrumSupport.h"
#include "ShellIds.h"
#include "panels/CDumpSpectrumDialog.h"
#include "toolbar/CToolBarMain.h"
#include "views/CGpsView.h"
#include "views/CIQView.h"
#include "views/CPowerView.h"
#include "views/CSpectrumFrame.h"
#include "views/CSpectrumView.h"

using namespace qrex;
using namespace qrtest;

namespace {

constexpr int kSpectrum = 0;
// A background no other part of the screen shows, so that a leftover cannot pass for it.
constexpr QRgb kBackground = 0xFF1E3250;
constexpr QRgb kOtherBackground = 0xFF402818;

class ViewWindowsTest : public LiveSpectrumFixture {
protected:
    // Clicks a toolbar button as a user does.
    void ClickToolbar(UINT id) {
        frame->UpdateToolbarUI();
        QAction* action = frame->ToolBar()->ButtonAction(id);
        ASSERT_NE(action, nullptr) << id;
        QWidget* button = frame->ToolBar()->widgetForAction(action);
        ASSERT_NE(button, nullptr) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        QTest::mouseClick(button, Qt::LeftButton);
        ProcessEvents();
    }
    // What the main window's screen shows now (the window's own pixels, not a new
    // rendering of its widgets).
    QImage Screen() const {
        return frame->screen()->grabWindow(frame->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    }
    GraphDesignInfo_t Design() {
        GraphDesignInfo_t d{};
        app->Graph().GetDesignInfo(kSpectrum, &d);
        return d;
    }
    // Every pixel of the view outside its panels, on screen.
    static std::vector<QRgb> GapPixels(const QImage& screen, QWidget* top, QWidget* view,
                                       std::initializer_list<const QWidget*> panels) {
        QRegion gap(view->rect());
        for (const QWidget* panel : panels) gap -= panel->geometry();
        std::vector<QRgb> out;
        for (const QRect& r : gap) {
            for (int y = r.top(); y <= r.bottom(); ++y) {
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QPoint at = view->mapTo(top, QPoint(x, y));
                    if (screen.rect().contains(at)) out.push_back(screen.pixel(at) | 0xFF000000U);
                }
            }
        }
        return out;
    }
};

TEST_F(ViewWindowsTest, HorizontalTilingLeavesNoOldPictureBelowTheGraphPanels) {
    constexpr double kSecondMs = 50;  // GPS and power points come quickly
    StartConnected(0, true, -1, kSecondMs);
    frame->resize(1100, 900);
    ProcessEvents();
    app->OnViewSpectrum();
    app->OnViewPower();
    app->OnViewGps();
    app->OnViewIQ();
    ASSERT_TRUE(WaitUntil([&] {
        for (int g = 0; g < kGraphInstances; ++g) {
            if (app->m_bGraphCreated[g] != 1) return false;
        }
        return true;
    }));
    // The graphs' background as the Graph page applies it.
    for (auto& page : Ctx().GraphColor) page[0] = kBackground;
    for (int g = 0; g < kGraphInstances; ++g) app->ApplyGraphColors(g);
    Wait(1500);  // live spectra, samples, power and a GPS track with its labels
    Screen().save(ScreenshotPath(QStringLiteral("views_before_tiling.png")));

    ClickToolbar(ID_TILE_HORIZONTAL);
    Wait(600);  // a few render ticks in the new places

    auto* spectrumView = qobject_cast<CSpectrumView*>(app->m_pSpectrumFrame->View());
    auto* powerView = qobject_cast<CPowerView*>(app->m_pPowerFrame->View());
    auto* gpsView = qobject_cast<CGpsView*>(app->m_pGpsFrame->View());
    auto* iqView = qobject_cast<CIQView*>(app->m_pIQFrame->View());
    ASSERT_TRUE(spectrumView && powerView && gpsView && iqView);
    const struct {
        const char* name;
        QWidget* view;
        std::initializer_list<const QWidget*> panels;
    } views[] = {{"spectrum", spectrumView, {&spectrumView->Panel()}},
                 {"power", powerView, {&powerView->Panel()}},
                 {"GPS", gpsView, {&gpsView->Panel()}},
                 {"IQ", iqView, {&iqView->IPanel(), &iqView->QPanel()}}};
    auto expectGapsIn = [&](QRgb background, const QString& picture) {
        const QImage screen = Screen();
        screen.save(ScreenshotPath(picture));
        for (const auto& v : views) {
            SCOPED_TRACE(v.name);
            // Tiled: a full-width strip of the MDI area.
            EXPECT_EQ(v.view->parentWidget()->width(), frame->MdiArea()->viewport()->width());
            const std::vector<QRgb> gap = GapPixels(screen, frame, v.view, v.panels);
            ASSERT_GE(gap.size(), static_cast<std::size_t>(CSpectrumView::kBottomGap * v.view->width()));
            std::size_t stale = 0;
            for (QRgb pixel : gap) stale += pixel != background ? 1 : 0;
            EXPECT_EQ(stale, 0U) << "of " << gap.size() << " pixels below the panel";
        }
    };
    expectGapsIn(kBackground, QStringLiteral("views_tiled.png"));

    // Another background applied: the gaps follow it without a move of their windows.
    for (auto& page : Ctx().GraphColor) page[0] = kOtherBackground;
    for (int g = 0; g < kGraphInstances; ++g) app->ApplyGraphColors(g);
    Wait(400);
    expectGapsIn(kOtherBackground, QStringLiteral("views_tiled_recoloured.png"));
}

TEST_F(ViewWindowsTest, ClosingAfterAZoomPutsTheWholeViewBackAndUndoStaysOutOfTheZoom) {
    StartConnected(0, true);
    ASSERT_NE(OpenSpectrum(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == 5; }, 5000));
    Wait(600);  // live frames on the graph
    const GraphDataInfo_t before = DataInfo();
    const GraphDesignInfo_t beforeWindow = Design();

    // The toolbar's Zoom Mode, then a box over the noise drawn with the mouse.
    ClickToolbar(ID_GRAPH_ZOOM);
    ASSERT_EQ(Ctx().SpectrumMode, 1);
    CDumpSpectrumDialog& panel = Panel();
    const QPoint from(panel.width() * 30 / 100, panel.height() * 55 / 100);
    const QPoint to(panel.width() * 55 / 100, panel.height() * 75 / 100);
    QTest::mousePress(&panel, Qt::LeftButton, {}, from);
    QTest::mouseMove(&panel, (from + to) / 2);
    QTest::mouseMove(&panel, to);
    QTest::mouseRelease(&panel, Qt::LeftButton, {}, to);
    ProcessEvents();
    const GraphDataInfo_t zoomed = DataInfo();
    const GraphDesignInfo_t zoomedWindow = Design();
    ASSERT_LT(zoomed.dYTop - zoomed.dYBottom, 0.5 * (before.dYTop - before.dYBottom)) << "the drag did not zoom";
    ASSERT_NE(double{zoomed.dYGap}, double{before.dYGap}) << "the zoom kept the grid step";
    ASSERT_GT(zoomedWindow.nFirstPoint, beforeWindow.nFirstPoint) << "the zoom kept the window";
    Wait(400);  // a render tick or two, for the picture
    spectrum->grab().save(ScreenshotPath(QStringLiteral("spectrum_zoomed.png")));

    // The real close: the level axis, its grid step and the window as before the zoom.
    EXPECT_FALSE(spectrum->close());
    ProcessEvents();
    ASSERT_FALSE(spectrum->isVisible());
    auto expectUnzoomed = [&](const char* when) {
        SCOPED_TRACE(when);
        const GraphDataInfo_t now = DataInfo();
        const GraphDesignInfo_t window = Design();
        EXPECT_EQ(double{now.dYBottom}, double{before.dYBottom});
        EXPECT_EQ(double{now.dYTop}, double{before.dYTop});
        EXPECT_EQ(double{now.dYGap}, double{before.dYGap});
        EXPECT_EQ(window.nFirstPoint, beforeWindow.nFirstPoint);
        EXPECT_EQ(window.nLastPoint, beforeWindow.nLastPoint);
    };
    expectUnzoomed("after the close");

    // Opened again from the toolbar, then its Undo: the history holds the view before
    // the zoom, never the zoom that the close dismissed.
    ClickToolbar(ID_VIEW_SPECTRUM);
    ASSERT_TRUE(spectrum->isVisible());
    Wait(300);
    expectUnzoomed("after opening again");
    ClickToolbar(ID_SPECTRUM_UNDO);
    expectUnzoomed("after the undo");
    spectrum->grab().save(ScreenshotPath(QStringLiteral("spectrum_reopened_undone.png")));
}

}  // namespace
