// Renames the checked pair, or with "Partial Saving" checked cuts the seconds
// from..to of it into a new pair beside it. The cut runs as a job on a worker thread;
// the dialog shows its progress every 500 ms and its end.
#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "Quorel2FileUtil/QrFileResult.h"
#include "Quorel2FileUtil/QrProjectInfo.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class CTimeListModel;
namespace qr {
class CQrFileManage;
class CQrPartialSaveJob;
}
namespace qrex {
class IPrompter;
}

class CDialogRename : public QDialog {
    Q_OBJECT
public:
    static constexpr int kProgressPeriodMs = 500;  // timer 1
    // Called with the partial-save job before it starts (tests hold it at a chosen point).
    using JobHook = std::function<void(qr::CQrPartialSaveJob&)>;

    CDialogRename(qrex::IPrompter& prompter, qr::CQrFileManage& fileManage, std::filesystem::path openFolder,
                  int row, const QString& oldName, QWidget* parent = nullptr);
    ~CDialogRename() override;

    void OnBnClickedPartialSaving();
    void OnCbnSelchangeTime();
    // Ok: renames, or starts the partial save.
    void accept() override;
    // Cancel and Esc: stop a running partial save (the dialog stays), else close.
    void reject() override;

    void StartPartialSave();
    void StopPartialSave();
    void OnPartialSaveProgress();
    void OnPartialSaveEnd();
    bool IsPartialSaveRunning() const;
    void SetJobHook(JobHook hook) { m_JobHook = std::move(hook); }

    // Widgets, for the tests that drive the dialog.
    QLineEdit* NewNameEdit() const { return m_pNewName; }
    QCheckBox* PartialSavingBox() const { return m_pPartial; }
    QComboBox* FromCombo() const { return m_pFrom; }
    QComboBox* ToCombo() const { return m_pTo; }
    QPushButton* OkButton() const { return m_pOk; }
    QString ProgressText() const;
    int ProgressValue() const;

    QString m_strOldName;
    QString m_strNewName;
    qr::QrProjectInfo_t m_Project;
    std::int32_t m_nFromSecond = 0;
    std::int32_t m_nToSecond = 0;
    std::int64_t m_nStartByte = 0;
    std::int64_t m_nByteCount = 0;

signals:
    // The row's pair has new names (its record is already replaced).
    void RowRenamed(int row);
    // A partial save wrote a new pair: the list should be read again.
    void RefreshList();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void OnOkPartial();
    void OnOkRename();
    // False (after a message) when the name cannot make a pair's file names.
    bool CheckNewName();
    bool AskOverwrite(const std::filesystem::path& path);
    qr::QrPairPaths Paths() const;
    QString ProposedName(int from, int to) const;
    void EnableInputs(bool enable);

    qrex::IPrompter& m_Prompter;
    qr::CQrFileManage& m_FileManage;
    std::filesystem::path m_OpenFolder;
    int m_nRow;

    QLineEdit* m_pOldName = nullptr;
    QLineEdit* m_pNewName = nullptr;
    QCheckBox* m_pPartial = nullptr;
    QComboBox* m_pFrom = nullptr;
    QComboBox* m_pTo = nullptr;
    QProgressBar* m_pProgress = nullptr;
    QLabel* m_pProgressText = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    CTimeListModel* m_pTimes = nullptr;

    std::unique_ptr<qr::CQrPartialSaveJob> m_pJob;
    JobHook m_JobHook;
    bool m_bCloseWhenEnded = false;
    bool m_bReplaceExisting = false;
    QTimer m_Timer1;
};
