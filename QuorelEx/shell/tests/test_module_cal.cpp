// The module calibration tool against the receiver stand-in: values set and read
// back, the console texts on the wire, what showing and hiding send, and its lists.
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "CLiveViewFrame.h"
#include "CMainFrame.h"
#include "ModesTestSupport.h"
#include "RealWheel.h"
#include "QuorelMFC/QrText.h"
#include "dialogs/CDialogModuleCal.h"
#include "settings/CSpinButtons.h"
#include "views/CSpectrumView.h"

using namespace qrex;
using namespace qrtest;

namespace {

class ModuleCalTest : public ModesFixture {
protected:
    // Types into a row's edit and leaves it, as a tab to the next control would.
    static void TypeAndLeave(CDialogModuleCal* cal, int row, const QString& text) {
        // Setting the text alone is not enough here: the focus-out with the tab reason stands in
        // for the user leaving the edit. It is sent straight to the edit with sendEvent, so it
        // needs neither real focus nor a shown window, and the tests read Value right after it.
        cal->Edit(row)->setText(text);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(cal->Edit(row), &out);
    }
    // The console texts the stand-in got since the mark, as text.
    QStringList ConsoleTexts() {
        // Waits for queued sends first, so the journal holds everything sent since the last
        // MarkJournal. Only console commands are kept, each UTF-16LE payload turned back into text
        // so whole lists can be compared.
        SettleSends();
        QStringList texts;
        for (const auto& e : Sent()) {
            if (e.cmd == qr::CMD_CONSOLE) texts << QString::fromStdString(qr::QrUtf16LeToUtf8(e.payload));
        }
        return texts;
    }
};

// The pair of console lines that each creation, show and hide of the tool sends, in this order.
// The tests compare whole lists, so both order and count matter.
const QStringList kDebugTexts = {"debugquorel 1", "nios debugnios 1"};

TEST_F(ModuleCalTest, ValueSetThenGetComesBackFromTheStandIn) {
    StartWithBars(kSecondGeneration);
    CDialogModuleCal* cal = frame->OpenModuleCalibration();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(cal->windowTitle(), "Module Cal");
    // Opening a second time returns the same dialog rather than building another.
    EXPECT_EQ(frame->OpenModuleCalibration(), cal) << "one tool for the run";

    // Values are kept in tenths, so "12.3" becomes 123 once the edit is left.
    TypeAndLeave(cal, 1, "12.3");
    EXPECT_EQ(cal->Value(1), 123);
    // Settling before marking keeps the earlier sends, including the opening's console lines, out
    // of what First reads.
    SettleSends();
    MarkJournal();
    QTest::mouseClick(cal->SetButton(1), Qt::LeftButton);
    SettleSends();
    const auto set = First(qr::CMD_MODULE_CAL);
    // Set goes out as module-cal sub-id 169 with the row's value as a 32-bit payload. The Get
    // below uses sub-id 172 and carries no payload.
    EXPECT_EQ(set.subId, 169u);
    EXPECT_EQ(PayloadU32(set), 123u);

    SettleSends();
    MarkJournal();
    QTest::mouseClick(cal->GetButton(1), Qt::LeftButton);
    EXPECT_TRUE(cal->Edit(1)->text().isEmpty());
    EXPECT_EQ(cal->Value(1), 0);
    SettleSends();
    const auto get = First(qr::CMD_MODULE_CAL);
    EXPECT_EQ(get.subId, 172u);
    EXPECT_TRUE(get.payload.empty());
    EXPECT_TRUE(WaitFor([&] { return cal->Edit(1)->text() == "12.3"; }));
    EXPECT_EQ(cal->Value(1), 123);
    // A reply for a row that does not exist changes nothing.
    EXPECT_EQ(cal->OnModuleCalData(3, 77), 0);
    EXPECT_EQ(cal->Value(1), 123);
}

TEST_F(ModuleCalTest, TypedValuesSaturateAndStepsMoveByATenth) {
    StartWithBars(kSecondGeneration);
    CDialogModuleCal* cal = frame->OpenModuleCalibration();
    struct Case {
        const char* text;
        std::int32_t value;
    };
    // Parsing yields tenths truncated toward zero: 4.56 gives 45 and -2.05 gives -20. Values past
    // the 32-bit range saturate at INT32_MAX or INT32_MIN. Text that is no number, a comma decimal
    // or an empty edit leaves 0.
    const Case cases[] = {{"4.56", 45}, {"-2.05", -20}, {"1e300", INT32_MAX}, {"-1e300", INT32_MIN},
                          {"abc", 0},   {"4,5", 0},     {"", 0}};
    for (const Case& c : cases) {
        TypeAndLeave(cal, 0, QString::fromLatin1(c.text));
        EXPECT_EQ(cal->Value(0), c.value) << c.text;
    }
    // Each spin step moves by one tenth: 10 stepped up once is 11, then stepped down twice is 9,
    // shown as "0.9".
    cal->OnModuleCalData(2, 10);
    emit cal->Spin(2)->stepped(1);
    EXPECT_EQ(cal->Value(2), 11);
    emit cal->Spin(2)->stepped(-1);
    emit cal->Spin(2)->stepped(-1);
    EXPECT_EQ(cal->Edit(2)->text(), "0.9");
    // INT32_MAX is passed through the unsigned LPARAM as a reply would carry it. A further step
    // saturates instead of wrapping to INT32_MIN.
    cal->OnModuleCalData(0, static_cast<qrplat::LPARAM>(static_cast<std::uint32_t>(INT32_MAX)));
    cal->StepValue(0, 1);
    EXPECT_EQ(cal->Value(0), INT32_MAX) << "no wrap past the top";
}

TEST_F(ModuleCalTest, ATextThatIsNoNumberSetsNothingAndSaysSo) {
    StartWithBars(kSecondGeneration);
    CDialogModuleCal* cal = frame->OpenModuleCalibration();
    cal->OnModuleCalData(0, 57);
    // Each bad text is tried on a row already holding 57. Set must send no module-cal command and
    // must raise exactly one prompt.
    for (const char* typed : {"abc", "4,5", ""}) {
        SCOPED_TRACE(typed);
        TypeAndLeave(cal, 0, QString::fromLatin1(typed));
        SettleSends();
        MarkJournal();
        // Cleared for each case, so the size check of one means a single prompt per click.
        prompter.texts.clear();
        QTest::mouseClick(cal->SetButton(0), Qt::LeftButton);
        SettleSends();
        for (const auto& e : Sent()) EXPECT_NE(e.cmd, qr::CMD_MODULE_CAL) << "sub-id " << e.subId;
        ASSERT_EQ(prompter.texts.size(), 1);
        EXPECT_TRUE(prompter.texts[0].contains("Not a number")) << prompter.texts[0].toStdString();
    }
    // A number is set as before.
    TypeAndLeave(cal, 0, "-1.5");
    SettleSends();
    MarkJournal();
    QTest::mouseClick(cal->SetButton(0), Qt::LeftButton);
    SettleSends();
    // -1.5 is -15 tenths, and the payload carries it as the 32-bit two's-complement word.
    EXPECT_EQ(PayloadU32(First(qr::CMD_MODULE_CAL)), static_cast<std::uint32_t>(-15));
}

TEST_F(ModuleCalTest, TheWheelStepsTheFocusedValueWhereverThePointerIs) {
    StartWithBars(kSecondGeneration);
    CDialogModuleCal* cal = frame->OpenModuleCalibration();
    ProcessEvents();
    // The wheel is delivered to the real widget under the pointer, so the tool must be the active
    // window before an edit takes the focus.
    cal->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(cal));
    // Row 1 holds 20 and its edit has the focus. The four wheel events go over a list, another
    // row's Get button, row 0's edit and the dialog itself. They sum to +1 +1 -1 +1 = +2, and all
    // of them land on the focused row: 22, shown as "2.2".
    cal->OnModuleCalData(1, 20);
    cal->Edit(1)->setFocus();
    ASSERT_TRUE(cal->Edit(1)->hasFocus());
    QComboBox* list = cal->List(CDialogModuleCal::IDC_HF_FREQ);
    RealWheel(list, 1);
    RealWheel(cal->GetButton(2), 1);
    RealWheel(cal->Edit(0), -1);
    RealWheel(cal, 1);
    EXPECT_EQ(cal->Value(1), 22);
    EXPECT_EQ(cal->Edit(1)->text(), "2.2");
    EXPECT_EQ(list->currentIndex(), 0) << "the list under the pointer stays";
    EXPECT_EQ(cal->Value(0), 0);
    // Without the focus in a value the list under the pointer takes the wheel.
    list->setFocus();
    RealWheel(list, -1);
    EXPECT_EQ(cal->Value(1), 22);
}

// A value typed and not yet left is the one the wheel and the spin step from.
TEST_F(ModuleCalTest, TheWheelAndTheSpinStepFromTheTypedValue) {
    StartWithBars(kSecondGeneration);
    CDialogModuleCal* cal = frame->OpenModuleCalibration();
    ProcessEvents();
    cal->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(cal));
    cal->OnModuleCalData(0, 57);
    QLineEdit* edit = cal->Edit(0);
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(edit->hasFocus());
    // Ctrl+A selects the committed "5.7" so the typing replaces it. "4.5" is typed but the edit is
    // not left.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "4.5");
    // The three wheel steps start from the typed 4.5, not from 5.7, giving 4.8, and Set then sends
    // 48. RealWheel returns the widget that got the event, which must be the edit.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(RealWheel(edit, 1), edit);
    EXPECT_EQ(edit->text(), "4.8");
    SettleSends();
    MarkJournal();
    QTest::mouseClick(cal->SetButton(0), Qt::LeftButton);
    SettleSends();
    EXPECT_EQ(PayloadU32(First(qr::CMD_MODULE_CAL)), 48u);

    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, "-1");
    // The spin's down button also steps from the typed "-1": -1.0 - 0.1 = -1.1, which is the value
    // -11.
    QTest::mouseClick(cal->Spin(0)->DownButton(), Qt::LeftButton);
    EXPECT_EQ(edit->text(), "-1.1");
    EXPECT_EQ(cal->Value(0), -11);
}

TEST_F(ModuleCalTest, AttenuatorTextsReachTheConsole) {
    StartWithBars(kSecondGeneration);
    CDialogModuleCal* cal = frame->OpenModuleCalibration();
    SettleSends();
    MarkJournal();
    QComboBox* lfFreq = cal->List(CDialogModuleCal::IDC_LF_FREQ);
    // The LF set sends two console lines. Register 5 takes the frequency in Hz as eight hex
    // digits: 47,900,000 Hz is 02DAE560. Register 6 takes the level in tenths of a dBm: 10.0 dBm
    // is 100, or 00000064.
    lfFreq->setCurrentIndex(lfFreq->count() - 1);  // 47.9 MHz
    cal->List(CDialogModuleCal::IDC_LF_LEVEL)->setCurrentIndex(0);  // 10.0 dBm
    QTest::mouseClick(cal->LFSetButton(), Qt::LeftButton);
    EXPECT_EQ(ConsoleTexts(), QStringList({"nios att rw 5 02DAE560", "nios att rw 6 00000064"}));

    SettleSends();
    MarkJournal();
    cal->List(CDialogModuleCal::IDC_HF_FREQ)->setCurrentIndex(0);  // 48.0 MHz
    QComboBox* hfLevel = cal->List(CDialogModuleCal::IDC_HF_LEVEL);
    // The HF level chosen is -1.0 dBm. Its -10 tenths go out as the 32-bit two's complement
    // FFFFFFF6, and 48,000,000 Hz goes out as 02DC6C00.
    const int minus2 = hfLevel->findText("-1.0 dBm");
    ASSERT_GE(minus2, 0);
    hfLevel->setCurrentIndex(minus2);
    QTest::mouseClick(cal->HFSetButton(), Qt::LeftButton);
    EXPECT_EQ(ConsoleTexts(), QStringList({"nios att rw 5 02DC6C00", "nios att rw 6 FFFFFFF6"}));
    // -2.0 dBm in tenths, as the level goes on the wire.
    EXPECT_EQ(CDialogModuleCal::Hex8(-20), "FFFFFFEC");
    // Two bytes a character, little-endian, no terminator.
    const auto bytes = CDialogModuleCal::ConsolePayload("ab");
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{'a', 0, 'b', 0}));
}

TEST_F(ModuleCalTest, ShowingAndHidingEachSendTheDebugCommands) {
    StartWithBars(kSecondGeneration);
    CDialogModuleCal* cal = frame->OpenModuleCalibration();
    // Opening sends the debug pair twice: once when the tool is made and once when it is shown.
    EXPECT_EQ(ConsoleTexts(), kDebugTexts + kDebugTexts) << "made, then shown";
    cal->OnModuleCalData(0, 55);
    SettleSends();
    MarkJournal();
    // Hiding sends the pair once more and also clears row 0, both its value and its edit.
    cal->hide();
    EXPECT_EQ(ConsoleTexts(), kDebugTexts);
    EXPECT_EQ(cal->Value(0), 0);
    EXPECT_TRUE(cal->Edit(0)->text().isEmpty());
    SettleSends();
    MarkJournal();
    // Reopening reuses the same dialog and sends the pair once.
    frame->OpenModuleCalibration();
    EXPECT_EQ(ConsoleTexts(), kDebugTexts);
    // Enter and Escape leave the tool open.
    QTest::keyClick(cal, Qt::Key_Escape);
    QTest::keyClick(cal, Qt::Key_Return);
    EXPECT_TRUE(cal->isVisible());
}

TEST_F(ModuleCalTest, ListsHoldTheirEntries) {
    StartWithBars(kSecondGeneration);
    CDialogModuleCal* cal = frame->OpenModuleCalibration();
    struct Case {
        int id;
        int count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {CDialogModuleCal::IDC_LF_FREQ, 9, "0.100 MHz", "47.900 MHz"},
        {CDialogModuleCal::IDC_LF_LEVEL, 31, "10.0 dBm", "-110.0 dBm"},
        {CDialogModuleCal::IDC_HF_FREQ, 267, "48.000 MHz", "2700.000 MHz"},
        {CDialogModuleCal::IDC_HF_LEVEL, 30, "3.0 dBm", "-110.0 dBm"},
        {CDialogModuleCal::IDC_UPC_FREQ, 275, "1.000 MHz", "2700.000 MHz"},
        {CDialogModuleCal::IDC_HF_HP_FREQ, 267, "48.000 MHz", "2700.000 MHz"},
        {CDialogModuleCal::IDC_LF_FREQ2, 9, "0.100 MHz", "47.900 MHz"},
        {CDialogModuleCal::IDC_LF_AM_FREQ, 6, "0.100 MHz", "2.000 MHz"},
        {CDialogModuleCal::IDC_DOC_LEVEL, 14, "10.0 dBm", "-55.0 dBm"},
        {CDialogModuleCal::IDC_DOC_LEVEL2, 6, "-30.0 dBm", "-55.0 dBm"},
        {CDialogModuleCal::IDC_ATT_LEVEL, 12, "10.0 dBm", "-45.0 dBm"},
    };
    // Every list starts on its first entry. Counts and end texts are pinned, so a changed range or
    // step shows up here.
    for (const Case& c : cases) {
        QComboBox* list = cal->List(c.id);
        ASSERT_NE(list, nullptr) << c.id;
        EXPECT_EQ(list->count(), c.count) << c.id;
        EXPECT_EQ(list->itemText(0), c.first) << c.id;
        EXPECT_EQ(list->itemText(list->count() - 1), c.last) << c.id;
        EXPECT_EQ(list->currentIndex(), 0) << c.id;
    }
    QComboBox* upc = cal->List(CDialogModuleCal::IDC_UPC_FREQ);
    // 999 MHz and 1000 MHz are adjacent entries, as are 1999 MHz and 2000 MHz, so no entry lies
    // between them.
    EXPECT_EQ(upc->findText("999.000 MHz") + 1, upc->findText("1000.000 MHz"));
    EXPECT_EQ(upc->findText("1999.000 MHz") + 1, upc->findText("2000.000 MHz"));
}

TEST_F(ModuleCalTest, TheSpectrumViewOpensTheTool) {
    StartWithBars(kSecondGeneration);
    // The spectrum frame must exist before its view can open the tool. The result must be a single
    // visible module-cal dialog among the main frame's children.
    app->OnViewSpectrum();
    ProcessEvents();
    ASSERT_TRUE(app->m_pSpectrumFrame);
    auto* view = qobject_cast<CSpectrumView*>(app->m_pSpectrumFrame->View());
    ASSERT_NE(view, nullptr);
    view->OpenModuleCalibration();
    const auto dialogs = frame->findChildren<CDialogModuleCal*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0]->isVisible());
}

}  // namespace
