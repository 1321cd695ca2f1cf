/*
 * Checks CKbcButton loading a four-frame bitmap strip: the button shrinks to one frame and shows
 * frames 0 to 3 when normal, hovered, pressed and disabled. Key-coloured pixels let the bar's
 * background through. WriteStrip draws the strips into the shared temporary folder, and SetUp
 * builds a fresh bar and button for each test. Pixels are read by grabbing the whole bar, so the
 * parent's fill under transparent parts is seen. Failed loads are checked through the recording
 * prompter, and the shipped faces from CControlImages are loaded one by one.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "CControlImages.h"
#include "CKbcButton.h"
#include "ControlsTestSupport.h"
#include "RecordingPrompter.h"

using qrex::CKbcButton;

namespace {

// Side of each square frame; a strip of 4 * kFrame pixels holds the four looks in order.
constexpr int kFrame = 30;
const QColor kFrameColors[4] = {QColor(200, 0, 0), QColor(0, 160, 0), QColor(0, 0, 220), QColor(230, 200, 0)};
// Near-white, so it differs from the white padding WriteStrip leaves; with kBarColorKey the tests
// expect pixels of this colour to show the bar behind.
const QColor kKey(254, 254, 254);
const QColor kBackground(40, 90, 140);

// A strip of four coloured frames, each with a key-coloured 5 x 5 corner; extra
// columns of white at the right end when width is not a multiple of four frames.
QString WriteStrip(const QString& name, int width) {
    // RGB32 carries no alpha, so any transparency seen later can come only from the key colour.
    QImage strip(width, kFrame, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    for (int i = 0; i < 4; ++i) {
        painter.fillRect(i * kFrame, 0, kFrame, kFrame, kFrameColors[i]);
        painter.fillRect(i * kFrame, 0, 5, 5, kKey);
    }
    painter.end();
    // A failed save is flagged but the path is still returned, so the load that follows fails in
    // the test.
    const QString path = QDir(qrtest::TempFolder()).filePath(name);
    EXPECT_TRUE(strip.save(path, "BMP"));
    return path;
}

class BitmapButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        qrtest::EnsureControlsApp();
        // A fresh parent per test; its auto-filled kBackground is what key-coloured pixels must
        // reveal.
        bar = std::make_unique<QWidget>();
        bar->resize(120, 60);
        QPalette look = bar->palette();
        look.setColor(QPalette::Window, kBackground);
        bar->setPalette(look);
        bar->setAutoFillBackground(true);
        button = new CKbcButton(bar.get());
        // 80 x 20 differs from the frame size, so the first test can see the load resize the
        // button to one frame while it keeps the (7, 9) position.
        button->setGeometry(7, 9, 80, 20);
        // Prompts from failed loads land in prompter, where tests read their texts, captions and
        // icons.
        button->SetPrompter(&prompter);
        bar->show();
    }

    // Grabs the parent rather than the button, so pixels the button leaves undrawn show the bar's
    // fill; x and y are relative to the button's top left corner.
    QRgb ButtonPixel(int x, int y) { return bar->grab().toImage().pixel(button->x() + x, button->y() + y); }

    std::unique_ptr<QWidget> bar;
    CKbcButton* button = nullptr;
    qrtest::RecordingPrompter prompter;
};

TEST_F(BitmapButtonTest, EachStateShowsItsFrame) {
    // A strip exactly four frames wide: 120 / 4 = 30 pixels per frame.
    ASSERT_TRUE(button->LoadImageFile(WriteStrip("strip.bmp", 4 * kFrame), CKbcButton::kBarColorKey));
    EXPECT_EQ(button->geometry(), QRect(7, 9, kFrame, kFrame));
    EXPECT_EQ(button->m_rcButton, button->geometry());
    EXPECT_EQ(button->m_rcImage, QRect(0, 0, kFrame, kFrame));
    EXPECT_EQ(ButtonPixel(15, 15), kFrameColors[0].rgb());
    // The key colour lets the bar's background through.
    EXPECT_EQ(ButtonPixel(2, 2), kBackground.rgb());

    // Entering the button switches it to frame 1.
    QEnterEvent enter(QPointF(15, 15), QPointF(15, 15), QPointF(button->mapToGlobal(QPoint(15, 15))));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(ButtonPixel(15, 15), kFrameColors[1].rgb());
    // A held press shows frame 2.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
    EXPECT_EQ(ButtonPixel(15, 15), kFrameColors[2].rgb());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
    // After the release the pointer is still over the button, yet m_bDisabled selects frame 3,
    // whose key corner stays transparent too.
    button->m_bDisabled = true;
    EXPECT_EQ(ButtonPixel(15, 15), kFrameColors[3].rgb());
    EXPECT_EQ(ButtonPixel(2, 2), kBackground.rgb());
    // Leaving with the normal look restores frame 0.
    QEvent leave(QEvent::Leave);
    button->m_bDisabled = false;
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(ButtonPixel(15, 15), kFrameColors[0].rgb());
}

TEST_F(BitmapButtonTest, RemainderOfTheStripIsNeverShown) {
    // Width 122: integer division gives 122 / 4 = 30 per frame, so the white columns 120 and 121
    // belong to no frame.
    ASSERT_TRUE(button->LoadImageFile(WriteStrip("wide.bmp", 4 * kFrame + 2), CKbcButton::kBarColorKey));
    EXPECT_EQ(button->m_Bitmap.m_nFrameWidth, kFrame);
    EXPECT_EQ(button->size(), QSize(kFrame, kFrame));
    button->m_bDisabled = true;
    // x = 29 is the last column of the disabled frame, taken from strip columns 90 to 119, so it
    // shows frame 3's colour rather than the white remainder.
    EXPECT_EQ(ButtonPixel(kFrame - 1, 15), kFrameColors[3].rgb());
}

TEST_F(BitmapButtonTest, DisabledLookTakesNoClickNorKey) {
    ASSERT_TRUE(button->LoadImageFile(WriteStrip("keys.bmp", 4 * kFrame), CKbcButton::kBarColorKey));
    // Key clicks need a focused widget in an active window, so the bar is activated and awaited
    // before the button takes focus.
    bar->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(bar.get()));
    button->setFocus();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    // With m_bDisabled set, the press must not put the button down, and neither the click nor
    // Space may emit clicked.
    button->m_bDisabled = true;
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
    EXPECT_FALSE(button->isDown());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 0);
    // The same button with its normal look answers both.
    button->m_bDisabled = false;
    // One mouse click and one Space press give two clicked signals in all.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 2);
}

TEST_F(BitmapButtonTest, MissingOrBrokenFaceDrawsNothing) {
    const QString missing = QDir(qrtest::TempFolder()).filePath("no-such-face.bmp");
    // A missing file fails and raises exactly one error prompt; the picture keeps size 0 and
    // nothing is painted, so the bar's colour shows at (10, 10).
    EXPECT_FALSE(button->LoadImageFile(missing, CKbcButton::kBarColorKey));
    ASSERT_EQ(prompter.texts.size(), 1);
    EXPECT_EQ(prompter.captions.at(0), "CPicture Error");
    EXPECT_EQ(prompter.icons.at(0), qrex::IPrompter::Icon::Error);
    EXPECT_FALSE(prompter.texts.at(0).isEmpty());
    EXPECT_EQ(button->m_Bitmap.m_Picture.m_nSize, 0);
    EXPECT_EQ(ButtonPixel(10, 10), kBackground.rgb());

    // A file that opens but holds no picture: a failure, and no box.
    const QString broken = QDir(qrtest::TempFolder()).filePath("broken.bmp");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 22 bytes that start with BM: the file opens but holds no usable image.
    file.write("BM not really a bitmap");
    file.close();
    EXPECT_FALSE(button->LoadImageFile(broken, CKbcButton::kBarColorKey));
    // Still one prompt, since this failure adds none; m_nSize records the 22 bytes read while
    // HasPicture stays false.
    EXPECT_EQ(prompter.texts.size(), 1);
    EXPECT_EQ(button->m_Bitmap.m_Picture.m_nSize, 22);
    EXPECT_FALSE(button->m_Bitmap.m_Picture.HasPicture());
    EXPECT_EQ(ButtonPixel(10, 10), kBackground.rgb());
}

TEST_F(BitmapButtonTest, ShippedFacesLoadAsFourFrameStrips) {
    const QString folder = QDir(qrtest::TempFolder()).filePath("img");
    // Writes the shipped faces into a subfolder of the temporary folder; the test expects seven
    // names.
    ASSERT_TRUE(qrex::CControlImages::WriteButtonFaces(folder));
    const QStringList names = qrex::CControlImages::ButtonFaceNames();
    ASSERT_EQ(names.size(), 7);
    for (const QString& name : names) {
        ASSERT_TRUE(button->LoadImageFile(QDir(folder).filePath(name), CKbcButton::kBarColorKey)) << name.toStdString();
        EXPECT_EQ(button->size(), QSize(qrex::CControlImages::kFaceSize, qrex::CControlImages::kFaceSize));
        // The corner is key colour: the bar shows through it.
        EXPECT_EQ(ButtonPixel(0, 0), kBackground.rgb()) << name.toStdString();
        // At (3, 16) the test expects a drawn pixel, so a face that failed to draw would show the
        // background there.
        EXPECT_NE(ButtonPixel(3, 16), kBackground.rgb()) << name.toStdString();
    }
    // No shipped face raised a prompt.
    EXPECT_TRUE(prompter.texts.isEmpty());
}

}  // namespace
