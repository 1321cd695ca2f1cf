// The play-folder dialog's side of opening a play file: one open at a time on its way
// to the receiver, what it changes kept until the receiver answers, and the entry taken
// as the chosen file only once the receiver confirms it.
#include "CDialogPlayFolderList.h"

#include <QTimer>

#include <algorithm>
#include <climits>

#include "CMainFrame.h"
#include "CQrStatusBar.h"
#include "CQuorelExApp.h"
#include "ISettingPages.h"
#include "MainFrameGraphSetup.h"
#include "PlayFolderRecords.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "ShellIds.h"
#include "panels/CDumpSpectrumDialog.h"
#include "views/CSpectrumView.h"

namespace qrex {

const QString& CDialogPlayFolderList::OpenWaitingText() {
    static const QString text = QStringLiteral("Opening a file: wait for the receiver");
    return text;
}

void CDialogPlayFolderList::ShowOpenStatus(const QString& text) {
    if (CMainFrame* frame = m_App.MainFrame(); frame != nullptr && frame->StatusBar() != nullptr)
        frame->StatusBar()->SetPaneText(0, text);
}

void CDialogPlayFolderList::ShowOpenWaiting() { ShowOpenStatus(OpenWaitingText()); }

const QString& CDialogPlayFolderList::OpenUnansweredText() {
    static const QString text = QStringLiteral("No answer from the receiver: the file was not opened");
    return text;
}

void CDialogPlayFolderList::ClearOpenWaiting() {
    m_pOpenAnswerWait->stop();
    CMainFrame* frame = m_App.MainFrame();
    if (frame == nullptr || frame->StatusBar() == nullptr) return;
    if (frame->StatusBar()->PaneText(0) == OpenWaitingText()) frame->StatusBar()->SetPaneText(0, QString());
}

void CDialogPlayFolderList::SetPlayList(std::vector<PlayListEntry_t> entries) {
    // A choice made while an open waits is refused: the receiver's answer to that open
    // would be taken for this one.
    if (m_Pending) {
        ShowOpenWaiting();
        return;
    }
    if (entries.empty()) {
        AbandonOpen();
        ClearPlayList();
        ChooseNone();
        return;
    }
    BeginOpen(std::move(entries), 0);
}

void CDialogPlayFolderList::ChooseNone() {
    // No file is chosen, so nothing of the one chosen before stays: not its values (the
    // play bar's total shows the chosen duration), nor its logged curve and track in the
    // graphs, the maps and the link's logs (a unit change redraws the curve from them).
    m_strChosenName = QStringLiteral("None");
    m_strChosenPath.clear();
    m_nChosenSizeMB = 0;
    m_nChosenBWType = 0;
    m_nChosenIQRate = 0;
    m_nChosenFreq = 0;
    m_nChosenDuration = 0;
    ClearPlayLogGraphs(m_App);
    m_App.Link().FreePlayPowerGPSLogBuffer();
    qrplat::PostMessage(m_App.MainWndHandle(), WM_PLAY_FILE_SELECTED, 0, 0);
}

void CDialogPlayFolderList::OpenPlayListEntry(int index) { BeginOpen(m_vecPlayList, index); }

void CDialogPlayFolderList::BeginOpen(std::vector<PlayListEntry_t> list, int index) {
    // The receiver's answers name no file: with two opens on their way the first
    // answer would be taken for the second. So one at a time.
    if (m_Pending) {
        ShowOpenWaiting();
        return;
    }
    // Only an entry that exists is opened; nothing half-chosen is left behind.
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    const PlayListEntry_t entry = list[static_cast<std::size_t>(index)];
    qr::CQuorelMFC& link = m_App.Link();
    // Until the receiver confirms, the file loaded before stays chosen. What has to
    // change before the open goes out is kept as that file had it.
    PendingOpen before;
    const qr::DeviceStatus_t s = link.CopyDevStatus();
    before.playGain = s.PlayGain;
    std::copy(std::begin(s.PlayRepeat), std::end(s.PlayRepeat), std::begin(before.playRepeat));
    before.logs = link.TakePlayPowerGPSLog();
    before.list = std::move(list);
    before.index = index;
    m_Pending = std::move(before);
    m_nOpenPending = 1;

    link.SetDevStatusField(&qr::DeviceStatus_t::PlayGain, 0);
    SendPlayGain(0);
    // The receiver sends the file's logged lines right behind its confirmation, and the
    // link stores them on its own thread: their bound and their room are there first.
    link.EditDevStatus([&entry](qr::DeviceStatus_t& s) {
        s.PlayRepeat[0] = entry.nDuration;
        s.PlayRepeat[1] = 0;
        s.PlayRepeat[2] = entry.nDuration;
    });
    link.AllocPlayPowerGPSLogBuffer(entry.nDuration);
    const QByteArray path = Utf16Bytes(entry.strPath);
    m_App.SendCmdAndPersist(m_App.IsSecondGeneration() ? qr::CMD2_FILE_OPEN : qr::CMD_FILE_OPEN, qr::RW_REQUEST,
                            static_cast<std::size_t>(path.size()), path.constData(), Handle());
    m_pOpenAnswerWait->start();
}

void CDialogPlayFolderList::OnOpenUnanswered() {
    if (!m_Pending) return;
    // An answer that still comes finds no open waiting and changes nothing; the user
    // opens the file again.
    AbandonOpen();
    ShowOpenStatus(OpenUnansweredText());
}

void CDialogPlayFolderList::SendPlayGain(std::int16_t tenths) {
    std::uint8_t gain[2];
    qr::PutLE16(gain, static_cast<std::uint16_t>(tenths));
    m_App.SendCmdAndPersist(m_App.IsSecondGeneration() ? qr::CMD2_PLAY_GAIN : qr::CMD_PLAY_GAIN, qr::RW_REQUEST,
                            sizeof gain, gain, Handle());
}

void CDialogPlayFolderList::CommitOpen() {
    m_nOpenPending = -1;
    if (!m_Pending) return;
    PendingOpen opened = std::move(*m_Pending);
    m_Pending.reset();
    ClearOpenWaiting();
    const PlayListEntry_t entry = opened.list[static_cast<std::size_t>(opened.index)];
    // A file list that arrived while the open waited ended the play list: the file is
    // loaded alone.
    if (opened.keepList) {
        m_vecPlayList = std::move(opened.list);
        m_nPlayIndex = opened.index;
    } else {
        m_vecPlayList.clear();
        m_nPlayIndex = 0;
    }
    m_nPlayCount = static_cast<int>(m_vecPlayList.size());
    m_App.m_pCtrlCtx->PlayListCount = m_nPlayCount;
    emit PlayListChanged();

    m_strChosenName = entry.strName;
    m_strChosenPath = entry.strPath;
    m_nChosenSizeMB = entry.nSizeMB;
    m_nChosenBWType = entry.nBWType;
    m_nChosenIQRate = entry.nIQRate;
    m_nChosenFreq = entry.nFreq;
    m_nChosenDuration = entry.nDuration;
    SetPowerGraphLength(m_App, static_cast<std::int32_t>(std::min<std::uint32_t>(entry.nDuration, INT32_MAX)));
    m_App.Link().EditDevStatus([&entry](qr::DeviceStatus_t& s) {
        s.PlayFreq = entry.nFreq;
        s.PlayIQRate = entry.nIQRate;
        s.PlayBW = entry.nBWType;
    });
    if (CMainFrame* frame = m_App.MainFrame(); frame != nullptr && frame->SettingPages() != nullptr) {
        frame->SettingPages()->ReloadPlayValues();
    }
    QWidget* view = nullptr;
    if (GetSpectrumView(m_App, &view) == 1) {
        if (auto* spectrum = qobject_cast<CSpectrumView*>(view))
            spectrum->Panel().m_DevStatus = m_App.Link().CopyDevStatus();
    }
}

void CDialogPlayFolderList::AbandonOpen() {
    const bool waited = m_nOpenPending != -1 || m_Pending.has_value();
    m_nOpenPending = -1;
    if (m_Pending) {
        PendingOpen before = std::move(*m_Pending);
        m_Pending.reset();
        ClearOpenWaiting();
        qr::CQuorelMFC& link = m_App.Link();
        link.EditDevStatus([&before](qr::DeviceStatus_t& s) {
            std::copy(std::begin(before.playRepeat), std::end(before.playRepeat), std::begin(s.PlayRepeat));
        });
        link.RestorePlayPowerGPSLog(std::move(before.logs));
        // The receiver plays the file it kept at the gain it had.
        if (before.playGain != 0) {
            link.SetDevStatusField(&qr::DeviceStatus_t::PlayGain, before.playGain);
            SendPlayGain(before.playGain);
        }
    }
    if (waited) emit OpenNotConfirmed();
}

bool CDialogPlayFolderList::IsOpenRefusal(std::uint32_t code) {
    // The receiver's reports for a play file it cannot open: the file (missing or
    // unreadable), its mode (a recording runs), an external file or drive it lacks.
    constexpr std::uint32_t kErrPlayFile = 6912, kErrMode = 6920, kErrPlayNotExtFile = 6921, kErrNoExtDrive = 6923;
    return code == kErrPlayFile || code == kErrMode || code == kErrPlayNotExtFile || code == kErrNoExtDrive;
}

void CDialogPlayFolderList::OnDeviceError(std::uint32_t code) {
    if (m_nOpenPending == -1 || !IsOpenRefusal(code)) return;
    AbandonOpen();
}

void CDialogPlayFolderList::PlayNextFile() {
    if (m_vecPlayList.empty()) return;
    const int next = m_nPlayIndex + 1;
    OpenPlayListEntry(next < static_cast<int>(m_vecPlayList.size()) ? next : 0);
}

void CDialogPlayFolderList::PlayPrevFile() {
    if (m_vecPlayList.empty()) return;
    OpenPlayListEntry(m_nPlayIndex > 0 ? m_nPlayIndex - 1 : static_cast<int>(m_vecPlayList.size()) - 1);
}

void CDialogPlayFolderList::OnFileOpened(qrplat::WPARAM reply) {
    if (m_nOpenPending == -1) return;
    // Anything but a confirmation: the receiver did not open the file, and nothing of it
    // is taken (the dialog stays as it is).
    if (reply != kOpenConfirmed) {
        AbandonOpen();
        return;
    }
    if (m_Pending && m_Pending->deleted) {
        // Deleted while its open was on its way: the receiver opened it, then deleted
        // and closed it.
        m_nOpenPending = -1;
        m_Pending.reset();
        ClearOpenWaiting();
        emit OpenNotConfirmed();
        ForgetDeletedChoice();
        return;
    }
    CommitOpen();
    qrplat::PostMessage(m_App.MainWndHandle(), WM_PLAY_FILE_SELECTED, 0, 0);
    accept();  // hidden, as OK would
}

}  // namespace qrex
