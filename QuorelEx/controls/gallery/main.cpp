// Saves a picture of every custom control in each of its states into a folder, so the
// controls can be looked at without a receiver:  quorel_controls_gallery <folder>
// Runs on any Qt platform, the offscreen one included.
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QTextStream>

#include <cstdio>
#include <memory>

#include "CBitmapSlider.h"
#include "CComboListCtrl.h"
#include "CControlImages.h"
#include "CKbcButton.h"
#include "CMyButtonColor.h"
#include "CMySliderCtrl.h"
#include "CSplitterControl.h"
#include "CTreeFolderListCtrl.h"

using namespace qrex;

namespace {

// These are the dark bar's background and text colours; the text colour also fills the time-entry
// separators.
const QColor kBarColor(36, 36, 36);
const QColor kBarText(232, 122, 14);

// Set once in main, before any picture is saved.
QDir g_out;
int g_saved = 0;

// Pending events are processed first so that layouts and repaints from the last change appear in
// the grab. Each success prints its path and counts in g_saved. A failure is reported on standard
// error and returns false.
bool Save(QWidget& widget, const QString& name) {
    QCoreApplication::processEvents();
    const QString path = g_out.filePath(name + QStringLiteral(".png"));
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    ++g_saved;
    return true;
}

// Without auto fill, the Window colour is never painted behind the children.
void DarkBar(QWidget& bar) {
    QPalette look = bar.palette();
    look.setColor(QPalette::Window, kBarColor);
    look.setColor(QPalette::WindowText, kBarText);
    bar.setPalette(look);
    bar.setAutoFillBackground(true);
}

// Hover, focus and active looks need an active window. If activation times out, the run only warns
// and goes on.
void Activate(QWidget& window) {
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) std::fprintf(stderr, "window not active\n");
}

// The slider's label sits at its right. With range 1 to 100, position 20 shows as 200ms and 100 as
// 1000ms; the second picture also has focus.
bool AgcSlider() {
    QWidget page;
    page.resize(330, 44);
    auto* caption = new QLabel(QStringLiteral("AGC Speed"), &page);
    caption->setGeometry(8, 10, 80, 24);
    auto* slider = new CMySliderCtrl(&page);
    slider->setGeometry(90, 10, 170, 24);
    auto* label = new QLabel(&page);
    label->setGeometry(266, 10, 60, 24);
    slider->m_pLabel = label;
    slider->SetRange(1, 100);
    slider->SetPos(20);
    Activate(page);
    bool ok = Save(page, QStringLiteral("agc_slider_200ms"));
    slider->SetPos(100);
    slider->setFocus();
    ok = Save(page, QStringLiteral("agc_slider_1000ms_focused")) && ok;
    return ok;
}

bool Splitter() {
    QWidget dialog;
    dialog.resize(320, 140);
    auto* tree = new QLabel(QStringLiteral("folders"), &dialog);
    tree->setFrameShape(QFrame::StyledPanel);
    tree->setGeometry(1, 1, 100, 138);
    auto* list = new QLabel(QStringLiteral("files"), &dialog);
    list->setFrameShape(QFrame::StyledPanel);
    list->setGeometry(108, 1, 211, 138);
    // Declared after the dialog, so it is destroyed while the dialog still exists; Create
    // reparents it into the dialog.
    CSplitterControl bar;
    bar.Create(QRect(102, 1, 1, 138), &dialog);
    // The bar lands at x 102 to 106 with its centre at 104, so these limits run from 4 to 304 in
    // the dialog.
    bar.SetRange(100, 200, 104);
    Activate(dialog);
    bool ok = Save(dialog, QStringLiteral("splitter_idle"));
    // The drag starts at the bar's centre whatever point is pressed. Moving to bar x 60 puts the
    // drag line at dialog x 162, and the release moves the bar there and reports 58.
    QTest::mousePress(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(2, 60));
    QTest::mouseMove(&bar, QPoint(60, 60));
    ok = Save(dialog, QStringLiteral("splitter_dragging")) && ok;
    QTest::mouseRelease(&bar, Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    ok = Save(dialog, QStringLiteral("splitter_released")) && ok;
    return ok;
}

bool ColorButtons() {
    QWidget page;
    page.resize(260, 40);
    // Static so that the COLORREF values outlive the swatches pointing at them. Each swatch is 34
    // wide with an 8-pixel gap, so the sixth ends at 8 + 5 × 42 + 34 = 252, inside the 260-wide
    // page.
    static std::uint32_t colors[] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x0000FFFF, 0x00FFFFFF, 0x00000000};
    int x = 8;
    for (std::uint32_t& color : colors) {
        auto* swatch = new CMyButtonColor(&page);
        swatch->m_pColor = &color;
        swatch->setGeometry(x, 10, 34, 20);
        x += 42;
    }
    return Save(page, QStringLiteral("colour_buttons"));
}

bool FolderTree() {
    CTreeFolderListCtrl tree;
    tree.resize(220, 160);
    tree.setHeaderHidden(true);
    auto* root = new QTreeWidgetItem(&tree, {QStringLiteral("D:\\")});
    auto* data = new QTreeWidgetItem(root, {QStringLiteral("QuorelData")});
    new QTreeWidgetItem(data, {QStringLiteral("Record")});
    new QTreeWidgetItem(data, {QStringLiteral("Schedule")});
    new QTreeWidgetItem(data, {QStringLiteral("Event")});
    tree.expandAll();
    // Selecting Record shows a selected item under an expanded branch.
    tree.setCurrentItem(data->child(0));
    return Save(tree, QStringLiteral("folder_tree"));
}

bool ImageButtons() {
    const QString folder = g_out.filePath(QStringLiteral("img"));
    // The faces are first written to an img subfolder of the output, and the buttons load them
    // from there.
    if (!CControlImages::WriteButtonFaces(folder)) return false;
    const QStringList names = CControlImages::ButtonFaceNames();
    QWidget bar;
    DarkBar(bar);
    const int size = CControlImages::kFaceSize;
    // One row per face and four columns, one per state; each cell is the face size plus a gap of
    // 12 across and 8 down.
    bar.resize(40 + 4 * (size + 12), 20 + static_cast<int>(names.size()) * (size + 8));
    QList<CKbcButton*> buttons;
    for (int row = 0; row < names.size(); ++row) {
        for (int state = 0; state < 4; ++state) {
            auto* button = new CKbcButton(&bar);
            button->move(40 + state * (size + 12), 10 + row * (size + 8));
            button->LoadImageFile(QDir(folder).filePath(names[row]), CKbcButton::kBarColorKey);
            button->setToolTip(names[row]);
            buttons.append(button);
        }
    }
    Activate(bar);
    for (int row = 0; row < names.size(); ++row) {
        // Column 1 gets an enter event for its hover look, column 2 is held down, column 3 is
        // marked disabled and column 0 stays as loaded. Buttons are found as row × 4 + column, the
        // order in which they were appended.
        CKbcButton* hover = buttons[row * 4 + 1];
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(hover->mapToGlobal(QPoint(4, 4))));
        QApplication::sendEvent(hover, &enter);
        buttons[row * 4 + 2]->setDown(true);
        buttons[row * 4 + 3]->m_bDisabled = true;
    }
    return Save(bar, QStringLiteral("image_buttons_normal_hover_pressed_disabled"));
}

// Returned as a unique_ptr, so each slider is deleted when it leaves scope and the bar is free for
// the next state.
std::unique_ptr<CBitmapSlider> PositionSlider(QWidget* parent, int position) {
    auto slider = std::make_unique<CBitmapSlider>(parent);
    slider->SetChannelBitmaps();
    slider->SetThumbBitmaps();
    slider->m_nMax = 8192;
    slider->SetPos(position);
    return slider;
}

bool PositionSliders() {
    QWidget bar;
    DarkBar(bar);
    bar.resize(CControlImages::kChannelWidth + 20, 30);
    bool ok = true;
    const struct {
        int position;
        const char* name;
    } states[] = {{0, "slider_start"}, {3000, "slider_middle"}, {8192, "slider_end"}};
    // Each state's slider appears alone, because the previous one is deleted at the end of its
    // iteration.
    for (const auto& state : states) {
        auto slider = PositionSlider(&bar, state.position);
        slider->move(10, 7);
        slider->show();
        ok = Save(bar, QString::fromLatin1(state.name)) && ok;
    }
    {
        auto slider = PositionSlider(&bar, 3000);
        slider->move(10, 7);
        Activate(bar);
        slider->setFocus();
        ok = Save(bar, QStringLiteral("slider_focused")) && ok;
        // The press lands on the pixel ThumbPixel reports, then moves to x 180 and releases before
        // the disabled picture is taken.
        QTest::mousePress(slider.get(), Qt::LeftButton, Qt::NoModifier, QPoint(slider->ThumbPixel(), 8));
        QTest::mouseMove(slider.get(), QPoint(180, 8));
        ok = Save(bar, QStringLiteral("slider_dragging")) && ok;
        QTest::mouseRelease(slider.get(), Qt::LeftButton, Qt::NoModifier, QPoint(180, 8));
        slider->m_bEnable = false;
        slider->update();
        ok = Save(bar, QStringLiteral("slider_disabled")) && ok;
    }
    {
        // A 0-second file: empty range, the thumb rests at the start.
        auto slider = PositionSlider(&bar, 0);
        // The range is emptied after SetPos(0), so the position was set while the maximum was
        // still 8192.
        slider->m_nMax = 0;
        slider->move(10, 7);
        slider->show();
        ok = Save(bar, QStringLiteral("slider_empty_range")) && ok;
    }
    return ok;
}

bool DigitWheels() {
    QWidget bar;
    DarkBar(bar);
    const int w = CControlImages::kDigitWidth;
    // Ten wheels per row, each kDigitWidth plus 4 apart, in two rows. The first row passes 0 as
    // SetChannelImage's second argument and the second row passes 1.
    bar.resize(20 + 10 * (w + 4), 20 + 2 * (CControlImages::kDigitHeight + 8));
    QList<CBitmapSlider*> wheels;
    for (int row = 0; row < 2; ++row) {
        for (int digit = 0; digit < 10; ++digit) {
            auto* wheel = new CBitmapSlider(&bar);
            wheel->m_bDigitMode = true;
            wheel->m_nMax = 9;
            wheel->m_nImageBaseA = CControlImages::kDigitsHighlighted;
            wheel->m_nImageBaseB = CControlImages::kDigitsNormal;
            wheel->SetChannelImage(digit, row == 0 ? 0 : 1);
            wheel->SetPos(digit);
            wheel->move(10 + digit * (w + 4), 10 + row * (CControlImages::kDigitHeight + 8));
            wheels.append(wheel);
        }
    }
    bool ok = Save(bar, QStringLiteral("digit_wheels_normal_and_highlighted"));

    // A play-time entry: HH:MM:SS with the focused wheel highlighted.
    QWidget entry;
    DarkBar(entry);
    entry.resize(8 * (w + 4) + 20, CControlImages::kDigitHeight + 20);
    // Six wheels step by kDigitWidth + 2. After the second and fourth, a 12-pixel gap holds two
    // dots, giving HH:MM:SS. Only the fourth wheel, i == 3, gets 1 as the second argument.
    const int digits[6] = {0, 1, 2, 3, 4, 5};
    int x = 10;
    for (int i = 0; i < 6; ++i) {
        auto* wheel = new CBitmapSlider(&entry);
        wheel->m_bDigitMode = true;
        wheel->m_nMax = 9;
        wheel->m_nImageBaseA = CControlImages::kDigitsHighlighted;
        wheel->m_nImageBaseB = CControlImages::kDigitsNormal;
        wheel->SetChannelImage(digits[i], i == 3 ? 1 : 0);
        wheel->move(x, 10);
        x += w + 2;
        if (i == 1 || i == 3) {
            // The separator: two dots in the digits' colour.
            for (int dot = 0; dot < 2; ++dot) {
                auto* mark = new QWidget(&entry);
                mark->setAutoFillBackground(true);
                QPalette ink = mark->palette();
                ink.setColor(QPalette::Window, kBarText);
                mark->setPalette(ink);
                // Two 3 × 3 dots, 8 pixels apart at y 17 and 25, set 4 pixels into the gap.
                mark->setGeometry(x + 4, 10 + 7 + dot * 8, 3, 3);
            }
            x += 12;
        }
    }
    ok = Save(entry, QStringLiteral("digit_wheels_time_entry")) && ok;
    return ok;
}

void FillList(CComboListCtrl& list) {
    const QStringList headers = {QStringLiteral("No"), QStringLiteral("File List"), QStringLiteral("State")};
    list.setColumnCount(3);
    list.setHorizontalHeaderLabels(headers);
    list.setRowCount(4);
    const char* states[] = {"Done", "Recording", "Waiting", "Waiting"};
    for (int r = 0; r < 4; ++r) {
        list.setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
        // Each name ends in the row number padded to two digits, so 3 becomes 03.
        list.setItem(r, 1, new QTableWidgetItem(QStringLiteral("BB_20260101_%1.qpj").arg(r, 2, 10, QLatin1Char('0'))));
        list.setItem(r, 2, new QTableWidgetItem(QString::fromLatin1(states[r])));
    }
    list.setColumnWidth(0, 40);
    list.setColumnWidth(1, 200);
    list.setColumnWidth(2, 100);
    list.setShowGrid(true);
}

bool ComboList() {
    QWidget dialog;
    dialog.resize(380, 170);
    // Declared after the dialog and parented to it, so it is destroyed first.
    CComboListCtrl list(&dialog);
    list.setGeometry(5, 5, 370, 160);
    FillList(list);
    list.m_bEditEnabled = true;
    // Column 2 gets a drop-down whose entries come from the ListCellGetItems handler below, and
    // column 0 is set read-only.
    list.m_ComboColumns.append(2);
    list.SetReadOnlyColumn(0);
    list.m_strAllowedChars = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_.");
    QObject::connect(&list, &CComboListCtrl::ListCellGetItems, [](int, int, QStringList* items) {
        *items << QStringLiteral("Waiting") << QStringLiteral("Recording") << QStringLiteral("Done");
    });
    Activate(dialog);
    list.selectRow(1);
    bool ok = Save(dialog, QStringLiteral("combo_list_row_selected"));
    // A click on row 2, column 1 opens the text editor. Escape closes it before a click on row 3,
    // column 2 opens the drop-down, which is closed the same way when it exists.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                      list.visualRect(list.model()->index(2, 1)).center());
    ok = Save(dialog, QStringLiteral("combo_list_text_editor")) && ok;
    QTest::keyClick(list.InPlaceEdit(), Qt::Key_Escape);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                      list.visualRect(list.model()->index(3, 2)).center());
    ok = Save(dialog, QStringLiteral("combo_list_drop_down_editor")) && ok;
    if (CInPlaceCombo* combo = list.InPlaceCombo()) QTest::keyClick(combo, Qt::Key_Escape);
    return ok;
}

}  // namespace

// Exits 2 without a folder, 1 when the folder cannot be made or any picture fails, and 0
// otherwise.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    g_out = QDir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(g_out.path())) {
        std::fprintf(stderr, "cannot make %s\n", argv[1]);
        return 1;
    }
    // Each step is called before && reads ok, so a failed picture never skips the steps after it.
    bool ok = AgcSlider();
    ok = Splitter() && ok;
    ok = ColorButtons() && ok;
    ok = FolderTree() && ok;
    ok = ImageButtons() && ok;
    ok = PositionSliders() && ok;
    ok = DigitWheels() && ok;
    ok = ComboList() && ok;
    std::printf("%d pictures\n", g_saved);
    return ok ? 0 : 1;
}
