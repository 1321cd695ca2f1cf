// The file utility's main dialog: an open folder's project file pairs in a list with
// a check box per row, and the actions on the checked rows (rename or partial save,
// remove, copy to the copy folder, spectrum preview of the first frame).
//
// Paths are always built from a row's record (plain names checked when the header
// was read), never from the text the list shows.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "CFft.h"
#include "CFileUtilGraphBinding.h"
#include "Quorel2FileUtil/CQrFileManage.h"

class QLineEdit;
class QPushButton;
namespace qrex {
class CFileUtilListCtrl;
class IPrompter;
}

class CQuorelFileUtilDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Quorel2FileUtil-2.0.0.4-20140915";
    enum Column : int {
        kColCheck = 0, kColProject, kColIq, kColSize, kColSeconds, kColCenter, kColRate, kColAgc, kColumnCount
    };
    // Deletes one file; true when it is gone. Tests make a deletion fail through it.
    using RemoveFn = std::function<bool(const std::filesystem::path&)>;

    explicit CQuorelFileUtilDlg(qrex::IPrompter& prompter,
                                const QString& graphLibraryPath = CFileUtilGraphBinding::DefaultLibraryPath(),
                                QWidget* parent = nullptr);
    ~CQuorelFileUtilDlg() override;

    void OnInitDialog();
    void InitControls();
    void InitHeaderImageList();
    void BindGraphLibrary();
    void FillFileList(const QString& folder);
    int GetCheckedCount();
    void UpdateButtonStates();
    // False when the row has no record.
    bool GetOpenFolderPaths(int row, std::filesystem::path& project, std::filesystem::path& iq) const;
    bool GetCopyFolderPaths(int row, std::filesystem::path& project, std::filesystem::path& iq) const;
    void OnDestroy();

    void OnBnClickedOpenFolder();
    void OnBnClickedCopyFolder();
    void OnBnClickedRename();
    void OnBnClickedRemove();
    void OnBnClickedCopy();
    void OnBnClickedSpectrum();
    // A click on a column header; column 0 checks or unchecks every row.
    void OnColumnClick(int column);
    void OnRefreshList();
    // The open folder as if it had been chosen in the folder browser.
    void OpenFolder(const QString& folder);

    void SetRemoveFn(RemoveFn fn) { m_RemoveFile = std::move(fn); }

    qrex::CFileUtilListCtrl* FileList() const { return m_ctrlFileList; }
    QPushButton* RenameButton() const { return m_pRename; }
    QPushButton* RemoveButton() const { return m_pRemove; }
    QPushButton* CopyButton() const { return m_pCopy; }
    QPushButton* SpectrumButton() const { return m_pSpectrum; }
    QPushButton* CopyFolderButton() const { return m_pCopyFolder; }
    QLineEdit* OpenPathEdit() const { return m_pOpenPath; }
    QLineEdit* CopyPathEdit() const { return m_pCopyPath; }
    QString OpenPathText() const;
    QString CopyPathText() const;
    bool IsRowChecked(int row) const;
    void SetRowChecked(int row, bool checked);
    // The row's column texts 1 to 7 as shown.
    QStringList RowTexts(int row) const;
    const CFileUtilGraphBinding& Graph() const { return m_Graph; }

    QString m_strOpenFolder;
    QString m_strCopyFolder;
    std::int32_t m_bHeaderChecked = 0;
    std::int32_t m_nCheckedCount = 0;
    std::int32_t m_nRowCount = 0;
    qr::CQrFileManage m_FileManage;
    qr::CFft m_Fft{qr::CFftVariant::FileUtil};
    std::vector<double> m_dSpectrum;
    std::vector<std::int16_t> m_nSampleI;
    std::vector<std::int16_t> m_nSampleQ;

signals:
    void ShowOpenPath();
    void ShowCopyPath();
    void RefreshList();
    void EnableRename(bool enable);
    void EnableRemove(bool enable);
    void EnableCopy(bool enable);
    void EnableSpectrum(bool enable);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int FirstCheckedRow() const;
    void FillRow(int row, const qr::QrProjectInfo_t& info);
    void OnRowRenamed(int row);
    bool SameFolders() const;

    qrex::IPrompter& m_Prompter;
    QString m_strGraphLibraryPath;
    CFileUtilGraphBinding m_Graph;
    RemoveFn m_RemoveFile;

    QPushButton* m_pOpenFolder = nullptr;
    QPushButton* m_pCopyFolder = nullptr;
    QLineEdit* m_pOpenPath = nullptr;
    QLineEdit* m_pCopyPath = nullptr;
    qrex::CFileUtilListCtrl* m_ctrlFileList = nullptr;
    QPushButton* m_pSpectrum = nullptr;
    QPushButton* m_pRename = nullptr;
    QPushButton* m_pRemove = nullptr;
    QPushButton* m_pCopy = nullptr;
};
