/*
 * Runs the scheduler dialog: it builds the widgets and keeps the schedule vector m_vecEntries in
 * step with the table, so row r always shows entry r. It handles add, edit, remove, load, save and
 * close. The constructor connects the record-link and schedule messages to their handlers through
 * a message target. Timer-thread notifications are turned into jobs on that target, so
 * DrainTimerEvents runs on the dialog's thread. Editing from the list is only offered while the
 * run state is idle. m_bModified marks unsaved changes; a successful save or load clears it, and
 * closing asks about it. OnClose shuts everything down once, and m_bClosed makes every later close
 * pass straight through.
 */
#include "CDialogSchedule.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "CComboListCtrl.h"
#include "CDialogScheduleDetail.h"
#include "CDumpRecordBar.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "IPrompter.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrMessages.h"
#include "QuorelMFC/QrProtocol.h"
#include "schedule/CScheduleFile.h"
#include "schedule/ScheduleEntryForm.h"
#include "schedule/ScheduleText.h"

namespace qrex {
namespace {

// Control id given to the schedule list, kept beside the button ids.
constexpr int kListId = 1326;
struct Column {
    const char* title;
    int width;
};
// One title and pixel width per table column, in display order, indexed by column number.
constexpr Column kColumns[kScheduleColumns] = {
    {"No", 40},          {"Start", 140},      {"Stop", 140},          {"Total Time(s)", 100}, {"Size", 100},
    {"Save", 100},       {"Type", 100},       {"RF In", 100},         {"Frequency(Hz)", 100}, {"Range(dBm)", 100},
    {"BW(MHz)", 80},     {"AGC", 80},         {"Pre-AMP", 80},        {"AGC Speed(ms)", 120}, {"Filename", 300},
};
// The file filter, default file name and suffix used by Save and Load; Save appends the suffix
// when the typed name has none.
const QString kFileFilter = QStringLiteral("Quorel Record Schedule File (*.qrs)");
const QString kDefaultFile = QStringLiteral("QuorelRecordSchedule.qrs");
const QString kSuffix = QStringLiteral("qrs");
constexpr int kDialogWidth = 1100, kDialogHeight = 640;

// Converts through fromStdString, which reads the bytes as UTF-8.
QString Qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// Members are built in declaration order, so m_pTarget already exists when m_Steps takes its
// Handle(). m_Run gets the clock's current whole seconds and the record drive from a status copy.
CDialogSchedule::CDialogSchedule(CQuorelExApp& app, IScheduleMainFrame& frame, CDumpRecordBar* recordBar,
                                 qrplat::IQrClock& clock, QWidget* parent)
    : QDialog(parent),
      m_App(app),
      m_Frame(frame),
      m_pRecordBar(recordBar),
      m_Clock(clock),
      m_pTarget(std::make_unique<CQtMessageTarget>()),
      m_Run([this](const std::string& line) { Log(line); }, CScheduleTimers::Seconds(clock.Now()),
            app.Link().CopyDevStatus().RecordDrive),
      m_Steps(app.Link(), frame, m_pTarget->Handle(), [this](const std::string& line) { Log(line); }),
      m_pTimers(std::make_unique<CScheduleTimers>(clock, m_Queue)) {
    setWindowTitle(QStringLiteral("Recording Scheduler"));
    resize(kDialogWidth, kDialogHeight);
    // Link replies arrive at the target's handle, so they are handled only while this dialog
    // exists.
    m_pTarget->On(qr::WM_RECORD_STATE, [this](qrplat::WPARAM w, qrplat::LPARAM) { return OnRecordState(w); });
    m_pTarget->On(qr::WM_RECORD_NAME_REPLY,
                  [this](qrplat::WPARAM w, qrplat::LPARAM l) { return OnRecordNameReply(w, l); });
    m_pTarget->On(qr::WM_RECORD_LIMIT, [this](qrplat::WPARAM w, qrplat::LPARAM) { return OnRecordLimit(w); });
    m_pTarget->On(WM_SCHEDULE_START, [this](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        OnScheduleStart();
        return 0;
    });
    // The abort message carries its reason in WPARAM, cast back to ScheduleAbort_e.
    m_pTarget->On(WM_SCHEDULE_ABORT, [this](qrplat::WPARAM w, qrplat::LPARAM) -> qrplat::LRESULT {
        OnScheduleAbort(static_cast<ScheduleAbort_e>(w));
        return 0;
    });
    m_pTarget->On(WM_SCHEDULE_RESTORE, [this](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        OnScheduleRestore();
        return 0;
    });
    // The timer threads only queue; this dialog takes the events on its own thread,
    // through its message target: the target goes with the dialog, and a job still
    // queued for it then is dropped. The threads end before either goes.
    m_Queue.SetNotify([this, target = m_pTarget.get()] { target->Enqueue([this] { DrainTimerEvents(); }); });
    // InitScheduleList configures m_pList and m_pLog, which BuildControls creates, so this order
    // is required.
    BuildControls();
    InitScheduleList();
    // A status snapshot taken at open, separate from the live record read each time through
    // Live().
    m_devStatusAtOpen = Live();
    // Started last, once the handlers and widgets are in place, so any event it posts finds them.
    m_pTimers->StartClock();
}

// Member destructors run only after this body, so the queue, run state and target are all still
// alive while the threads are joined here.
CDialogSchedule::~CDialogSchedule() {
    // Threads end before the queue and the rules they report to.
    m_pTimers.reset();
}

// The reply window of the record commands is the message target's handle, not the QDialog's own
// window.
qrplat::WndHandle CDialogSchedule::Handle() const { return m_pTarget->Handle(); }

QString CDialogSchedule::ScheduleFolder() {
    // The program's folder is not writable once installed: schedules live with the user's data.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return folder;
}

// The list gets stretch 3 and the log stretch 2, so the list takes three fifths of the spare
// height.
void CDialogSchedule::BuildControls() {
    auto* top = new QVBoxLayout(this);
    m_pList = new CComboListCtrl(this);
    m_pList->SetDlgCtrlID(kListId);
    // The filter routes the list's key presses through eventFilter before the list handles them.
    m_pList->installEventFilter(this);
    top->addWidget(m_pList, 3);

    auto* buttons = new QHBoxLayout;
    // Each button stores its control id in the "dlgCtrlId" property, which is how Button finds it.
    auto make = [this, buttons](const char* text, int id) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setAutoDefault(false);  // Enter presses nothing in this dialog
        b->setProperty("dlgCtrlId", id);
        buttons->addWidget(b);
        return b;
    };
    m_pAdd = make("+", IDC_ADD);
    m_pRemove = make("-", IDC_REMOVE);
    m_pRemoveAll = make("Remove All", IDC_REMOVE_ALL);
    buttons->addSpacing(20);
    m_pLoad = make("Load", IDC_LOAD);
    m_pSave = make("Save", IDC_SAVE);
    buttons->addStretch();
    m_pStartStop = make("Start", IDC_START_STOP);
    m_pStartStop->setMinimumWidth(100);
    top->addLayout(buttons);
    connect(m_pAdd, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_pRemove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(m_pRemoveAll, &QPushButton::clicked, this, [this] { OnRemoveAll(); });
    connect(m_pLoad, &QPushButton::clicked, this, [this] { OnLoad(); });
    connect(m_pSave, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_pStartStop, &QPushButton::clicked, this, [this] { OnStartStop(); });
    connect(m_pList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { OnListDblClk(row); });

    m_pLog = new QListWidget(this);
    top->addWidget(m_pLog, 2);
    m_pClock = new QLabel(this);
    top->addWidget(m_pClock);
}

// A linear search over the six buttons; an unknown id gives nullptr.
QPushButton* CDialogSchedule::Button(int id) const {
    for (QPushButton* b : {m_pAdd, m_pRemove, m_pRemoveAll, m_pLoad, m_pSave, m_pStartStop}) {
        if (b->property("dlgCtrlId").toInt() == id) return b;
    }
    return nullptr;
}

// Every column is read-only, editing triggers are off and m_bEditEnabled is false, so entries
// change only through the detail dialog. Single-row selection lets OnRemove and the Enter key act
// on the first selected row.
void CDialogSchedule::InitScheduleList() {
    m_pList->setColumnCount(kScheduleColumns);
    QStringList titles;
    for (int i = 0; i < kScheduleColumns; ++i) {
        titles << QString::fromLatin1(kColumns[i].title);
        m_pList->setColumnWidth(i, kColumns[i].width);
        m_pList->SetReadOnlyColumn(i);  // never edited in place
    }
    m_pList->setHorizontalHeaderLabels(titles);
    m_pList->verticalHeader()->hide();
    m_pList->setShowGrid(true);
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pList->m_bEditEnabled = false;
    m_pLog->clear();
    m_nLogLines = 0;
    // The record drive is snapshotted at open, beside m_devStatusAtOpen.
    m_nRecordDriveAtOpen = Live().RecordDrive;
}

// ScheduleRowTexts gives one text per column for the entry. Passing firstColumn 1 leaves the "No"
// cell as it is. Each cell is a new item replacing the old one, selectable but never editable.
void CDialogSchedule::SetRowTexts(int row, const ScheduleEntry_t& entry, int firstColumn) {
    const auto texts = ScheduleRowTexts(entry, row);
    for (int c = firstColumn; c < kScheduleColumns; ++c) {
        auto* item = new QTableWidgetItem(Qs(texts[static_cast<std::size_t>(c)]));
        item->setTextAlignment(Qt::AlignCenter);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        m_pList->setItem(row, c, item);
    }
}

// The new row goes at the end and becomes current and selected. After SetEntries, this leaves the
// last loaded row selected.
void CDialogSchedule::AddRowTexts(const ScheduleEntry_t& entry) {
    const int row = m_pList->rowCount();
    m_pList->insertRow(row);
    SetRowTexts(row, entry, 0);
    m_pList->setCurrentCell(row, 0);
    m_pList->selectRow(row);
}

// Column 0 shows r + 1. For example, after row 0 of three is removed, the row that showed "2"
// moves to row 0 and is rewritten as "1", and the next becomes "2".
void CDialogSchedule::RenumberRows() {
    for (int r = 0; r < m_pList->rowCount(); ++r) {
        if (QTableWidgetItem* item = m_pList->item(r, 0)) item->setText(QString::number(r + 1));
    }
}

// Rebuilds the vector and the rows together in the same order. m_bModified is left as it is;
// callers decide.
void CDialogSchedule::SetEntries(const std::vector<ScheduleEntry_t>& entries) {
    m_vecEntries.clear();
    m_pList->setRowCount(0);
    for (const ScheduleEntry_t& e : entries) {
        m_vecEntries.push_back(e);
        AddRowTexts(e);
    }
}

// Returns the prompter's button id, such as IDYES or IDCANCEL, which the callers compare against.
int CDialogSchedule::Ask(const QString& text, int buttons) {
    return m_App.Prompter().MessageBox(text, IPrompter::Icon::Question, static_cast<IPrompter::Buttons>(buttons), this);
}

// The new entry's form is prefilled from the live device status, so a new schedule starts with the
// receiver's current settings.
void CDialogSchedule::OnAdd() {
    const qr::DeviceStatus_t s = Live();
    CDialogScheduleDetail detail(m_App, this);
    ScheduleEntryForm_t& f = detail.m_Form;
    f.freqText = FormatText("%u", s.RecordFreq);
    // RecordRange is read as a signed 16-bit count of tenths. For example, 65386 becomes -150 and
    // shows as "-15.0".
    f.rangeText = FormatFixed(static_cast<std::int16_t>(s.RecordRange) / 10.0, 1);
    if (!m_App.IsSecondGeneration()) {
        // A first-generation device shows "24" when RecordBW is 1 and "8" for any other value.
        f.bwMHz = s.RecordBW == 1 ? "24" : "8";
    } else {
        f.bwMHz = ScheduleMHzText(s.IQRate);
        // SystemMode 1 to 4 maps to port 0 to 3, so mode 3 gives port 2; any other mode gives port
        // 0.
        f.rfPort = s.SystemMode >= 1 && s.SystemMode <= 4 ? s.SystemMode - 1 : 0;
    }
    f.bwIndex = s.RecordBW;
    f.agc = s.RecordAGCEnb;
    f.preAmp = s.RecordPreAmp;
    f.agcSpeed = s.RecordAGCSpeed;
    // Start and end both begin at the current second, so the user must move at least the end.
    f.timeStart = f.timeEnd = Now();
    if (detail.exec() != QDialog::Accepted) return;
    const ScheduleEntry_t entry = detail.BuildEntry();
    m_vecEntries.push_back(entry);
    AddRowTexts(entry);
    m_bModified = 1;
}

void CDialogSchedule::OnListDblClk(int row) {
    // Edits are refused while a run is active and for a row with no entry behind it.
    if (m_Run.State() != SCHEDULE_IDLE || row < 0 || static_cast<std::size_t>(row) >= m_vecEntries.size()) return;
    CDialogScheduleDetail detail(m_App, this);
    detail.LoadEntry(m_vecEntries[static_cast<std::size_t>(row)]);
    detail.m_strTitle = QStringLiteral("Edit Schedule:%1").arg(row + 1);
    if (detail.exec() != QDialog::Accepted) return;
    // The list may have changed under a dialog that ran its own loop.
    if (static_cast<std::size_t>(row) >= m_vecEntries.size()) return;
    m_vecEntries[static_cast<std::size_t>(row)] = detail.BuildEntry();
    // Column 0 keeps its number; only the entry's columns are rewritten.
    SetRowTexts(row, m_vecEntries[static_cast<std::size_t>(row)], 1);
    m_bModified = 1;
}

void CDialogSchedule::OnRemove() {
    const QModelIndexList rows = m_pList->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        m_App.Prompter().MessageBox(QStringLiteral("No Selected"), IPrompter::Icon::Warning, IPrompter::Buttons::Ok, this);
        return;
    }
    // Single selection means the first selected row is the only one.
    const int row = rows.first().row();
    if (Ask(QStringLiteral("Remove No:%1?").arg(row + 1), static_cast<int>(IPrompter::Buttons::YesNoDefaultNo)) !=
        IPrompter::IDYES) {
        return;
    }
    // The question box ran its own event loop, so the row is checked again before erasing.
    if (static_cast<std::size_t>(row) >= m_vecEntries.size()) return;
    m_bModified = 1;
    // Removing the last row leaves no row below it to renumber.
    const bool last = row == m_pList->rowCount() - 1;
    m_vecEntries.erase(m_vecEntries.begin() + row);
    m_pList->removeRow(row);
    if (!last) RenumberRows();
}

void CDialogSchedule::OnRemoveAll() {
    if (m_vecEntries.empty()) {
        m_App.Prompter().MessageBox(QStringLiteral("No Schedule"), IPrompter::Icon::Warning, IPrompter::Buttons::Ok, this);
        return;
    }
    // Nothing changes unless the answer is Yes; No and closing the box keep the list.
    if (Ask(QStringLiteral("Remove All?"), static_cast<int>(IPrompter::Buttons::YesNoDefaultNo)) != IPrompter::IDYES) return;
    m_vecEntries.clear();
    m_pList->setRowCount(0);
    m_bModified = 1;
}

void CDialogSchedule::OnScheduleLog(const std::string& line) {
    if (m_nLogLines > kMaxLogLines) {
        m_pLog->clear();
        m_nLogLines = 0;
    }
    ++m_nLogLines;
    m_pLog->addItem(Qs(line));
    // Selecting the newest line keeps it scrolled into view.
    m_pLog->setCurrentRow(m_pLog->count() - 1);
}

// ------------------------------------------------------------------ keys

void CDialogSchedule::keyPressEvent(QKeyEvent* event) {
    // Neither Escape nor Enter ends or presses anything here.
    const int key = event->key();
    // Left to QDialog, Escape would call reject() and Enter would press a default button.
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Delete and Enter are acted on only while idle with a row selected. Their handlers are queued, so
// the modal boxes they open run after this key event has returned. Enter and Escape are swallowed
// even when nothing happens. Delete falls through to the list when it is refused.
bool CDialogSchedule::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndexList rows = m_pList->selectionModel()->selectedRows();
        const bool idle = m_Run.State() == SCHEDULE_IDLE;
        if (key == Qt::Key_Delete && idle && !rows.isEmpty()) {
            QMetaObject::invokeMethod(this, [this] { OnRemove(); }, Qt::QueuedConnection);
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (idle && !rows.isEmpty()) {
                const int row = rows.first().row();
                QMetaObject::invokeMethod(this, [this, row] { OnListDblClk(row); }, Qt::QueuedConnection);
            }
            return true;
        }
        if (key == Qt::Key_Escape) return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------ file

void CDialogSchedule::OnSave() {
    // An empty list is never written.
    if (m_vecEntries.empty()) {
        m_App.Prompter().MessageBox(QStringLiteral("No Schedule"), IPrompter::Icon::Warning, IPrompter::Buttons::Ok, this);
        return;
    }
    QString path = m_App.Prompter().GetSaveFileName(QStringLiteral("Save"),
                                                    ScheduleFolder() + QLatin1Char('/') + kDefaultFile, kFileFilter, this);
    if (path.isEmpty()) return;
    // A name with no suffix gets ".qrs", so "rec" becomes "rec.qrs", while "rec.txt" is kept as
    // typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + kSuffix;
    // The file's generation follows the connected device's live product catalog.
    const ScheduleFileResult result = CScheduleFile::Write(
        path.toStdString(), CScheduleFile::GenerationFor(Live().ProductCatalog), m_vecEntries);
    if (result != ScheduleFileResult::Ok) {
        // The changes stay marked, so closing still offers to save them.
        m_App.Prompter().MessageBox(Qs(ScheduleFileResultText(result)), IPrompter::Icon::Warning, IPrompter::Buttons::Ok,
                                    this);
        return;
    }
    // Only a successful write clears the mark.
    m_bModified = 0;
}

void CDialogSchedule::OnLoad() {
    const QString path = m_App.Prompter().GetOpenFileName(QStringLiteral("Load"), ScheduleFolder(), kFileFilter, this);
    if (path.isEmpty()) return;
    if (Ask(QStringLiteral("Load Schedule?"), static_cast<int>(IPrompter::Buttons::YesNoDefaultNo)) != IPrompter::IDYES) {
        return;
    }
    const std::uint32_t catalog = Live().ProductCatalog;
    // The live catalog is used both to read the file and to check each entry.
    ScheduleLoad load = CScheduleFile::Read(path.toStdString(), catalog);
    // The file is outside input: each schedule must be one the entry dialog could have
    // written, taken as stored; one that is not leaves the list empty, as a damaged
    // record does, and the box names it and its field.
    std::string fault;
    // The loop stops at the first failing entry. Its 1-based number leads the text, so the third
    // entry gives "s3 : " followed by the reason.
    for (std::size_t i = 0; i < load.entries.size() && fault.empty(); ++i) {
        if (auto why = CheckLoadedScheduleEntry(load.entries[i], catalog, m_App.Link())) {
            fault = FormatText("s%d : ", static_cast<int>(i + 1)) + *why;
            load.entries.clear();
        }
    }
    // With a fault the entries were cleared, so a replacing load empties the list; without
    // replacesList the current list stays.
    if (load.replacesList) SetEntries(load.entries);
    // An entry fault is shown in preference to the file result; either way the modified mark keeps
    // its old value.
    if (!fault.empty() || load.result != ScheduleFileResult::Ok) {
        m_App.Prompter().MessageBox(Qs(fault.empty() ? ScheduleFileResultText(load.result) : fault),
                                    IPrompter::Icon::Warning, IPrompter::Buttons::Ok, this);
        return;
    }
    // Only a load that took the file's schedules leaves nothing unsaved.
    m_bModified = 0;
}

// ------------------------------------------------------------------ close

void CDialogSchedule::closeEvent(QCloseEvent* event) {
    // Once closed, a close is accepted without asking; otherwise OnClose decides, and a Cancel
    // keeps the window open.
    if (m_bClosed || OnClose()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void CDialogSchedule::reject() {
    // Closing runs through OnClose, which ends the dialog itself unless the user keeps it.
    if (!m_bClosed) OnClose();
}

// Re-entry after a finished close returns at once, so the shutdown steps run only once.
bool CDialogSchedule::OnClose() {
    if (m_bClosed) return true;
    // Asks only when there are entries with unsaved changes. Yes saves and still closes, even if
    // that save is cancelled or fails. No discards the changes.
    if (!m_vecEntries.empty() && m_bModified == 1) {
        const int answer = Ask(QStringLiteral("Save schedule?"), static_cast<int>(IPrompter::Buttons::YesNoCancel));
        if (answer == IPrompter::IDCANCEL) return false;
        if (answer == IPrompter::IDYES) OnSave();
    }
    Log("Close ready");
    // The run is stopped first, then the restore message is sent, and only then is the clock
    // stopped.
    StopSchedule();
    qrplat::SendMessage(Handle(), WM_SCHEDULE_RESTORE, 0, 0);
    m_pTimers->StopClock();
    // Takes here, on this thread, whatever the threads queued before stopping.
    DrainTimerEvents();
    Log("Close ready completed");
    m_vecEntries.clear();
    m_pLog->clear();
    m_nLogLines = 0;
    m_pList->setRowCount(0);
    // Set before QDialog::reject, so any close or reject that follows passes straight through.
    m_bClosed = true;
    QDialog::reject();
    return true;
}

}  // namespace qrex
