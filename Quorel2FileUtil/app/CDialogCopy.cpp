/*
 * Runs the copy of a list of project/IQ file pairs as a chain of single-file jobs driven from the
 * UI event loop. The constructor sums the sizes and checks the folder's free space, rejecting the
 * dialog at once if the copy cannot begin. Start posts CopyStart, and NextPair then asks any
 * overwrite questions and starts the IQ job. The poll timer reads that job's progress and hands
 * its result to OnJobDone, which starts the project job or moves on to the next pair. A static
 * flag lets only one walk run at a time across all instances. DropUnfinishedPair removes an IQ
 * file that this walk created but could not finish.
 */
#include "CDialogCopy.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <unistd.h>

#include "IPrompter.h"
#include "Quorel2FileUtil/CQrFileCopyJob.h"
#include "Quorel2FileUtil/QrFileResult.h"
#include "Quorel2FileUtil/QrFileOps.h"

namespace {
constexpr int kFullPercent = 100;
// The total is shown in units of 2^30 bytes with one decimal; for example, 3221225472 bytes shows
// as 3.0.
constexpr double kBytesPerGiB = 1073741824.0;
constexpr int kDialogWidth = 520;
constexpr const char* kCopyFolderLabel = "Copy Folder";

QString Decimal(std::uint64_t value) { return QString::number(value); }
QString PathText(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }
}  // namespace

// Shared by every dialog of this class: a second dialog cannot start while another is walking.
bool CDialogCopy::s_bCopyReady = true;

// An empty freeSpace argument is replaced by QrQueryWritableBytes.
CDialogCopy::CDialogCopy(qrex::IPrompter& prompter, std::vector<QrCopyPair> pairs, std::filesystem::path copyFolder,
                         QWidget* parent, qr::QrFreeSpaceQuery freeSpace)
    : QDialog(parent),
      m_Prompter(prompter),
      m_Pairs(std::move(pairs)),
      m_CopyFolder(std::move(copyFolder)),
      m_FreeSpace(freeSpace ? std::move(freeSpace) : qr::QrFreeSpaceQuery(qr::QrQueryWritableBytes)) {
    setWindowTitle(QStringLiteral("Copy"));
    m_pCounter = new QLabel(QStringLiteral("0/0"), this);
    m_pStart = new QPushButton(QStringLiteral("Start"), this);
    m_pNames = new QLineEdit(this);
    m_pNames->setReadOnly(true);
    m_pProgress = new QLineEdit(this);
    m_pProgress->setReadOnly(true);
    m_pBar = new QProgressBar(this);
    m_pBar->setRange(0, kFullPercent);
    m_pBar->setValue(0);

    auto* top = new QHBoxLayout;
    top->addWidget(m_pCounter, 1);
    top->addWidget(m_pStart);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pNames);
    layout->addWidget(m_pProgress);
    layout->addWidget(m_pBar);
    setMinimumWidth(kDialogWidth);

    m_Poll.setInterval(kProgressPeriodMs);
    connect(&m_Poll, &QTimer::timeout, this, &CDialogCopy::OnPoll);
    connect(m_pStart, &QPushButton::clicked, this, &CDialogCopy::OnBnClickedStart);
    // Queued, so the click handler returns with the button already reading Cancel, and the walk
    // begins from the event loop.
    connect(this, &CDialogCopy::CopyStart, this, &CDialogCopy::OnCopyStart, Qt::QueuedConnection);
    // Runs in the constructor, so a refusal is shown before the dialog itself is visible.
    ShowCopyTotals();
}

// Stops a running job and removes its unfinished IQ file. It also releases the shared flag if this
// dialog held it, so later dialogs can start.
CDialogCopy::~CDialogCopy() {
    m_Poll.stop();
    if (m_pJob) {
        m_pJob->Stop();
        DropUnfinishedPair();
    }
    if (m_bWalking) s_bCopyReady = true;
}

void CDialogCopy::ShowCopyTotals() {
    m_nCopiedBytes = m_nFileBytes = m_nTotalBytes = 0;
    m_nFileCounter = 0;
    m_strNames.clear();
    for (const QrCopyPair& pair : m_Pairs) {
        // Each project name is quoted and followed by ", ", so two pairs show as "a", "b", .
        m_strNames += QStringLiteral("\"%1\", ").arg(QString::fromStdString(pair.projectName));
        m_nTotalBytes += pair.iqBytes;
    }
    ShowCount();
    m_pNames->setText(m_strNames);
    m_pProgress->setText(QStringLiteral("Total : %1 GB(%2 Bytes)")
                             .arg(QString::number(static_cast<double>(m_nTotalBytes) / kBytesPerGiB, 'f', 1),
                                  Decimal(m_nTotalBytes)));
    std::uint64_t freeBytes = 0;
    QString refusal;
    // A nonzero result names a folder error. Only a zero result goes on to compare free bytes with
    // the total.
    if (const int err = m_FreeSpace(m_CopyFolder, freeBytes)) {
        // Not a full volume: a folder that is gone or cannot take files, and the
        // message says which.
        refusal = QString::fromStdString(
            qr::QrFolderErrorMessage(kCopyFolderLabel, qr::QrFolderErrorCode(err), m_CopyFolder));
    } else if (freeBytes < m_nTotalBytes) {
        refusal = QStringLiteral("Free space insufficient ");
    }
    if (refusal.isEmpty()) return;
    // Asked before this dialog is shown: the box goes over the window the user sees.
    QWidget* owner = isVisible() || parentWidget() == nullptr ? this : parentWidget();
    m_Prompter.MessageBox(refusal, qrex::IPrompter::Icon::Warning, qrex::IPrompter::Buttons::Ok, owner);
    // Nothing can start: the dialog closes as soon as it runs.
    m_bEnded = true;
    m_pStart->setEnabled(false);
    // Queued to the event loop, so the rejection happens once the dialog runs rather than inside
    // the constructor.
    QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
}

void CDialogCopy::OnBnClickedStart() {
    // The first press starts the copy. Every later press, with m_bStarted at 1, acts as Cancel.
    if (m_bStarted == 0) {
        m_bStarted = 1;
        m_pStart->setText(QStringLiteral("Cancel"));
        emit CopyStart();
        return;
    }
    m_bStop = 1;
    StopIqCopy();
}

void CDialogCopy::reject() {
    if (m_bStarted != 0 && !m_bEnded) {
        // A close while copying is a Cancel; the end of the walk closes the dialog.
        m_bStop = 1;
        StopIqCopy();
        return;
    }
    QDialog::reject();
}

void CDialogCopy::StopIqCopy() {
    // Only the IQ copy stops at once; a project file is small and finishes its pair.
    if (m_pJob && m_Stage == Stage::IqFile) m_pJob->RequestStop();
}

void CDialogCopy::OnCopyStart() {
    // Ignores a second CopyStart, and any start after the dialog has ended or been refused.
    if (m_bWalking || m_bEnded) return;
    if (!s_bCopyReady) {
        // Another copy is running: this one has not started.
        m_bStarted = 0;
        m_pStart->setText(QStringLiteral("Start"));
        return;
    }
    // Claims the shared flag. OnCopyEnd and the destructor are where it is given back.
    s_bCopyReady = false;
    m_bWalking = true;
    m_nPair = 0;
    m_nFileCounter = 0;
    m_Failures.clear();
    NextPair();
}

bool CDialogCopy::AskOverwrite(const std::filesystem::path& path) {
    return m_Prompter.MessageBox(QStringLiteral("%1\nFile is Exist! Overwrite?").arg(PathText(path)),
                                 qrex::IPrompter::Icon::Question, qrex::IPrompter::Buttons::YesNo,
                                 this) == qrex::IPrompter::IDYES;
}

void CDialogCopy::NextPair() {
    // Declined pairs are skipped inside the loop. A stop, or reaching the end of the list, falls
    // through to OnCopyEnd.
    while (m_bStop == 0 && m_nPair < m_Pairs.size()) {
        const QrCopyPair& pair = m_Pairs[m_nPair];
        ++m_nFileCounter;
        m_nFileBytes = m_nCopiedBytes = 0;
        ShowCount();
        m_strNames = QString::fromStdString(pair.projectName);
        m_pNames->setText(m_strNames);
        // Recorded per pair so that DropUnfinishedPair never removes a file that was there before
        // the walk.
        m_bDestProjectExisted = qr::QrPathTaken(pair.destProject);
        if (m_bDestProjectExisted && !AskOverwrite(pair.destProject)) {
            ++m_nPair;
            continue;
        }
        m_bDestIqExisted = qr::QrPathTaken(pair.destIq);
        if (m_bDestIqExisted && !AskOverwrite(pair.destIq)) {
            ++m_nPair;
            continue;
        }
        StartJob(Stage::IqFile);
        return;
    }
    OnCopyEnd();
}

void CDialogCopy::StartJob(Stage stage) {
    const QrCopyPair& pair = m_Pairs[m_nPair];
    m_Stage = stage;
    qr::QrFileCopyInput input;
    if (stage == Stage::IqFile) {
        input = {pair.sourceIq, pair.destIq, m_bDestIqExisted};
    } else {
        input = {pair.sourceProject, pair.destProject, m_bDestProjectExisted};
    }
    m_pJob = std::make_unique<qr::CQrFileCopyJob>(std::move(input));
    // The hook sees the job after it is built and before Start.
    if (m_JobHook) m_JobHook(*m_pJob);
    // A job that cannot start is listed as a failure. The walk then moves to the next pair through
    // NextPair.
    if (!m_pJob->Start()) {
        m_Failures << QStringLiteral("Failed!");
        m_pJob.reset();
        DropUnfinishedPair();
        ++m_nPair;
        NextPair();
        return;
    }
    m_Poll.start();
}

void CDialogCopy::OnPoll() {
    if (!m_pJob) return;
    if (m_Stage == Stage::IqFile) {
        // Progress is only read for the IQ stage. During the project file, the display keeps the
        // IQ file's final numbers.
        m_nFileBytes = m_pJob->ByteCount();
        m_nCopiedBytes = m_pJob->BytesWritten();
        ShowProgress();
    }
    // Wait is only reached once IsRunning is false, so the UI thread does not block on a running
    // copy.
    if (m_pJob->IsRunning()) return;
    m_Poll.stop();
    const qr::QrJobResult result = m_pJob->Wait();
    OnJobDone(result);
}

void CDialogCopy::OnJobDone(const qr::QrJobResult& result) {
    const bool completed = result.status == qr::QrJobStatus::Completed;
    if (m_Stage == Stage::IqFile && completed) {
        m_nCopiedBytes = m_nFileBytes = m_pJob->ByteCount();
        ShowProgress();
    }
    m_pJob.reset();
    if (completed && m_Stage == Stage::IqFile) {
        // The IQ file is in place: its project file follows even after a stop, so that
        // a replaced pair is never left half old, half new.
        StartJob(Stage::ProjectFile);
        return;
    }
    if (!completed || m_Stage == Stage::IqFile) {
        // Stopped or failed before the pair was whole: no IQ file without its project.
        DropUnfinishedPair();
        // A cancel is not listed as a failure. The end message says Stop instead.
        if (!completed && result.status != qr::QrJobStatus::Canceled) {
            m_Failures << QString::fromStdString(result.Describe());
        }
    }
    ++m_nPair;
    NextPair();
}

void CDialogCopy::DropUnfinishedPair() {
    // Does nothing past the last pair or when the IQ file existed before this walk, so an
    // overwritten file is left in place.
    if (m_nPair >= m_Pairs.size() || m_bDestIqExisted) return;
    const QrCopyPair& pair = m_Pairs[m_nPair];
    // Only a copy this walk made: the source itself is never at the destination path.
    if (qr::QrPathTaken(pair.destIq) && !qr::QrIsSameFile(pair.destIq, pair.sourceIq)) {
        ::unlink(pair.destIq.c_str());
    }
}

void CDialogCopy::OnCopyEnd() {
    m_Poll.stop();
    m_bWalking = false;
    m_bEnded = true;
    s_bCopyReady = true;
    QString text;
    // A stop takes priority over failures in the text. The icon still turns to a warning if any
    // failure was listed.
    if (m_bStop != 0) {
        text = QStringLiteral("Stop");
    } else if (m_Failures.isEmpty()) {
        text = QStringLiteral("Completed");
    } else {
        text = m_Failures.join(QStringLiteral("\n\n"));
    }
    m_Prompter.MessageBox(text, m_Failures.isEmpty() ? qrex::IPrompter::Icon::Information
                                                     : qrex::IPrompter::Icon::Warning,
                          qrex::IPrompter::Buttons::Ok, this);
    // The dialog ends as Accepted whether the walk completed, stopped or failed.
    done(QDialog::Accepted);
}

void CDialogCopy::ShowCount() {
    // Shows the pair in progress over the pair count; for example, the second of 5 pairs shows
    // 2/5.
    m_pCounter->setText(QStringLiteral("%1/%2").arg(m_nFileCounter).arg(m_Pairs.size()));
}

void CDialogCopy::ShowProgress() {
    const int percent = ProgressPercent();
    m_pProgress->setText(QStringLiteral("%1/%2(%3%)").arg(Decimal(m_nCopiedBytes), Decimal(m_nFileBytes)).arg(percent));
    m_pBar->setValue(percent);
}

int CDialogCopy::ProgressPercent() const {
    // An empty file is copied as soon as it is there.
    if (m_nFileBytes == 0) return kFullPercent;
    // For example, 512 of 2048 bytes copied gives 512*100/2048 = 25.
    return static_cast<int>(m_nCopiedBytes * kFullPercent / m_nFileBytes);
}

// These accessors return the text currently shown by each widget.
QString CDialogCopy::CounterText() const { return m_pCounter->text(); }
QString CDialogCopy::NamesText() const { return m_pNames->text(); }
QString CDialogCopy::ProgressText() const { return m_pProgress->text(); }
QString CDialogCopy::StartButtonText() const { return m_pStart->text(); }
