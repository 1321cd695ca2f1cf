/*
 * Builds the main window: two read-only folder fields set by their buttons, a table of the pairs
 * found in the open folder, and action buttons whose enabled state follows how many rows are
 * checked. Scanning goes through m_FileManage, whose m_vecProject is indexed by table row, so row
 * r shows record r until the next scan. Button states, folder texts and the list refresh travel
 * through signals the dialog connects to itself in the constructor. Check changes made by click,
 * by Space or from the header end in UpdateButtonStates. The graph library is bound when the
 * controls are set up and freed when the dialog is destroyed.
 */
#include "CQuorelFileUtilDlg.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "CFileUtilListCtrl.h"
#include "FileUtilIcon.h"
#include "IPrompter.h"
#include "Quorel2FileUtil/QrFileOps.h"

namespace {
// One width per column, in column order; more entries than kColumnCount would not compile.
constexpr int kColumnWidths[CQuorelFileUtilDlg::kColumnCount] = {30, 200, 200, 200, 100, 140, 140, 50};
constexpr const char* kColumnTitles[CQuorelFileUtilDlg::kColumnCount] = {
    "", "File Name(QPJ)", "File Name(IQQ)", "File Size(Bytes)", "Total Time(s)", "Center Frequency(Hz)",
    "Sample Clock(Hz)", "AGC"};
// 2^30 bytes, so 3221225472 bytes shows as "3221225472(3.0 GB)".
constexpr double kBytesPerGiB = 1073741824.0;
constexpr int kDialogWidth = 1100;
constexpr int kDialogHeight = 520;
constexpr int kFolderGap = 12;

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }
}  // namespace

// The spectrum and I/Q sample buffers start at the largest FFT size, and file removal starts as
// CQrFileManage::RemoveFile.
CQuorelFileUtilDlg::CQuorelFileUtilDlg(qrex::IPrompter& prompter, const QString& graphLibraryPath, QWidget* parent)
    : QDialog(parent),
      m_dSpectrum(qr::kFftMaxPoints),
      m_nSampleI(qr::kFftMaxPoints),
      m_nSampleQ(qr::kFftMaxPoints),
      m_Prompter(prompter),
      m_strGraphLibraryPath(graphLibraryPath),
      m_RemoveFile(&qr::CQrFileManage::RemoveFile) {
    setWindowTitle(QString::fromLatin1(kCaption));
    m_pOpenFolder = new QPushButton(QStringLiteral("Open Folder"), this);
    m_pCopyFolder = new QPushButton(QStringLiteral("Copy Folder"), this);
    m_pOpenPath = new QLineEdit(this);
    m_pCopyPath = new QLineEdit(this);
    // The folders are chosen with their buttons only: the fields show them and take no
    // typing, so they wear the read-only look (the dialog's face, not a writing field's).
    for (QLineEdit* path : {m_pOpenPath, m_pCopyPath}) {
        path->setReadOnly(true);
        QPalette look = path->palette();
        look.setColor(QPalette::Base, look.color(QPalette::Window));
        path->setPalette(look);
    }
    m_ctrlFileList = new qrex::CFileUtilListCtrl(this);
    m_pSpectrum = new QPushButton(QStringLiteral("Spectrum"), this);
    m_pRename = new QPushButton(QStringLiteral("Rename"), this);
    m_pRemove = new QPushButton(QStringLiteral("Remove"), this);
    m_pCopy = new QPushButton(QStringLiteral("Copy"), this);
    for (QPushButton* b : {m_pOpenFolder, m_pCopyFolder, m_pSpectrum, m_pRename, m_pRemove, m_pCopy}) {
        // No action button becomes the default, so Enter in the dialog does not press one of them.
        b->setAutoDefault(false);
    }

    auto* folders = new QHBoxLayout;
    folders->addWidget(m_pOpenFolder);
    folders->addWidget(m_pOpenPath, 1);
    folders->addSpacing(kFolderGap);
    folders->addWidget(m_pCopyFolder);
    folders->addWidget(m_pCopyPath, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    for (QPushButton* b : {m_pSpectrum, m_pRename, m_pRemove, m_pCopy}) actions->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(folders);
    layout->addWidget(m_ctrlFileList, 1);
    layout->addLayout(actions);
    resize(kDialogWidth, kDialogHeight);

    // The posted notices of the dialog, one slot each.
    connect(this, &CQuorelFileUtilDlg::ShowOpenPath, this, [this] { m_pOpenPath->setText(m_strOpenFolder); });
    connect(this, &CQuorelFileUtilDlg::ShowCopyPath, this, [this] { m_pCopyPath->setText(m_strCopyFolder); });
    connect(this, &CQuorelFileUtilDlg::RefreshList, this, &CQuorelFileUtilDlg::OnRefreshList);
    connect(this, &CQuorelFileUtilDlg::EnableRename, m_pRename, &QWidget::setEnabled);
    connect(this, &CQuorelFileUtilDlg::EnableRemove, m_pRemove, &QWidget::setEnabled);
    connect(this, &CQuorelFileUtilDlg::EnableCopy, m_pCopy, &QWidget::setEnabled);
    connect(this, &CQuorelFileUtilDlg::EnableSpectrum, m_pSpectrum, &QWidget::setEnabled);

    connect(m_pOpenFolder, &QPushButton::clicked, this, &CQuorelFileUtilDlg::OnBnClickedOpenFolder);
    connect(m_pCopyFolder, &QPushButton::clicked, this, &CQuorelFileUtilDlg::OnBnClickedCopyFolder);
    connect(m_pSpectrum, &QPushButton::clicked, this, &CQuorelFileUtilDlg::OnBnClickedSpectrum);
    connect(m_pRename, &QPushButton::clicked, this, &CQuorelFileUtilDlg::OnBnClickedRename);
    connect(m_pRemove, &QPushButton::clicked, this, &CQuorelFileUtilDlg::OnBnClickedRemove);
    connect(m_pCopy, &QPushButton::clicked, this, &CQuorelFileUtilDlg::OnBnClickedCopy);
    connect(m_ctrlFileList->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &CQuorelFileUtilDlg::OnColumnClick);
    // A click on a row also refreshes the buttons; the row number itself is not used.
    connect(m_ctrlFileList, &qrex::CComboListCtrl::ListRowClicked, this, [this](int) { UpdateButtonStates(); });
    // Every change of a check box, by mouse, key or code, refreshes the buttons.
    connect(m_ctrlFileList, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item != nullptr && item->column() == kColCheck) UpdateButtonStates();
    });
    // Space in the table is handled by eventFilter below.
    m_ctrlFileList->installEventFilter(this);

    // Runs after every connect above, so the signals that InitControls emits already reach their
    // slots.
    OnInitDialog();
}

CQuorelFileUtilDlg::~CQuorelFileUtilDlg() { OnDestroy(); }

void CQuorelFileUtilDlg::OnInitDialog() {
    setWindowIcon(MakeFileUtilIcon());
    InitControls();
}

void CQuorelFileUtilDlg::InitControls() {
    m_strOpenFolder.clear();
    m_strCopyFolder.clear();
    emit ShowOpenPath();
    emit ShowCopyPath();
    // The header toggle starts off; it is an int used as a 0 or 1 flag.
    m_bHeaderChecked = 0;
    emit EnableSpectrum(false);
    emit EnableRename(false);
    emit EnableRemove(false);
    emit EnableCopy(false);

    // Every column gets its title, width and read-only mark, and the check column's title is
    // centered.
    m_ctrlFileList->setColumnCount(kColumnCount);
    for (int c = 0; c < kColumnCount; ++c) {
        auto* header = new QTableWidgetItem(QString::fromLatin1(kColumnTitles[c]));
        if (c == kColCheck) header->setTextAlignment(Qt::AlignCenter);
        m_ctrlFileList->setHorizontalHeaderItem(c, header);
        m_ctrlFileList->setColumnWidth(c, kColumnWidths[c]);
        m_ctrlFileList->SetReadOnlyColumn(c);
    }
    m_ctrlFileList->setShowGrid(true);
    m_ctrlFileList->m_bEditEnabled = true;
    m_ctrlFileList->horizontalHeader()->setSectionsClickable(true);
    m_ctrlFileList->horizontalHeader()->setHighlightSections(false);
    m_ctrlFileList->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_ctrlFileList->horizontalHeader()->setStretchLastSection(false);
    InitHeaderImageList();
    // A failed open, and each missing library function, shows here at start as its own error
    // message.
    BindGraphLibrary();
}

void CQuorelFileUtilDlg::InitHeaderImageList() {
    if (QTableWidgetItem* header = m_ctrlFileList->horizontalHeaderItem(kColCheck)) {
        header->setIcon(MakeHeaderCheckIcon(m_ctrlFileList, m_bHeaderChecked != 0));
    }
}

void CQuorelFileUtilDlg::BindGraphLibrary() {
    m_Graph.Bind(m_strGraphLibraryPath,
                 [this](const QString& text) { m_Prompter.MessageBox(text, qrex::IPrompter::Icon::Error); });
}

void CQuorelFileUtilDlg::OnDestroy() { m_Graph.Free(); }

void CQuorelFileUtilDlg::FillRow(int row, const qr::QrProjectInfo_t& info) {
    auto* check = new QTableWidgetItem();
    // The check cell can be checked by the user but holds no text and cannot be edited.
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    check->setCheckState(Qt::Unchecked);
    m_ctrlFileList->setItem(row, kColCheck, check);
    // Shows both the exact byte count and the size in GiB to one decimal.
    const QString size = QStringLiteral("%1(%2 GB)").arg(
        QString::number(info.nIQFileSize),
        QString::number(static_cast<double>(info.nIQFileSize) / kBytesPerGiB, 'f', 1));
    // One text per column from kColProject on, in column order. AGC shows On for any nonzero
    // value.
    const QString texts[] = {Text(info.szProjectName),
                             Text(info.szIQFileName),
                             size,
                             QString::number(info.nTotalSeconds),
                             QString::number(info.nCenterFreq),
                             QString::number(info.nIQRate),
                             info.nAGC != 0 ? QStringLiteral("On") : QStringLiteral("Off")};
    for (int c = kColProject; c < kColumnCount; ++c) {
        auto* cell = new QTableWidgetItem(texts[c - kColProject]);
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        m_ctrlFileList->setItem(row, c, cell);
    }
}

void CQuorelFileUtilDlg::FillFileList(const QString& folder) {
    {
        // Signals are blocked while the rows are rebuilt, so no itemChanged reaches
        // UpdateButtonStates for each new row; one update follows once the blocker ends.
        const QSignalBlocker quiet(m_ctrlFileList);
        m_ctrlFileList->setRowCount(0);
        m_FileManage.ScanFolder(std::filesystem::path(folder.toStdString()));
        // Row i shows record i of m_vecProject, and other code relies on this to map a row back to
        // its record.
        m_ctrlFileList->setRowCount(static_cast<int>(m_FileManage.m_vecProject.size()));
        for (std::size_t i = 0; i < m_FileManage.m_vecProject.size(); ++i) {
            FillRow(static_cast<int>(i), m_FileManage.m_vecProject[i]);
        }
    }
    // No row is checked any more.
    UpdateButtonStates();
}

int CQuorelFileUtilDlg::GetCheckedCount() {
    // The counts are cached in members as well as returned.
    m_nRowCount = m_ctrlFileList->rowCount();
    m_nCheckedCount = 0;
    for (int r = 0; r < m_nRowCount; ++r) {
        if (IsRowChecked(r)) ++m_nCheckedCount;
    }
    return m_nCheckedCount;
}

void CQuorelFileUtilDlg::UpdateButtonStates() {
    GetCheckedCount();
    // Exactly one checked row enables Rename and Spectrum, and one or more enables Remove and
    // Copy. With 3 checked only Remove and Copy are on; with 0, none are.
    const bool one = m_nCheckedCount == 1;
    const bool any = m_nCheckedCount >= 1;
    emit EnableRename(one);
    emit EnableSpectrum(one);
    emit EnableRemove(any);
    emit EnableCopy(any);
}

bool CQuorelFileUtilDlg::GetOpenFolderPaths(int row, std::filesystem::path& project, std::filesystem::path& iq) const {
    // An out-of-range row returns false and leaves both outputs untouched; otherwise both names
    // are joined to the open folder.
    if (row < 0 || static_cast<std::size_t>(row) >= m_FileManage.m_vecProject.size()) return false;
    const qr::QrProjectInfo_t& info = m_FileManage.m_vecProject[static_cast<std::size_t>(row)];
    const std::filesystem::path folder(m_strOpenFolder.toStdString());
    project = folder / info.szProjectName;
    iq = folder / info.szIQFileName;
    return true;
}

bool CQuorelFileUtilDlg::GetCopyFolderPaths(int row, std::filesystem::path& project, std::filesystem::path& iq) const {
    // Same as the open-folder version but joined to the copy folder. An empty copy folder gives
    // bare file names.
    if (row < 0 || static_cast<std::size_t>(row) >= m_FileManage.m_vecProject.size()) return false;
    const qr::QrProjectInfo_t& info = m_FileManage.m_vecProject[static_cast<std::size_t>(row)];
    const std::filesystem::path folder(m_strCopyFolder.toStdString());
    project = folder / info.szProjectName;
    iq = folder / info.szIQFileName;
    return true;
}

void CQuorelFileUtilDlg::OpenFolder(const QString& folder) {
    // An empty folder, as from a canceled chooser, keeps the current folder and list, yet the
    // header toggle is still reset below.
    if (!folder.isEmpty()) {
        m_strOpenFolder = folder;
        emit ShowOpenPath();
        FillFileList(m_strOpenFolder);
    }
    m_bHeaderChecked = 0;
    InitHeaderImageList();
}

void CQuorelFileUtilDlg::OnBnClickedOpenFolder() {
    OpenFolder(m_Prompter.GetExistingDirectory(QStringLiteral("Select Open Folder"), m_strOpenFolder, this));
}

void CQuorelFileUtilDlg::OnBnClickedCopyFolder() {
    const QString folder = m_Prompter.GetExistingDirectory(QStringLiteral("Select Copy Folder"), m_strCopyFolder, this);
    // A canceled chooser leaves the copy folder unchanged.
    if (folder.isEmpty()) return;
    m_strCopyFolder = folder;
    emit ShowCopyPath();
}

void CQuorelFileUtilDlg::OnColumnClick(int column) {
    if (column == kColCheck) {
        // A click on the check column's header flips every row to the new header state: turning it
        // on with 5 rows checks all 5, enabling Remove and Copy but not Rename. Clicks on other
        // columns only refresh the buttons.
        m_bHeaderChecked = m_bHeaderChecked != 0 ? 0 : 1;
        // The row changes are silenced and followed by a single UpdateButtonStates.
        const QSignalBlocker quiet(m_ctrlFileList);
        for (int r = 0; r < m_ctrlFileList->rowCount(); ++r) SetRowChecked(r, m_bHeaderChecked != 0);
        InitHeaderImageList();
    }
    UpdateButtonStates();
    // Repaints so the changed check boxes show at once.
    m_ctrlFileList->viewport()->update();
}

void CQuorelFileUtilDlg::OnRefreshList() {
    // Rescans the open folder, which clears every check, and resets the header toggle.
    FillFileList(m_strOpenFolder);
    m_bHeaderChecked = 0;
    InitHeaderImageList();
}

bool CQuorelFileUtilDlg::eventFilter(QObject* watched, QEvent* event) {
    // Space toggles the current row's check box from whichever cell has the focus.
    if (watched == m_ctrlFileList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int row = m_ctrlFileList->currentRow();
        // Only a bare Space with a current row is handled. The toggle is not silenced, so
        // itemChanged refreshes the buttons, and returning true keeps the table from also handling
        // the key.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && row >= 0) {
            SetRowChecked(row, !IsRowChecked(row));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool CQuorelFileUtilDlg::IsRowChecked(int row) const {
    const QTableWidgetItem* check = m_ctrlFileList->item(row, kColCheck);
    // A row without a check cell counts as unchecked.
    return check != nullptr && check->checkState() == Qt::Checked;
}

void CQuorelFileUtilDlg::SetRowChecked(int row, bool checked) {
    // Does nothing for a row without a check cell.
    if (QTableWidgetItem* check = m_ctrlFileList->item(row, kColCheck)) {
        check->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
}

QStringList CQuorelFileUtilDlg::RowTexts(int row) const {
    QStringList texts;
    for (int c = kColProject; c < kColumnCount; ++c) {
        const QTableWidgetItem* cell = m_ctrlFileList->item(row, c);
        // A missing cell gives an empty string, keeping one entry per column.
        texts << (cell != nullptr ? cell->text() : QString());
    }
    return texts;
}

QString CQuorelFileUtilDlg::OpenPathText() const { return m_pOpenPath->text(); }
QString CQuorelFileUtilDlg::CopyPathText() const { return m_pCopyPath->text(); }

int CQuorelFileUtilDlg::FirstCheckedRow() const {
    for (int r = 0; r < m_ctrlFileList->rowCount(); ++r) {
        if (IsRowChecked(r)) return r;
    }
    // -1 when no row is checked.
    return -1;
}

void CQuorelFileUtilDlg::OnRowRenamed(int row) {
    // Reads the record that the rename already replaced and updates only the two name cells; the
    // other columns and the check state stay as they were.
    if (row < 0 || static_cast<std::size_t>(row) >= m_FileManage.m_vecProject.size()) return;
    const qr::QrProjectInfo_t& info = m_FileManage.m_vecProject[static_cast<std::size_t>(row)];
    if (QTableWidgetItem* cell = m_ctrlFileList->item(row, kColProject)) cell->setText(Text(info.szProjectName));
    if (QTableWidgetItem* cell = m_ctrlFileList->item(row, kColIq)) cell->setText(Text(info.szIQFileName));
}

bool CQuorelFileUtilDlg::SameFolders() const {
    // Equal strings count as the same folder, two empty ones included.
    if (m_strOpenFolder == m_strCopyFolder) return true;
    const std::filesystem::path open(m_strOpenFolder.toStdString());
    const std::filesystem::path copy(m_strCopyFolder.toStdString());
    // One folder however it is spelled: a trailing slash, "..", a link.
    return open.lexically_normal() == copy.lexically_normal() || qr::QrIsSameFile(open, copy);
}
