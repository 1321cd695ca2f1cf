/*
 * Drives the play-file Find dialog, which offers a file-type choice and optional recorded-before
 * and recorded-after limits. Apply reads the pickers into file times and derives the filter mode.
 * It writes the type, the mode and both check flags into the control context's FileSort array,
 * rebuilds the filtered list from a backup of the link's file list, and then emits Filtered.
 * accept applies only when something differs from the context or from the last applied times, and
 * RunModal first reloads the checks and the type from the context.
 */
#include "CDialogPlayFileSorting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>

#include "CQuorelExApp.h"
#include "QuorelMFC/CQuorelMFC.h"

namespace qrex {
namespace {

const QString kTypeAllText = QStringLiteral("Quorel All Files(*.qpj,*.qev,*.bbr)");
const QString kTypeEventText = QStringLiteral("Quorel Event Files(*.qev)");
const QString kEventExtension = QStringLiteral("qev");

CivilTime CivilOf(const QDate& d, const QTime& t) {
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

QString TitleText(const QDate& d, const QTime& t) {
    // Each field is zero-padded, giving "(File Title:YYYYMMDD_HHMMSS)", so month 3 shows as 03.
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("(File Title:%1%2%3_%4%5%6)")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(two(d.month()), two(d.day()), two(t.hour()), two(t.minute()), two(t.second()));
}

}  // namespace

CDialogPlayFileSorting::CDialogPlayFileSorting(CQuorelExApp& app, QWidget* parent) : QDialog(parent), m_App(app) {
    setWindowTitle(QStringLiteral("Find"));
    const QDateTime now = QDateTime::currentDateTime();
    m_pBeforeDate = new QDateEdit(now.date(), this);
    m_pBeforeTime = new QTimeEdit(now.time(), this);
    m_pAfterDate = new QDateEdit(now.date(), this);
    m_pAfterTime = new QTimeEdit(now.time(), this);
    for (QDateEdit* d : {m_pBeforeDate, m_pAfterDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    for (QTimeEdit* t : {m_pBeforeTime, m_pAfterTime}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_pBeforeCheck = new QCheckBox(QStringLiteral("Recorded Before"), this);
    m_pAfterCheck = new QCheckBox(QStringLiteral("Recorded After"), this);
    m_pType = new QComboBox(this);
    m_pType->addItems({kTypeAllText, kTypeEventText});
    m_pBeforeTitle = new QLabel(this);
    m_pAfterTitle = new QLabel(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("File Type"), this), 0, 0);
    grid->addWidget(m_pType, 0, 1, 1, 2);
    grid->addWidget(m_pBeforeCheck, 1, 0);
    grid->addWidget(m_pBeforeDate, 1, 1);
    grid->addWidget(m_pBeforeTime, 1, 2);
    grid->addWidget(m_pBeforeTitle, 2, 1, 1, 2);
    grid->addWidget(m_pAfterCheck, 3, 0);
    grid->addWidget(m_pAfterDate, 3, 1);
    grid->addWidget(m_pAfterTime, 3, 2);
    grid->addWidget(m_pAfterTitle, 4, 1, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::ApplyRole);
    grid->addWidget(buttons, 5, 0, 1, 3);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialogPlayFileSorting::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(apply, &QPushButton::clicked, this, &CDialogPlayFileSorting::Apply);

    connect(m_pType, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_nFileType = i == 1 ? kTypeEvent : kTypeAll; });
    connect(m_pBeforeCheck, &QCheckBox::toggled, this, [this](bool on) {
        m_bBefore = on;
        EnablePickers();
    });
    connect(m_pAfterCheck, &QCheckBox::toggled, this, [this](bool on) {
        m_bAfter = on;
        EnablePickers();
    });
    for (QDateEdit* d : {m_pBeforeDate, m_pAfterDate})
        connect(d, &QDateEdit::dateChanged, this, &CDialogPlayFileSorting::UpdateTitles);
    for (QTimeEdit* t : {m_pBeforeTime, m_pAfterTime})
        connect(t, &QTimeEdit::timeChanged, this, &CDialogPlayFileSorting::UpdateTitles);
    UpdateTitles();
    EnablePickers();
    // OK without a change applies nothing, also at the first use.
    ReadTimes(m_ftBefore, m_ftAfter);
    m_ftBeforeApplied = m_ftBefore;
    m_ftAfterApplied = m_ftAfter;
}

FileFilterMode_e CDialogPlayFileSorting::ModeOf(bool before, bool after, std::uint64_t ftBefore,
                                                std::uint64_t ftAfter) {
    // With both limits, the order of the two times picks the mode. Before 100 and after 200 keep
    // the files outside that gap, before 200 and after 100 keep those between, and equal times
    // keep only that exact time.
    if (before && after) {
        if (ftAfter > ftBefore) return FILTER_OUTSIDE;
        if (ftAfter < ftBefore) return FILTER_BETWEEN;
        return FILTER_AT;
    }
    if (before) return FILTER_BEFORE;
    if (after) return FILTER_AFTER;
    return FILTER_NONE;
}

bool CDialogPlayFileSorting::Passes(const FileRecord_t& r, std::uint32_t type, std::uint32_t mode,
                                    std::uint64_t b, std::uint64_t a) {
    const std::uint64_t t = r.nFileTime;
    bool timeOk = true;
    // FILTER_NONE and any unknown mode let every time pass; all ends are inclusive.
    switch (mode) {
        case FILTER_BEFORE: timeOk = t <= b; break;
        case FILTER_AFTER: timeOk = t >= a; break;
        case FILTER_OUTSIDE: timeOk = t <= b || t >= a; break;
        case FILTER_BETWEEN: timeOk = a <= t && t <= b; break;
        case FILTER_AT: timeOk = t == b; break;
        default: break;
    }
    if (!timeOk) return false;
    // The all-files type passes any name; the event type needs the "qev" extension in any letter
    // case.
    return type != kTypeEvent || ExtensionOf(r.strName).compare(kEventExtension, Qt::CaseInsensitive) == 0;
}

void CDialogPlayFileSorting::BackupFileList() {
    qr::CQuorelMFC& link = m_App.Link();
    // The link's list is copied only when its flag is 1. Clearing the flag makes later filters
    // reuse this copy until the link sets the flag again.
    if (link.GetEvtPlayFileListBackUpNeed() != 1) return;
    m_vecBackup = link.CopyFileList();
    link.SetEvtPlayFileListBackUpNeed(0);
}

void CDialogPlayFileSorting::ApplyFilter() {
    BackupFileList();
    const std::uint32_t* sort = m_App.m_pCtrlCtx->FileSort;
    m_vecFiltered.clear();
    // Filtering starts from the backup each time, so successive filters do not narrow one another.
    for (const FileRecordBytes& bytes : m_vecBackup) {
        if (Passes(DecodeFileRecord(bytes), sort[SORT_TYPE], sort[SORT_MODE], m_ftBefore, m_ftAfter)) {
            m_vecFiltered.push_back(bytes);
        }
    }
}

void CDialogPlayFileSorting::RemoveFromBackup(const QString& name) {
    for (auto it = m_vecBackup.begin(); it != m_vecBackup.end(); ++it) {
        if (DecodeFileRecord(*it).strName.compare(name, Qt::CaseInsensitive) == 0) {
            // Names are compared without regard to case. Returning right after erase leaves the
            // invalidated iterator unused and removes only the first matching name.
            m_vecBackup.erase(it);
            return;
        }
    }
}

void CDialogPlayFileSorting::LoadFromContext() {
    const std::uint32_t* sort = m_App.m_pCtrlCtx->FileSort;
    // Any stored type other than the event type is read as all files.
    m_nFileType = sort[SORT_TYPE] == kTypeEvent ? kTypeEvent : kTypeAll;
    m_nMode = sort[SORT_MODE];
    m_bBefore = sort[SORT_BEFORE] != 0;
    m_bAfter = sort[SORT_AFTER] != 0;
    // setChecked emits toggled only when the state changes, so EnablePickers is still called below
    // for the unchanged case.
    m_pType->setCurrentIndex(static_cast<int>(m_nFileType));
    m_pBeforeCheck->setChecked(m_bBefore);
    m_pAfterCheck->setChecked(m_bAfter);
    EnablePickers();
    // The picker times are not reloaded and keep their last values in this dialog.
    UpdateTitles();
}

void CDialogPlayFileSorting::EnablePickers() {
    m_pBeforeDate->setEnabled(m_bBefore);
    m_pBeforeTime->setEnabled(m_bBefore);
    m_pAfterDate->setEnabled(m_bAfter);
    m_pAfterTime->setEnabled(m_bAfter);
}

void CDialogPlayFileSorting::UpdateTitles() {
    m_pBeforeTitle->setText(TitleText(m_pBeforeDate->date(), m_pBeforeTime->time()));
    m_pAfterTitle->setText(TitleText(m_pAfterDate->date(), m_pAfterTime->time()));
}

void CDialogPlayFileSorting::ReadTimes(std::uint64_t& before, std::uint64_t& after) const {
    // CivilOf drops anything below whole seconds, so two picks within the same second give the
    // same file time.
    before = FileTimeFromCivil(CivilOf(m_pBeforeDate->date(), m_pBeforeTime->time()));
    after = FileTimeFromCivil(CivilOf(m_pAfterDate->date(), m_pAfterTime->time()));
}

int CDialogPlayFileSorting::RunModal() {
    LoadFromContext();
    return exec();
}

void CDialogPlayFileSorting::Apply() {
    ReadTimes(m_ftBefore, m_ftAfter);
    m_ftBeforeApplied = m_ftBefore;
    m_ftAfterApplied = m_ftAfter;
    // The mode is derived, not chosen: only before checked gives FILTER_BEFORE, and neither
    // checked gives FILTER_NONE.
    m_nMode = ModeOf(m_bBefore, m_bAfter, m_ftBefore, m_ftAfter);
    std::uint32_t* sort = m_App.m_pCtrlCtx->FileSort;
    sort[SORT_TYPE] = m_nFileType;
    sort[SORT_MODE] = m_nMode;
    sort[SORT_BEFORE] = m_bBefore ? 1 : 0;
    sort[SORT_AFTER] = m_bAfter ? 1 : 0;
    // The context is written first because ApplyFilter reads the type and mode back from it.
    ApplyFilter();
    emit Filtered();
}

void CDialogPlayFileSorting::accept() {
    std::uint64_t before = 0, after = 0;
    ReadTimes(before, after);
    const std::uint32_t* sort = m_App.m_pCtrlCtx->FileSort;
    // The mode is not compared, since Apply derives it from these values.
    const bool changed = m_nFileType != sort[SORT_TYPE] || (m_bBefore ? 1u : 0u) != sort[SORT_BEFORE] ||
                         (m_bAfter ? 1u : 0u) != sort[SORT_AFTER] || before != m_ftBeforeApplied ||
                         after != m_ftAfterApplied;
    if (changed) Apply();
    // Closes with Accepted whether or not anything was applied.
    QDialog::accept();
}

}  // namespace qrex
