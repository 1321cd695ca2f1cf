// The discovery dialog against receiver stand-ins on loopback, and on records handed to
// it directly: its rows and their texts, the click, double-click and Enter rules, what
// Connect decides and when discovery ends.
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstring>

#include "ConnectionTestSupport.h"
#include "ShellTestSupport.h"
#include "connection/CDialogQuorelIP.h"
#include "connection/CQuorelIPList.h"
#include "QuorelMFC/DeviceStatus.h"
#include "receiversim/CReceiverSim.h"

using namespace qrex;
using namespace qrtest;

namespace {

// A discovery record as a receiver at `address` would send it.
qr::DeviceStatus_t Record(const char* address, const char* name, std::uint32_t model, bool locked,
                          std::array<std::uint8_t, 4> sw = {2, 2, 1, 0}) {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    qr::ParseIPv4(address, s.SourceIP);
    std::memcpy(s.DeviceName, name, std::min(std::strlen(name), qr::kDeviceNameSize));
    s.ProductCatalog = model;
    s.Lock = locked ? 1 : 0;
    for (int i = 0; i < 4; ++i) s.SwVer[i] = sw[3 - i];
    const std::uint8_t pump[4] = {2, 1, 1, 2}, dsp[4] = {2, 0, 1, 1};
    std::memcpy(s.PumpVer, pump, 4);
    std::memcpy(s.DspVer, dsp, 4);
    return s;
}

}  // namespace

class DiscoveryDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtTestEnvironment();
        link = std::make_unique<qr::CQuorelMFC>(TwiceAskedConfig());
    }
    void TearDown() override {
        dialog.reset();
        link.reset();
    }
    void Open() {
        dialog.reset();  // one dialog at a time: the discovery it runs is the link's one
        dialog = std::make_unique<CDialogQuorelIP>(*link, prompter);
        dialog->show();
        ProcessEvents();
    }
    QString Cell(int row, int column) const { return dialog->List()->topLevelItem(row)->text(column); }
    void Click(int row, int x) {
        QTest::mouseClick(dialog->List()->viewport(), Qt::LeftButton, {},
                          QPoint(x, dialog->List()->RowRect(row).center().y()));
        ProcessEvents();
    }
    // As a mouse sends it: a click, then the double click and its release.
    void DoubleClick(int row, int x) {
        const QPoint at(x, dialog->List()->RowRect(row).center().y());
        QTest::mouseClick(dialog->List()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(dialog->List()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(dialog->List()->viewport(), Qt::LeftButton, {}, at);
        ProcessEvents();
    }
    // Three rows handed over directly: unlocked second generation, locked second
    // generation, and a first-generation receiver whose software is too old.
    void OpenWithRecords() {
        Open();
        dialog->OnDiscoveryReply(Record("127.0.0.21", "FREE", 9, false));
        dialog->OnDiscoveryReply(Record("127.0.0.22", "LOCKED", 9, true));
        dialog->OnDiscoveryReply(Record("127.0.0.23", "OLD", 0, false, {2, 1, 2, 0}));
        ASSERT_EQ(dialog->m_nCount, 3);
    }

    std::unique_ptr<qr::CQuorelMFC> link;
    RecordingPrompter prompter;
    std::unique_ptr<CDialogQuorelIP> dialog;
};

TEST_F(DiscoveryDialogTest, OneRowPerReceiverWithItsVersionsThenDiscoveryEnds) {
    qrsim::SimOptions second = StandIn("127.0.0.2", "SIM-LOCK", 9);
    second.locked = true;
    second.hwRevision = 11;
    second.pumpVersion = {2, 2, 0, 3};
    second.dspVersion = {1, 2, 0, 4};
    qrsim::SimOptions first = StandIn("127.0.0.3", "SIM-ONE", 0);
    first.hwRevision = 42;  // outside the table
    first.swVersion = {2, 1, 10, 0};
    qrsim::CReceiverSim simA(second), simB(first);
    ASSERT_TRUE(simA.Start());
    ASSERT_TRUE(simB.Start());

    QElapsedTimer clock;
    clock.start();
    Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Quorel IP List"));
    EXPECT_FALSE(dialog->ConnectButton()->isEnabled());
    EXPECT_EQ(link->GetQrCCPtr()->LinkState.load(), qr::LINK_CONNECTING);
    EXPECT_TRUE(link->IsBroadCastRxThreadRunning());
    // Each stand-in is asked, and answers, twice.
    ASSERT_TRUE(WaitUntil([&] { return Count(simA, qr::CMD_DISCOVER) == 2 && Count(simB, qr::CMD_DISCOVER) == 2; }));
    ProcessEvents();
    ASSERT_TRUE(WaitUntil([&] { return dialog->m_nCount == 2; }));
    QTest::qWait(100);
    EXPECT_EQ(dialog->m_nCount, 2);
    ASSERT_EQ(dialog->List()->RowCount(), 2);

    const QStringList titles = {"Quorel IP", "Description", "State", "SW Ver", "HW Ver", "Pump Ver", "DSP Ver"};
    const int widths[] = {120, 100, 70, 106, 80, 80, 80};
    for (int c = 0; c < CDialogQuorelIP::ColCount; ++c) {
        EXPECT_EQ(dialog->List()->headerItem()->text(c), titles[c]);
        EXPECT_EQ(dialog->List()->columnWidth(c), widths[c]);
    }
    const QStringList rowA = {"127.0.0.2", "SIM-LOCK", "Lock", "2.2.1.0", "1.0.0.0(2.0)", "2.2.0.3", "1.2.0.4"};
    const QStringList rowB = {"127.0.0.3", "SIM-ONE", "Unlock", "2.1.10.0", "1.0.0.0(1.5)", "N/A", "N/A"};
    for (int c = 0; c < CDialogQuorelIP::ColCount; ++c) {
        EXPECT_EQ(Cell(0, c), rowA[c]) << c;
        EXPECT_EQ(Cell(1, c), rowB[c]) << c;
        EXPECT_FALSE(dialog->List()->IsChecked(0));
    }

    // Discovery ends after 3.5 seconds; a later answer adds nothing.
    ASSERT_TRUE(WaitUntil([&] { return !link->IsBroadCastRxThreadRunning(); }));
    EXPECT_GE(clock.elapsed(), CDialogQuorelIP::kDiscoveryMs - 100);
    EXPECT_FALSE(dialog->IsTimerRunning(CDialogQuorelIP::kTimerDiscoveryEnd));
}

TEST_F(DiscoveryDialogTest, ARecordNameOfTenBytesWithoutAnEndIsShownBounded) {
    Open();
    qr::DeviceStatus_t s = Record("127.0.0.30", "", 9, false);
    std::memset(s.DeviceName, 'N', qr::kDeviceNameSize);
    dialog->OnDiscoveryReply(s);
    EXPECT_EQ(Cell(0, CDialogQuorelIP::ColDescription), QStringLiteral("NNNNNNNNNN"));
    EXPECT_EQ(Cell(0, CDialogQuorelIP::ColHwVer), QStringLiteral("0.0.0.0(x.x)"));
}

TEST_F(DiscoveryDialogTest, ClicksOnTheCheckBoxOrRightOfItCheckAtMostOneRow) {
    OpenWithRecords();
    CQuorelIPList* list = dialog->List();
    const int boxX = list->CheckBoxRect(0).center().x();
    ASSERT_FALSE(list->CheckBoxRect(0).isEmpty());
    ASSERT_LE(list->CheckBoxRect(0).right(), CDialogQuorelIP::kCheckBoxWidth)
        << "the box lies left of the 25-pixel rule";
    ASSERT_TRUE(list->CheckBoxRect(1).contains(QPoint(boxX, list->RowRect(1).center().y())));

    // The check box ticks itself, and a tick elsewhere goes.
    Click(0, boxX);
    EXPECT_TRUE(list->IsChecked(0));
    EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    EXPECT_TRUE(dialog->ConnectButton()->isEnabled());
    Click(1, boxX);
    EXPECT_FALSE(list->IsChecked(0));
    EXPECT_TRUE(list->IsChecked(1));
    Click(1, boxX);
    EXPECT_FALSE(list->IsChecked(1));
    EXPECT_FALSE(dialog->ConnectButton()->isEnabled());

    // Right of the box the row's check toggles too.
    Click(0, 100);
    EXPECT_TRUE(list->IsChecked(0));
    EXPECT_TRUE(dialog->ConnectButton()->isEnabled());
    Click(1, 100);
    EXPECT_FALSE(list->IsChecked(0));
    EXPECT_TRUE(list->IsChecked(1));
    EXPECT_TRUE(list->topLevelItem(1)->isSelected());
    EXPECT_FALSE(list->topLevelItem(0)->isSelected());
    Click(1, 100);
    EXPECT_FALSE(list->IsChecked(1));
    EXPECT_FALSE(dialog->ConnectButton()->isEnabled());

    // Within the first 25 pixels but beside the box: the row is selected, not checked.
    const QRect box = list->CheckBoxRect(0);
    const int beside = box.left() > 1 ? box.left() - 2 : box.right() + 2;
    if (beside <= CDialogQuorelIP::kCheckBoxWidth) {
        Click(0, beside);
        EXPECT_FALSE(list->IsChecked(0));
        EXPECT_TRUE(list->topLevelItem(0)->isSelected());
    }

    // A double click on the box of the checked row: its first click unticks it, so no
    // row is checked when the double click comes.
    Click(2, boxX);
    ASSERT_TRUE(list->IsChecked(2));
    DoubleClick(2, boxX);
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("No Selection!")});
    EXPECT_TRUE(dialog->isVisible());
    list->grab().save(ScreenshotPath(QStringLiteral("quorelex-discovery-list.png")));
}

TEST_F(DiscoveryDialogTest, DoubleClickConnectsTheRow) {
    OpenWithRecords();
    DoubleClick(0, 100);
    EXPECT_TRUE(prompter.texts.isEmpty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_nSelected, 0);
    EXPECT_EQ(dialog->m_strSelectedIP, QStringLiteral("127.0.0.21"));
    EXPECT_FALSE(link->IsBroadCastRxThreadRunning());
}

TEST_F(DiscoveryDialogTest, EnterRunsTheFocusedButtonAndNeverCloses) {
    OpenWithRecords();
    Click(0, 100);
    dialog->List()->setFocus();
    QTest::keyClick(dialog.get(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->m_nCount, 3);
    dialog->UpdateButton()->setFocus();
    QTest::keyClick(dialog->UpdateButton(), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->m_nCount, 0);  // IP Update ran: the list starts again
    EXPECT_FALSE(dialog->ConnectButton()->isEnabled());
    dialog->OnDiscoveryReply(Record("127.0.0.21", "FREE", 9, false));
    Click(0, 100);
    dialog->ConnectButton()->setFocus();
    QTest::keyClick(dialog->ConnectButton(), Qt::Key_Enter);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_strSelectedIP, QStringLiteral("127.0.0.21"));
}

TEST_F(DiscoveryDialogTest, ConnectOutcomes) {
    // No row: closes without a choice.
    OpenWithRecords();
    dialog->OnConnectButton();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_nSelected, -1);
    EXPECT_TRUE(dialog->m_strSelectedIP.isEmpty());

    // A locked receiver: No stays open, Yes takes it.
    OpenWithRecords();
    Click(1, 100);
    prompter.answers = {IPrompter::IDNO, IPrompter::IDYES};
    dialog->OnConnectButton();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(prompter.texts.back(), QStringLiteral("Quorel is Lock! Connect?"));
    EXPECT_EQ(prompter.buttons.back(), IPrompter::Buttons::YesNo);
    EXPECT_TRUE(dialog->m_strSelectedIP.isEmpty());
    dialog->OnConnectButton();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->m_strSelectedIP, QStringLiteral("127.0.0.22"));

    // Software too old: the check's text, and the dialog stays open.
    prompter.texts.clear();
    OpenWithRecords();
    Click(2, 100);
    dialog->OnConnectButton();
    EXPECT_EQ(prompter.texts, QStringList{QStringLiteral("Quorel is not compatible(Upgrade ZidiriDav SW !!) ")});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->m_strSelectedIP.isEmpty());
}

TEST_F(DiscoveryDialogTest, EscapeEndsDiscoveryAtOnce) {
    QElapsedTimer clock;
    clock.start();
    dialog = std::make_unique<CDialogQuorelIP>(*link, prompter);
    bool runningWhileOpen = false;
    QTimer::singleShot(200, dialog.get(), [&] {
        runningWhileOpen = link->IsBroadCastRxThreadRunning();
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
    });
    EXPECT_EQ(dialog->exec(), QDialog::Rejected);
    EXPECT_TRUE(runningWhileOpen);
    EXPECT_FALSE(link->IsBroadCastRxThreadRunning());
    EXPECT_LT(clock.elapsed(), CDialogQuorelIP::kDiscoveryMs);
    // A dialog that goes without closing leaves no discovery behind either.
    dialog.reset();
    dialog = std::make_unique<CDialogQuorelIP>(*link, prompter);
    EXPECT_TRUE(link->IsBroadCastRxThreadRunning());
    dialog.reset();
    EXPECT_FALSE(link->IsBroadCastRxThreadRunning());
}
