// The play-folder dialog's side of opening a play file: one open waited for at a time,
// what it changes kept until the receiver answers, and the entry taken as the chosen
// file only once the receiver confirms it. The answers name no file but come in the
// order of the opens. An open given up for want of an answer still owes one: until
// every open sent has had its answer no file is loaded, and the last answer then tells
// which file the receiver has. Answers that do not come within a wait more are taken
// as lost.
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

void CDialogPlayFolderList::ClearOpenStatus(const QString& text) {
    CMainFrame* frame = m_App.MainFrame();
    if (frame == nullptr || frame->StatusBar() == nullptr) return;
    if (frame->StatusBar()->PaneText(0) == text) frame->StatusBar()->SetPaneText(0, QString());
}

void CDialogPlayFolderList::SetPlayList(std::vector<PlayListEntry_t> entries) {
    // A choice made while an open waits is refused: the receiver's answer to that open
    // would be taken for this one.
    if (IsOpenWaiting()) {
        ShowOpenWaiting();
        return;
    }
    if (entries.empty()) {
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
    // While an open is owed its answer the link's logs are that open's: its file's
    // lines follow a confirmation, late or not.
    m_strChosenName = QStringLiteral("None");
    m_strChosenPath.clear();
    m_nChosenSizeMB = 0;
    m_nChosenBWType = 0;
    m_nChosenIQRate = 0;
    m_nChosenFreq = 0;
    m_nChosenDuration = 0;
    ClearPlayLogGraphs(m_App);
    if (!m_LastOpen) m_App.Link().FreePlayPowerGPSLogBuffer();
    PostChoice();
}

void CDialogPlayFolderList::PostChoice() {
    m_bChoiceOnItsWay = true;
    qrplat::PostMessage(m_App.MainWndHandle(), WM_PLAY_FILE_SELECTED, 0, 0);
}

void CDialogPlayFolderList::ShowNoFile() {
    // The file loaded before does not come back, should the open on its way be refused.
    if (m_LastOpen) m_LastOpen->logs = {};
    ClearPlayList();
    ChooseNone();
}

void CDialogPlayFolderList::OpenPlayListEntry(int index) { BeginOpen(m_vecPlayList, index); }

void CDialogPlayFolderList::BeginOpen(std::vector<PlayListEntry_t> list, int index) {
    // The receiver's answers name no file: with two opens waited for, the first answer
    // would be taken for the second. So one at a time.
    if (IsOpenWaiting()) {
        ShowOpenWaiting();
        return;
    }
    // Only an entry that exists is opened; nothing half-chosen is left behind.
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    const PlayListEntry_t entry = list[static_cast<std::size_t>(index)];
    qr::CQuorelMFC& link = m_App.Link();
    SentOpen open;
    // Opens given up before still owe their answers: this one's is the last of them.
    // No file is loaded meanwhile, so there is nothing to put back should it be refused.
    open.inDoubt = m_nAnswersOwed > 0;
    if (!open.inDoubt) {
        // Until the receiver confirms, the file loaded before stays chosen. What has to
        // change before the open goes out is kept as that file had it.
        const qr::DeviceStatus_t s = link.CopyDevStatus();
        open.playGain = s.PlayGain;
        std::copy(std::begin(s.PlayRepeat), std::end(s.PlayRepeat), std::begin(open.playRepeat));
        open.logs = link.TakePlayPowerGPSLog();
    }
    open.list = std::move(list);
    open.index = index;
    m_LastOpen = std::move(open);
    m_nOpenPending = 1;
    ++m_nAnswersOwed;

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
    if (!m_LastOpen) {
        WriteOffAnswers();
        return;
    }
    if (!m_LastOpen->timedOut) {
        m_LastOpen->timedOut = true;
        if (m_LastOpen->waited) GiveUpOpen();
        // Its answer may still come, and say which file the receiver has: it is given
        // one more wait. One sent in doubt has had that wait for the answers before it.
        if (m_LastOpen && !m_LastOpen->inDoubt) {
            m_pOpenAnswerWait->start();
            return;
        }
    }
    WriteOffAnswers();
}

void CDialogPlayFolderList::GiveUpOpen() {
    // The open may still reach the receiver, which then closes the file it had: what
    // the receiver has is not known until every open sent has had its answer. So no file
    // is loaded meanwhile, as after a delete of the loaded one, and Play is off.
    m_LastOpen->waited = false;
    m_nOpenPending = -1;
    ClearOpenStatus(OpenWaitingText());
    emit OpenNotConfirmed();
    ShowNoFile();
    ShowOpenStatus(OpenUnansweredText());
}

void CDialogPlayFolderList::WriteOffAnswers() {
    // A wait more has passed without them: they are taken as lost, so that opens are
    // matched with their answers again. No file is loaded until the next confirmation.
    m_pOpenAnswerWait->stop();
    m_nAnswersOwed = 0;
    m_LastOpen.reset();
    // The link keeps the file before's lines out of the logs until the receiver takes
    // the open: written off, it stores what comes again.
    m_App.Link().ForgetPlayFileOpens();
}

void CDialogPlayFolderList::ReceiverClosesPlayFile() {
    if (!m_LastOpen) return;
    m_LastOpen->closed = true;
    m_LastOpen->logs = {};
    if (!m_LastOpen->waited) return;
    m_LastOpen->waited = false;
    m_nOpenPending = -1;
    ClearOpenStatus(OpenWaitingText());
    emit OpenNotConfirmed();
}

void CDialogPlayFolderList::ForgetOpens() {
    ReceiverClosesPlayFile();
    WriteOffAnswers();
    m_nOpenPending = -1;
}

void CDialogPlayFolderList::SendPlayGain(std::int16_t tenths) {
    std::uint8_t gain[2];
    qr::PutLE16(gain, static_cast<std::uint16_t>(tenths));
    m_App.SendCmdAndPersist(m_App.IsSecondGeneration() ? qr::CMD2_PLAY_GAIN : qr::CMD_PLAY_GAIN, qr::RW_REQUEST,
                            sizeof gain, gain, Handle());
}

void CDialogPlayFolderList::CommitOpen(SentOpen opened) {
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
    // The file is known again: an open given up before is of the past.
    ClearOpenStatus(OpenUnansweredText());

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

void CDialogPlayFolderList::RestoreBefore(SentOpen& open) {
    qr::CQuorelMFC& link = m_App.Link();
    link.EditDevStatus([&open](qr::DeviceStatus_t& s) {
        std::copy(std::begin(open.playRepeat), std::end(open.playRepeat), std::begin(s.PlayRepeat));
    });
    link.RestorePlayPowerGPSLog(std::move(open.logs));
    // The receiver plays the file it kept at the gain it had.
    if (open.playGain != 0) {
        link.SetDevStatusField(&qr::DeviceStatus_t::PlayGain, open.playGain);
        SendPlayGain(open.playGain);
    }
}

bool CDialogPlayFolderList::IsOpenRefusal(std::uint32_t code) { return qr::QrIsPlayOpenRefusal(code); }

void CDialogPlayFolderList::OnDeviceError(std::uint32_t code) {
    if (m_nAnswersOwed == 0 || !IsOpenRefusal(code)) return;
    TakeAnswer(false);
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
    // Anything but a confirmation: the receiver did not open the file.
    TakeAnswer(reply == kOpenConfirmed);
}

void CDialogPlayFolderList::TakeAnswer(bool confirmed) {
    // No open owes an answer (or it was taken as lost): nothing is taken from it.
    if (m_nAnswersOwed == 0) return;
    if (--m_nAnswersOwed > 0) {
        // The answer to an open given up before the last one: what the receiver ends
        // with is told by the last answer. The receiver is busy with them: the wait
        // starts over.
        m_pOpenAnswerWait->start();
        return;
    }
    m_pOpenAnswerWait->stop();
    if (!m_LastOpen) return;
    SentOpen open = std::move(*m_LastOpen);
    m_LastOpen.reset();
    const bool waited = open.waited;
    if (waited) {
        m_nOpenPending = -1;
        ClearOpenStatus(OpenWaitingText());
    }
    if (!confirmed) {
        // The receiver kept the file it had. When that was the one loaded, it stays
        // with everything it had and the dialog stays as it is; after a give-up no file
        // is loaded, and none is now.
        if (waited && !open.inDoubt) RestoreBefore(open);
        if (waited) emit OpenNotConfirmed();
        return;
    }
    if (open.closed) {
        // Opened, then closed as the receiver left play or changed its drive.
        if (waited) emit OpenNotConfirmed();
        return;
    }
    if (open.deleted) {
        // Deleted while its open was on its way: the receiver opened it, then deleted
        // and closed it.
        if (waited) emit OpenNotConfirmed();
        ShowNoFile();
        return;
    }
    CommitOpen(std::move(open));
    PostChoice();
    accept();  // hidden, as OK would
}

}  // namespace qrex
