/*
 * Implements the play-folder dialog: it builds the widgets, routes the receiver's messages through
 * its own message target to the handlers, and sends folder-list and file-list requests tagged with
 * tree item ids. Folder answers grow the tree under those ids. File answers pass through the Find
 * dialog's filtered copy into the check-box list. Checks drive the Open, Delete and Copy buttons
 * and the total size. Deletes and renames go to the receiver by full path, and the play list and
 * the open on its way are kept in step with them. m_Items ties ids to live tree items, so every
 * tree clear also clears it.
 */
#include "CDialogPlayFolderList.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <climits>
#include <limits>

#include "BarIds.h"
#include "CControlImages.h"
#include "CDialogCopyDrive.h"
#include "CDialogPlayFileSorting.h"
#include "CFolderFileListCtrl.h"
#include "CQrStatusBar.h"
#include "CQtMessageTarget.h"
#include "CSplitterControl.h"
#include "CTreeFolderListCtrl.h"
#include "IPrompter.h"
#include "PlayFolderIds.h"
#include "PlayFolderRecords.h"
#include "CQuorelExApp.h"
#include "ISettingPages.h"
#include "CMainFrame.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "ShellIds.h"
#include "panels/CDumpSpectrumDialog.h"
#include "views/CSpectrumView.h"

namespace qrex {
namespace {

// BWTypeOf matches these exact rates: 10'000'000 gives 0, 30'000'000 gives 1, and any other rate,
// 0 included, gives 2.
constexpr std::uint32_t kRate10MHz = 10'000'000;
constexpr std::uint32_t kRate30MHz = 30'000'000;

constexpr int kDialogWidth = 990;
constexpr int kDialogHeight = 450;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 25;
// OnListClick toggles a row itself only for x above this; a click inside the zone is left to the
// list's own check box.
constexpr int kCheckZone = 25;  // a click left of this is on the check box itself
// OnNameEdited refuses a rename when folder plus new name exceed this many UTF-16 units, as
// QString::size counts them.
constexpr int kMaxPathUnits = 259;
// Each tree item keeps its numeric id in column 0 under this role; ItemId gives the id on first
// use.
constexpr int kItemIdRole = Qt::UserRole;

// A decimal number of a list text; 0 when it is none, clamped to the type.
template <typename T>
T ParseText(const QString& text) {
    // from_chars stops at the first non-digit and leaves v at 0 when nothing parses or the number
    // overflows long long. So "  42 MB" gives 42, while "abc" and "+5" give 0.
    const QByteArray bytes = text.trimmed().toLatin1();
    long long v = 0;
    std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
    if (v < 0) return 0;
    // Negative texts give 0 and larger ones are clamped: "70000" read as std::uint16_t would give
    // 65535.
    return static_cast<unsigned long long>(v) > std::numeric_limits<T>::max() ? std::numeric_limits<T>::max()
                                                                               : static_cast<T>(v);
}

// Built once on first call and shared by every folder item.
const QIcon& FolderIcon() {
    static const QIcon icon(QPixmap::fromImage(CControlImages::FolderImage()));
    return icon;
}

// The receiver's drive paths ignore case.
bool SamePath(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool IsAmong(const QStringList& paths, const QString& path) {
    // Matches the way SamePath does, ignoring case, so "D:\REC\a.dat" is among {"d:\rec\A.DAT"}.
    return std::any_of(paths.begin(), paths.end(), [&](const QString& p) { return SamePath(p, path); });
}

// Removes the entries of deleted files from a play list; `index` follows its entry, or
// is left as it is when that entry is deleted. Whether any went.
bool DropEntries(std::vector<PlayListEntry_t>& list, int& index, const QStringList& deleted) {
    bool dropped = false;
    // Walks backwards so an erase never shifts an entry still to be visited, and the entry at
    // `index` is never erased. Example: [A,B,C,D] with index 2 and deleted {A,C} becomes [B,C,D]
    // with index 1, still on C.
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
        if (i == index || !IsAmong(deleted, list[static_cast<std::size_t>(i)].strPath)) continue;
        list.erase(list.begin() + i);
        if (i < index) --index;
        dropped = true;
    }
    return dropped;
}

QPushButton* MakeButton(const char* text, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    // With auto-default off, a focused button does not catch Enter as the default button;
    // keyPressEvent decides what Enter does.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

CDialogPlayFolderList::CDialogPlayFolderList(CQuorelExApp& app, QWidget* parent) : QDialog(parent), m_App(app) {
    setWindowTitle(QStringLiteral("Play Folder List"));
    setWindowIcon(CControlImages::ProgramWindowIcon());
    // Created before anything else, because Handle() and every message registration below go
    // through it.
    m_pTarget = std::make_unique<CQtMessageTarget>();
    // Single-shot answer timer; its timeout gives up the open that waits for an answer.
    m_pOpenAnswerWait = new QTimer(this);
    m_pOpenAnswerWait->setSingleShot(true);
    m_pOpenAnswerWait->setInterval(kOpenAnswerWaitMs);
    connect(m_pOpenAnswerWait, &QTimer::timeout, this, &CDialogPlayFolderList::OnOpenUnanswered);
    // Adapts a handler that takes only WPARAM to the target's callback: LPARAM is ignored and 0 is
    // returned.
    auto on = [this](qrplat::UINT msg, auto handler) {
        m_pTarget->On(msg, [handler](qrplat::WPARAM w, qrplat::LPARAM) -> qrplat::LRESULT {
            handler(w);
            return 0;
        });
    };
    on(qr::WM_FILE_OPENED, [this](qrplat::WPARAM w) { OnFileOpened(w); });
    on(qr::WM_FOLDER_LIST_DONE, [this](qrplat::WPARAM) { OnFolderListDone(); });
    on(qr::WM_FILE_LIST_DONE, [this](qrplat::WPARAM) { OnFileListDone(); });
    on(qr::WM_FILE_RENAME_DONE, [this](qrplat::WPARAM w) { OnFileRenameDone(w); });
    // Clicks and check changes post this message instead of calling the recount, so
    // OnPlaylistSelChange runs after the event in progress returns.
    on(folders::WM_PLAYLIST_SELCHANGE, [this](qrplat::WPARAM) { OnPlaylistSelChange(); });

    m_pTree = new CTreeFolderListCtrl(this);
    m_pTree->setHeaderHidden(true);
    m_pList = new CFolderFileListCtrl(this);
    m_pSplitter = new CSplitterControl(this);
    m_pUpdate = MakeButton("Update", this);
    m_pOpenFiles = MakeButton("Open Files", this);
    m_pUnselectAll = MakeButton("Unselect All", this);
    m_pSelectAll = MakeButton("Select All", this);
    m_pDelete = MakeButton("Delete", this);
    m_pCopy = MakeButton("Copy", this);
    m_pFindFiles = MakeButton("Find Files", this);
    m_pTotal = new QLabel(QStringLiteral("Total:0 MB"), this);
    m_pDlgSorting = new CDialogPlayFileSorting(app, this);
    m_pDlgCopy = new CDialogCopyDrive(app, *this);

    connect(m_pUpdate, &QPushButton::clicked, this, &CDialogPlayFolderList::OnBnClickedUpdate);
    connect(m_pOpenFiles, &QPushButton::clicked, this, &CDialogPlayFolderList::OnOpenFiles);
    connect(m_pUnselectAll, &QPushButton::clicked, this, &CDialogPlayFolderList::OnUnselectAll);
    connect(m_pSelectAll, &QPushButton::clicked, this, &CDialogPlayFolderList::OnSelectAll);
    connect(m_pDelete, &QPushButton::clicked, this, &CDialogPlayFolderList::OnDelete);
    connect(m_pCopy, &QPushButton::clicked, this, &CDialogPlayFolderList::OnCopy);
    connect(m_pFindFiles, &QPushButton::clicked, this, &CDialogPlayFolderList::OnFindFiles);
    connect(m_pTree, &QTreeWidget::itemSelectionChanged, this, &CDialogPlayFolderList::OnTreeSelChanged);
    connect(m_pList, &CFolderFileListCtrl::RowClicked, this, &CDialogPlayFolderList::OnListClick);
    connect(m_pList, &CFolderFileListCtrl::NameEdited, this, &CDialogPlayFolderList::OnNameEdited);
    // A click on a check box itself counts the rows again.
    connect(m_pList, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        // Only changes in the name column post a recount. Bulk changes run with the list's signals
        // blocked, so they post nothing.
        if (column == COL_NAME) qrplat::PostMessage(Handle(), folders::WM_PLAYLIST_SELCHANGE, 0, 0);
    });
    // Queued, so the list is refilled after the Find dialog's Apply has returned.
    connect(m_pDlgSorting, &CDialogPlayFileSorting::Filtered, this, &CDialogPlayFolderList::OnFileListDone,
            Qt::QueuedConnection);
    connect(m_pSplitter, &CSplitterControl::SplitterMoved, this, [this](int, int, int delta) {
        // The shift builds up over every move; Layout clamps the tree width, not the shift itself.
        m_nSplitShift += delta;
        Layout();
        update();
    });

    resize(kDialogWidth, kDialogHeight);
    Layout();
    // Created after Layout so that the splitter starts from its laid-out geometry.
    m_pSplitter->Create(m_pSplitter->geometry(), this, folders::IDC_SPLITTER);
    SetFileButtons(false);
    // The dialog starts hidden with the file buttons off until files are checked.
    hide();
}

CDialogPlayFolderList::~CDialogPlayFolderList() = default;

qrplat::WndHandle CDialogPlayFolderList::Handle() const { return m_pTarget->Handle(); }

std::uint32_t CDialogPlayFolderList::BWTypeOf(std::uint32_t iqRate) {
    if (iqRate == kRate10MHz) return 0;
    if (iqRate == kRate30MHz) return 1;
    return 2;
}

// The control context's count is reset only when a context exists; listeners learn of it through
// PlayListChanged.
void CDialogPlayFolderList::ClearPlayList() {
    m_vecPlayList.clear();
    m_nPlayCount = 0;
    if (m_App.m_pCtrlCtx != nullptr) m_App.m_pCtrlCtx->PlayListCount = 0;
    emit PlayListChanged();
}

// ------------------------------------------------------------------ layout

void CDialogPlayFolderList::Layout() {
    const int width = std::max(0, this->width());
    // The default tree width is a quarter of the width less 4. At 990 wide this is 246, so the
    // list starts at 247 plus the splitter thickness and takes the rest.
    const int w = std::max(1, (width - 4) / 4);
    // The tree is kept between 1 and width-10 however far the splitter was dragged; the splitter
    // itself is told the range w to 3w.
    const int tree = std::clamp(w + m_nSplitShift, 1, std::max(1, width - 10));
    // At height 450 the panes get 422 and the button row sits at y 424.
    const int h = std::max(1, height() - kButtonHeight - 3);
    m_pTree->setGeometry(1, 1, tree, h);
    m_pSplitter->setGeometry(tree + 1, 1, CSplitterControl::kThickness, h);
    m_pSplitter->SetRange(w, 3 * w, w);
    m_pList->setGeometry(tree + 1 + CSplitterControl::kThickness, 1,
                         std::max(1, width - tree - 2 - CSplitterControl::kThickness), h);
    const int y = h + 2;
    int x = 1;
    // The seven buttons sit 101 apart from x 1, so the total label starts at 708 and is two
    // buttons wide.
    for (QPushButton* b : {m_pUpdate, m_pOpenFiles, m_pUnselectAll, m_pSelectAll, m_pDelete, m_pCopy, m_pFindFiles}) {
        b->setGeometry(x, y, kButtonWidth, kButtonHeight);
        x += kButtonWidth + 1;
    }
    m_pTotal->setGeometry(x, y, 2 * kButtonWidth, kButtonHeight);
}

void CDialogPlayFolderList::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Layout();
}

// ------------------------------------------------------------------ showing

void CDialogPlayFolderList::RefreshIfNeeded() {
    // The first call asks for the drives. Later calls ask only for the selected folder's files,
    // and only when a refresh was flagged. The flag is cleared on every path.
    if (m_bRootRequested == 0) {
        m_bRootRequested = 1;
        OnBnClickedUpdate();
    } else if (m_bRefreshFiles == 1) {
        const QString path = GetSelectedFolderPath();
        // "\" is what GetSelectedFolderPath gives with no folder selected, so no file list is
        // asked for then.
        if (path != QLatin1String("\\")) {
            SendListRequest(qr::CMD_FILE_LIST, ItemId(m_pTree->currentItem()), path);
        }
    }
    m_bRefreshFiles = 0;
}

void CDialogPlayFolderList::ForgetFolders() {
    m_pList->clear();
    // Signals are blocked so that clearing the selection does not run OnTreeSelChanged and send
    // requests for folders that are gone.
    m_pTree->blockSignals(true);
    m_pTree->clear();
    m_pTree->blockSignals(false);
    // The ids point to the deleted items, so they must go too; m_bRootRequested at 0 makes the
    // next RefreshIfNeeded ask for the drives again.
    m_Items.clear();
    m_bRootRequested = 0;
    // Whatever the receiver opens on the old drive, or over the link that went, is not
    // loaded: the play list and the play bar start over.
    ReceiverClosesPlayFile();
    m_nOpenPending = -1;
    m_nCheckedCount = 0;
    ClearPlayList();
    SetTotal(0);
    DisableFileButtons();
}

void CDialogPlayFolderList::SetFileButtons(bool enabled) {
    // Open Files, Delete and Copy share one enabled state; Update, the select buttons and Find
    // stay usable.
    for (QPushButton* b : {m_pOpenFiles, m_pDelete, m_pCopy}) b->setEnabled(enabled);
}

void CDialogPlayFolderList::DisableFileButtons() {
    SetFileButtons(false);
    // Open Files is shown only in the open role, never in the backup role.
    m_pOpenFiles->setVisible(m_nRole == kRoleOpen);
}

void CDialogPlayFolderList::EnableFileButtons() {
    SetFileButtons(m_nCheckedCount >= 1);
    m_pOpenFiles->setVisible(m_nRole == kRoleOpen);
}

void CDialogPlayFolderList::ShowOpenFilesButton(bool show) { m_pOpenFiles->setVisible(show); }

void CDialogPlayFolderList::SetTotal(std::uint64_t megabytes) {
    m_pTotal->setText(QStringLiteral("Total:%1 MB").arg(megabytes));
    // The Copy dialog is given the same total, so it copies the size the label shows.
    m_pDlgCopy->m_nCopySizeMB = megabytes;
}

// ------------------------------------------------------------------ tree

std::uint32_t CDialogPlayFolderList::ItemId(QTreeWidgetItem* item) {
    // A null item stands for the root, so requests for the drives use the root id.
    if (item == nullptr) return kTreeRootItem;
    const QVariant v = item->data(0, kItemIdRole);
    if (v.isValid()) return v.toUInt();
    std::uint32_t id = m_nNextItemId++;
    // When the counter reaches the root id it is skipped, so no folder ever shares the root's id.
    if (id == kTreeRootItem) id = m_nNextItemId++;
    item->setData(0, kItemIdRole, id);
    // Registered so that folder answers, which name their parent by id, can find the item again.
    m_Items.insert(id, item);
    return id;
}

QTreeWidgetItem* CDialogPlayFolderList::ItemOf(std::uint32_t id) const {
    // The root id maps to the invisible root, so top-level folders attach to the tree itself.
    if (id == kTreeRootItem) return m_pTree->invisibleRootItem();
    return m_Items.value(id, nullptr);
}

void CDialogPlayFolderList::ForgetIds(QTreeWidgetItem* item) {
    // Children first, so the ids of the whole subtree leave m_Items before the items are deleted.
    for (int i = 0; i < item->childCount(); ++i) ForgetIds(item->child(i));
    const QVariant v = item->data(0, kItemIdRole);
    if (v.isValid()) m_Items.remove(v.toUInt());
}

void CDialogPlayFolderList::DeleteChildren(QTreeWidgetItem* item) {
    // takeChildren detaches the items first; their ids are forgotten before each delete, so
    // m_Items never keeps a dangling pointer.
    const QList<QTreeWidgetItem*> children = item->takeChildren();
    for (QTreeWidgetItem* child : children) {
        ForgetIds(child);
        delete child;
    }
}

QString CDialogPlayFolderList::FolderPathOf(const QStringList& texts) {
    if (texts.isEmpty()) return QStringLiteral("\\");
    QString path;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        path += texts[i];
        // A separator is added after each level unless the text already ends in one; the last
        // level always gets one. {"D:\","Rec","Day1"} gives "D:\Rec\Day1\".
        if (i + 1 == texts.size() || !texts[i].endsWith(QLatin1Char('\\'))) path += QLatin1Char('\\');
    }
    return path;
}

QString CDialogPlayFolderList::GetSelectedFolderPath() const {
    QStringList texts;
    for (QTreeWidgetItem* item = m_pTree->currentItem(); item != nullptr; item = item->parent()) {
        // Prepending while walking up to the top level gives the texts top-down, as FolderPathOf
        // expects.
        texts.prepend(item->text(0));
    }
    return FolderPathOf(texts);
}

QStringList CDialogPlayFolderList::TopLevelFolderTexts() const {
    QStringList texts;
    for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) texts << m_pTree->topLevelItem(i)->text(0);
    return texts;
}

void CDialogPlayFolderList::SendListRequest(std::uint32_t cmd, std::uint32_t item, const QString& path) {
    const auto request = EncodeListRequest(item, path);
    if (!request) return;  // a longer path names no folder the receiver has
    // The request carries this dialog's handle alongside the command.
    m_App.SendCmdAndPersist(cmd, qr::RW_REQUEST, request->size(), request->data(), Handle());
}

void CDialogPlayFolderList::SendPath(std::uint32_t cmd, const QString& path) {
    // The path goes as its UTF-16 bytes.
    const QByteArray bytes = Utf16Bytes(path);
    m_App.SendCmdAndPersist(cmd, qr::RW_REQUEST, static_cast<std::size_t>(bytes.size()), bytes.constData(), Handle());
}

void CDialogPlayFolderList::OnBnClickedUpdate() {
    m_pTree->blockSignals(true);
    m_pTree->clear();
    m_pTree->blockSignals(false);
    m_Items.clear();
    // The root id as parent asks for the top level, the drives.
    SendListRequest(qr::CMD_FOLDER_LIST, kTreeRootItem, kRootPath);
}

void CDialogPlayFolderList::OnFolderListDone() {
    const auto records = m_App.Link().CopyFolderList();
    QTreeWidgetItem* last = nullptr;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const FolderRecord_t r = DecodeFolderRecord(records[i]);
        // A first record whose parent is the root means a new top-level listing, so the old tree
        // and its ids are dropped before it is added.
        if (i == 0 && r.nParent == kTreeRootItem) {
            m_pTree->blockSignals(true);
            m_pTree->clear();
            m_pTree->blockSignals(false);
            m_Items.clear();
        }
        QTreeWidgetItem* parent = ItemOf(r.nParent);
        // Records whose parent id no longer maps to an item are skipped.
        if (parent == nullptr) continue;  // the item went meanwhile
        last = new QTreeWidgetItem(parent, QStringList{r.strName});
        last->setIcon(0, FolderIcon());
    }
    if (last != nullptr) m_pTree->scrollToItem(last);
}

void CDialogPlayFolderList::OnTreeSelChanged() {
    QTreeWidgetItem* item = m_pTree->currentItem();
    if (item == nullptr) return;
    const QString path = GetSelectedFolderPath();
    // The id is taken before the children go; DeleteChildren forgets only the children's ids, and
    // the answers will name this id as their parent.
    const std::uint32_t id = ItemId(item);
    DeleteChildren(item);
    SetFileButtons(false);
    SendListRequest(qr::CMD_FOLDER_LIST, id, path);
    SendListRequest(qr::CMD_FILE_LIST, id, path);
    // Buttons off and total 0 until the new file list arrives and rows are checked again.
    SetTotal(0);
}

// ------------------------------------------------------------------ file list

int CDialogPlayFolderList::RowCount() const { return m_pList->RowCount(); }

QStringList CDialogPlayFolderList::CheckedNames() const {
    QStringList names;
    for (int row = 0; row < m_pList->RowCount(); ++row) {
        if (m_pList->IsChecked(row)) names << m_pList->Text(row, COL_NAME);
    }
    return names;
}

void CDialogPlayFolderList::OnFileListDone() {
    m_pList->blockSignals(true);
    // Signals are blocked while rows are cleared and added, so the fill posts no recounts.
    m_pList->clear();
    // An open on its way still gets its answer, which says what the receiver holds; only
    // the play list it came from ends.
    if (m_LastOpen) m_LastOpen->keepList = false;
    m_nCheckedCount = 0;
    DisableFileButtons();
    // The rows are replaced, so a play list built from the old rows is dropped.
    ClearPlayList();
    // ApplyFilter takes the link's list when a new one came, then filters the kept copy; when the
    // Find dialog triggers this, only the filter changes.
    m_pDlgSorting->ApplyFilter();
    SetTotal(0);
    for (const FileRecordBytes& bytes : m_pDlgSorting->m_vecFiltered) {
        m_pList->AddRow(FileRecordTexts(DecodeFileRecord(bytes)));
    }
    m_pList->FitColumnsToContents();
    m_pList->blockSignals(false);
}

std::uint64_t CDialogPlayFolderList::CheckedSizeMB() const {
    std::uint64_t sum = 0;
    for (int row = 0; row < m_pList->RowCount(); ++row) {
        // Event files are not counted: checked rows of "120" and "30" plus an event file total
        // 150.
        if (!m_pList->IsChecked(row) || IsEventFileName(m_pList->Text(row, COL_NAME))) continue;
        sum += ParseText<std::uint64_t>(m_pList->Text(row, COL_SIZE_MB));
    }
    return sum;
}

void CDialogPlayFolderList::OnListClick(int row, int x) {
    // Rows out of range are ignored.
    if (row < 0 || row >= m_pList->RowCount()) return;
    if (x > kCheckZone) m_pList->SetChecked(row, !m_pList->IsChecked(row));
    m_pList->clearSelection();
    // The clicked row becomes the only selected one, whether or not its check changed.
    m_pList->Row(row)->setSelected(true);
    qrplat::PostMessage(Handle(), folders::WM_PLAYLIST_SELCHANGE, 0, 0);
}

void CDialogPlayFolderList::OnPlaylistSelChange() {
    // The count is taken again from the rows themselves rather than adjusted.
    m_nCheckedCount = static_cast<int>(CheckedNames().size());
    SetFileButtons(m_nCheckedCount != 0);
    SetTotal(CheckedSizeMB());
}

void CDialogPlayFolderList::OnSelectAll() {
    if (m_pList->RowCount() == 0) return;
    // Signals are blocked so that each check does not post a recount; the count and total are set
    // directly instead.
    m_pList->blockSignals(true);
    for (int row = 0; row < m_pList->RowCount(); ++row) m_pList->SetChecked(row, true);
    m_pList->blockSignals(false);
    m_nCheckedCount = m_pList->RowCount();
    SetTotal(CheckedSizeMB());
    SetFileButtons(true);
}

void CDialogPlayFolderList::OnUnselectAll() {
    if (m_pList->RowCount() == 0) return;
    SetFileButtons(false);
    // Same as Select All: the counters are reset here because no recount is posted.
    m_pList->blockSignals(true);
    for (int row = 0; row < m_pList->RowCount(); ++row) m_pList->SetChecked(row, false);
    m_pList->blockSignals(false);
    m_nCheckedCount = 0;
    SetTotal(0);
}

PlayListEntry_t CDialogPlayFolderList::EntryOfRow(int row, const QString& folder) const {
    PlayListEntry_t e;
    e.nRow = row;
    e.strName = m_pList->Text(row, COL_NAME);
    e.strPath = folder + e.strName;
    // Texts that do not parse give 0: a sample clock of "30000000" gives BW type 1, while an empty
    // one gives rate 0 and type 2.
    e.nSizeMB = ParseText<std::uint64_t>(m_pList->Text(row, COL_SIZE_MB));
    e.nIQRate = ParseText<std::uint32_t>(m_pList->Text(row, COL_SAMPLE_CLOCK));
    e.nBWType = BWTypeOf(e.nIQRate);
    e.nFreq = ParseText<std::uint32_t>(m_pList->Text(row, COL_CENTER));
    e.nDuration = ParseText<std::uint32_t>(m_pList->Text(row, COL_SECONDS));
    return e;
}

void CDialogPlayFolderList::OnOpenFiles() {
    const QString folder = GetSelectedFolderPath();
    std::vector<PlayListEntry_t> entries;
    // Entries follow row order, and each keeps its row number in nRow.
    for (int row = 0; row < m_pList->RowCount(); ++row) {
        if (m_pList->IsChecked(row)) entries.push_back(EntryOfRow(row, folder));
    }
    SetPlayList(std::move(entries));
}

void CDialogPlayFolderList::OnDelete() {
    const int count = static_cast<int>(CheckedNames().size());
    // One checked file is asked about in the singular, any other count in the plural.
    const QString ask = count == 1 ? QStringLiteral("Delete File?") : QStringLiteral("Delete Files?");
    if (m_App.Prompter().MessageBox(ask, IPrompter::Icon::Question, IPrompter::Buttons::YesNo, this) !=
        IPrompter::IDYES) {
        return;
    }
    const QString folder = GetSelectedFolderPath();
    QStringList deleted;
    m_pList->blockSignals(true);
    // Rows are deleted from the bottom up, so that a DeleteRow never shifts a row still to be
    // visited.
    for (int row = m_pList->RowCount() - 1; row >= 0; --row) {
        if (!m_pList->IsChecked(row)) continue;
        const QString name = m_pList->Text(row, COL_NAME);
        const QString path = folder + name;
        SendPath(qr::CMD_FILE_DELETE, path);
        deleted << path;
        m_pList->DeleteRow(row);
        // Also dropped from the Find dialog's copy, so that filtering again does not bring the
        // file back.
        m_pDlgSorting->RemoveFromBackup(name);
    }
    m_pList->blockSignals(false);
    m_nCheckedCount = 0;
    // The recount is posted rather than done here; it runs once the rows are gone.
    qrplat::PostMessage(Handle(), folders::WM_PLAYLIST_SELCHANGE, 0, 0);
    DropFromPlayLists(deleted);
}

void CDialogPlayFolderList::DropFromPlayLists(const QStringList& deleted) {
    if (deleted.isEmpty()) return;
    // The open on its way: once opened, its file is gone; its list, which becomes the
    // play list once confirmed, loses the deleted files.
    if (m_LastOpen) {
        // The entry the open asked for: once opened it is gone, so the open is marked, while
        // DropEntries keeps that entry and trims the rest.
        const QString& asked = m_LastOpen->list[static_cast<std::size_t>(m_LastOpen->index)].strPath;
        if (IsAmong(deleted, asked)) m_LastOpen->deleted = true;
        DropEntries(m_LastOpen->list, m_LastOpen->index, deleted);
    }
    // The receiver closes a file it deletes: the play bar must not offer to play it,
    // step to it or report it, and its logged curve and track go with it. An open of
    // another file on its way still gets its answer; were it refused, nothing of the
    // deleted file comes back.
    if (!m_strChosenPath.isEmpty() && IsAmong(deleted, m_strChosenPath)) {
        // The loaded file is gone, so ShowNoFile handles the play list. The return skips the
        // trimming below.
        if (m_LastOpen) m_LastOpen->keepList = false;
        ShowNoFile();
        return;
    }
    // Prev, Next and continuous play step to the files that are left.
    if (!DropEntries(m_vecPlayList, m_nPlayIndex, deleted)) return;
    m_nPlayCount = static_cast<int>(m_vecPlayList.size());
    // The control context is kept in step with the trimmed count.
    m_App.m_pCtrlCtx->PlayListCount = m_nPlayCount;
    emit PlayListChanged();
}

void CDialogPlayFolderList::OnNameEdited(int row, const QString& text) {
    const QString folder = GetSelectedFolderPath();
    // A new name that is not a plain name, or a path the receiver cannot hold, is not
    // sent: it would rename into another folder or to a cut name.
    if (!IsPlainFileName(text) || folder.size() + text.size() > kMaxPathUnits) return;
    m_nRenameRow = row;
    m_strRenameTo = text;
    // The row still holds the old name here: SetText runs only once the receiver confirms.
    m_strRenameFromPath = folder + m_pList->Text(row, COL_NAME);
    m_strRenameToPath = folder + text;
    // Sent in this order: the old path first, then the new one.
    SendPath(qr::CMD_RENAME_FROM, m_strRenameFromPath);
    SendPath(qr::CMD_RENAME_TO, m_strRenameToPath);
}

void CDialogPlayFolderList::OnFileRenameDone(qrplat::WPARAM reply) {
    // Only a reply equal to kOpenConfirmed (2) renames the row and follows the rename; any other
    // reply leaves the old name.
    if (reply == kOpenConfirmed && m_nRenameRow >= 0) {
        m_pList->SetText(m_nRenameRow, COL_NAME, m_strRenameTo);
        FollowRename(m_strRenameFromPath, m_strRenameToPath, m_strRenameTo);
    }
    // Cleared on every reply, so a second answer cannot rename the row again.
    m_nRenameRow = -1;
}

void CDialogPlayFolderList::FollowRename(const QString& fromPath, const QString& toPath, const QString& newName) {
    const QStringList renamed = {fromPath};
    const bool loaded = !m_strChosenPath.isEmpty() && IsAmong(renamed, m_strChosenPath);
    const bool opening =
        m_LastOpen && IsAmong(renamed, m_LastOpen->list[static_cast<std::size_t>(m_LastOpen->index)].strPath);
    // A loaded or pending file is closed by the rename, so it is handled as a delete of its old
    // path.
    if (loaded || opening) {
        DropFromPlayLists(renamed);
        return;
    }
    auto follow = [&](std::vector<PlayListEntry_t>& list) {
        bool changed = false;
        for (PlayListEntry_t& e : list) {
            if (!SamePath(e.strPath, fromPath)) continue;
            e.strPath = toPath;
            e.strName = newName;
            changed = true;
        }
        return changed;
    };
    if (m_LastOpen) follow(m_LastOpen->list);
    // Both lists follow the new name, but only a change to the play list is announced.
    if (follow(m_vecPlayList)) emit PlayListChanged();
}

void CDialogPlayFolderList::OnCopy() { m_pDlgCopy->RunModal(); }

void CDialogPlayFolderList::OnFindFiles() { m_pDlgSorting->RunModal(); }

// ------------------------------------------------------------------ keys and closing

void CDialogPlayFolderList::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QWidget* focus = focusWidget();
        // Enter clicks Update or Open Files when they have focus, and does nothing on Delete or
        // Copy, so Enter alone never deletes or copies.
        if (focus == m_pUpdate || focus == m_pOpenFiles) {
            static_cast<QPushButton*>(focus)->click();
            return;
        }
        if (focus == m_pDelete || focus == m_pCopy) return;
    }
    QDialog::keyPressEvent(e);
}

bool CDialogPlayFolderList::PlaybackRuns() const {
    // Only play mode counts, and within it a run state of playing or paused, read from the link's
    // copy of the device status.
    if (m_App.m_pCtrlCtx == nullptr || m_App.m_pCtrlCtx->RecordPlayMode.load() != qr::MODE_PLAY) return false;
    const std::uint32_t run = m_App.Link().CopyDevStatus().RunState;
    return run == bars::kRunPlaying || run == bars::kRunPaused;
}

void CDialogPlayFolderList::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The stop reply is not the only way out of playback (it may be lost, or a mode
    // switch or a link loss ends the playback instead).
    SetFileButtons(!PlaybackRuns() && m_nCheckedCount >= 1);
}

void CDialogPlayFolderList::closeEvent(QCloseEvent* e) {
    // Closing takes the checked files as the play list, as Open Files does; the dialog is hidden,
    // not destroyed, so it can be shown again.
    OnOpenFiles();
    hide();
    e->accept();
}

}  // namespace qrex
