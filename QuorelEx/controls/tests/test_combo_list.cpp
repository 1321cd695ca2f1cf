/*
 * Drives CComboListCtrl through real clicks and keys on a 3 x 3 table whose cells read
 * r<row>c<column>. Clicks select rows and report them through ListRowClicked. With m_bEditEnabled,
 * a click on an editable cell opens an in-place CInPlaceEdit, or a CInPlaceCombo for columns in
 * m_ComboColumns, whose choices come from ListCellGetItems. Ending that editor writes the cell and
 * sends ListCellEdited. Tests also cover read-only columns, allowed characters, focus loss, two
 * lists in one window, and CFileUtilListCtrl dropping double clicks.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "CComboListCtrl.h"
#include "CFileUtilListCtrl.h"
#include "CInPlaceCombo.h"
#include "CInPlaceEdit.h"
#include "ControlsTestSupport.h"

using qrex::CComboListCtrl;

namespace {

constexpr int kRows = 3;
constexpr int kColumns = 3;
constexpr int kListId = 1326;

// Each cell's text names its place, so tests can check which text an editor starts from; the
// columns are 80 pixels wide, unlike the 9-pixel column of a later test.
void Fill(CComboListCtrl& list) {
    list.setColumnCount(kColumns);
    list.setRowCount(kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            list.setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
    for (int c = 0; c < kColumns; ++c) list.setColumnWidth(c, 80);
}

// Centre of the cell in viewport coordinates, where the view takes its mouse events.
QPoint CellCentre(CComboListCtrl& list, int row, int column) {
    return list.visualRect(list.model()->index(row, column)).center();
}

class ComboListTest : public ::testing::Test {
protected:
    void SetUp() override {
        qrtest::EnsureControlsApp();
        window = std::make_unique<QWidget>();
        window->resize(300, 200);
        list = MakeList<CComboListCtrl>(window.get(), QRect(5, 5, 290, 190));
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Shared by CComboListCtrl and CFileUtilListCtrl so both get the same id, geometry and cells;
    // the parent owns the list.
    template <class List>
    static List* MakeList(QWidget* parent, QRect where) {
        auto* made = new List(parent);
        made->setGeometry(where);
        made->SetDlgCtrlID(kListId);
        Fill(*made);
        return made;
    }

    void Click(int row, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, CellCentre(*list, row, column));
        // Runs pending events so that an editor opened or closed by the click has settled before
        // the checks.
        qrtest::ProcessEvents();
    }

    std::unique_ptr<QWidget> window;
    CComboListCtrl* list = nullptr;
};

TEST_F(ComboListTest, ClickBelowTheRowsChangesNothing) {
    list->selectRow(1);
    QSignalSpy clicked(list, &CComboListCtrl::ListRowClicked);
    // 20 pixels below the last row's bottom, in the empty part of the viewport.
    const QPoint below(20, list->visualRect(list->model()->index(kRows - 1, 0)).bottom() + 20);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(clicked.count(), 0);
}

TEST_F(ComboListTest, ReadOnlyAndModifiedClicksOnlySelect) {
    list->m_bEditEnabled = true;
    for (int c = 0; c < kColumns; ++c) list->SetReadOnlyColumn(c);
    // Marking column 0 a second time must not add it again, so the set stays at three columns.
    list->SetReadOnlyColumn(0);
    EXPECT_EQ(list->m_ReadOnlyColumns.size(), kColumns);
    QSignalSpy clicked(list, &CComboListCtrl::ListRowClicked);

    // A click on a read-only cell selects row 2 and reports it, but opens no editor.
    Click(2, 1);
    EXPECT_EQ(list->currentRow(), 2);
    EXPECT_EQ(list->InPlaceEdit(), nullptr);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 2);

    // Ctrl and Shift select as usual and report nothing.
    Click(0, 1, Qt::ControlModifier);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 2);
    Click(1, 1, Qt::ShiftModifier);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ComboListTest, TextEditorCommitsOnEnterAndRestoresOnEsc) {
    list->m_bEditEnabled = true;
    QSignalSpy edited(list, &CComboListCtrl::ListCellEdited);
    struct Case {
        Qt::Key end;
        QString expected;
    };
    // Escape and Return both end the edit and both send ListCellEdited: Escape with the old text,
    // Return with the typed one.
    for (const Case& c : {Case{Qt::Key_Escape, "r1c2"}, Case{Qt::Key_Return, "xyz"}}) {
        edited.clear();
        Click(1, 2);
        qrex::CInPlaceEdit* edit = list->InPlaceEdit();
        ASSERT_NE(edit, nullptr);
        // The editor opens with the cell's whole text selected, so typing xyz replaces it.
        EXPECT_EQ(edit->text(), "r1c2");
        EXPECT_EQ(edit->selectedText(), "r1c2");
        QTest::keyClicks(edit, "xyz");
        QTest::keyClick(edit, c.end);
        qrtest::ProcessEvents();
        EXPECT_EQ(list->item(1, 2)->text(), c.expected);
        ASSERT_EQ(edited.count(), 1);
        // ListCellEdited carries the list id, row, column and final text.
        EXPECT_EQ(edited.at(0).at(0).toInt(), kListId);
        EXPECT_EQ(edited.at(0).at(1).toInt(), 1);
        EXPECT_EQ(edited.at(0).at(2).toInt(), 2);
        EXPECT_EQ(edited.at(0).at(3).toString(), c.expected);
        EXPECT_EQ(list->InPlaceEdit(), nullptr);
        // The list takes the focus back once the editor is gone.
        EXPECT_TRUE(list->hasFocus());
    }
}

TEST_F(ComboListTest, LosingTheFocusEndsTheEdit) {
    list->m_bEditEnabled = true;
    auto* other = new QLineEdit(window.get());
    // A 1 x 1 widget whose only job is to take the focus away.
    other->setGeometry(0, 0, 1, 1);
    other->show();
    QSignalSpy edited(list, &CComboListCtrl::ListCellEdited);
    Click(0, 0);
    ASSERT_NE(list->InPlaceEdit(), nullptr);
    QTest::keyClicks(list->InPlaceEdit(), "7");
    // Moving focus commits what was typed, 7 having replaced the selected r0c0.
    other->setFocus();
    qrtest::ProcessEvents();
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(list->item(0, 0)->text(), "7");
    EXPECT_EQ(list->InPlaceEdit(), nullptr);
}

TEST_F(ComboListTest, AllowedCharactersHoldForTypingAndPasting) {
    list->m_bEditEnabled = true;
    list->m_strAllowedChars = "0123456789";
    list->item(0, 1)->setText("5");
    struct Case {
        const char* typed;   // typed, or pasted when paste is set
        bool paste;
        const char* result;  // the text after it, from "5" with the caret at the end
        int beeps;
    };
    // Typed text is filtered character by character: each refused character emits Refused and is
    // dropped, so 4a2 becomes 542 with one Refused. Pasted text holding any disallowed character
    // is dropped whole, with no Refused, while 123 pastes to 5123.
    const Case cases[] = {
        {"a", false, "5", 1}, {"4a2", false, "542", 1}, {"12a", true, "5", 0}, {"123", true, "5123", 0},
    };
    for (const Case& c : cases) {
        Click(0, 1);
        qrex::CInPlaceEdit* edit = list->InPlaceEdit();
        ASSERT_NE(edit, nullptr) << c.typed;
        QSignalSpy refused(edit, &qrex::CInPlaceEdit::Refused);
        // Moves the caret to the end and clears the selection, so input goes after 5 instead of
        // replacing it.
        edit->end(false);
        if (c.paste) {
            QApplication::clipboard()->setText(QString::fromLatin1(c.typed));
            QTest::keySequence(edit, QKeySequence::Paste);
        } else {
            QTest::keyClicks(edit, c.typed);
        }
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.result)) << c.typed;
        EXPECT_EQ(refused.count(), c.beeps) << c.typed;
        // Escape restores 5 before the next case.
        QTest::keyClick(edit, Qt::Key_Escape);
        qrtest::ProcessEvents();
        EXPECT_EQ(list->item(0, 1)->text(), "5");
    }
    // Keys that type nothing still edit.
    Click(0, 1);
    qrex::CInPlaceEdit* edit = list->InPlaceEdit();
    ASSERT_NE(edit, nullptr);
    QSignalSpy refused(edit, &qrex::CInPlaceEdit::Refused);
    // Trace from a fully selected 5. Home puts the caret at 0 and Delete empties the text. Typing
    // gives 90, Left puts the caret between 9 and 0, and Backspace removes the 9, leaving 0.
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, "90");
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "0");
    EXPECT_EQ(refused.count(), 0);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(list->item(0, 1)->text(), "0");
}

TEST_F(ComboListTest, DropDownAsksForItsChoicesAndPicksThePrefix) {
    list->m_bEditEnabled = true;
    list->m_ComboColumns.append(1);
    list->item(2, 1)->setText("Me");
    QList<QPair<int, int>> asked;
    // The signal passes column before row, and the handler appends to the list it is given.
    QObject::connect(list, &CComboListCtrl::ListCellGetItems, [&](int column, int row, QStringList* items) {
        asked.append({column, row});
        *items << "Low" << "Medium" << "High";
    });
    QSignalSpy edited(list, &CComboListCtrl::ListCellEdited);
    Click(2, 1);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], qMakePair(1, 2));
    // m_CellPos holds the column, then the row, of the cell being edited.
    EXPECT_EQ(list->m_CellPos[0], 1);
    EXPECT_EQ(list->m_CellPos[1], 2);
    qrex::CInPlaceCombo* combo = list->InPlaceCombo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 3);
    // The cell's text Me is a prefix of Medium, so that choice is preselected.
    EXPECT_EQ(combo->currentText(), "Medium");

    // Esc keeps the cell's own text; Enter takes the choice.
    QTest::keyClick(combo, Qt::Key_Escape);
    qrtest::ProcessEvents();
    EXPECT_EQ(list->item(2, 1)->text(), "Me");
    Click(2, 1);
    combo = list->InPlaceCombo();
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(2);
    QTest::keyClick(combo, Qt::Key_Return);
    qrtest::ProcessEvents();
    EXPECT_EQ(list->item(2, 1)->text(), "High");
    // Escape also sent ListCellEdited, with Me, so the Return edit is the second signal.
    ASSERT_EQ(edited.count(), 2);
    EXPECT_EQ(edited.at(1).at(3).toString(), "High");
}

TEST_F(ComboListTest, NarrowDropDownColumnOpensNothingButReportsTheRow) {
    list->m_bEditEnabled = true;
    list->m_ComboColumns.append(2);
    // At 9 pixels no drop-down opens, yet the row is still reported.
    list->setColumnWidth(2, 9);
    QSignalSpy clicked(list, &CComboListCtrl::ListRowClicked);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(1, 2)).center());
    EXPECT_EQ(list->InPlaceCombo(), nullptr);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(ComboListTest, AListClosingLeavesAnotherListsEditAlone) {
    list->m_bEditEnabled = true;
    // A second editable list laid over the first; deleting it must leave the first list's open
    // edit in place.
    auto* second = MakeList<CComboListCtrl>(window.get(), QRect(0, 0, 100, 100));
    second->m_bEditEnabled = true;
    QSignalSpy edited(list, &CComboListCtrl::ListCellEdited);
    Click(1, 0);
    ASSERT_NE(list->InPlaceEdit(), nullptr);
    delete second;
    qrtest::ProcessEvents();
    ASSERT_NE(list->InPlaceEdit(), nullptr);
    QTest::keyClicks(list->InPlaceEdit(), "ok");
    QTest::keyClick(list->InPlaceEdit(), Qt::Key_Return);
    EXPECT_EQ(list->item(1, 0)->text(), "ok");
    EXPECT_EQ(edited.count(), 1);

    // A list that goes while its own edit is open takes its editor with it, silently.
    Click(0, 0);
    ASSERT_NE(list->InPlaceEdit(), nullptr);
    // Deleting the list with its edit open sends no ListCellEdited; the pointer is cleared because
    // the object is gone.
    delete list;
    list = nullptr;
    qrtest::ProcessEvents();
    EXPECT_EQ(edited.count(), 1);
}

TEST_F(ComboListTest, FileUtilityListIgnoresDoubleClicks) {
    auto* files = MakeList<qrex::CFileUtilListCtrl>(window.get(), QRect(0, 0, 280, 150));
    files->show();
    QSignalSpy doubled(files, &QAbstractItemView::doubleClicked);
    QSignalSpy clicked(files, &CComboListCtrl::ListRowClicked);
    // Qt delivers a double click as press, release, then the double click itself.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(*files, 1, 1));
    QTest::mouseDClick(files->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(*files, 1, 1));
    EXPECT_EQ(doubled.count(), 0);
    // Only the single click before the double click is reported as a row click.
    EXPECT_EQ(clicked.count(), 1);

    // The plain list passes double clicks on.
    QSignalSpy plainDoubled(list, &QAbstractItemView::doubleClicked);
    // The file list covers the plain list's cells, so it is hidden first.
    files->hide();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(*list, 1, 1));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(*list, 1, 1));
    EXPECT_EQ(plainDoubled.count(), 1);
}

}  // namespace
