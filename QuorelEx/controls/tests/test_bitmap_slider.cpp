/*
 * Exercises CBitmapSlider in two forms: a position slider built from the shipped channel and thumb
 * bitmaps, and a digit wheel whose channel image is a digit face. The tests check how SetPos
 * clamps or wraps and how PositionToPixel and PixelToPosition map between range and pixels. They
 * also check which signals mouse, wheel, keys and focus emit: PosChanging while dragging,
 * PosChanged on release and on the wheel's focus-in, Step for the wheel and digit keys, and
 * KillFocus on focus loss. Each signal's first argument is the control id and its second a value.
 * Each test gets a fresh active bar, so keys and focus reach the slider.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "CBitmapSlider.h"
#include "CControlImages.h"
#include "ControlsTestSupport.h"

using qrex::CBitmapSlider;
using qrex::CControlImages;

namespace {

// Set with SetDlgCtrlID; the tests expect it as the first argument of the signals.
constexpr int kId = 1219;
// With the shipped channel and thumb: travel = channel width - thumb width.
constexpr int kTravel = CControlImages::kChannelWidth - CControlImages::kThumbWidth;
// Pixel of the thumb's centre at m_nMin; PositionToPixel(0) is expected to return it.
constexpr int kStart = CControlImages::kThumbWidth / 2;

class BitmapSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        qrtest::EnsureControlsApp();
        bar = std::make_unique<QWidget>();
        bar->resize(300, 60);
        slider = new CBitmapSlider(bar.get());
        slider->move(10, 10);
        slider->SetDlgCtrlID(kId);
        bar->show();
        bar->activateWindow();
        // Keys and focus changes reach the slider only inside an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
    }

    // A position slider with one pixel per position.
    void MakePositionSlider() {
        // With m_nMax equal to kTravel each position is one pixel, so pixel kStart + p stands for
        // position p.
        ASSERT_TRUE(slider->SetChannelBitmaps());
        ASSERT_TRUE(slider->SetThumbBitmaps());
        slider->m_nMin = 0;
        slider->m_nMax = kTravel;
    }

    void MakeDigitWheel() {
        slider->m_bDigitMode = true;
        slider->m_nMin = 0;
        slider->m_nMax = 9;
        slider->m_nImageBaseA = CControlImages::kDigitsHighlighted;
        slider->m_nImageBaseB = CControlImages::kDigitsNormal;
        // Uses the two image bases set just above and must find a face for these arguments.
        ASSERT_TRUE(slider->SetChannelImage(0, 0));
    }

    // A point at x in the vertical middle of the channel, for clicks along a horizontal slider.
    QPoint At(int x) const { return {x, CControlImages::kChannelHeight / 2}; }

    std::unique_ptr<QWidget> bar;
    CBitmapSlider* slider = nullptr;
};

TEST_F(BitmapSliderTest, SetPosClampsOrWrapsAndPostsNothing) {
    slider->m_nMin = 0;
    slider->m_nMax = 9;
    QSignalSpy changing(slider, &CBitmapSlider::PosChanging);
    QSignalSpy changed(slider, &CBitmapSlider::PosChanged);
    struct Case {
        bool digit;
        int set;
        int expected;
    };
    // Digit mode wraps past either end (10 to 0, -1 to 9); position mode clamps (10 to 9, -1 to
    // 0).
    const Case cases[] = {{true, 10, 0}, {true, -1, 9}, {true, 5, 5}, {false, 10, 9}, {false, -1, 0}, {false, 9, 9}};
    for (const Case& c : cases) {
        slider->m_bDigitMode = c.digit;
        slider->SetPos(c.set);
        EXPECT_EQ(slider->GetPos(), c.expected) << c.digit << " " << c.set;
    }
    // SetPos is silent in both modes: neither PosChanging nor PosChanged.
    EXPECT_EQ(changing.count() + changed.count(), 0);
}

TEST_F(BitmapSliderTest, GeometryMapsBothWaysAndSurvivesEmptyRanges) {
    MakePositionSlider();
    EXPECT_EQ(slider->size(), QSize(CControlImages::kChannelWidth, CControlImages::kChannelHeight));
    // Range 0 to 1000 over kTravel pixels: position 500 lands half-way, at kStart + kTravel / 2.
    slider->m_nMax = 1000;
    EXPECT_EQ(slider->PositionToPixel(0), kStart);
    EXPECT_EQ(slider->PositionToPixel(1000), kStart + kTravel);
    EXPECT_EQ(slider->PositionToPixel(500), kStart + kTravel / 2);
    EXPECT_EQ(slider->PixelToPosition(kStart + kTravel), 1000);
    EXPECT_EQ(slider->PixelToPosition(kStart), 0);
    // Margins move the start right by m_nMarginLeft and take both margins off the travel, so 1000
    // maps to 4 + kStart + kTravel - 10.
    slider->m_nMarginLeft = 4;
    slider->m_nMarginRight = 6;
    EXPECT_EQ(slider->PositionToPixel(1000), 4 + kStart + kTravel - 10);

    // A 0-second file and a thumb with no room to travel: the start, and m_nMin.
    struct Case {
        int min, max, width;
    };
    // The margins of 4 and 6 stay set, so every case expects 4 + kStart. min == max gives an empty
    // range, and widths 10 and 22, less the 10 margin pixels, leave the thumb no room.
    const Case cases[] = {{0, 0, CControlImages::kChannelWidth}, {7, 7, 100}, {0, 100, 10}, {0, 100, 22}};
    for (const Case& c : cases) {
        slider->m_nMin = c.min;
        slider->m_nMax = c.max;
        slider->m_nWidth = c.width;
        EXPECT_EQ(slider->PositionToPixel(c.max), 4 + kStart) << c.min << " " << c.max << " " << c.width;
        // With nothing to map onto, any pixel gives back m_nMin.
        EXPECT_EQ(slider->PixelToPosition(200), c.min);
        slider->SetPos(c.max);
        // Each case paints and takes a click, and the thumb must still sit at the start
        // afterwards.
        slider->grab();
        QTest::mouseClick(slider, Qt::LeftButton, Qt::NoModifier, At(50));
        EXPECT_EQ(slider->ThumbPixel(), 4 + kStart);
    }
}

TEST_F(BitmapSliderTest, VerticalFormTravelsAlongY) {
    // A column one thumb wide and 216 high; m_bVertical makes travel run along y.
    slider->resize(CControlImages::kThumbWidth, 216);
    ASSERT_TRUE(slider->SetThumbBitmaps());
    slider->m_bVertical = true;
    slider->m_nMax = 200;  // travel 216 - 16: one pixel per position
    const int start = CControlImages::kChannelHeight / 2;
    EXPECT_EQ(slider->PositionToPixel(200), start + 200);
    QSignalSpy changing(slider, &CBitmapSlider::PosChanging);
    // The press at y = start + 120 lands off the thumb, which sits at position 0, so the thumb
    // jumps to 120. The move then changes x from 3 to 40 and y to start + 90, and only y counts,
    // giving 90.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(3, start + 120));
    QTest::mouseMove(slider, QPoint(40, start + 90));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(40, start + 90));
    // The press and the move each send one PosChanging.
    ASSERT_EQ(changing.count(), 2);
    EXPECT_EQ(changing.at(0).at(1).toInt(), 120);
    EXPECT_EQ(slider->GetPos(), 90);
}

TEST_F(BitmapSliderTest, DragKeepsTheGrabOffsetOrCentresTheThumb) {
    MakePositionSlider();
    QSignalSpy changing(slider, &CBitmapSlider::PosChanging);
    QSignalSpy changed(slider, &CBitmapSlider::PosChanged);
    // Thumb at position 100, which is pixel kStart + 100.
    slider->SetPos(100);
    ASSERT_EQ(slider->ThumbPixel(), kStart + 100);

    // 3 pixels right of the centre: the thumb stays put and keeps the offset.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, At(kStart + 103));
    // m_nMouseOffset keeps the 3 pixels, so later moves place the thumb at pointer minus 3.
    EXPECT_EQ(slider->m_nMouseOffset, 3);
    EXPECT_EQ(changing.count(), 0);
    // The pointer at kStart + 153, less the offset of 3, gives position 150.
    QTest::mouseMove(slider, At(kStart + 153));
    ASSERT_EQ(changing.count(), 1);
    EXPECT_EQ(changing.at(0).at(0).toInt(), kId);
    EXPECT_EQ(changing.at(0).at(1).toInt(), 150);
    EXPECT_EQ(slider->ThumbPixel(), kStart + 150);
    // A move that keeps the thumb on its pixel posts nothing.
    QTest::mouseMove(slider, At(kStart + 153));
    EXPECT_EQ(changing.count(), 1);
    EXPECT_EQ(changed.count(), 0);
    // Only the release sends PosChanged, with the final position.
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, At(kStart + 153));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 150);

    // 20 pixels beside the thumb: it jumps under the pointer at once.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, At(kStart + 170));
    // After a jump there is no offset: the thumb centre follows the pointer exactly.
    EXPECT_EQ(slider->m_nMouseOffset, 0);
    ASSERT_EQ(changing.count(), 2);
    EXPECT_EQ(changing.at(1).at(1).toInt(), 170);
    EXPECT_EQ(slider->ThumbPixel(), kStart + 170);
    // Dragging past the end stops at the end.
    QTest::mouseMove(slider, At(CControlImages::kChannelWidth + 40));
    // Clamped to m_nMax, which is kTravel here.
    EXPECT_EQ(slider->GetPos(), kTravel);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, At(CControlImages::kChannelWidth + 40));
}

TEST_F(BitmapSliderTest, WheelStepsInBothFormsWithoutMoving) {
    MakePositionSlider();
    QSignalSpy step(slider, &CBitmapSlider::Step);
    // In both forms a turn down (-120) sends Step with 0, a turn up (120) sends it with 1, and the
    // position stays 5.
    for (bool digit : {false, true}) {
        slider->m_bDigitMode = digit;
        slider->SetPos(5);
        step.clear();
        qrtest::SendWheel(slider, At(40), -120);
        qrtest::SendWheel(slider, At(40), 120);
        ASSERT_EQ(step.count(), 2);
        EXPECT_EQ(step.at(0).at(0).toInt(), kId);
        EXPECT_EQ(step.at(0).at(1).toInt(), 0);
        EXPECT_EQ(step.at(1).at(1).toInt(), 1);
        EXPECT_EQ(slider->GetPos(), 5);
    }
    // The wheel needs only input; the mouse needs input and the enabled state.
    slider->m_bEnable = false;
    qrtest::SendWheel(slider, At(40), 120);
    // With m_bEnable off the wheel still steps; with m_bInput off it sends nothing.
    EXPECT_EQ(step.count(), 3);
    slider->m_bInput = false;
    qrtest::SendWheel(slider, At(40), 120);
    EXPECT_EQ(step.count(), 3);
}

TEST_F(BitmapSliderTest, DigitWheelReportsKeysAndFocus) {
    MakeDigitWheel();
    // The digit wheel sizes itself to one digit face.
    EXPECT_EQ(slider->size(), QSize(CControlImages::kDigitWidth, CControlImages::kDigitHeight));
    auto* other = new QWidget(bar.get());
    other->setFocusPolicy(Qt::StrongFocus);
    other->show();
    // Focus starts on another widget, so setFocus on the slider is a real focus-in and sends
    // PosChanged with the current position 4.
    other->setFocus();
    slider->SetPos(4);
    QSignalSpy step(slider, &CBitmapSlider::Step);
    QSignalSpy changed(slider, &CBitmapSlider::PosChanged);
    QSignalSpy lost(slider, &CBitmapSlider::KillFocus);
    slider->setFocus();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 4);

    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int code;  // -1: nothing
    };
    // Digit keys, on the keypad or not, each send a code of their own. Up and keypad plus send 1,
    // Down and keypad minus send 0, the same values as the wheel's turns up and down. Left, PageUp
    // and the main-keyboard plus send nothing.
    const Case cases[] = {
        {Qt::Key_7, Qt::KeypadModifier, 55}, {Qt::Key_3, Qt::NoModifier, 51}, {Qt::Key_0, Qt::KeypadModifier, 48},
        {Qt::Key_Up, Qt::NoModifier, 1},     {Qt::Key_Down, Qt::NoModifier, 0}, {Qt::Key_Plus, Qt::KeypadModifier, 1},
        {Qt::Key_Minus, Qt::KeypadModifier, 0}, {Qt::Key_Left, Qt::NoModifier, -1}, {Qt::Key_PageUp, Qt::NoModifier, -1},
        {Qt::Key_Plus, Qt::NoModifier, -1},
    };
    for (const Case& c : cases) {
        step.clear();
        QTest::keyClick(slider, c.key, c.modifiers);
        if (c.code < 0) {
            EXPECT_EQ(step.count(), 0) << c.key;
        } else {
            ASSERT_EQ(step.count(), 1) << c.key;
            EXPECT_EQ(step.at(0).at(1).toInt(), c.code) << c.key;
        }
    }
    // None of the keys changed the position.
    EXPECT_EQ(slider->GetPos(), 4);

    // A focused wheel shows no focus rectangle.
    slider->grab();
    EXPECT_FALSE(slider->m_bFocusRect);
    // Losing focus sends KillFocus with the position.
    other->setFocus();
    ASSERT_EQ(lost.count(), 1);
    EXPECT_EQ(lost.at(0).at(1).toInt(), 4);
}

TEST_F(BitmapSliderTest, KeysMoveAPositionSliderSilently) {
    MakePositionSlider();
    // Range 0 to 100, starting from position 50.
    slider->m_nMax = 100;
    slider->setFocus();
    QSignalSpy changing(slider, &CBitmapSlider::PosChanging);
    QSignalSpy changed(slider, &CBitmapSlider::PosChanged);
    slider->SetPos(50);
    struct Case {
        Qt::Key key;
        int expected;
    };
    // PageUp and PageDown step by 20, Up and Down by 1 (Up lowers, Down raises), and Left and
    // Right do nothing. End and Home jump to the ends, and paging past an end stays there.
    const Case cases[] = {{Qt::Key_PageUp, 30}, {Qt::Key_PageDown, 50}, {Qt::Key_Up, 49},  {Qt::Key_Down, 50},
                          {Qt::Key_Left, 50},   {Qt::Key_Right, 50},    {Qt::Key_End, 100}, {Qt::Key_PageDown, 100},
                          {Qt::Key_Home, 0},    {Qt::Key_PageUp, 0}};
    for (const Case& c : cases) {
        QTest::keyClick(slider, c.key);
        EXPECT_EQ(slider->GetPos(), c.expected) << c.key;
    }
    // Key moves are silent, as SetPos is.
    EXPECT_EQ(changing.count() + changed.count(), 0);
    // Focused and enabled, it draws its focus rectangle; with input off keys do nothing.
    slider->grab();
    EXPECT_TRUE(slider->m_bFocusRect);
    // With m_bInput off, End leaves the position at 0.
    slider->m_bInput = false;
    QTest::keyClick(slider, Qt::Key_End);
    EXPECT_EQ(slider->GetPos(), 0);
}

TEST_F(BitmapSliderTest, DigitFacesAreTransparentAtTheCornersAndUnload) {
    QPalette look = bar->palette();
    look.setColor(QPalette::Window, QColor(10, 120, 10));
    bar->setPalette(look);
    bar->setAutoFillBackground(true);
    MakeDigitWheel();
    ASSERT_TRUE(slider->SetChannelImage(8, 1));
    const QImage shot = bar->grab().toImage();
    // The face's corner shows the bar's green, while the pixel at (8, 12) inside it is drawn.
    EXPECT_EQ(shot.pixel(slider->x(), slider->y()), QColor(10, 120, 10).rgb());
    EXPECT_NE(shot.pixel(slider->x() + 8, slider->y() + 12), QColor(10, 120, 10).rgb());
    // There is no face 50, so the load fails.
    EXPECT_FALSE(slider->SetChannelImage(50, 1));  // no such face
    slider->m_nImageBaseB = 0;
    // With base B zeroed, the call succeeds but leaves no channel image, turning m_bChannel false.
    EXPECT_TRUE(slider->SetChannelImage(0, 0));
    EXPECT_FALSE(slider->m_bChannel);
}

}  // namespace
