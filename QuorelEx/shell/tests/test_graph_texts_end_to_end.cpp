// The texts of the live spectrum and power views as a user sees them: at the views'
// default size no text covers another and the level labels are evenly spaced; after a
// zoom drawn with the mouse the per-division text tells the span shown, and the
// spectrum undo brings back the old grid. Pictures of the views go to
// QUOREL_SCREENSHOT_DIR when it is set, else beside the test.
#include <QMouseEvent>
#include <QTest>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CMainFrame.h"
#include "LiveSpectrumSupport.h"
#include "ShellIds.h"
#include "StandInLink.h"
#include "panels/CDumpPowerDialog.h"
#include "panels/CDumpSpectrumDialog.h"
#include "views/CPowerFrame.h"
#include "views/CPowerView.h"
#include "views/CSpectrumFrame.h"
#include "views/CSpectrumView.h"

using namespace qrex;
using namespace qrtest;

namespace {

constexpr int kSpectrum = 0;
constexpr int kPower = 1;
constexpr int kYGapText = 8;
constexpr int kLevelLabel = 2;  // kind of a level axis label
constexpr int kZoomModeCommand = 32800;
constexpr int kUndoCommand = 32902;
const QSize kDefaultView(480, 270);

QString Where(const char* file) {
    const QByteArray folder = qgetenv("QUOREL_SCREENSHOT_DIR");
    const QString where = folder.isEmpty() ? QStringLiteral(".") : QString::fromLocal8Bit(folder);
    return where + QLatin1Char('/') + QString::fromLatin1(file);
}

QRectF Rect(const DravinGraphDrawnText_t& t) { return QRectF(t.fLeft, t.fTop, t.fWidth, t.fHeight); }

class GraphTextsEndToEndTest : public LiveSpectrumFixture {
protected:
    // What the graph library drew into graph g's last frame.
    std::vector<DravinGraphDrawnText_t> Drawn(int g) {
        const auto get = reinterpret_cast<PFN_DravinGraphTest_GetDrawnTexts>(
            dlsym(app->Graph().mh_Module, "DravinGraphTest_GetDrawnTexts"));
        if (get == nullptr) return {};
        app->Graph().Render(g, 0.0F);
        const int32_t n = get(g, nullptr, 0);
        std::vector<DravinGraphDrawnText_t> texts(static_cast<std::size_t>(std::max(n, 0)));
        if (n > 0) get(g, texts.data(), n);
        return texts;
    }
    static std::string Describe(const std::vector<DravinGraphDrawnText_t>& texts) {
        std::string out;
        for (const auto& t : texts) out += std::to_string(t.nKind) + "/" + std::to_string(t.nId) + " '" + t.szText + "'\n";
        return out;
    }
    static std::string Text(const std::vector<DravinGraphDrawnText_t>& texts, int id) {
        for (const auto& t : texts) {
            if (t.nKind == 0 && t.nId == id) return t.szText;
        }
        return {};
    }
    // No two texts meet, and the level labels with the readouts on the axis (ids 2, 3
    // and 7 stand on grid lines here) are evenly spaced.
    static void CheckTidy(const std::vector<DravinGraphDrawnText_t>& texts) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            for (std::size_t j = i + 1; j < texts.size(); ++j) {
                EXPECT_FALSE(Rect(texts[i]).intersects(Rect(texts[j])))
                    << "'" << texts[i].szText << "' meets '" << texts[j].szText << "'\n" << Describe(texts);
            }
        }
        std::vector<double> ys;
        for (const auto& t : texts) {
            const bool readout = t.nKind == 0 && (t.nId == 2 || t.nId == 3 || t.nId == 7);
            if (t.nKind == kLevelLabel || readout) ys.push_back(Rect(t).center().y());
        }
        std::sort(ys.begin(), ys.end());
        ASSERT_GE(ys.size(), 3U) << Describe(texts);
        const double step = ys[1] - ys[0];
        for (std::size_t i = 2; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], step, 1.5) << Describe(texts);
    }
    // Sizes the frame so that its view is `view`.
    static void SizeView(QWidget* frameWidget, QWidget* viewWidget, QSize view) {
        frameWidget->resize(frameWidget->size() + view - viewWidget->size());
        ProcessEvents();
    }
    void Send(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

TEST_F(GraphTextsEndToEndTest, SpectrumAndPowerReadTidyAndTheZoomTellsItsStep) {
    // Short stand-in seconds, so that the power strip fills while the test runs.
    constexpr double kSecondMs = 20;
    StartConnected(0, true, -1, kSecondMs);
    app->OnViewSpectrum();
    spectrum = qobject_cast<CSpectrumFrame*>(app->m_pSpectrumFrame.data());
    ASSERT_NE(spectrum, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return app->m_bGraphCreated[kSpectrum] == 1; }));
    SizeView(spectrum, spectrum->SpectrumView(), kDefaultView);
    ASSERT_EQ(Panel().size(), kDefaultView - QSize(0, CSpectrumView::kBottomGap));
    ASSERT_TRUE(WaitUntil([&] { return Live().RunState == 5; }, kStandInSettleMs));
    Wait(800);  // a few live frames from the stand-in, on the graph once settled
    ASSERT_TRUE(SettleWithStandIn(*app, *sim));

    auto texts = Drawn(kSpectrum);
    ASSERT_FALSE(texts.empty()) << "the library reports no texts";
    CheckTidy(texts);
    const GraphDataInfo_t before = DataInfo();
    const double gap = before.dYGap;
    EXPECT_EQ(Text(texts, kYGapText), "dBm   " + QString::number(gap, 'g', 6).toStdString() + " dB/div");
    EXPECT_TRUE(spectrum->grab().save(Where("graph_spectrum_default.png")));

    // Zoom mode from the frame's command, then a box over the noise floor, 15 % of the
    // level axis high, drawn with the mouse.
    ASSERT_TRUE(spectrum->Commands()->Run(kZoomModeCommand));
    ASSERT_EQ(Ctx().SpectrumMode, 1);
    CDumpSpectrumDialog& panel = Panel();
    const int plotTop = 26;
    const int plotHeight = panel.height() - 26 - 44 - 1;
    const QPoint from(160, plotTop + plotHeight * 80 / 100);
    const QPoint to(330, plotTop + plotHeight * 95 / 100);
    Send(&panel, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Send(&panel, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    Send(&panel, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    Send(&panel, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const GraphDataInfo_t zoomed = DataInfo();
    const double span = zoomed.dYTop - zoomed.dYBottom;
    ASSERT_LT(span, 0.25 * (before.dYTop - before.dYBottom)) << "the drag did not zoom";
    EXPECT_GE(span / zoomed.dYGap, 4.0) << "the grid keeps lines inside the shown span";
    EXPECT_NEAR(span / zoomed.dYGap, std::round(span / zoomed.dYGap), 1e-6);
    texts = Drawn(kSpectrum);
    EXPECT_EQ(Text(texts, kYGapText), "dBm   " + QString::number(zoomed.dYGap, 'g', 6).toStdString() + " dB/div");
    CheckTidy(texts);
    Wait(400);
    EXPECT_TRUE(spectrum->grab().save(Where("graph_spectrum_zoomed.png")));

    // The spectrum undo (the frame's command) brings back the axis and its grid.
    ASSERT_TRUE(spectrum->Commands()->Run(kUndoCommand));
    const GraphDataInfo_t undone = DataInfo();
    EXPECT_EQ(undone.dYBottom, before.dYBottom);
    EXPECT_EQ(undone.dYTop, before.dYTop);
    EXPECT_EQ(undone.dYGap, gap);
    EXPECT_EQ(Text(Drawn(kSpectrum), kYGapText), "dBm   " + QString::number(gap, 'g', 6).toStdString() + " dB/div");

    // The power view at the same size.
    app->OnViewPower();
    auto* power = qobject_cast<CPowerFrame*>(app->m_pPowerFrame.data());
    ASSERT_NE(power, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return app->m_bGraphCreated[kPower] == 1; }));
    SizeView(power, power->PowerView(), kDefaultView);
    ASSERT_EQ(power->PowerView()->size(), kDefaultView);
    Wait(1500);  // some seconds of live power, on the graph once settled
    ASSERT_TRUE(SettleWithStandIn(*app, *sim));
    texts = Drawn(kPower);
    CheckTidy(texts);
    EXPECT_TRUE(power->grab().save(Where("graph_power_default.png")));
}

}  // namespace
