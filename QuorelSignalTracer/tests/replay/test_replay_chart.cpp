// The strip chart drawn into an image: cursor, traces and grid where they belong.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

#include "ReplayTestSupport.h"
#include "TGraphPaintBox.h"

using qst::TGraphPaintBox;

namespace {

constexpr int kWidth = 520;  // plot 400 x 240
constexpr int kHeight = 300;

// Power rises from -80 towards -50, speed cycles through 10 to 49, and every record has a fix or
// none does.
std::shared_ptr<std::vector<qst::TQPJFile_Data>> Records(int count, bool fixes) {
    auto records = std::make_shared<std::vector<qst::TQPJFile_Data>>(count);
    for (int i = 0; i < count; ++i) {
        (*records)[i].fdPower = -80 + 30.0 * i / count;
        (*records)[i].fdSpeedKMH = 10 + i % 40;
        (*records)[i].fdAvailable = fixes;
    }
    return records;
}

QImage Draw(TGraphPaintBox& box) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    box.PaintChart(p, image.size());
    return image;
}

// Counts pixels of one colour in columns x0 to x1 over the rows between the chart's top and bottom
// margins.
int CountColour(const QImage& image, const QColor& colour, int x0, int x1) {
    int n = 0;
    for (int y = qst::kChartMarginTop; y <= kHeight - qst::kChartMarginBottom; ++y)
        for (int x = x0; x <= x1; ++x) n += image.pixelColor(x, y) == colour ? 1 : 0;
    return n;
}

}  // namespace

TEST(ReplayChart, CursorAndTracesWhereTheyBelong) {
    qsttest::EnsureGuiApp();
    TGraphPaintBox box;
    auto records = Records(1001, true);
    box.SetRecords(records, qst::ComputeChartRanges(*records));
    constexpr int kPosition = 333;
    box.SetPosition(kPosition);
    const QImage image = Draw(box);
    // Records per pixel: 1000 / 400 = 2.5, so record 333 lands at x = 60 + 133.2, truncated to
    // 193.
    const double d = 1000.0 / (kWidth - 120);
    const int cursorX = static_cast<int>(60 + kPosition / d);
    EXPECT_EQ(image.pixelColor(cursorX, kHeight / 2), TGraphPaintBox::kCursorColor);
    // The whole plot holds exactly as many cursor pixels as the cursor's column, so the cursor is
    // drawn nowhere else.
    EXPECT_EQ(CountColour(image, TGraphPaintBox::kCursorColor, 61, kWidth - 61),
              CountColour(image, TGraphPaintBox::kCursorColor, cursorX, cursorX));
    EXPECT_GT(CountColour(image, TGraphPaintBox::kPowerColor, 61, kWidth - 61), 300);
    EXPECT_GT(CountColour(image, TGraphPaintBox::kSpeedColor, 61, kWidth - 61), 300);
    // The top-left corner stays background.
    EXPECT_EQ(image.pixelColor(5, 5), TGraphPaintBox::kBackground);
    // The columns are worked out once for this width, not on every repaint.
    box.SetPosition(kPosition + 1);
    Draw(box);
    // A second draw at the same size reuses the columns, so the count stays at 1.
    EXPECT_EQ(box.ColumnComputations(), 1);
}

TEST(ReplayChart, NoSpeedTraceWithoutAFix) {
    qsttest::EnsureGuiApp();
    TGraphPaintBox box;
    auto records = Records(200, false);
    box.SetRecords(records, qst::ComputeChartRanges(*records));
    const QImage image = Draw(box);
    // Without a fix no speed trace is drawn, while the power trace still is.
    EXPECT_EQ(CountColour(image, TGraphPaintBox::kSpeedColor, 61, kWidth - 61), 0);
    EXPECT_GT(CountColour(image, TGraphPaintBox::kPowerColor, 61, kWidth - 61), 100);
}

TEST(ReplayChart, NothingButBlackWithoutRecords) {
    qsttest::EnsureGuiApp();
    TGraphPaintBox box;
    const QImage image = Draw(box);
    // With no records every pixel in the plot's rows is background: all 520 columns times the rows
    // between the margins.
    EXPECT_EQ(CountColour(image, TGraphPaintBox::kBackground, 0, kWidth - 1),
              (kHeight - qst::kChartMarginBottom - qst::kChartMarginTop + 1) * kWidth);
}
