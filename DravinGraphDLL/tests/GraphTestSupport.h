#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "GraphLibrary.h"
#include "RecordField.h"

// The graph library as the programs see it: loaded with dlopen, bound with dlsym.
GraphLibrary& Lib();

// The one QApplication of the test program (made on first use).
void EnsureApp();

// A host widget with graphs on it; frees them and removes the host afterwards.
class GraphFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    void SetUp() override;
    void TearDown() override;

    // Init on the host and remember to free it.
    void Create(int g, int width = kWidth, int height = kHeight);
    // The host as it appears on screen after a render.
    QImage Grab(int g);
    // Writes a design file into a temporary folder and returns its absolute path.
    std::string WriteDesign(const std::string& name, const std::string& text);

    GraphLibrary& lib = Lib();
    std::unique_ptr<QWidget> host;
    QTemporaryDir dir;
    bool created[dravin::kGraphInstanceCount] = {};
};

// A small design with known geometry: plot at x 50..389, y 20..269 for a 400 x 300
// canvas, level -100..0 in 10 dB steps, 101 points from 1000 to 2000 Hz.
std::string TestDesignText(const std::string& style = "spectrum");
inline constexpr int kPlotLeft = 50;
inline constexpr int kPlotTop = 20;
inline constexpr int kPlotRight = 389;   // 400 - 10 - 1
inline constexpr int kPlotBottom = 269;  // 300 - 30 - 1
inline constexpr int kTestPoints = 101;

// The texts the last frame of graph g drew, as the library reports them.
std::vector<DravinGraphDrawnText_t> DrawnTexts(int g);
// One line per text, for failure messages.
std::string Describe(const std::vector<DravinGraphDrawnText_t>& texts);

// Counts pixels of a colour (within a tolerance per channel) inside a rectangle.
int CountColor(const QImage& image, const QRect& area, QRgb color, int tolerance = 8);
