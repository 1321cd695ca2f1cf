/*
 * Covers three small controls. CMySliderCtrl writes its position to a linked QLabel as 10 ms per
 * step and ignores the wheel and keys. CSplitterControl takes its direction and a 5-pixel
 * thickness from the rectangle passed to Create, and reports a drag, clamped to its range, as one
 * SplitterMoved signal. CMyButtonColor paints the colour it points to inside a frame in the
 * palette's shadow colour.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "CMyButtonColor.h"
#include "CMySliderCtrl.h"
#include "CSplitterControl.h"
#include "ControlMessages.h"
#include "ControlsTestSupport.h"

using qrex::CMySliderCtrl;

namespace {

class AgcSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        qrtest::EnsureControlsApp();
        pageOwner = std::make_unique<QWidget>();
        QWidget& page = *pageOwner;
        page.resize(300, 60);
        slider = new CMySliderCtrl(&page);
        slider->setGeometry(10, 10, 200, 24);
        label = new QLabel(&page);
        label->setGeometry(220, 10, 70, 24);
        slider->m_pLabel = label;
        // Range 1 to 100, so the label runs from 10ms to 1000ms.
        slider->SetRange(1, 100);
        page.show();
    }

    std::unique_ptr<QWidget> pageOwner;
    CMySliderCtrl* slider = nullptr;
    QLabel* label = nullptr;
};

TEST_F(AgcSliderTest, LabelShowsTenMillisecondsPerStep) {
    // The label is the position times 10 followed by ms, so 20 gives 200ms; m_strLabel keeps the
    // same text.
    slider->SetPos(20);
    EXPECT_EQ(label->text(), "200ms");
    EXPECT_EQ(slider->m_strLabel, "200ms");
    slider->SetPos(1);
    EXPECT_EQ(label->text(), "10ms");
    slider->SetPos(100);
    EXPECT_EQ(label->text(), "1000ms");
}

TEST_F(AgcSliderTest, WheelAndKeysNeverMoveIt) {
    slider->SetPos(20);
    slider->setFocus();
    qrtest::SendWheel(slider, QPoint(50, 12), 120);
    qrtest::SendWheel(slider, QPoint(50, 12), -120);
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown,
                        Qt::Key_Home, Qt::Key_End})
        QTest::keyClick(slider, key);
    EXPECT_EQ(slider->GetPos(), 20);
    EXPECT_EQ(label->text(), "200ms");
}

TEST_F(AgcSliderTest, DraggingRewritesTheLabel) {
    slider->SetPos(20);
    // Cleared so that the press can be seen writing the label.
    label->clear();
    // The press writes the position it found before moving.
    const QRect groove = slider->rect();
    // Press a fifth of the way along, then drag to near the right end.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(groove.width() / 5, groove.height() / 2));
    EXPECT_FALSE(label->text().isEmpty());
    QTest::mouseMove(slider, QPoint(groove.width() - 2, groove.height() / 2));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(groove.width() - 2, groove.height() / 2));
    // After the release the label matches LabelText for the final position.
    EXPECT_EQ(label->text(), CMySliderCtrl::LabelText(slider->GetPos()));
    EXPECT_GT(slider->GetPos(), 20);
}

TEST(SplitterTest, CreateTakesTheShapeAndThickness) {
    qrtest::EnsureControlsApp();
    QWidget parent;
    parent.resize(200, 200);
    qrex::CSplitterControl tall;
    ASSERT_TRUE(tall.Create(QRect(20, 10, 2, 100), &parent));
    // A rectangle 2 wide and 100 tall makes a vertical bar, widened to 5.
    EXPECT_EQ(tall.m_nType, qrex::CSplitterControl::kVertical);
    EXPECT_EQ(tall.geometry(), QRect(20, 10, 5, 100));
    EXPECT_EQ(tall.GetDlgCtrlID(), 1240);
    // It cannot move before the owner gives it a range.
    EXPECT_EQ(tall.m_nMin, 22);
    // Both ends sit at 22, the bar's centre: x = 20 plus 2 of its 5 pixels.
    EXPECT_EQ(tall.m_nMax, 22);
    qrex::CSplitterControl wide;
    ASSERT_TRUE(wide.Create(QRect(0, 50, 100, 2), &parent));
    EXPECT_EQ(wide.m_nType, qrex::CSplitterControl::kHorizontal);
    // A rectangle 2 high and 100 wide makes a horizontal bar, 5 high.
    EXPECT_EQ(wide.geometry(), QRect(0, 50, 100, 5));
}

TEST(SplitterTest, DragIsClampedToTheRangeAndReportsTheDelta) {
    qrtest::EnsureControlsApp();
    constexpr int a = 50;
    struct Case {
        int moveTo;  // pointer x in the parent, or no move when negative beyond -1000
        int delta;
    };
    // The bar sits at x = a with width 5, so its centre is a + 2.
    const Case cases[] = {{82, 30}, {-40, -(a + 2)}, {500, 4 * a - (a + 2)}, {-10000, 0}};
    for (const Case& c : cases) {
        // A fresh parent and bar per case, since each drag moves the bar.
        QWidget parent;
        parent.resize(4 * a, 100);
        qrex::CSplitterControl bar;
        ASSERT_TRUE(bar.Create(QRect(a, 0, 1, 100), &parent));
        // The test expects SetRange(50, 150, 50) to give a range of 0 to 200, each end widened by
        // the third argument.
        bar.SetRange(a, 3 * a, a);
        EXPECT_EQ(bar.m_nMin, 0);
        EXPECT_EQ(bar.m_nMax, 4 * a);
        parent.show();
        QSignalSpy moved(&bar, &qrex::CSplitterControl::SplitterMoved);
        // Pressed at the bar's own centre, x = 2 of its 5 pixels.
        const QPoint centre(2, 50);
        QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, centre);
        EXPECT_TRUE(bar.m_bPressed);
        QPoint release = centre;
        if (c.moveTo > -1000) {
            // The target is given in parent coordinates and mapped into the bar's.
            release = bar.mapFromParent(QPoint(c.moveTo, 50));
            QTest::mouseMove(&bar, release);
        }
        QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, release);
        EXPECT_FALSE(bar.m_bPressed);
        ASSERT_EQ(moved.count(), 1) << c.moveTo;
        // SplitterMoved carries the id, kSplitterMovedCode and the clamped delta.
        EXPECT_EQ(moved.at(0).at(0).toInt(), 1240);
        EXPECT_EQ(moved.at(0).at(1).toInt(), qrex::kSplitterMovedCode);
        EXPECT_EQ(moved.at(0).at(2).toInt(), c.delta) << c.moveTo;
        // The bar itself ends up moved by the delta.
        EXPECT_EQ(bar.CentreInParent(), a + 2 + c.delta) << c.moveTo;
    }
}

TEST(ColorButtonTest, PaintsItsColourInADarkFrame) {
    qrtest::EnsureControlsApp();
    std::uint32_t color = 0x0000FF00;  // green as a COLORREF
    qrex::CMyButtonColor button;
    button.resize(40, 20);
    // The button reads the colour through this pointer when painting, so changing color changes
    // the next grab.
    button.m_pColor = &color;
    QImage face = button.grab().toImage();
    // The face's centre shows pure green, and its corner takes the palette's Shadow colour.
    EXPECT_EQ(face.pixel(20, 10), QColor(0, 255, 0).rgb());
    EXPECT_EQ(face.pixel(0, 0), button.palette().color(QPalette::Shadow).rgb());
    color = 0x00FF0000;  // blue: the page changes its colour and the button follows
    face = button.grab().toImage();
    EXPECT_EQ(face.pixel(20, 10), QColor(0, 0, 255).rgb());
    // The opposite corner, (39, 19), is frame as well.
    EXPECT_EQ(face.pixel(39, 19), button.palette().color(QPalette::Shadow).rgb());
}

}  // namespace
