// Copies the checked pairs to the copy folder: the total first, then on Start one
// file job after the other (the IQ file with progress, then its project file). The
// walk runs on the UI thread between jobs, so the overwrite questions are asked
// there; each job copies on a worker thread of its own and the progress is read on a
// timer. A stop or a failure during an IQ file leaves the destination as it was (a new
// IQ file whose project file could not follow is removed again); once an IQ file is in
// place its project file is copied too, even after a stop.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Quorel2FileUtil/QrFileOps.h"
#include "QrCopyPair.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
namespace qr {
class CQrFileCopyJob;
struct QrJobResult;
}
namespace qrex {
class IPrompter;
}

class CDialogCopy : public QDialog {
    Q_OBJECT
public:
    static constexpr int kProgressPeriodMs = 100;
    // Called with every job before it starts (tests hold a job at a chosen point).
    using JobHook = std::function<void(qr::CQrFileCopyJob&)>;

    // `freeSpace` asks what the copy folder can take (the real query when empty).
    CDialogCopy(qrex::IPrompter& prompter, std::vector<QrCopyPair> pairs, std::filesystem::path copyFolder,
                QWidget* parent = nullptr, qr::QrFreeSpaceQuery freeSpace = {});
    ~CDialogCopy() override;

    void ShowCopyTotals();
    void OnBnClickedStart();
    void SetJobHook(JobHook hook) { m_JobHook = std::move(hook); }

    // Esc, the close box and Cancel while copying stop the copy; the dialog closes
    // once the running job has ended.
    void reject() override;

    bool IsCopying() const { return m_bWalking; }
    QString CounterText() const;
    QString NamesText() const;
    QString ProgressText() const;
    int ProgressPercent() const;
    QString StartButtonText() const;

    std::int32_t m_bStop = 0;
    std::int32_t m_bStarted = 0;
    std::uint64_t m_nCopiedBytes = 0;
    std::uint64_t m_nFileBytes = 0;
    std::uint64_t m_nTotalBytes = 0;
    std::int32_t m_nFileCounter = 0;

signals:
    // Posted by the first press of Start.
    void CopyStart();

private:
    enum class Stage { IqFile, ProjectFile };

    void OnCopyStart();
    void StopIqCopy();
    void NextPair();
    void StartJob(Stage stage);
    void OnPoll();
    void OnJobDone(const qr::QrJobResult& result);
    void DropUnfinishedPair();
    void OnCopyEnd();
    void ShowCount();
    void ShowProgress();
    bool AskOverwrite(const std::filesystem::path& path);

    static bool s_bCopyReady;

    qrex::IPrompter& m_Prompter;
    std::vector<QrCopyPair> m_Pairs;
    std::filesystem::path m_CopyFolder;
    qr::QrFreeSpaceQuery m_FreeSpace;
    QLabel* m_pCounter = nullptr;
    QPushButton* m_pStart = nullptr;
    QLineEdit* m_pNames = nullptr;
    QLineEdit* m_pProgress = nullptr;
    QProgressBar* m_pBar = nullptr;

    QString m_strNames;
    QStringList m_Failures;
    std::size_t m_nPair = 0;
    Stage m_Stage = Stage::IqFile;
    bool m_bDestProjectExisted = false;  // and the user agreed to replace it
    bool m_bDestIqExisted = false;
    bool m_bWalking = false;
    bool m_bEnded = false;
    std::unique_ptr<qr::CQrFileCopyJob> m_pJob;
    JobHook m_JobHook;
    QTimer m_Poll;
};
