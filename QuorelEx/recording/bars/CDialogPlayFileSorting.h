// The "Find" dialog of the play-folder list: narrows the file list by file type and by
// recording time. It keeps a copy of the last list the receiver sent and filters that
// copy into a list of its own, which the play-folder list then shows.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <vector>

#include "PlayFolderRecords.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QTimeEdit;

namespace qrex {

class CQuorelExApp;

enum FileFilterMode_e : std::uint32_t {
    FILTER_BEFORE = 0,
    FILTER_AFTER = 1,
    FILTER_OUTSIDE = 2,
    FILTER_BETWEEN = 3,
    FILTER_AT = 4,
    FILTER_NONE = 5
};

class CDialogPlayFileSorting : public QDialog {
    Q_OBJECT
public:
    static constexpr std::uint32_t kTypeAll = 0;
    static constexpr std::uint32_t kTypeEvent = 1;
    // Slots of the control context's FileSort.
    enum { SORT_TYPE, SORT_MODE, SORT_BEFORE, SORT_AFTER };

    CDialogPlayFileSorting(CQuorelExApp& app, QWidget* parent);

    // The mode the two flags and times give.
    static FileFilterMode_e ModeOf(bool before, bool after, std::uint64_t ftBefore, std::uint64_t ftAfter);
    // Whether a record passes the time mode and the file type.
    static bool Passes(const FileRecord_t& r, std::uint32_t type, std::uint32_t mode, std::uint64_t ftBefore,
                       std::uint64_t ftAfter);

    // Takes the link's last list when a new one arrived, then filters the copy into
    // m_vecFiltered.
    void ApplyFilter();
    void BackupFileList();
    // Forgets the first backed-up record of that name (any case): it was deleted.
    void RemoveFromBackup(const QString& name);

    // Runs the dialog modally: pickers and boxes from the last use.
    int RunModal();
    void Apply();
    void accept() override;

    // Reads the pickers into the two times.
    void ReadTimes(std::uint64_t& before, std::uint64_t& after) const;
    void UpdateTitles();

    std::vector<FileRecordBytes> m_vecBackup;
    std::vector<FileRecordBytes> m_vecFiltered;
    std::uint32_t m_nFileType = kTypeAll;
    std::uint32_t m_nMode = FILTER_NONE;
    bool m_bBefore = false;
    bool m_bAfter = false;
    std::uint64_t m_ftBefore = 0;
    std::uint64_t m_ftAfter = 0;
    std::uint64_t m_ftBeforeApplied = 0;
    std::uint64_t m_ftAfterApplied = 0;

    QDateEdit* m_pBeforeDate = nullptr;
    QTimeEdit* m_pBeforeTime = nullptr;
    QDateEdit* m_pAfterDate = nullptr;
    QTimeEdit* m_pAfterTime = nullptr;
    QCheckBox* m_pBeforeCheck = nullptr;
    QCheckBox* m_pAfterCheck = nullptr;
    QComboBox* m_pType = nullptr;
    QLabel* m_pBeforeTitle = nullptr;
    QLabel* m_pAfterTitle = nullptr;

signals:
    // Apply filtered the list anew: the play-folder list shows it.
    void Filtered();

private:
    void LoadFromContext();
    void EnablePickers();

    CQuorelExApp& m_App;
};

}  // namespace qrex
