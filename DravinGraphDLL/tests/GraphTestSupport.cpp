/*
 * Shared helpers for graph tests that load the graph library once and drive it through a host
 * widget. GraphFixture's SetUp ensures a QApplication exists, checks that the library loaded with
 * no missing symbols and shows the host. Create initialises a graph instance on the host, Grab
 * renders and captures it, and TearDown frees the created instances before destroying the host.
 * The other helpers read back the texts the library reports as drawn, write design files into the
 * fixture's dir, build a standard design text and count pixels near a colour.
 */
#include "GraphTestSupport.h"

#include <QApplication>
#include <QFile>
#include <cstdlib>

GraphLibrary& Lib() {
    // Created on first use and never deleted, so the library stays loaded until the process ends.
    static GraphLibrary* lib = new GraphLibrary(DRAVIN_GRAPH_LIBRARY);
    return *lib;
}

std::vector<DravinGraphDrawnText_t> DrawnTexts(int g) {
    const auto get = reinterpret_cast<PFN_DravinGraphTest_GetDrawnTexts>(Lib().Symbol("DravinGraphTest_GetDrawnTexts"));
    if (get == nullptr) return {};
    // Two calls: one with no buffer to learn the count, then one to fill a buffer of that size. A
    // missing symbol or a count of zero or less gives an empty list.
    const int32_t n = get(g, nullptr, 0);
    if (n <= 0) return {};
    std::vector<DravinGraphDrawnText_t> texts(static_cast<std::size_t>(n));
    get(g, texts.data(), n);
    return texts;
}

// One line per text with kind, id, box and string, for failure messages.
std::string Describe(const std::vector<DravinGraphDrawnText_t>& texts) {
    std::string out;
    for (const DravinGraphDrawnText_t& t : texts) {
        out += "kind " + std::to_string(t.nKind) + " id " + std::to_string(t.nId) + " [" + std::to_string(t.fLeft) + ", " +
               std::to_string(t.fTop) + " " + std::to_string(t.fWidth) + " x " + std::to_string(t.fHeight) + "] " +
               t.szText + "\n";
    }
    return out;
}

void EnsureApp() {
    // Static, because QApplication needs argc and argv to stay valid for its whole life; an
    // existing application is reused.
    static int argc = 1;
    static char name[] = "dravin_graph_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QApplication(argc, argv);
}

void GraphFixture::SetUp() {
    EnsureApp();
    // A failed ASSERT leaves SetUp at once.
    ASSERT_TRUE(lib.Loaded()) << lib.Error();
    ASSERT_EQ(lib.Missing(), "");
    ASSERT_TRUE(dir.isValid());
    host = std::make_unique<QWidget>();
    host->resize(kWidth, kHeight);
    host->show();
}

void GraphFixture::TearDown() {
    for (int g = 0; g < dravin::kGraphInstanceCount; ++g) {
        // Only instances marked by Create are freed.
        if (created[g]) lib.Free(g);
    }
    host.reset();
}

void GraphFixture::Create(int g, int width, int height) {
    // The mark is set only after Init succeeds; a failed ASSERT returns first.
    ASSERT_EQ(lib.Init(g, host.get(), width, height), dravin::kGraphTrue);
    created[g] = true;
}

QImage GraphFixture::Grab(int g) {
    lib.Render(g, 0.2f);
    // Converted to RGB32 so pixel checks compare plain RGB values.
    QImage image = host->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // DRAVIN_GRAPH_TEST_DUMP=<folder> keeps every grabbed frame for a look by eye.
    const QString dump = qEnvironmentVariable("DRAVIN_GRAPH_TEST_DUMP");
    if (!dump.isEmpty()) {
        static int serial = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Files are named by test name plus a counter that runs across the whole test run.
        image.save(QStringLiteral("%1/%2-%3.png").arg(dump, QString::fromUtf8(info->name())).arg(++serial));
    }
    return image;
}

std::string GraphFixture::WriteDesign(const std::string& name, const std::string& text) {
    const QString path = dir.filePath(QString::fromStdString(name));
    QFile f(path);
    // An empty path means the file could not be opened.
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(text.data(), static_cast<qint64>(text.size()));
    return path.toStdString();
}

// 101 points from 1000 to 2000 give an x step of 10; levels span -100..0 in gaps of 10. The style
// string is inserted verbatim.
std::string TestDesignText(const std::string& style) {
    return "[graph]\n"
           "style = " + style + "\n"
           "margins = 50 20 10 30\n"
           "points = 101\n"
           "x_start = 1000\n"
           "x_end = 2000\n"
           "x_unit = 1\n"
           "y_bottom = -100\n"
           "y_top = 0\n"
           "y_gap = 10\n"
           "first = 0\n"
           "last = 100\n"
           "x_ticks = 0\n"
           "y_ticks = 0\n"
           "marks = 2\n"
           "label_y = dBm\n"
           "[colors]\n"
           "background = FF000000\n"
           "axis = FF808080\n"
           "grid = FF202020\n"
           "text = 000000FF\n"
           "text_focus = 00FF0000\n"
           "text_select = 40FFFFFF\n"
           "data = FF00FF00\n"
           "fade = FFFFFFFF\n"
           "drag = 800000FF\n"
           "max_hold = FFFF00FF\n"
           "min_hold = FF00FFFF\n"
           // Y Max left of the plot's top-left corner, a checkable text above the plot,
           // a custom text top-right and a hidden status text.
           "[text 3]\ntext = {y_max}\nat = top-left -4 0\nalign = right middle\nfocus = 1\n"
           "[text 2]\ntext = {y_min}\nat = bottom-left -4 0\nalign = right middle\nfocus = 1\n"
           "[text 7]\ntext = {y_center}\nat = left -4 0\nalign = right middle\nfocus = 1\n"
           "[text 10]\ntext = Pre-Amp\nat = top-left 60 -10\nalign = left middle\nfocus = 1\ncheck = 1\n"
           "[text 9]\ntext = Level\nat = top-right 0 -10\nalign = right middle\nfocus = 1\n"
           "[text 15]\ntext = Status\nat = top 0 -10\nalign = center middle\nfocus = 1\nvisible = 0\n";
}

int CountColor(const QImage& image, const QRect& area, QRgb color, int tolerance) {
    int n = 0;
    // The area is clipped to the image. A pixel counts when each of red, green and blue is within
    // the tolerance, inclusive; alpha is ignored.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(color)) <= tolerance && std::abs(qGreen(p) - qGreen(color)) <= tolerance &&
                std::abs(qBlue(p) - qBlue(color)) <= tolerance) {
                ++n;
            }
        }
    }
    return n;
}
