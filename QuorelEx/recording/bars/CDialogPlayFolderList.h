// The play-folder dialog: browses the recordings on the receiver's drives (folder tree,
// file list with check boxes, splitter, buttons), builds the play list from the checked
// files and keeps the chosen play file that the play bar, the main frame and the report
// read. It deletes, renames and (through its Copy dialog) copies files on the receiver
// and filters the list through its Find dialog.
#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "QuorelMFC/QrLogTypes.h"
#include "platform/WindowMessages.h"

class QLabel;
class QTimer;
class QPushButton;
class QTreeWidgetItem;

namespace qrex {

class CDialogCopyDrive;
class CDialogPlayFileSorting;
class CFolderFileListCtrl;
class CQtMessageTarget;
class CQuorelExApp;
class CSplitterControl;
class CTreeFolderListCtrl;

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
    // Sets the list (as Open Files does) without the file list behind it; the list
    // takes over once the receiver has opened its first entry.
    void SetPlayList(std::vector<PlayListEntry_t> entries);
    // Asks the receiver to open entry `index`; out of the list: nothing. The entry
    // becomes the chosen file once the receiver confirms the open. One open at a time:
    // while one waits for the receiver's answer, another is refused (the status says
    // so), since the answers do not say which file they are for.
    void OpenPlayListEntry(int index);
    // The entry of the open that waits for the receiver, -1 with none.
    int PendingIndex() const { return IsOpenWaiting() ? m_LastOpen->index : -1; }
    bool IsOpenWaiting() const { return m_LastOpen.has_value() && m_LastOpen->waited; }
    // Opens sent whose answer has not come (nor been given up for lost).
    int AnswersOwed() const { return m_nAnswersOwed; }
    // Whether the play list holds another file than the one opened last.
    bool HasNeighbour() const { return m_vecPlayList.size() >= 2; }
    // The status that refuses another open while one waits.
    void ShowOpenWaiting();
    static const QString& OpenWaitingText();
    // How long an open waits for the receiver's answer before it is given up: a lost
    // answer must not refuse every open after it. Tests shorten it.
    static constexpr int kOpenAnswerWaitMs = 10'000;
    QTimer* OpenAnswerTimer() const { return m_pOpenAnswerWait; }
    // The status of an open given up for want of an answer.
    static const QString& OpenUnansweredText();
    // A receiver's error report: while an open is owed its answer, one that says the
    // file could not be opened is that answer, a refusal.
    void OnDeviceError(std::uint32_t code);
    static bool IsOpenRefusal(std::uint32_t code);
    // The receiver closes its play file (it leaves play, or its drive changes): an open
    // on its way loads nothing once confirmed and no longer holds other opens back.
    void ReceiverClosesPlayFile();
    // The link went: no answer comes any more to an open sent over it.
    void ForgetOpens();
    // The entry after the one opened last, or the first after the last.
    void PlayNextFile();
    // The entry before the one opened last, or the last before the first.
    void PlayPrevFile();
    // With no entry: "None" is chosen, what the file chosen before left (its values,
    // its curve and track) goes, and the frame is told.
    void ChooseNone();
    // The frame is told of a choice that the play bar does not show yet; the pane
    // takes it.
    bool IsChoiceOnItsWay() const { return m_bChoiceOnItsWay; }
    void TakeChoice() { m_bChoiceOnItsWay = false; }

    // The first time the drives, later the files again when a recording was made.
    void RefreshIfNeeded();
    void OnBnClickedUpdate();
    void DisableFileButtons();
    void EnableFileButtons();
    void ShowOpenFilesButton(bool show);
    // The receiver's drive changed or the link went: tree and list emptied, nothing
    // checked, the file buttons off and the drives asked again later.
    void ForgetFolders();

    // Buttons and notifications, as the user's actions run them.
    void OnOpenFiles();
    void OnDelete();
    void OnSelectAll();
    void OnUnselectAll();
    void OnCopy();
    void OnFindFiles();
    void OnTreeSelChanged();
    void OnListClick(int row, int x);
    void OnNameEdited(int row, const QString& text);
    void OnFolderListDone();
    void OnFileListDone();
    void OnFileRenameDone(qrplat::WPARAM reply);
    void OnPlaylistSelChange();

    // The selected folder, each level followed by a backslash; "\" with none selected.
    QString GetSelectedFolderPath() const;
    static QString FolderPathOf(const QStringList& textsTopDown);
    QStringList TopLevelFolderTexts() const;
    QStringList CheckedNames() const;
    int RowCount() const;
    // The tree id of an item (0xFFFF0000 for the root) and the item of an id.
    std::uint32_t ItemId(QTreeWidgetItem* item);
    QTreeWidgetItem* ItemOf(std::uint32_t id) const;

    CTreeFolderListCtrl* m_pTree = nullptr;
    CFolderFileListCtrl* m_pList = nullptr;
    CSplitterControl* m_pSplitter = nullptr;
    QPushButton* m_pUpdate = nullptr;
    QPushButton* m_pOpenFiles = nullptr;
    QPushButton* m_pUnselectAll = nullptr;
    QPushButton* m_pSelectAll = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pCopy = nullptr;
    QPushButton* m_pFindFiles = nullptr;
    QLabel* m_pTotal = nullptr;
    CDialogPlayFileSorting* m_pDlgSorting = nullptr;
    CDialogCopyDrive* m_pDlgCopy = nullptr;

    // The chosen play file, and its path on the receiver (empty with none).
    QString m_strChosenName;
    QString m_strChosenPath;
    std::uint64_t m_nChosenSizeMB = 0;
    std::uint32_t m_nChosenBWType = 0;
    std::uint32_t m_nChosenIQRate = 0;
    std::uint32_t m_nChosenFreq = 0;
    std::uint32_t m_nChosenDuration = 0;

    int m_nOpenPending = -1;
    int m_nCheckedCount = 0;
    int m_nRenameRow = -1;
    QString m_strRenameTo;
    // The paths of the rename on its way, old and new.
    QString m_strRenameFromPath, m_strRenameToPath;
    int m_bRootRequested = 0;
    int m_nRole = kRoleOpen;
    int m_bRefreshFiles = 0;

    std::vector<PlayListEntry_t> m_vecPlayList;
    int m_nPlayIndex = 0;
    int m_nPlayCount = 0;

signals:
    // An open came to nothing (refused, or no longer waited for): the file loaded
    // before stays chosen, with its play list, values and logs.
    void OpenNotConfirmed();
    // The play list was emptied or replaced.
    void PlayListChanged();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Shown again, by either role and in any mode: the file buttons follow the checks,
    // unless a file plays. So no road out of playback leaves them off.
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // The last open sent, until its answer: the entry asked for and the list it is in,
    // and, when the file loaded before was known as it went out, what had to change
    // before it went out, as that file had it.
    struct SentOpen {
        std::vector<PlayListEntry_t> list;
        int index = 0;
        bool waited = true;     // the program waits for its answer; other opens are refused
        bool timedOut = false;  // its answer did not come within a wait
        bool inDoubt = false;   // sent while answers to opens given up before were owed
        bool keepList = true;   // no file list arrived meanwhile
        bool deleted = false;   // the user deleted the file meanwhile
        bool closed = false;    // the receiver closed its play file after this open
        std::int16_t playGain = 0;
        std::uint32_t playRepeat[3] = {};
        qr::PlayLogs_t logs;
    };

    void OnFileOpened(qrplat::WPARAM reply);
    // One answer of the receiver to an open (a confirmation or a refusal).
    void TakeAnswer(bool confirmed);
    // A file plays or is paused in play mode: the file buttons stay off.
    bool PlaybackRuns() const;
    // Pane 0 of the main window's status bar.
    void ShowOpenStatus(const QString& text);
    // Pane 0's text goes when it is this one.
    void ClearOpenStatus(const QString& text);
    // The answer timer ran out.
    void OnOpenUnanswered();
    // The open waited for is given up: which file the receiver ends with is not known.
    void GiveUpOpen();
    // The answers still owed are taken as lost.
    void WriteOffAnswers();
    void BeginOpen(std::vector<PlayListEntry_t> list, int index);
    void CommitOpen(SentOpen opened);
    // A refused open: what it changed is put back, as the file before had it.
    void RestoreBefore(SentOpen& open);
    // No file is loaded or listed to play.
    void ShowNoFile();
    // Tells the frame of the chosen file (or of "None").
    void PostChoice();
    // Deleted play files leave the play list and the open on its way.
    void DropFromPlayLists(const QStringList& deletedPaths);
    // A renamed play file: the play lists reach it by its new name; loaded or on its
    // way to be, it is gone as after a delete (the receiver closes a file it renames).
    void FollowRename(const QString& fromPath, const QString& toPath, const QString& newName);
    void SendPlayGain(std::int16_t tenths);
    void Layout();
    void SetFileButtons(bool enabled);
    void SetTotal(std::uint64_t megabytes);
    std::uint64_t CheckedSizeMB() const;
    void ForgetIds(QTreeWidgetItem* item);
    void DeleteChildren(QTreeWidgetItem* item);
    void SendListRequest(std::uint32_t cmd, std::uint32_t item, const QString& path);
    void SendPath(std::uint32_t cmd, const QString& path);
    PlayListEntry_t EntryOfRow(int row, const QString& folder) const;

    std::optional<SentOpen> m_LastOpen;
    // Opens sent whose answer has not come. The answers name no file and come in the
    // order of the opens, so the last of them belongs to the last open.
    int m_nAnswersOwed = 0;
    QTimer* m_pOpenAnswerWait = nullptr;  // runs while answers are owed
    bool m_bChoiceOnItsWay = false;
    QHash<std::uint32_t, QTreeWidgetItem*> m_Items;
    std::uint32_t m_nNextItemId = 1;
    int m_nSplitShift = 0;  // how far the splitter was moved

    CQuorelExApp& m_App;
    std::unique_ptr<CQtMessageTarget> m_pTarget;
};

}  // namespace qrex
