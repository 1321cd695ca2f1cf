// The play-folder dialog: here the play list and the chosen play file that the play bar
// and the main frame use, and the receiver's file-open reply. The folder tree, file list
// and buttons join it later; until then RefreshIfNeeded and the button calls do nothing.
#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/WindowMessages.h"

namespace qrex {

class CQtMessageTarget;
class CQuorelExApp;

// One checked file at Open Files time.
struct PlayListEntry_t {
    std::int32_t nRow = 0;
    QString strPath;  // folder path + name, the file-open payload
    QString strName;
    std::uint32_t nUnused = 0;
    std::uint64_t nSizeMB = 0;
    std::uint32_t nBWType = 0;  // 0: 10 MHz rate, 1: 30 MHz, 2: other
    std::uint32_t nIQRate = 0;
    std::uint32_t nFreq = 0;
    std::uint32_t nDuration = 0;  // seconds
};

class CDialogPlayFolderList : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRoleOpen = 0;
    static constexpr int kRoleBackup = 1;
    static constexpr std::uint32_t kOpenConfirmed = 2;

    CDialogPlayFolderList(CQuorelExApp& app, QWidget* parent);
    ~CDialogPlayFolderList() override;

    qrplat::WndHandle Handle() const;

    // Bandwidth type of a file of that IQ rate.
    static std::uint32_t BWTypeOf(std::uint32_t iqRate);

    void ClearPlayList();
    // Sets the list (as Open Files does) without the file list behind it.
    void SetPlayList(std::vector<PlayListEntry_t> entries);
    // Chooses entry `index` and asks the receiver to open it; out of the list: nothing.
    void OpenPlayListEntry(int index);
    // The entry after the one opened last, or the first after the last.
    void PlayNextFile();
    // The entry before the one opened last, or the last before the first.
    void PlayPrevFile();
    // With no entry: "None" is chosen and the frame told.
    void ChooseNone();

    // Later with the folder tree and file list.
    void RefreshIfNeeded();
    void DisableFileButtons();
    void EnableFileButtons();
    void ShowOpenFilesButton(bool show);

    // The chosen play file.
    QString m_strChosenName;
    std::uint64_t m_nChosenSizeMB = 0;
    std::uint32_t m_nChosenBWType = 0;
    std::uint32_t m_nChosenIQRate = 0;
    std::uint32_t m_nChosenFreq = 0;
    std::uint32_t m_nChosenDuration = 0;

    int m_nOpenPending = -1;
    int m_nCheckedCount = 0;
    int m_bRootRequested = 0;
    int m_nRole = kRoleOpen;
    int m_bRefreshFiles = 0;

    std::vector<PlayListEntry_t> m_vecPlayList;
    int m_nPlayIndex = 0;
    int m_nPlayCount = 0;

private:
    void OnFileOpened(qrplat::WPARAM reply);

    CQuorelExApp& m_App;
    std::unique_ptr<CQtMessageTarget> m_pTarget;
};

}  // namespace qrex
