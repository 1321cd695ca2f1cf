// The main dialog's actions on the checked rows: rename or partial save, remove, copy
// and the spectrum preview.
#include <QTableWidgetItem>

#include "CDialogCopy.h"
#include "CDialogRename.h"
#include "CDialogSpectrum.h"
#include "CFileUtilListCtrl.h"
#include "CQuorelFileUtilDlg.h"
#include "IPrompter.h"
#include "Quorel2FileUtil/QrFileOps.h"
#include "Quorel2FileUtil/QrSpectrumPreview.h"

namespace {
using Icon = qrex::IPrompter::Icon;
using Buttons = qrex::IPrompter::Buttons;

// Used only for message text; file operations always take paths from a row's record.
QString PathText(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
}  // namespace

// Only the first checked row is renamed, and other checks are ignored. While exec runs modally,
// the dialog works on the shared model by row index and reports back through RowRenamed and
// RefreshList.
void CQuorelFileUtilDlg::OnBnClickedRename() {
    if (GetCheckedCount() == 0) {
        m_Prompter.MessageBox(QStringLiteral("No Selected!"), Icon::Warning);
        return;
    }
    const int row = FirstCheckedRow();
    // The list rows and m_vecProject are kept in step by index, so a checked row with no record at
    // that index cannot be renamed.
    if (row < 0 || static_cast<std::size_t>(row) >= m_FileManage.m_vecProject.size()) {
        m_Prompter.MessageBox(QStringLiteral("Invalid List!"), Icon::Warning);
        return;
    }
    const QString oldName = QString::fromStdString(m_FileManage.m_vecProject[static_cast<std::size_t>(row)].szProjectName);
    CDialogRename dialog(m_Prompter, m_FileManage, std::filesystem::path(m_strOpenFolder.toStdString()), row, oldName,
                         this);
    connect(&dialog, &CDialogRename::RowRenamed, this, &CQuorelFileUtilDlg::OnRowRenamed);
    connect(&dialog, &CDialogRename::RefreshList, this, &CQuorelFileUtilDlg::RefreshList);
    dialog.exec();
}

void CQuorelFileUtilDlg::OnBnClickedRemove() {
    const int checked = GetCheckedCount();
    if (checked == 0) {
        m_Prompter.MessageBox(QStringLiteral("No Selected!"), Icon::Warning);
        return;
    }
    const QString question = checked == 1 ? QStringLiteral("Delete File?") : QStringLiteral("Delete Files?");
    if (m_Prompter.MessageBox(question, Icon::Question, Buttons::YesNo, this) != qrex::IPrompter::IDYES) {
        m_Prompter.MessageBox(QStringLiteral("Canceled!"), Icon::Information);
        return;
    }
    QStringList failed;
    // Rows are walked from the bottom up so that removing a row and its record does not shift rows
    // still to be visited. With rows 1 and 3 checked, row 3 goes first and row 1 stays where it
    // was.
    for (int row = m_ctrlFileList->rowCount() - 1; row >= 0; --row) {
        if (!IsRowChecked(row)) continue;
        std::filesystem::path project;
        std::filesystem::path iq;
        if (!GetOpenFolderPaths(row, project, iq)) continue;
        // A pair whose files cannot be written is kept as it is.
        if (!qr::QrIsWritableFile(project) || !qr::QrIsWritableFile(iq)) continue;
        // The IQ file first: should the project file then stay, it names no IQ file
        // and is not listed, rather than a large IQ file being left without its project.
        if (!m_RemoveFile(iq)) {
            failed << PathText(iq);
            continue;
        }
        if (!m_RemoveFile(project)) {
            failed << PathText(project);
            continue;
        }
        // The row and its record are dropped together, and only after both files are gone. A pair
        // that failed either deletion stays listed and in the vector.
        m_ctrlFileList->removeRow(row);
        m_FileManage.m_vecProject.erase(m_FileManage.m_vecProject.begin() + row);
    }
    QString text = QStringLiteral("Removed!");
    for (const QString& path : failed) text += QStringLiteral("\n\nFile Delete Error\n(%1)").arg(path);
    // "Removed!" is shown even when some pairs failed; each failed path is appended, and the icon
    // turns to Warning.
    m_Prompter.MessageBox(text, failed.isEmpty() ? Icon::Information : Icon::Warning);
    UpdateButtonStates();
}

void CQuorelFileUtilDlg::OnBnClickedCopy() {
    if (SameFolders()) {
        m_Prompter.MessageBox(QStringLiteral("Open and Copy Folder is the same!"), Icon::Warning);
        return;
    }
    if (m_strCopyFolder.isEmpty()) {
        m_Prompter.MessageBox(QStringLiteral("Copy Folder is NULL!"), Icon::Warning);
        return;
    }
    GetCheckedCount();
    // The pairs are taken now: nothing reads the list while the files move.
    std::vector<QrCopyPair> pairs;
    for (int row = 0; row < m_ctrlFileList->rowCount(); ++row) {
        if (!IsRowChecked(row)) continue;
        QrCopyPair pair;
        // A row lacking a record in either folder is skipped, so the copy dialog may receive fewer
        // pairs than checked rows, or none.
        if (!GetOpenFolderPaths(row, pair.sourceProject, pair.sourceIq) ||
            !GetCopyFolderPaths(row, pair.destProject, pair.destIq)) {
            continue;
        }
        const qr::QrProjectInfo_t& info = m_FileManage.m_vecProject[static_cast<std::size_t>(row)];
        pair.projectName = info.szProjectName;
        pair.iqBytes = info.nIQFileSize;
        pairs.push_back(std::move(pair));
    }
    // The free-space lambda captures this, which stays valid because the dialog runs modally
    // within this call.
    CDialogCopy dialog(m_Prompter, std::move(pairs), std::filesystem::path(m_strCopyFolder.toStdString()), this,
                       [this](const std::filesystem::path& folder, std::uint64_t& bytes) {
                           return m_FileManage.QueryFreeBytes(folder, bytes);
                       });
    dialog.exec();
}

void CQuorelFileUtilDlg::OnBnClickedSpectrum() {
    if (GetCheckedCount() == 0) {
        m_Prompter.MessageBox(QStringLiteral("No Selected!"), Icon::Warning);
        return;
    }
    // Only the first checked row is previewed.
    const int row = FirstCheckedRow();
    std::filesystem::path project;
    std::filesystem::path iq;
    if (row < 0 || !GetOpenFolderPaths(row, project, iq)) {
        m_Prompter.MessageBox(QStringLiteral("Invalid List!"), Icon::Warning);
        return;
    }
    // The record is copied, so the values handed to the spectrum dialog do not refer into
    // m_vecProject.
    const qr::QrProjectInfo_t info = m_FileManage.m_vecProject[static_cast<std::size_t>(row)];
    // n is the sample count that is read and transformed for this file's IQ rate. A value of zero
    // or less ends the preview with "Failed!".
    const std::int32_t n = qr::QrSetupPreviewFft(m_Fft, info.nIQRate);
    if (n <= 0) {
        m_Prompter.MessageBox(QStringLiteral("Failed!"), Icon::Warning);
        return;
    }
    // A file that cannot be read, or is shorter than one frame, has no spectrum to show.
    if (qr::QrReadPreviewSamples(iq, n, m_nSampleI.data(), m_nSampleQ.data()) != qr::QrPreviewReadStatus::Ok ||
        !qr::QrComputePreviewSpectrum(m_Fft, m_nSampleI.data(), m_nSampleQ.data(), m_dSpectrum.data())) {
        m_Prompter.MessageBox(QStringLiteral("No IQQ File\n(%1)").arg(PathText(iq)), Icon::Warning);
        return;
    }
    CDialogSpectrum dialog(m_Graph, m_Prompter, info, QString::fromStdString(info.szIQFileName), m_dSpectrum.data(), n,
                           this);
    // The dialog is set up by an explicit OnInitDialog call before exec shows it modally.
    dialog.OnInitDialog();
    dialog.exec();
}
