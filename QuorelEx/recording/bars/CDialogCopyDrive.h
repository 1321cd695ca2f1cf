// The "Copy" dialog of the play-folder list: the receiver copies the checked files of
// the selected folder to another of its drives; the dialog names the drive, checks the
// free space the receiver reports against the checked size and follows the progress.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "platform/WindowMessages.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace qrex {

class CDialogPlayFolderList;
class CQtMessageTarget;
class CQuorelExApp;

class CDialogCopyDrive : public QDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t kFileDone = 100;
    static constexpr int kMaxDriveIndex = 24;

    CDialogCopyDrive(CQuorelExApp& app, CDialogPlayFolderList& folders);
    ~CDialogCopyDrive() override;

    qrplat::WndHandle Handle() const;

    // Fills the dialog from the list's current check boxes, then runs it modally.
    int RunModal();
    void InitCopyDialog();
    void OnCopy();
    void OnCancel();
    void OnCopyFreeSize(std::uint64_t freeMB);
    void OnCopyProgress(std::uint32_t value);

    // The drive index of a combo text "X:\", or -1.
    static int DriveIndexOf(const QString& text);

    int m_nCopyDone = 0;
    int m_nRowCount = 0;
    int m_nCopyCount = 0;
    // Total of the checked recordings, written by the play-folder list; 64 bits so that
    // large selections add up.
    std::uint64_t m_nCopySizeMB = 0;

    QProgressBar* m_pFilesProgress = nullptr;  // files done
    QProgressBar* m_pFileProgress = nullptr;   // current file, 0..100
    QComboBox* m_pDrive = nullptr;
    QPushButton* m_pCopy = nullptr;
    QPushButton* m_pCancel = nullptr;
    QLabel* m_pName = nullptr;
    QLabel* m_pDone = nullptr;
    QLabel* m_pTotal = nullptr;

public slots:
    void reject() override;  // Escape does not close it

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void SendCancel();
    void Refuse(const QString& text);

    CQuorelExApp& m_App;
    CDialogPlayFolderList& m_Folders;
    std::unique_ptr<CQtMessageTarget> m_pTarget;
    QStringList m_lstChecked;  // checked names at the opening, in row order
    QString m_strFolder;       // their folder
};

}  // namespace qrex
