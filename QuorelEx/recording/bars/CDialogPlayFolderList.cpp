#include "CDialogPlayFolderList.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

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

constexpr std::uint32_t kRate10MHz = 10'000'000;
constexpr std::uint32_t kRate30MHz = 30'000'000;

constexpr int kDialogWidth = 990;
constexpr int kDialogHeight = 450;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 25;
constexpr int kCheckZone = 25;  // a click left of this is on the check box itself
constexpr int kMaxPathUnits = 259;
constexpr int kItemIdRole = Qt::UserRole;

// A decimal number of a list text; 0 when it is none, clamped to the type.
template <typename T>
T ParseText(const QString& text) {
    const QByteArray bytes = text.trimmed().toLatin1();
    long long v = 0;
    std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), v);
    if (v < 0) return 0;
    return static_cast<unsigned long long>(v) > std::numeric_limits<T>::max() ? std::numeric_limits<T>::max()
                                                                               : static_cast<T>(v);
}

const QIcon& FolderIcon() {
    static const QIcon icon(QPixmap::fromImage(CControlImages::FolderImage()));
    return icon;
}

QPushButton* MakeButton(const char* text, QWidget* parent) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

CDialogPlayFolderList::CDialogPlayFolderList(CQuorelExApp& app, QWidget* parent) : QDialog(parent), m_App(app) {
    setWindowTitle(QStringLiteral("Play Folder List"));
    setWindowIcon(CControlImages::ProgramWindowIcon());
    m_pTarget = std::make_unique<CQtMessageTarget>();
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
        if (column == COL_NAME) qrplat::PostMessage(Handle(), folders::WM_PLAYLIST_SELCHANGE, 0, 0);
    });
    connect(m_pDlgSorting, &CDialogPlayFileSorting::Filtered, this, &CDialogPlayFolderList::OnFileListDone,
            Qt::QueuedConnection);
    connect(m_pSplitter, &CSplitterControl::SplitterMoved, this, [this](int, int, int delta) {
        m_nSplitShift += delta;
        Layout();
        update();
    });

    resize(kDialogWidth, kDialogHeight);
    Layout();
    m_pSplitter->Create(m_pSplitter->geometry(), this, folders::IDC_SPLITTER);
    SetFileButtons(false);
    hide();
}

CDialogPlayFolderList::~CDialogPlayFolderList() = default;

qrplat::WndHandle CDialogPlayFolderList::Handle() const { return m_pTarget->Handle(); }

std::uint32_t CDialogPlayFolderList::BWTypeOf(std::uint32_t iqRate) {
    if (iqRate == kRate10MHz) return 0;
    if (iqRate == kRate30MHz) return 1;
    return 2;
}

void CDialogPlayFolderList::ClearPlayList() {
    m_vecPlayList.clear();
    m_nPlayCount = 0;
    if (m_App.m_pCtrlCtx != nullptr) m_App.m_pCtrlCtx->PlayListCount = 0;
    emit PlayListChanged();
}

const QString& CDialogPlayFolderList::OpenWaitingText() {
    static const QString text = QStringLiteral("Opening a file: wait for the receiver");
    return text;
}

void CDialogPlayFolderList::ShowOpenWaiting() {
    if (CMainFrame* frame = m_App.MainFrame(); frame != nullptr && frame->StatusBar() != nullptr)
        frame->StatusBar()->SetPaneText(0, OpenWaitingText());
}

void CDialogPlayFolderList::ClearOpenWaiting() {
    CMainFrame* frame = m_App.MainFrame();
    if (frame == nullptr || frame->StatusBar() == nullptr) return;
    if (frame->StatusBar()->PaneText(0) == OpenWaitingText()) frame->StatusBar()->SetPaneText(0, QString());
}

void CDialogPlayFolderList::SetPlayList(std::vector<PlayListEntry_t> entries) {
    // A choice made while an open waits is refused: the receiver's answer to that open
    // would be taken for this one.
    if (m_Pending) {
        ShowOpenWaiting();
        return;
    }
    if (entries.empty()) {
        AbandonOpen();
        ClearPlayList();
        ChooseNone();
        return;
    }
    BeginOpen(std::move(entries), 0);
}

void CDialogPlayFolderList::ChooseNone() {
    // No file is chosen, so nothing of the one chosen before stays: not its values (the
    // play bar's total shows the chosen duration), nor its logged curve and track in the
    // graphs, the maps and the link's logs (a unit change redraws the curve from them).
    m_strChosenName = QStringLiteral("None");
    m_strChosenPath.clear();
    m_nChosenSizeMB = 0;
    m_nChosenBWType = 0;
    m_nChosenIQRate = 0;
    m_nChosenFreq = 0;
    m_nChosenDuration = 0;
    ClearPlayLogGraphs(m_App);
    m_App.Link().FreePlayPowerGPSLogBuffer();
    qrplat::PostMessage(m_App.MainWndHandle(), WM_PLAY_FILE_SELECTED, 0, 0);
}

void CDialogPlayFolderList::OpenPlayListEntry(int index) { BeginOpen(m_vecPlayList, index); }

void CDialogPlayFolderList::BeginOpen(std::vector<PlayListEntry_t> list, int index) {
    // The receiver's answers name no file: with two opens on their way the first
    // answer would be taken for the second. So one at a time.
    if (m_Pending) {
        ShowOpenWaiting();
        return;
    }
    // Only an entry that exists is opened; nothing half-chosen is left behind.
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    const PlayListEntry_t entry = list[static_cast<std::size_t>(index)];
    qr::CQuorelMFC& link = m_App.Link();
    // Until the receiver confirms, the file loaded before stays chosen. What has to
    // change before the open goes out is kept as that file had it.
    PendingOpen before;
    const qr::DeviceStatus_t s = link.CopyDevStatus();
    before.playGain = s.PlayGain;
    std::copy(std::begin(s.PlayRepeat), std::end(s.PlayRepeat), std::begin(before.playRepeat));
    before.logs = link.TakePlayPowerGPSLog();
    before.list = std::move(list);
    before.index = index;
    m_Pending = std::move(before);
    m_nOpenPending = 1;

    link.SetDevStatusField(&qr::DeviceStatus_t::PlayGain, 0);
    SendPlayGain(0);
    // The receiver sends the file's logged lines right behind its confirmation, and the
    // link stores them on its own thread: their bound and their room are there first.
    link.EditDevStatus([&entry](qr::DeviceStatus_t& s) {
        s.PlayRepeat[0] = entry.nDuration;
        s.PlayRepeat[1] = 0;
        s.PlayRepeat[2] = entry.nDuration;
    });
    link.AllocPlayPowerGPSLogBuffer(entry.nDuration);
    const QByteArray path = Utf16Bytes(entry.strPath);
    m_App.SendCmdAndPersist(m_App.IsSecondGeneration() ? qr::CMD2_FILE_OPEN : qr::CMD_FILE_OPEN, qr::RW_REQUEST,
                            static_cast<std::size_t>(path.size()), path.constData(), Handle());
}

void CDialogPlayFolderList::SendPlayGain(std::int16_t tenths) {
    std::uint8_t gain[2];
    qr::PutLE16(gain, static_cast<std::uint16_t>(tenths));
    m_App.SendCmdAndPersist(m_App.IsSecondGeneration() ? qr::CMD2_PLAY_GAIN : qr::CMD_PLAY_GAIN, qr::RW_REQUEST,
                            sizeof gain, gain, Handle());
}

void CDialogPlayFolderList::CommitOpen() {
    m_nOpenPending = -1;
    if (!m_Pending) return;
    PendingOpen opened = std::move(*m_Pending);
    m_Pending.reset();
    ClearOpenWaiting();
    const PlayListEntry_t entry = opened.list[static_cast<std::size_t>(opened.index)];
    // A file list that arrived while the open waited ended the play list: the file is
    // loaded alone.
    if (opened.keepList) {
        m_vecPlayList = std::move(opened.list);
        m_nPlayIndex = opened.index;
    } else {
        m_vecPlayList.clear();
        m_nPlayIndex = 0;
    }
    m_nPlayCount = static_cast<int>(m_vecPlayList.size());
    m_App.m_pCtrlCtx->PlayListCount = m_nPlayCount;
    emit PlayListChanged();

    m_strChosenName = entry.strName;
    m_strChosenPath = entry.strPath;
    m_nChosenSizeMB = entry.nSizeMB;
    m_nChosenBWType = entry.nBWType;
    m_nChosenIQRate = entry.nIQRate;
    m_nChosenFreq = entry.nFreq;
    m_nChosenDuration = entry.nDuration;
    SetPowerGraphLength(m_App, static_cast<std::int32_t>(std::min<std::uint32_t>(entry.nDuration, INT32_MAX)));
    m_App.Link().EditDevStatus([&entry](qr::DeviceStatus_t& s) {
        s.PlayFreq = entry.nFreq;
        s.PlayIQRate = entry.nIQRate;
        s.PlayBW = entry.nBWType;
    });
    if (CMainFrame* frame = m_App.MainFrame(); frame != nullptr && frame->SettingPages() != nullptr) {
        frame->SettingPages()->ReloadPlayValues();
    }
    QWidget* view = nullptr;
    if (GetSpectrumView(m_App, &view) == 1) {
        if (auto* spectrum = qobject_cast<CSpectrumView*>(view))
            spectrum->Panel().m_DevStatus = m_App.Link().CopyDevStatus();
    }
}

void CDialogPlayFolderList::AbandonOpen() {
    const bool waited = m_nOpenPending != -1 || m_Pending.has_value();
    m_nOpenPending = -1;
    if (m_Pending) {
        PendingOpen before = std::move(*m_Pending);
        m_Pending.reset();
        ClearOpenWaiting();
        qr::CQuorelMFC& link = m_App.Link();
        link.EditDevStatus([&before](qr::DeviceStatus_t& s) {
            std::copy(std::begin(before.playRepeat), std::end(before.playRepeat), std::begin(s.PlayRepeat));
        });
        link.RestorePlayPowerGPSLog(std::move(before.logs));
        // The receiver plays the file it kept at the gain it had.
        if (before.playGain != 0) {
            link.SetDevStatusField(&qr::DeviceStatus_t::PlayGain, before.playGain);
            SendPlayGain(before.playGain);
        }
    }
    if (waited) emit OpenNotConfirmed();
}

bool CDialogPlayFolderList::IsOpenRefusal(std::uint32_t code) {
    // The receiver's reports for a play file it cannot open: the file (missing or
    // unreadable), its mode (a recording runs), an external file or drive it lacks.
    constexpr std::uint32_t kErrPlayFile = 6912, kErrMode = 6920, kErrPlayNotExtFile = 6921, kErrNoExtDrive = 6923;
    return code == kErrPlayFile || code == kErrMode || code == kErrPlayNotExtFile || code == kErrNoExtDrive;
}

void CDialogPlayFolderList::OnDeviceError(std::uint32_t code) {
    if (m_nOpenPending == -1 || !IsOpenRefusal(code)) return;
    AbandonOpen();
}

void CDialogPlayFolderList::PlayNextFile() {
    if (m_vecPlayList.empty()) return;
    const int next = m_nPlayIndex + 1;
    OpenPlayListEntry(next < static_cast<int>(m_vecPlayList.size()) ? next : 0);
}

void CDialogPlayFolderList::PlayPrevFile() {
    if (m_vecPlayList.empty()) return;
    OpenPlayListEntry(m_nPlayIndex > 0 ? m_nPlayIndex - 1 : static_cast<int>(m_vecPlayList.size()) - 1);
}

void CDialogPlayFolderList::OnFileOpened(qrplat::WPARAM reply) {
    if (m_nOpenPending == -1) return;
    // Anything but a confirmation: the receiver did not open the file, and nothing of it
    // is taken (the dialog stays as it is).
    if (reply != kOpenConfirmed) {
        AbandonOpen();
        return;
    }
    if (m_Pending && m_Pending->deleted) {
        // Deleted while its open was on its way: the receiver opened it, then deleted
        // and closed it.
        m_nOpenPending = -1;
        m_Pending.reset();
        ClearOpenWaiting();
        emit OpenNotConfirmed();
        ForgetDeletedChoice();
        return;
    }
    CommitOpen();
    qrplat::PostMessage(m_App.MainWndHandle(), WM_PLAY_FILE_SELECTED, 0, 0);
    accept();  // hidden, as OK would
}

// ------------------------------------------------------------------ layout

void CDialogPlayFolderList::Layout() {
    const int width = std::max(0, this->width());
    const int w = std::max(1, (width - 4) / 4);
    const int tree = std::clamp(w + m_nSplitShift, 1, std::max(1, width - 10));
    const int h = std::max(1, height() - kButtonHeight - 3);
    m_pTree->setGeometry(1, 1, tree, h);
    m_pSplitter->setGeometry(tree + 1, 1, CSplitterControl::kThickness, h);
    m_pSplitter->SetRange(w, 3 * w, w);
    m_pList->setGeometry(tree + 1 + CSplitterControl::kThickness, 1,
                         std::max(1, width - tree - 2 - CSplitterControl::kThickness), h);
    const int y = h + 2;
    int x = 1;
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
    if (m_bRootRequested == 0) {
        m_bRootRequested = 1;
        OnBnClickedUpdate();
    } else if (m_bRefreshFiles == 1) {
        const QString path = GetSelectedFolderPath();
        if (path != QLatin1String("\\")) {
            SendListRequest(qr::CMD_FILE_LIST, ItemId(m_pTree->currentItem()), path);
        }
    }
    m_bRefreshFiles = 0;
}

void CDialogPlayFolderList::ForgetFolders() {
    m_pList->clear();
    m_pTree->blockSignals(true);
    m_pTree->clear();
    m_pTree->blockSignals(false);
    m_Items.clear();
    m_bRootRequested = 0;
    AbandonOpen();
    m_nCheckedCount = 0;
    ClearPlayList();
    SetTotal(0);
    DisableFileButtons();
}

void CDialogPlayFolderList::SetFileButtons(bool enabled) {
    for (QPushButton* b : {m_pOpenFiles, m_pDelete, m_pCopy}) b->setEnabled(enabled);
}

void CDialogPlayFolderList::DisableFileButtons() {
    SetFileButtons(false);
    m_pOpenFiles->setVisible(m_nRole == kRoleOpen);
}

void CDialogPlayFolderList::EnableFileButtons() {
    SetFileButtons(m_nCheckedCount >= 1);
    m_pOpenFiles->setVisible(m_nRole == kRoleOpen);
}

void CDialogPlayFolderList::ShowOpenFilesButton(bool show) { m_pOpenFiles->setVisible(show); }

void CDialogPlayFolderList::SetTotal(std::uint64_t megabytes) {
    m_pTotal->setText(QStringLiteral("Total:%1 MB").arg(megabytes));
    m_pDlgCopy->m_nCopySizeMB = megabytes;
}

// ------------------------------------------------------------------ tree

std::uint32_t CDialogPlayFolderList::ItemId(QTreeWidgetItem* item) {
    if (item == nullptr) return kTreeRootItem;
    const QVariant v = item->data(0, kItemIdRole);
    if (v.isValid()) return v.toUInt();
    std::uint32_t id = m_nNextItemId++;
    if (id == kTreeRootItem) id = m_nNextItemId++;
    item->setData(0, kItemIdRole, id);
    m_Items.insert(id, item);
    return id;
}

QTreeWidgetItem* CDialogPlayFolderList::ItemOf(std::uint32_t id) const {
    if (id == kTreeRootItem) return m_pTree->invisibleRootItem();
    return m_Items.value(id, nullptr);
}

void CDialogPlayFolderList::ForgetIds(QTreeWidgetItem* item) {
    for (int i = 0; i < item->childCount(); ++i) ForgetIds(item->child(i));
    const QVariant v = item->data(0, kItemIdRole);
    if (v.isValid()) m_Items.remove(v.toUInt());
}

void CDialogPlayFolderList::DeleteChildren(QTreeWidgetItem* item) {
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
        if (i + 1 == texts.size() || !texts[i].endsWith(QLatin1Char('\\'))) path += QLatin1Char('\\');
    }
    return path;
}

QString CDialogPlayFolderList::GetSelectedFolderPath() const {
    QStringList texts;
    for (QTreeWidgetItem* item = m_pTree->currentItem(); item != nullptr; item = item->parent()) {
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
    m_App.SendCmdAndPersist(cmd, qr::RW_REQUEST, request->size(), request->data(), Handle());
}

void CDialogPlayFolderList::SendPath(std::uint32_t cmd, const QString& path) {
    const QByteArray bytes = Utf16Bytes(path);
    m_App.SendCmdAndPersist(cmd, qr::RW_REQUEST, static_cast<std::size_t>(bytes.size()), bytes.constData(), Handle());
}

void CDialogPlayFolderList::OnBnClickedUpdate() {
    m_pTree->blockSignals(true);
    m_pTree->clear();
    m_pTree->blockSignals(false);
    m_Items.clear();
    SendListRequest(qr::CMD_FOLDER_LIST, kTreeRootItem, kRootPath);
}

void CDialogPlayFolderList::OnFolderListDone() {
    const auto records = m_App.Link().CopyFolderList();
    QTreeWidgetItem* last = nullptr;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const FolderRecord_t r = DecodeFolderRecord(records[i]);
        if (i == 0 && r.nParent == kTreeRootItem) {
            m_pTree->blockSignals(true);
            m_pTree->clear();
            m_pTree->blockSignals(false);
            m_Items.clear();
        }
        QTreeWidgetItem* parent = ItemOf(r.nParent);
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
    const std::uint32_t id = ItemId(item);
    DeleteChildren(item);
    SetFileButtons(false);
    SendListRequest(qr::CMD_FOLDER_LIST, id, path);
    SendListRequest(qr::CMD_FILE_LIST, id, path);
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
    m_pList->clear();
    // An open on its way still gets its answer, which says what the receiver holds; only
    // the play list it came from ends.
    if (m_Pending) m_Pending->keepList = false;
    m_nCheckedCount = 0;
    DisableFileButtons();
    ClearPlayList();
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
        if (!m_pList->IsChecked(row) || IsEventFileName(m_pList->Text(row, COL_NAME))) continue;
        sum += ParseText<std::uint64_t>(m_pList->Text(row, COL_SIZE_MB));
    }
    return sum;
}

void CDialogPlayFolderList::OnListClick(int row, int x) {
    if (row < 0 || row >= m_pList->RowCount()) return;
    if (x > kCheckZone) m_pList->SetChecked(row, !m_pList->IsChecked(row));
    m_pList->clearSelection();
    m_pList->Row(row)->setSelected(true);
    qrplat::PostMessage(Handle(), folders::WM_PLAYLIST_SELCHANGE, 0, 0);
}

void CDialogPlayFolderList::OnPlaylistSelChange() {
    m_nCheckedCount = static_cast<int>(CheckedNames().size());
    SetFileButtons(m_nCheckedCount != 0);
    SetTotal(CheckedSizeMB());
}

void CDialogPlayFolderList::OnSelectAll() {
    if (m_pList->RowCount() == 0) return;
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
    for (int row = 0; row < m_pList->RowCount(); ++row) {
        if (m_pList->IsChecked(row)) entries.push_back(EntryOfRow(row, folder));
    }
    SetPlayList(std::move(entries));
}

void CDialogPlayFolderList::OnDelete() {
    const int count = static_cast<int>(CheckedNames().size());
    const QString ask = count == 1 ? QStringLiteral("Delete File?") : QStringLiteral("Delete Files?");
    if (m_App.Prompter().MessageBox(ask, IPrompter::Icon::Question, IPrompter::Buttons::YesNo, this) !=
        IPrompter::IDYES) {
        return;
    }
    const QString folder = GetSelectedFolderPath();
    bool chosenDeleted = false;
    m_pList->blockSignals(true);
    for (int row = m_pList->RowCount() - 1; row >= 0; --row) {
        if (!m_pList->IsChecked(row)) continue;
        const QString name = m_pList->Text(row, COL_NAME);
        const QString path = folder + name;
        SendPath(qr::CMD_FILE_DELETE, path);
        // The receiver's drive paths ignore case.
        if (!m_strChosenPath.isEmpty() && path.compare(m_strChosenPath, Qt::CaseInsensitive) == 0) {
            chosenDeleted = true;
        }
        // The open waiting for its answer is of that file: once opened, it is gone.
        if (m_Pending) {
            const QString& pending = m_Pending->list[static_cast<std::size_t>(m_Pending->index)].strPath;
            if (path.compare(pending, Qt::CaseInsensitive) == 0) m_Pending->deleted = true;
        }
        m_pList->DeleteRow(row);
        m_pDlgSorting->RemoveFromBackup(name);
    }
    m_pList->blockSignals(false);
    m_nCheckedCount = 0;
    qrplat::PostMessage(Handle(), folders::WM_PLAYLIST_SELCHANGE, 0, 0);
    if (chosenDeleted) ForgetDeletedChoice();
}

void CDialogPlayFolderList::ForgetDeletedChoice() {
    // The receiver closes a file it deletes: the play bar must not offer to play it,
    // step to it or report it, and its logged curve and track go with it. An open of
    // another file on its way still gets its answer; were it refused, nothing of the
    // deleted file comes back.
    if (m_Pending) {
        m_Pending->logs = {};
        m_Pending->keepList = false;
    }
    ClearPlayList();
    ChooseNone();
}

void CDialogPlayFolderList::OnNameEdited(int row, const QString& text) {
    const QString folder = GetSelectedFolderPath();
    // A new name that is not a plain name, or a path the receiver cannot hold, is not
    // sent: it would rename into another folder or to a cut name.
    if (!IsPlainFileName(text) || folder.size() + text.size() > kMaxPathUnits) return;
    m_nRenameRow = row;
    m_strRenameTo = text;
    SendPath(qr::CMD_RENAME_FROM, folder + m_pList->Text(row, COL_NAME));
    SendPath(qr::CMD_RENAME_TO, folder + text);
}

void CDialogPlayFolderList::OnFileRenameDone(qrplat::WPARAM reply) {
    if (reply == kOpenConfirmed && m_nRenameRow >= 0) m_pList->SetText(m_nRenameRow, COL_NAME, m_strRenameTo);
    m_nRenameRow = -1;
}

void CDialogPlayFolderList::OnCopy() { m_pDlgCopy->RunModal(); }

void CDialogPlayFolderList::OnFindFiles() { m_pDlgSorting->RunModal(); }

// ------------------------------------------------------------------ keys and closing

void CDialogPlayFolderList::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QWidget* focus = focusWidget();
        if (focus == m_pUpdate || focus == m_pOpenFiles) {
            static_cast<QPushButton*>(focus)->click();
            return;
        }
        if (focus == m_pDelete || focus == m_pCopy) return;
    }
    QDialog::keyPressEvent(e);
}

bool CDialogPlayFolderList::PlaybackRuns() const {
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
    OnOpenFiles();
    hide();
    e->accept();
}

}  // namespace qrex
