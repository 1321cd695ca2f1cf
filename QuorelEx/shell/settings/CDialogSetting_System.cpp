/*
 * Builds and runs the System settings page: lists for the 10 MHz reference, the trigger and the
 * trigger-out level, Internal and External storage radios with a drive list, and a Rescan button.
 * ReloadPage copies the receiver status into the SettingValuePair values and the storage and drive
 * fields. Choices made in the lists only change pending values. ApplyPage compares each with its
 * applied value, sending the reference at once and the trigger and trigger-out through timers that
 * OnTimer dispatches. Drive entries arrive as WM_DRIVE_ENTRY messages after a WM_DRIVE_LIST_RESET,
 * and SendDrive sends the chosen drive only when it differs from the status.
 */
#include "settings/CDialogSetting_System.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "IPrompter.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrMessages.h"

namespace qrex {
namespace {

// Pane indices for SetStatusPane, so the status bar can mirror the trigger, the reference and the
// record drive.
constexpr int kPaneTrigger = 2;
constexpr int kPaneReference = 3;
constexpr int kPaneDrive = 5;
// A RunState of this value makes SendRescan refuse with a warning instead of sending the rescan.
constexpr std::uint32_t kRunStateRecording = 2;
// Drive numbers count from A as 0, as in DriveText, so 4 gives "E:\" and 24 gives "Y:\".
constexpr std::uint32_t kFirstListedDrive = 4;  // E:
constexpr std::uint32_t kLastDrive = 24;        // Y:
// It lies outside the listed range 4..24, which lets OnDriveEntry tell the end marker apart from a
// drive.
constexpr std::uint32_t kDriveListEnd = 25;     // also "back to internal storage"
// Catalogs 0 and 1 get the first-generation trigger-level command; any higher catalog gets the
// CMD2 one.
constexpr std::uint32_t kLastCatalogWithoutSlot = 1;
constexpr int kListWidth = 110;

// Clearing first keeps repeated reloads from stacking duplicate entries.
void FillList(QComboBox* list, std::initializer_list<const char*> texts) {
    list->clear();
    for (const char* text : texts) list->addItem(QString::fromLatin1(text));
}

}  // namespace

CDialogSetting_System::CDialogSetting_System(CQuorelExApp& app, QWidget* parent) : CSettingPage(app, parent) {
    BuildControls();
    // Internal starts checked, so the drive list starts off; only OnStorageRadio turns it on, for
    // External.
    m_pDrive->setEnabled(false);
    // WPARAM carries either a drive number or the end-of-list value.
    MessageTarget().On(qr::WM_DRIVE_ENTRY, [this](qrplat::WPARAM w, qrplat::LPARAM) -> qrplat::LRESULT {
        OnDriveEntry(static_cast<std::uint32_t>(w));
        return 0;
    });
    MessageTarget().On(qr::WM_DRIVE_LIST_RESET, [this](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        OnDriveListReset();
        return 0;
    });
    WatchChildren();
}

// Example: drive 3 gives "D:\". OnDriveSelected and RevertPage find drives by comparing with this
// text, so it must match what OnDriveEntry adds.
QString CDialogSetting_System::DriveText(int drive) {
    return QStringLiteral("%1:\\").arg(QChar(static_cast<char16_t>(u'A' + drive)));
}

void CDialogSetting_System::BuildControls() {
    m_pReference = new QComboBox(this);
    m_pTrigger = new QComboBox(this);
    m_pTrigOut = new QComboBox(this);
    m_pDrive = new QComboBox(this);
    for (QComboBox* list : {m_pReference, m_pTrigger, m_pTrigOut, m_pDrive}) list->setFixedWidth(kListWidth);

    auto* system = new QGroupBox(QStringLiteral("System"), this);
    auto* grid = new QGridLayout(system);
    grid->addWidget(new QLabel(QStringLiteral("Ref(10MHz)"), system), 0, 0);
    grid->addWidget(m_pReference, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Trigger"), system), 1, 0);
    grid->addWidget(m_pTrigger, 1, 1);
    m_pTrigOutLabel = new QLabel(QStringLiteral("Trigger Out"), system);
    grid->addWidget(m_pTrigOutLabel, 2, 0);
    grid->addWidget(m_pTrigOut, 2, 1);
    grid->setColumnStretch(2, 1);

    auto* storage = new QGroupBox(QStringLiteral("Storage"), this);
    m_pInternal = new QRadioButton(QStringLiteral("Internal"), storage);
    m_pExternal = new QRadioButton(QStringLiteral("External"), storage);
    m_pStorageGroup = new QButtonGroup(this);
    m_pStorageGroup->addButton(m_pInternal, kStorageInternal);
    m_pStorageGroup->addButton(m_pExternal, kStorageExternal);
    m_pInternal->setChecked(true);
    m_pRescan = new QPushButton(QStringLiteral("Rescan Disk"), storage);
    // Keeps Enter from pressing Rescan as the dialog's auto-default button when the button has
    // focus.
    m_pRescan->setAutoDefault(false);
    auto* storageGrid = new QGridLayout(storage);
    storageGrid->addWidget(m_pInternal, 0, 0);
    storageGrid->addWidget(new QLabel(QStringLiteral("D:\\"), storage), 0, 1);
    storageGrid->addWidget(m_pExternal, 1, 0);
    m_pDrive->setParent(storage);
    storageGrid->addWidget(m_pDrive, 1, 1);
    storageGrid->addWidget(m_pRescan, 2, 0, 1, 2, Qt::AlignLeft);
    storageGrid->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(system);
    layout->addWidget(storage);
    layout->addStretch(1);

    // Clicks only: showing the stored storage is no choice and sends nothing.
    connect(m_pStorageGroup, &QButtonGroup::idClicked, this, [this](int) { OnStorageRadio(); });
    // activated fires only for user choices, so a reload's setCurrentIndex never changes a pending
    // value.
    connect(m_pReference, &QComboBox::activated, this, [this](int index) { m_Reference.pending = index; });
    connect(m_pTrigger, &QComboBox::activated, this, [this](int index) { m_Trigger.pending = index; });
    connect(m_pTrigOut, &QComboBox::activated, this, [this](int index) { m_TrigOut.pending = index; });
    connect(m_pDrive, &QComboBox::activated, this, &CDialogSetting_System::OnDriveSelected);
    // The rescan is deferred to the timer, and OnTimer drops it when there is no control context.
    connect(m_pRescan, &QPushButton::clicked, this, [this] { SetTimer(kTimerRescan); });
}

bool CDialogSetting_System::IsSecondGeneration() const { return m_App.IsSecondGeneration(); }

// --- reload

void CDialogSetting_System::ReloadPage() {
    // With no control context the lists stay empty, and ApplyPage and RevertPage treat an empty
    // reference list as "never loaded".
    if (m_App.m_pCtrlCtx == nullptr) return;
    const qr::DeviceStatus_t s = Status();
    FillList(m_pReference, {"INT", "EXT"});
    m_Reference.Set(static_cast<int>(s.SystemRef10MHz));
    FillList(m_pTrigger, {"Off", "On"});
    m_Trigger.Set(static_cast<int>(s.SystemTrigger));
    // Current and applied values are made equal, so ApplyPage sees no change until the user acts.
    m_nStorage = m_nAppliedStorage = static_cast<int>(s.RecordStorage);
    m_nDrive = m_nAppliedDrive = static_cast<int>(s.RecordDrive);
    SetStatusPane(kPaneTrigger, static_cast<int>(s.SystemTrigger));
    SetStatusPane(kPaneReference, static_cast<int>(s.SystemRef10MHz));
    SetStatusPane(kPaneDrive, static_cast<int>(s.RecordDrive));
    // The pending value is only stored here; WriteControls selects it after every list is filled.
    m_TrigOut.Set(static_cast<int>(s.SystemTrigLevel));
    FillList(m_pTrigOut, {"Low", "High"});
    // Only the visibility depends on the catalog; the trigger-out value is still loaded and
    // applied either way.
    const bool trigOut = s.ProductCatalog > 0;
    m_pTrigOutLabel->setVisible(trigOut);
    m_pTrigOut->setVisible(trigOut);
    WriteControls();
}

void CDialogSetting_System::WriteControls() {
    m_pReference->setCurrentIndex(m_Reference.pending);
    m_pTrigger->setCurrentIndex(m_Trigger.pending);
    m_pTrigOut->setCurrentIndex(m_TrigOut.pending);
    (m_nStorage == kStorageExternal ? m_pExternal : m_pInternal)->setChecked(true);
}

// The applied storage and drive are left alone, so the next ApplyPage still compares against them.
void CDialogSetting_System::SetStorageAndDrive(int storage, int drive) {
    m_nStorage = storage;
    m_nDrive = drive;
    WriteControls();
}

// --- apply and revert

void CDialogSetting_System::ApplyPage() {
    if (m_App.m_pCtrlCtx == nullptr || m_pReference->count() == 0) return;
    if (m_Reference.Changed()) {
        m_Reference.applied = m_Reference.pending;
        SendReference();
    }
    // Unlike the reference, the trigger's pending value is read back from the list before the
    // comparison.
    m_Trigger.pending = m_pTrigger->currentIndex();
    if (m_Trigger.Changed()) {
        m_Trigger.applied = m_Trigger.pending;
        SetStatusPane(kPaneTrigger, m_Trigger.applied);
        SetTimer(kTimerTrigger);
    }
    m_nStorage = m_pExternal->isChecked() ? kStorageExternal : kStorageInternal;
    // m_nAppliedDrive is not set here; SendDrive sets it only when it really sends.
    if (m_nStorage != m_nAppliedStorage || m_nDrive != m_nAppliedDrive) {
        m_nAppliedStorage = m_nStorage;
        // The storage command goes out only when the receiver's storage differs. For External it
        // also resets the drive list.
        if (Status().RecordStorage != static_cast<std::uint32_t>(m_nStorage)) {
            SetStatusField(&qr::DeviceStatus_t::RecordStorage, m_nStorage);
            OnStorageRadio();
        }
        // This returns without sending when the chosen drive already matches the status.
        SendDrive();
    }
    m_TrigOut.pending = m_pTrigOut->currentIndex();
    if (m_TrigOut.Changed()) {
        m_TrigOut.applied = m_TrigOut.pending;
        SetTimer(kTimerTrigOut);
    }
}

void CDialogSetting_System::RevertPage() {
    m_Reference.pending = m_Reference.applied;
    m_Trigger.pending = m_Trigger.applied;
    // The reference and trigger pending values are reset even when the page was never loaded.
    if (m_pReference->count() == 0) return;  // never loaded
    WriteControls();
    if (m_nAppliedStorage != m_nStorage) {
        m_nStorage = m_nAppliedStorage;
        WriteControls();
        OnStorageRadio();
    }
    if (m_nAppliedDrive != m_nDrive) {
        m_nDrive = m_nAppliedDrive;
        // MatchFixedString compares without regard to case. A drive that is not listed falls back
        // to entry 0, "Select".
        const int entry = m_pDrive->findText(DriveText(m_nDrive), Qt::MatchFixedString);
        m_pDrive->setCurrentIndex(entry < 0 ? 0 : entry);
        SendDrive();
    }
}

// --- storage and drive

void CDialogSetting_System::OnStorageRadio() {
    if (m_App.m_pCtrlCtx == nullptr) return;
    m_nStorage = m_pExternal->isChecked() ? kStorageExternal : kStorageInternal;
    if (m_nStorage == kStorageExternal) {
        // The list goes back to "Select" with a zero count, so entries that arrive later start a
        // fresh list.
        ResetDriveList();
        m_pDrive->setEnabled(true);
    } else {
        m_pDrive->setEnabled(false);
        // Internal storage always records to D: (3).
        m_nDrive = kInternalDrive;
    }
    SetStatusField(&qr::DeviceStatus_t::RecordStorage, m_nStorage);
    // The status field is set first because the command sends the status value, not m_nStorage.
    SendAndPersist32(qr::CMD_STORAGE, Status().RecordStorage);
}

void CDialogSetting_System::SendDrive() {
    // When the drive already matches the status nothing is sent, and m_nAppliedDrive keeps its old
    // value.
    if (m_App.m_pCtrlCtx == nullptr || static_cast<std::uint32_t>(m_nDrive) == Status().RecordDrive) return;
    m_nAppliedDrive = m_nDrive;
    SetStatusField(&qr::DeviceStatus_t::RecordDrive, m_nDrive);
    SendAndPersist32(qr::CMD_RECORD_DRIVE, Status().RecordDrive);
    SetStatusPane(kPaneDrive, m_nDrive);
}

void CDialogSetting_System::ResetDriveList() {
    // Zeroing the count is what lets the end marker detect an empty list.
    m_nDriveEntries = 0;
    m_pDrive->clear();
    m_pDrive->addItem(QStringLiteral("Select"));
    m_pDrive->setCurrentIndex(0);
}

void CDialogSetting_System::OnDriveEntry(std::uint32_t value) {
    if (value == kDriveListEnd) {
        // The receiver ends every list with this value, so it means "no usable drive"
        // only for an External choice that got no drive since the list began.
        if (m_nStorage != kStorageExternal || m_nDriveEntries > 0) return;
        // The fallback to Internal checks the Internal radio, sends the storage, sets the drive to
        // D: and sends it if it differs.
        m_nStorage = kStorageInternal;
        WriteControls();
        OnStorageRadio();
        SendDrive();
        return;
    }
    // Values outside 4..24 are dropped, for example 3 (D:), so the list offers only E: to Y:.
    if (value < kFirstListedDrive || value > kLastDrive) return;
    m_pDrive->addItem(DriveText(static_cast<int>(value)));
    ++m_nDriveEntries;
}

void CDialogSetting_System::OnDriveListReset() { ResetDriveList(); }

void CDialogSetting_System::OnDriveSelected(int index) {
    const QString text = m_pDrive->itemText(index);
    // Each drive 0..24 is tried against the text; "Select" matches none and so yields D: (3).
    m_nDrive = kInternalDrive;
    for (int d = 0; d <= static_cast<int>(kLastDrive); ++d) {
        if (text == DriveText(d)) {
            m_nDrive = d;
            break;
        }
    }
}

// --- sends

void CDialogSetting_System::SendReference() {
    SetStatusField(&qr::DeviceStatus_t::SystemRef10MHz, m_Reference.applied);
    // The command set follows the receiver generation, and the value sent is the status field just
    // written.
    SendAndPersist32(IsSecondGeneration() ? qr::CMD2_SYSTEM_REF10MHZ : qr::CMD_SYSTEM_REF10MHZ,
                     Status().SystemRef10MHz);
    SetStatusPane(kPaneReference, m_Reference.applied);
}

void CDialogSetting_System::OnTimer(int id) {
    if (m_App.m_pCtrlCtx == nullptr) return;
    switch (id) {
        case kTimerTrigger:
            SendTrigger();
            break;
        case kTimerRescan:
            SendRescan();
            break;
        case kTimerTrigOut:
            SendTrigOut();
            break;
        default:
            break;
    }
}

void CDialogSetting_System::SendTrigger() {
    SetStatusField(&qr::DeviceStatus_t::SystemTrigger, m_Trigger.applied);
    SendAndPersist32(IsSecondGeneration() ? qr::CMD2_SYSTEM_TRIGGER : qr::CMD_SYSTEM_TRIGGER, Status().SystemTrigger);
}

void CDialogSetting_System::SendRescan() {
    if (Status().RunState == kRunStateRecording) {
        m_App.Prompter().MessageBox(QStringLiteral("Recording not supported"), IPrompter::Icon::Warning,
                                    IPrompter::Buttons::Ok, this);
        return;
    }
    AddCmd(qr::CMD_DISK_RESCAN, 0, nullptr);
}

void CDialogSetting_System::SendTrigOut() {
    SetStatusField(&qr::DeviceStatus_t::SystemTrigLevel, m_TrigOut.applied);
    // Example: catalog 1 sends CMD_SYSTEM_TRIG_LEVEL and catalog 2 sends CMD2_SYSTEM_TRIG_LEVEL.
    const std::uint32_t cmd =
        Status().ProductCatalog <= kLastCatalogWithoutSlot ? qr::CMD_SYSTEM_TRIG_LEVEL : qr::CMD2_SYSTEM_TRIG_LEVEL;
    SendAndPersist32(cmd, Status().SystemTrigLevel);
}

// --- keys

bool CDialogSetting_System::OnEnterKey(QWidget* focus) { return focus == m_pReference || focus == m_pTrigger; }

}  // namespace qrex
