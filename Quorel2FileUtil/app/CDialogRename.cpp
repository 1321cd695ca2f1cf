/*
 * Drives one pair's rename or partial save. Ok trims the new name and branches on the Partial
 * Saving box. A rename checks the name, renames through CQrFileManage, replaces the shared record
 * and emits RowRenamed. A partial save checks the seconds, the name, the source and the targets,
 * asks before overwriting, then starts a CQrPartialSaveJob. While that job exists it is the busy
 * flag: the inputs are off, a timer polls its progress, Cancel or close only ask it to stop, and
 * its end comes back as a queued call to OnPartialSaveEnd, which releases it.
 */
#include "CDialogRename.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>

#include "CNewNameValidator.h"
#include "CTimeListModel.h"
#include "IPrompter.h"
#include "Quorel2FileUtil/CQrFileManage.h"
#include "Quorel2FileUtil/CQrPartialSaveJob.h"
#include "Quorel2FileUtil/QrFileOps.h"
#include "Quorel2FileUtil/QrProjectFormat.h"

namespace {
// Top of the progress bar's range; the job's Percent is set directly onto this 0..100 bar.
constexpr int kFullPercent = 100;
constexpr int kTimeTextLength = 8;  // "hh:mm:ss"
constexpr int kVisibleTimes = 20;
constexpr int kNameEditWidth = 260;

using Icon = qrex::IPrompter::Icon;
using Buttons = qrex::IPrompter::Buttons;

// Uses the path's native string; only message texts use it.
QString PathText(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

// Both combos get the same model, so From and To list the same entries, and the handlers below
// take row i as second i.
QComboBox* MakeTimeCombo(CTimeListModel* model, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    // Sized by the text's length, not by measuring every one of the entries.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(kTimeTextLength);
    combo->setMaxVisibleItems(kVisibleTimes);
    // Uniform item sizes let the list view skip measuring each row when the popup opens.
    if (auto* list = qobject_cast<QListView*>(combo->view())) list->setUniformItemSizes(true);
    combo->setModel(model);
    return combo;
}
}  // namespace

CDialogRename::CDialogRename(qrex::IPrompter& prompter, qr::CQrFileManage& fileManage,
                             std::filesystem::path openFolder, int row, const QString& oldName, QWidget* parent)
    : QDialog(parent),
      m_strOldName(oldName),
      m_Prompter(prompter),
      m_FileManage(fileManage),
      m_OpenFolder(std::move(openFolder)),
      m_nRow(row) {
    setWindowTitle(QStringLiteral("Rename"));
    // The record is copied only when row indexes m_vecProject; otherwise m_Project keeps its
    // defaults and the paths below are built from those.
    if (row >= 0 && static_cast<std::size_t>(row) < fileManage.m_vecProject.size()) {
        m_Project = fileManage.m_vecProject[static_cast<std::size_t>(row)];
    }

    m_pOldName = new QLineEdit(oldName, this);
    m_pOldName->setReadOnly(true);
    m_pNewName = new QLineEdit(this);
    // The validator is parented to the edit, so it is deleted with it.
    m_pNewName->setValidator(new CNewNameValidator(m_pNewName));
    m_pNewName->setMinimumWidth(kNameEditWidth);
    m_pPartial = new QCheckBox(QStringLiteral("Partial Saving"), this);
    // The time list is built from the recording's total seconds, and both combos show it.
    m_pTimes = new CTimeListModel(m_Project.nTotalSeconds, this);
    m_pFrom = MakeTimeCombo(m_pTimes, this);
    m_pTo = MakeTimeCombo(m_pTimes, this);
    m_pProgress = new QProgressBar(this);
    m_pProgressText = new QLabel(QStringLiteral("0%"), this);
    m_pOk = new QPushButton(QStringLiteral("Ok"), this);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pOk->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Old Name"), this), 0, 0);
    grid->addWidget(m_pOldName, 0, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("New Name"), this), 1, 0);
    grid->addWidget(m_pNewName, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral(".qpj"), this), 1, 4);
    grid->addWidget(m_pPartial, 2, 0);
    grid->addWidget(m_pFrom, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("to"), this), 2, 2, Qt::AlignCenter);
    grid->addWidget(m_pTo, 2, 3);
    grid->addWidget(m_pProgress, 3, 0, 1, 4);
    grid->addWidget(m_pProgressText, 3, 4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pOk);
    buttons->addWidget(m_pCancel);
    grid->addLayout(buttons, 4, 0, 1, 5);

    // Initial state: whole recording selected, the cut's controls off until asked for.
    m_pPartial->setChecked(false);
    m_pFrom->setCurrentIndex(0);
    // To starts on the last entry. With an empty model this is -1, which leaves the combo with no
    // current item.
    m_pTo->setCurrentIndex(m_pTimes->rowCount() - 1);
    m_pFrom->setEnabled(false);
    m_pTo->setEnabled(false);
    m_pProgress->setRange(0, kFullPercent);
    m_pProgress->setValue(0);
    m_pProgress->setTextVisible(false);  // the text beside it says more
    m_pProgress->setEnabled(false);

    m_Timer1.setInterval(kProgressPeriodMs);
    connect(&m_Timer1, &QTimer::timeout, this, &CDialogRename::OnPartialSaveProgress);
    connect(m_pPartial, &QCheckBox::toggled, this, &CDialogRename::OnBnClickedPartialSaving);
    // These are connected after the initial indexes are set, so opening the dialog proposes no
    // name: the edit stays empty until a time is changed.
    connect(m_pFrom, &QComboBox::currentIndexChanged, this, &CDialogRename::OnCbnSelchangeTime);
    connect(m_pTo, &QComboBox::currentIndexChanged, this, &CDialogRename::OnCbnSelchangeTime);
    // Ok and Cancel go through the overridden accept and reject, which know about a running job.
    connect(m_pOk, &QPushButton::clicked, this, &CDialogRename::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &CDialogRename::reject);
}

CDialogRename::~CDialogRename() {
    // Stops polling and asks a running job to stop before the members, the job among them, are
    // destroyed.
    m_Timer1.stop();
    if (m_pJob) m_pJob->Stop();
}

// The cut's controls follow the box. The progress bar is enabled with them, though it only moves
// once a job runs.
void CDialogRename::OnBnClickedPartialSaving() {
    const bool on = m_pPartial->isChecked();
    m_pFrom->setEnabled(on);
    m_pTo->setEnabled(on);
    m_pProgress->setEnabled(on);
}

// The base is the old name up to its last dot, so "rec.qpj" with 10 and 25 gives "rec_10_25". A
// name without a dot has an empty base, giving "_10_25". Paths() adds the suffixes later.
QString CDialogRename::ProposedName(int from, int to) const {
    const qsizetype dot = m_strOldName.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? QString() : m_strOldName.left(dot);
    return QStringLiteral("%1_%2_%3").arg(base).arg(from).arg(to);
}

void CDialogRename::OnCbnSelchangeTime() {
    // The combo indexes are taken as seconds. A change in either combo rewrites the new name,
    // replacing anything typed.
    m_nFromSecond = m_pFrom->currentIndex();
    m_nToSecond = m_pTo->currentIndex();
    m_pNewName->setText(ProposedName(m_nFromSecond, m_nToSecond));
}

// All four paths lie in the open folder. The old ones come from the record's stored names, the new
// ones from m_strNewName plus the project and IQ suffixes, so m_strNewName must be set first
// (accept does this).
qr::QrPairPaths CDialogRename::Paths() const {
    const std::string name = m_strNewName.toStdString();
    qr::QrPairPaths paths;
    paths.oldProject = m_OpenFolder / m_Project.szProjectName;
    paths.oldIq = m_OpenFolder / m_Project.szIQFileName;
    paths.newProject = m_OpenFolder / (name + std::string(qr::kQrProjectSuffix));
    paths.newIq = m_OpenFolder / (name + std::string(qr::kQrIqSuffix));
    return paths;
}

bool CDialogRename::CheckNewName() {
    // Pasted or set text may hold what the edit refuses; names make paths and headers.
    bool ok = true;
    // Once one character fails, ok stays false and && skips the remaining checks.
    for (QChar c : m_strNewName) ok = ok && CNewNameValidator::IsAllowedChar(c);
    const qr::QrPairPaths paths = Paths();
    // Both file names made from the base must pass QrIsWritableFileName; one message covers every
    // failure.
    ok = ok && qr::QrIsWritableFileName(paths.newProject.filename().string()) &&
         qr::QrIsWritableFileName(paths.newIq.filename().string());
    if (!ok) m_Prompter.MessageBox(QStringLiteral("Invalid Filename!\n(%1.qpj)").arg(m_strNewName), Icon::Warning);
    return ok;
}

bool CDialogRename::AskOverwrite(const std::filesystem::path& path) {
    // True only for Yes; any other answer declines the overwrite.
    return m_Prompter.MessageBox(QStringLiteral("%1 Exist!\nOverwrite?").arg(PathText(path)), Icon::Question,
                                 Buttons::YesNo, this) == qrex::IPrompter::IDYES;
}

void CDialogRename::accept() {
    // A second Ok while the cut runs is ignored.
    if (IsPartialSaveRunning()) return;
    // Surrounding spaces are dropped, and the edit is updated to show the name that will be used.
    m_strNewName = m_pNewName->text().trimmed();
    m_pNewName->setText(m_strNewName);
    if (m_pPartial->isChecked()) {
        OnOkPartial();
    } else {
        OnOkRename();
    }
}

void CDialogRename::OnOkPartial() {
    const int from = m_pFrom->currentIndex();
    const int to = m_pTo->currentIndex();
    // The cut must span at least one second: From 5 and To 5 gives 0 and is refused, while From 5
    // and To 6 passes.
    if (to - from < 1) {
        m_Prompter.MessageBox(QStringLiteral("Invalid Time"), Icon::Warning);
        return;
    }
    m_nFromSecond = from;
    m_nToSecond = to;
    // The byte span of the chosen seconds at the recording's IQ rate. Its count sizes the space
    // check below and is the total in the progress text.
    const qr::QrByteRange range = qr::QrSecondRangeBytes(m_Project.nIQRate, static_cast<std::uint32_t>(from),
                                                         static_cast<std::uint32_t>(to));
    m_nStartByte = static_cast<std::int64_t>(range.start);
    m_nByteCount = static_cast<std::int64_t>(range.count);

    // An empty name is replaced by the proposal only after the user agrees; No leaves the dialog
    // as it was.
    if (m_strNewName.isEmpty()) {
        const QString proposal = ProposedName(from, to);
        if (m_Prompter.MessageBox(QStringLiteral("New Filename : %1.qpj\nOk?").arg(proposal), Icon::Question,
                                  Buttons::YesNo, this) != qrex::IPrompter::IDYES) {
            return;
        }
        m_strNewName = proposal;
        m_pNewName->setText(m_strNewName);
    }
    if (!CheckNewName()) return;
    const qr::QrPairPaths paths = Paths();
    // A nonzero code from CheckPartialSave stops here with its message.
    if (const int code = m_FileManage.CheckPartialSave(paths.oldProject, m_nByteCount)) {
        m_Prompter.MessageBox(QString::fromStdString(qr::QrPartialSaveCheckMessage(code, paths)), Icon::Warning);
        return;
    }
    // Writing the cut over its own source would destroy the source while reading it.
    for (const auto& target : {paths.newProject, paths.newIq}) {
        // A target is refused when it equals a source path or when QrIsSameFile reports the two as
        // one file.
        if (target == paths.oldProject || target == paths.oldIq || qr::QrIsSameFile(target, paths.oldProject) ||
            qr::QrIsSameFile(target, paths.oldIq)) {
            const qr::QrJobResult refused{qr::QrJobStatus::SameFile, target, 0};
            m_Prompter.MessageBox(QString::fromStdString(refused.Describe()), Icon::Warning);
            return;
        }
    }
    // Each taken target is asked about in turn; a No on either one cancels before anything is
    // written.
    const bool projectTaken = qr::QrPathTaken(paths.newProject);
    if (projectTaken && !AskOverwrite(paths.newProject)) return;
    const bool iqTaken = qr::QrPathTaken(paths.newIq);
    if (iqTaken && !AskOverwrite(paths.newIq)) return;
    // One agreed overwrite is enough for the job to replace existing files.
    m_bReplaceExisting = projectTaken || iqTaken;
    // The inputs stay off until the job ends or fails to start.
    EnableInputs(false);
    StartPartialSave();
}

void CDialogRename::OnOkRename() {
    // A plain rename has no proposal, so an empty name is refused.
    if (m_strNewName.isEmpty()) {
        m_Prompter.MessageBox(QStringLiteral("New Filename in Null!"), Icon::Warning);
        return;
    }
    if (!CheckNewName()) return;
    const qr::QrPairPaths paths = Paths();
    // Only the project paths go to RenameProject. A nonzero code is reported, and the record stays
    // as it was.
    if (const int code = m_FileManage.RenameProject(paths.oldProject, paths.newProject)) {
        m_Prompter.MessageBox(QString::fromStdString(qr::QrRenameMessage(code, paths)), Icon::Warning);
        return;
    }
    // The record takes both new file names. The shared list's entry is replaced when the row is in
    // range, so RowRenamed receivers read the new names.
    m_Project.szProjectName = paths.newProject.filename().string();
    m_Project.szIQFileName = paths.newIq.filename().string();
    if (m_nRow >= 0 && static_cast<std::size_t>(m_nRow) < m_FileManage.m_vecProject.size()) {
        m_FileManage.m_vecProject[static_cast<std::size_t>(m_nRow)] = m_Project;
    }
    // Emitted before the Completed message, so the list is already updated while the message
    // shows.
    emit RowRenamed(m_nRow);
    m_Prompter.MessageBox(QStringLiteral("Completed!"), Icon::Information);
    QDialog::accept();
}

void CDialogRename::EnableInputs(bool enable) {
    // Cancel is left enabled so that a running cut can still be stopped.
    m_pPartial->setEnabled(enable);
    m_pNewName->setEnabled(enable);
    m_pFrom->setEnabled(enable);
    m_pTo->setEnabled(enable);
    m_pOk->setEnabled(enable);
}

// The job's existence is the busy flag. It is set in StartPartialSave and cleared only in
// OnPartialSaveEnd or when Start fails.
bool CDialogRename::IsPartialSaveRunning() const { return m_pJob != nullptr; }

void CDialogRename::StartPartialSave() {
    // Refused when this dialog already has a job or when any partial-save job is running; the
    // inputs come back on without a message.
    if (m_pJob || qr::CQrPartialSaveJob::IsAnyRunning()) {
        EnableInputs(true);
        return;
    }
    const qr::QrPairPaths paths = Paths();
    qr::QrPartialSaveInput input;
    input.sourceProject = paths.oldProject;
    input.sourceIq = paths.oldIq;
    input.newProject = paths.newProject;
    input.newIq = paths.newIq;
    input.project = m_Project;
    input.fromSecond = m_nFromSecond;
    input.toSecond = m_nToSecond;
    // Only what the user agreed above to replace.
    input.replaceExisting = m_bReplaceExisting;
    // The paths are rebuilt here from the current name and record, and the job takes the input by
    // move.
    m_pJob = std::make_unique<qr::CQrPartialSaveJob>(std::move(input));
    m_pJob->SetDoneCallback([this](const qr::QrJobResult&) {
        // From the worker: the end is handled on this dialog's thread; a dialog that
        // is gone by then drops it.
        QMetaObject::invokeMethod(this, &CDialogRename::OnPartialSaveEnd, Qt::QueuedConnection);
    });
    // The hook sees the job after the done callback is set and before Start.
    if (m_JobHook) m_JobHook(*m_pJob);
    // If Start fails, the job is dropped so the dialog is idle again, and the Busy status name is
    // shown.
    if (!m_pJob->Start()) {
        m_pJob.reset();
        EnableInputs(true);
        m_Prompter.MessageBox(QString::fromLatin1(qr::QrJobStatusName(qr::QrJobStatus::Busy)), Icon::Warning);
        return;
    }
    // The first poll runs at once, so the label shows the total before the first tick.
    m_Timer1.start();
    OnPartialSaveProgress();
}

void CDialogRename::StopPartialSave() {
    if (!m_pJob) return;
    // The job sees the request within one copy step; the end arrives as a posted call.
    m_pJob->Stop();
}

void CDialogRename::OnPartialSaveProgress() {
    // Without a job both values read 0. A job reporting 1024 bytes and 25 percent of a 4096-byte
    // count shows "1024/4096(25%)".
    const std::uint64_t written = m_pJob ? m_pJob->BytesWritten() : 0;
    const int percent = m_pJob ? m_pJob->Percent() : 0;
    m_pProgressText->setText(
        QStringLiteral("%1/%2(%3%)").arg(QString::number(written), QString::number(m_nByteCount)).arg(percent));
    m_pProgress->setValue(percent);
}

void CDialogRename::OnPartialSaveEnd() {
    // A call that arrives with no job, or while the job still reports running, does nothing.
    if (!m_pJob || m_pJob->IsRunning()) return;
    m_Timer1.stop();
    // Wait collects the result. The last progress is drawn before the job is released, because
    // after reset the poll would read 0.
    const qr::QrJobResult result = m_pJob->Wait();
    OnPartialSaveProgress();
    m_pJob.reset();
    EnableInputs(true);
    switch (result.status) {
    case qr::QrJobStatus::Completed:
    case qr::QrJobStatus::PowerLogError:
        // The new pair is written (with the seconds that were found, after a log error).
        m_Prompter.MessageBox(QString::fromLatin1(qr::QrJobStatusName(result.status)),
                              result.status == qr::QrJobStatus::Completed ? Icon::Information : Icon::Warning);
        emit RefreshList();
        // Accepted closes the dialog whether or not a close was requested.
        done(QDialog::Accepted);
        return;
    // A cancel or a failure leaves the dialog open with the inputs back on, ready for another try.
    case qr::QrJobStatus::Canceled:
        m_Prompter.MessageBox(QStringLiteral("Canceled"), Icon::Information);
        break;
    default:
        m_Prompter.MessageBox(QString::fromStdString(result.Describe()), Icon::Warning);
        break;
    }
    // Only a close that arrived during the job closes the dialog now, as Rejected; pressing Cancel
    // leaves m_bCloseWhenEnded false.
    if (m_bCloseWhenEnded) done(QDialog::Rejected);
}

void CDialogRename::reject() {
    // Stopping does not close the dialog: the end comes back through OnPartialSaveEnd.
    if (IsPartialSaveRunning()) {
        StopPartialSave();
        return;
    }
    QDialog::reject();
}

void CDialogRename::closeEvent(QCloseEvent* event) {
    if (IsPartialSaveRunning()) {
        // Closing while cutting is a Cancel; the dialog goes once the job has ended.
        m_bCloseWhenEnded = true;
        StopPartialSave();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// These read the widgets themselves, so they return what the user sees.
QString CDialogRename::ProgressText() const { return m_pProgressText->text(); }
int CDialogRename::ProgressValue() const { return m_pProgress->value(); }
