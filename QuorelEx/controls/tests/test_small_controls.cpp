#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <memory>

#include "CMySliderCtrl.h"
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
        slider->SetRange(1, 100);
        page.show();
    }

    std::unique_ptr<QWidget> pageOwner;
    CMySliderCtrl* slider = nullptr;
    QLabel* label = nullptr;
};

TEST_F(AgcSliderTest, LabelShowsTenMillisecondsPerStep) {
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
    label->clear();
    // The press writes the position it found before moving.
    const QRect groove = slider->rect();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(groove.width() / 5, groove.height() / 2));
    EXPECT_FALSE(label->text().isEmpty());
    QTest::mouseMove(slider, QPoint(groove.width() - 2, groove.height() / 2));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(groove.width() - 2, groove.height() / 2));
    EXPECT_EQ(label->text(), CMySliderCtrl::LabelText(slider->GetPos()));
    EXPECT_GT(slider->GetPos(), 20);
}

}  // namespace
