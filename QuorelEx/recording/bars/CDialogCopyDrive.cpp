/*
 * Runs the copy of the play-folder list's checked recordings to another receiver drive.
 * InitCopyDialog takes a snapshot of the checked names and their folder, and OnCopy checks the
 * chosen drive and sends its index. The receiver's free-size reply arrives through the message
 * target; if the checked size fits, one copy command per file is queued. Progress messages then
 * move the file bar and, on each finished file, the count, and the dialog closes when all files
 * are done. Closing while visible queues a cancel.
 */
#include "CDialogCopyDrive.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

#include "CDialogPlayFolderList.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "IPrompter.h"
#include "PlayFolderIds.h"
#include "PlayFolderRecords.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "QuorelMFC/QrProtocol.h"

namespace qrex {
namespace {

const QString kSelect = QStringLiteral("Select");
const QString kSelectDisk = QStringLiteral("Invalid!\n(Select Disk!)");
const QString kSameDisk = QStringLiteral("Invalid!\n(Disk is the same!)");
constexpr int kDrivePrefix = 3;  // "X:\"
constexpr int kFileSteps = 100;
constexpr int kMaxFilesRange = 0xFFFF;  // the files bar counts in 16 bits

// Index 0 gives "A:\" and 3 gives "D:\"; DriveIndexOf walks 0..24, A: to Y:.
QString DriveText(int index) { return QStringLiteral("%1:\\").arg(QChar(static_cast<char16_t>(u'A' + index))); }

}  // namespace

CDialogCopyDrive::CDialogCopyDrive(CQuorelExApp& app, CDialogPlayFolderList& folders)
    : QDialog(&folders), m_App(app), m_Folders(folders) {
    setWindowTitle(QStringLiteral("Copy"));
    m_pFilesProgress = new QProgressBar(this);
    m_pFileProgress = new QProgressBar(this);
    m_pDrive = new QComboBox(this);
    m_pCopy = new QPushButton(QStringLiteral("Copy"), this);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pName = new QLabel(this);
    m_pDone = new QLabel(this);
    m_pTotal = new QLabel(this);
    // Without auto-default, Return would press a button; keyPressEvent also swallows Return and
    // Enter.
    for (QPushButton* b : {m_pCopy, m_pCancel}) b->setAutoDefault(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Target Disk"), this), 0, 0);
    grid->addWidget(m_pDrive, 0, 1);
    grid->addWidget(m_pTotal, 0, 2);
    grid->addWidget(m_pName, 1, 0, 1, 2);
    grid->addWidget(m_pDone, 1, 2);
    grid->addWidget(m_pFileProgress, 2, 0, 1, 3);
    grid->addWidget(m_pFilesProgress, 3, 0, 1, 3);
    grid->addWidget(m_pCopy, 4, 1);
    grid->addWidget(m_pCancel, 4, 2);
    setMinimumWidth(360);
    connect(m_pCopy, &QPushButton::clicked, this, &CDialogCopyDrive::OnCopy);
    connect(m_pCancel, &QPushButton::clicked, this, &CDialogCopyDrive::OnCancel);

    m_pTarget = std::make_unique<CQtMessageTarget>();
    m_pTarget->On(qr::WM_COPY_FREE_SIZE, [this](qrplat::WPARAM, qrplat::LPARAM l) -> qrplat::LRESULT {
        // The low 32 bits of the LPARAM are taken as unsigned, so they are not sign-extended into
        // the 64-bit size.
        OnCopyFreeSize(static_cast<std::uint64_t>(static_cast<std::uint32_t>(l)));
        return 0;
    });
    m_pTarget->On(qr::WM_COPY_PROGRESS, [this](qrplat::WPARAM w, qrplat::LPARAM) -> qrplat::LRESULT {
        OnCopyProgress(static_cast<std::uint32_t>(w));
        return 0;
    });
    // OnCancel posts this message, so the window closes from the message queue after the cancel
    // command has been queued.
    m_pTarget->On(folders::WM_CLOSE_WINDOW, [this](qrplat::WPARAM, qrplat::LPARAM) -> qrplat::LRESULT {
        close();
        return 0;
    });
}

CDialogCopyDrive::~CDialogCopyDrive() = default;

qrplat::WndHandle CDialogCopyDrive::Handle() const { return m_pTarget->Handle(); }

int CDialogCopyDrive::DriveIndexOf(const QString& text) {
    for (int i = 0; i <= kMaxDriveIndex; ++i) {
        if (DriveText(i) == text) return i;
    }
    return -1;
}

int CDialogCopyDrive::RunModal() {
    InitCopyDialog();
    return exec();
}

void CDialogCopyDrive::InitCopyDialog() {
    m_pDrive->clear();
    m_pDrive->addItem(kSelect);
    m_pDrive->addItems(m_Folders.TopLevelFolderTexts());
    m_pDrive->setCurrentIndex(0);
    m_lstChecked = m_Folders.CheckedNames();
    m_strFolder = m_Folders.GetSelectedFolderPath();
    m_nRowCount = m_Folders.RowCount();
    // The snapshot is taken here, so rows checked later do not change the copy in progress.
    m_nCopyCount = static_cast<int>(m_lstChecked.size());
    m_pName->setText(m_lstChecked.isEmpty() ? QString() : m_lstChecked.front());
    m_pDone->setText(QStringLiteral("0/%1").arg(m_nCopyCount));
    m_pTotal->setText(QStringLiteral("%1/%2").arg(m_nCopyCount).arg(m_nCopyCount));
    m_nCopyDone = 0;
    // A count above 65535 is clamped for the files bar, while the labels still show the full
    // count.
    m_pFilesProgress->setRange(0, std::min(m_nCopyCount, kMaxFilesRange));
    m_pFilesProgress->setValue(0);
    m_pFileProgress->setRange(0, kFileSteps);
    m_pFileProgress->setValue(0);
    m_pCopy->setEnabled(true);
    m_pDrive->setEnabled(true);
}

void CDialogCopyDrive::OnCopy() {
    const QString text = m_pDrive->currentText();
    const int index = DriveIndexOf(text);
    // Both controls are disabled before the checks, so a second click cannot send a second copy
    // request.
    m_pCopy->setEnabled(false);
    m_pDrive->setEnabled(false);
    if (index < 0) return Refuse(kSelectDisk);
    // Compares the first three characters regardless of case: a folder "D:\rec\" against the
    // chosen "d:\" matches and is refused.
    if (m_strFolder.left(kDrivePrefix).compare(text, Qt::CaseInsensitive) == 0) return Refuse(kSameDisk);
    std::uint8_t payload[4];
    qr::PutLE32(payload, static_cast<std::uint32_t>(index));
    m_App.SendCmdAndPersist(qr::CMD_COPY_TO_DRIVE, qr::RW_REQUEST, sizeof payload, payload, Handle());
}

void CDialogCopyDrive::OnCopyFreeSize(std::uint64_t freeMB) {
    // The fit must be strict: 500 MB checked against 500 MB free is refused.
    if (m_nCopySizeMB < freeMB) {
        for (const QString& name : m_lstChecked) {
            const QByteArray path = Utf16Bytes(m_strFolder + name);
            m_App.Link().QrAddCmd(qr::CMD_COPY_FILE, qr::RW_REQUEST, static_cast<std::size_t>(path.size()),
                                  path.constData(), Handle());
        }
        return;
    }
    m_pCopy->setEnabled(true);
    m_pDrive->setEnabled(true);
    Refuse(QStringLiteral("Invalid!\n\nFree Size : %1 MB\nCopy Size : %2 MB").arg(freeMB).arg(m_nCopySizeMB));
}

void CDialogCopyDrive::OnCopyProgress(std::uint32_t value) {
    if (value != kFileDone) {
        // kFileDone and kFileSteps are both 100, so here the file bar shows 0..99 and reaches 100
        // only when a file finishes.
        m_pFileProgress->setValue(static_cast<int>(std::min<std::uint32_t>(value, kFileSteps)));
        return;
    }
    // A file done that was never asked for names nothing.
    if (m_nCopyDone >= m_nCopyCount) return;
    ++m_nCopyDone;
    // Shows the next file: after the first of three finishes, this shows the name at index 1 and
    // "1/3".
    m_pName->setText(m_nCopyDone < m_lstChecked.size() ? m_lstChecked[m_nCopyDone] : QString());
    m_pDone->setText(QStringLiteral("%1/%2").arg(m_nCopyDone).arg(m_nCopyCount));
    m_pFilesProgress->setValue(std::min(m_nCopyDone, kMaxFilesRange));
    m_pFileProgress->setValue(kFileSteps);
    // After the last file the counters are set back to zero, so a reopened dialog starts from
    // zero.
    if (m_nCopyDone == m_nCopyCount) {
        m_nCopyDone = 0;
        m_nRowCount = 0;
        m_nCopyCount = 0;
        close();
    }
}

void CDialogCopyDrive::OnCancel() {
    SendCancel();
    qrplat::PostMessage(Handle(), folders::WM_CLOSE_WINDOW, 0, 0);
}

void CDialogCopyDrive::SendCancel() { m_App.Link().QrAddCmd(qr::CMD_COPY_CANCEL, qr::RW_REQUEST, 0, nullptr, Handle()); }

void CDialogCopyDrive::Refuse(const QString& text) {
    m_App.Prompter().MessageBox(text, IPrompter::Icon::Warning, IPrompter::Buttons::Ok, this);
    close();
}

// Left empty so that nothing calling reject() can end the dialog; it ends only through closeEvent.
void CDialogCopyDrive::reject() {}

void CDialogCopyDrive::closeEvent(QCloseEvent* e) {
    if (isVisible()) SendCancel();
    // Because reject() is empty, done(Rejected) is what ends exec().
    done(QDialog::Rejected);
    e->accept();
}

void CDialogCopyDrive::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter: e->accept(); return;
        default: QDialog::keyPressEvent(e);
    }
}

}  // namespace qrex
