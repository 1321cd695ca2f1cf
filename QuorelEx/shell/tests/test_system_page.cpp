// The System page against receiver stand-ins: the storage and drive exchange with the
// drives the stand-in lists, the reference sent at once, the trigger-out commands of
// each model and the rescan.
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "CQrStatusBar.h"
#include "ISettingPages.h"
#include "SettingsTestSupport.h"
#include "ShellIds.h"
#include "QuorelMFC/QrMessages.h"
#include "platform/MessageRouter.h"
#include "settings/CDialogSetting_System.h"

using namespace qrex;
using namespace qrtest;
using namespace std::chrono_literals;
using System = CDialogSetting_System;

namespace {

qr::DeviceStatus_t SystemStatus() {
    qr::DeviceStatus_t s = qr::DeviceStatusDefaults();
    s.RecordStorage = 0;
    s.RecordDrive = 3;
    s.SystemRef10MHz = 0;
    s.SystemTrigger = 0;
    s.SystemTrigLevel = 0;
    return s;
}

class SystemPageTest : public SettingsFixture {
protected:
    void Start(std::uint32_t catalog, std::vector<std::uint32_t> drives = {2, 3}) {
        adjustSim = [drives](qrsim::SimOptions& o) { o.drives = drives; };
        qr::DeviceStatus_t s = SystemStatus();
        StartConnected(catalog, &s);
        page = Tab()->m_pPageSystem;
        ASSERT_TRUE(frame->OnCommand(ID_SETTING_SYSTEM));
        ProcessEvents();
    }
    // setCurrentIndex alone does not emit activated, which Qt emits only for user choices, so it
    // is emitted here to run the page's own handler as a click would.
    static void Choose(QComboBox* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    // Runs the event loop until `done` holds or a while has passed.
    template <typename Done>
    bool PumpUntil(Done done, std::chrono::milliseconds limit = std::chrono::milliseconds(kStandInSettleMs)) {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < limit.count()) Pump(5ms);
        return done();
    }
    // The item texts in list order, including the leading "Select" entry.
    QStringList DriveTexts() const {
        QStringList texts;
        for (int i = 0; i < page->DriveList()->count(); ++i) texts << page->DriveList()->itemText(i);
        return texts;
    }
    // Counts sent CMD_STORAGE commands whose 32-bit payload equals `value`. In these tests 1 is
    // the External request and 0 the Internal one.
    int StorageRequests(std::uint32_t value) const {
        int n = 0;
        for (const auto& e : Sent()) n += e.cmd == qr::CMD_STORAGE && PayloadU32(e) == value ? 1 : 0;
        return n;
    }
    // The status bar pane text. Pane 5 shows the drive, 3 the reference and 2 the trigger in these
    // tests.
    QString Pane(int i) const { return frame->StatusBar()->PaneText(i); }

    // Set by Start; null until then.
    System* page = nullptr;
};

TEST_F(SystemPageTest, ExternalListsTheStandInsDrivesAndTheChosenOneIsSent) {
    Start(kSecondGeneration, {2, 3, 4, 5});
    EXPECT_FALSE(page->DriveList()->isEnabled());
    page->ExternalRadio()->click();
    EXPECT_TRUE(page->DriveList()->isEnabled());
    EXPECT_EQ(DriveTexts(), QStringList{"Select"});
    // The reset comes before the entries it heads, and the list's end keeps them.
    ASSERT_TRUE(PumpUntil([&] { return page->DriveEntryCount() == 2; }));
    // The extra 100 ms gives a late entry or a second reset time to show up in the texts below.
    Pump(100ms);
    EXPECT_EQ(DriveTexts(), (QStringList{"Select", "E:\\", "F:\\"}));
    EXPECT_TRUE(page->ExternalRadio()->isChecked());
    EXPECT_EQ(sim->Status().RecordStorage, 1u);
    EXPECT_EQ(StorageRequests(1), 1);

    Choose(page->DriveList(), 2);
    dialog->OnApply();
    SettleSends(*page);
    EXPECT_EQ(sim->Status().RecordDrive, 5u);
    EXPECT_EQ(Status().RecordDrive, 5u);
    EXPECT_EQ(Pane(5), "F:\\");
    // Choosing a drive must not send the storage back to Internal.
    EXPECT_EQ(StorageRequests(0), 0);
}

// The default drives {2, 3} give no entry at E: or above, so the page falls back to Internal by
// sending storage 0 once.
TEST_F(SystemPageTest, WithoutAUsableDriveThePageReturnsToInternalOnce) {
    Start(kFirstGeneration);
    page->ExternalRadio()->click();
    ASSERT_TRUE(PumpUntil([&] { return page->InternalRadio()->isChecked(); }));
    // Time for the answer to the storage-0 request: it must not start another round.
    Pump(400ms);
    SettleSends(*page);
    EXPECT_EQ(StorageRequests(1), 1);
    EXPECT_EQ(StorageRequests(0), 1);
    EXPECT_EQ(sim->Status().RecordStorage, 0u);
    EXPECT_FALSE(page->DriveList()->isEnabled());
    EXPECT_EQ(page->ChosenDrive(), System::kInternalDrive);
    // Drive 3 is D:, the start value, so no drive command is needed.
    EXPECT_EQ(CountSent(qr::CMD_RECORD_DRIVE), 0);  // D: already
}

TEST_F(SystemPageTest, DriveMessagesOutsideTheListAreIgnored) {
    Start(kSecondGeneration);
    // Forces External with drive 3 directly; with the default drives no entry can come, so the
    // page returns to Internal.
    page->SetStorageAndDrive(System::kStorageExternal, 3);
    page->OnStorageRadio();
    ASSERT_TRUE(PumpUntil([&] { return page->InternalRadio()->isChecked(); }));
    Pump(200ms);
    // An Internal page ignores the list's end; values outside E:..Y: are no drives.
    for (qrplat::WPARAM value : {3u, 26u, 25u}) qrplat::SendMessage(page->Handle(), qr::WM_DRIVE_ENTRY, value, 0);
    EXPECT_TRUE(page->InternalRadio()->isChecked());
    EXPECT_EQ(page->DriveEntryCount(), 0);
}

TEST_F(SystemPageTest, TheReferenceGoesOutOnApplyWithoutATimerAndTheTriggerAfterOne) {
    // Both models in turn. Each loop ends by stopping the app and making a new link, so the next
    // Start begins fresh.
    for (const std::uint32_t catalog : {kFirstGeneration, kSecondGeneration}) {
        SCOPED_TRACE(catalog);
        Start(catalog);
        const bool second = catalog != kFirstGeneration;
        Choose(page->ReferenceList(), 1);
        Choose(page->TriggerList(), 1);
        dialog->OnApply();
        // The reference alone arms no timer; the trigger arms its own.
        EXPECT_FALSE(page->IsTimerArmed(System::kTimerRescan));
        EXPECT_TRUE(page->IsTimerArmed(System::kTimerTrigger));
        EXPECT_TRUE(sim->WaitForCommand(second ? qr::CMD2_SYSTEM_REF10MHZ : qr::CMD_SYSTEM_REF10MHZ, std::nullopt,
                                         std::chrono::milliseconds(kStandInSettleMs)));
        EXPECT_TRUE(page->IsTimerArmed(System::kTimerTrigger));
        EXPECT_EQ(sim->Status().SystemRef10MHz, 1u);
        EXPECT_EQ(Pane(3), "Ref Ext");
        EXPECT_EQ(Pane(2), "Trigger On");
        // Lets the trigger timer fire, after which exactly one trigger command is counted.
        SettleSends(*page);
        EXPECT_EQ(sim->Status().SystemTrigger, 1u);
        EXPECT_EQ(CountSent(second ? qr::CMD2_SYSTEM_TRIGGER : qr::CMD_SYSTEM_TRIGGER), 1);
        // The profile slot differs by model. Default 7 tells a missing entry apart from a written
        // 1.
        const char* slot = second ? "Qr2SystemRef10MHz" : "QrSystemRef10MHz";
        EXPECT_EQ(app->Profile().GetProfileInt(app->ReceiverSection(), QString::fromLatin1(slot), 7), 1u);
        StopApp();
        sim.reset();
        link = std::make_unique<qr::CQuorelMFC>(LoopbackConfig());
    }
}

// Catalog 0 hides the trigger-out list and label. Catalog 1 sends the first-generation command and
// leaves the profile at its default 7. The second generation sends the CMD2 command and stores 1.
TEST_F(SystemPageTest, TriggerOutByModel) {
    const struct {
        std::uint32_t catalog;
        bool shown;
        std::uint32_t cmd;
        std::uint32_t stored;  // 7: nothing written
    } cases[] = {{0, false, 0, 7}, {1, true, qr::CMD_SYSTEM_TRIG_LEVEL, 7},
                 {kSecondGeneration, true, qr::CMD2_SYSTEM_TRIG_LEVEL, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.catalog);
        Start(c.catalog);
        EXPECT_EQ(page->TrigOutList()->isVisibleTo(page), c.shown);
        EXPECT_EQ(page->TrigOutLabel()->isVisibleTo(page), c.shown);
        if (c.shown) {
            Choose(page->TrigOutList(), 1);
            dialog->OnApply();
            SettleSends(*page);
            // Only the trigger-out change goes out: exactly one command, that model's.
            EXPECT_EQ(SentIds(), std::vector<std::uint32_t>{c.cmd});
            EXPECT_EQ(sim->Status().SystemTrigLevel, 1u);
            EXPECT_EQ(app->Profile().GetProfileInt(app->ReceiverSection(), "Qr2SystemTrigLevel", 7), c.stored);
        }
        StopApp();
        sim.reset();
        link = std::make_unique<qr::CQuorelMFC>(LoopbackConfig());
    }
}

TEST_F(SystemPageTest, RescanAsksTheStandInUnlessItRecords) {
    Start(kSecondGeneration);
    QProgressBar* pane6 = frame->StatusBar()->Progress();
    // The stand-in's disks are 100 GB with 25 free: 75 % used once it answered.
    sim->SetDisk(100, 25);
    pane6->setValue(0);
    page->RescanButton()->click();
    EXPECT_TRUE(page->IsTimerArmed(System::kTimerRescan));
    SettleSends(*page);
    EXPECT_EQ(CountSent(qr::CMD_DISK_RESCAN), 1);
    EXPECT_TRUE(PumpUntil([&] { return pane6->value() == 75; }));

    // Counts start again from the mark, as the 0 expected below shows.
    MarkJournal();
    pane6->setValue(0);
    // With RunState 2 the rescan is refused with a prompt. No command is sent and the progress
    // pane stays at 0.
    link->SetDevStatusField(&qr::DeviceStatus_t::RunState, 2);
    page->RescanButton()->click();
    SettleSends(*page);
    Pump(200ms);
    EXPECT_EQ(CountSent(qr::CMD_DISK_RESCAN), 0);
    EXPECT_TRUE(prompter.texts.contains("Recording not supported"));
    EXPECT_EQ(pane6->value(), 0);
}

TEST_F(SystemPageTest, CancelSendsTheAppliedStorageAgain) {
    Start(kSecondGeneration, {2, 3, 4});
    page->ExternalRadio()->click();
    // With drives {2, 3, 4} only drive 4 gives an entry, E:\.
    ASSERT_TRUE(PumpUntil([&] { return page->DriveEntryCount() == 1; }));
    // Cancel undoes the unapplied External choice and sends the applied Internal storage again.
    dialog->OnCancel();
    EXPECT_TRUE(page->InternalRadio()->isChecked());
    SettleSends(*page);
    EXPECT_EQ(StorageRequests(0), 1);
    EXPECT_EQ(sim->Status().RecordStorage, 0u);
}

TEST_F(SystemPageTest, TheBarsModeEntryChoosesInternalStorageThroughThePage) {
    Start(kSecondGeneration, {2, 3, 4});
    page->ExternalRadio()->click();
    ASSERT_TRUE(PumpUntil([&] { return page->DriveEntryCount() == 1; }));
    MarkJournal();
    ASSERT_NE(frame->SettingPages(), nullptr);
    // Goes through the ISettingPages interface rather than the page. The page must still end
    // Internal with the list disabled.
    frame->SettingPages()->ChooseStorage(System::kStorageInternal, System::kInternalDrive);
    EXPECT_TRUE(page->InternalRadio()->isChecked());
    EXPECT_FALSE(page->DriveList()->isEnabled());
    EXPECT_EQ(page->ChosenDrive(), System::kInternalDrive);
    // The storage answer is routed to the page's window, so the page handles the reply.
    EXPECT_EQ(link->GetQrCCPtr()->CmdWnd[qr::CMD_STORAGE].load(), page->Handle());
    SettleSends(*page);
    EXPECT_EQ(StorageRequests(0), 1);
    EXPECT_EQ(sim->Status().RecordStorage, 0u);
}

}  // namespace
