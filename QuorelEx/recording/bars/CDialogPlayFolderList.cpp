#include "CDialogPlayFolderList.h"

#include <algorithm>
#include <climits>

#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "ISettingPages.h"
#include "CMainFrame.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "ShellIds.h"
#include "panels/CDumpSpectrumDialog.h"
#include "views/CSpectrumView.h"

namespace qrex {
namespace {

constexpr std::uint32_t kRate10MHz = 10'000'000;
constexpr std::uint32_t kRate30MHz = 30'000'000;

QByteArray Utf16Payload(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar ch : text) {
        bytes.append(static_cast<char>(ch.unicode() & 0xFF));
        bytes.append(static_cast<char>(ch.unicode() >> 8));
    }
    return bytes;
}

}  // namespace

CDialogPlayFolderList::CDialogPlayFolderList(CQuorelExApp& app, QWidget* parent) : QDialog(parent), m_App(app) {
    setWindowTitle(QStringLiteral("Play Folder List"));
    m_pTarget = std::make_unique<CQtMessageTarget>();
    m_pTarget->On(qr::WM_FILE_OPENED, [this](qrplat::WPARAM w, qrplat::LPARAM) -> qrplat::LRESULT {
        OnFileOpened(w);
        return 0;
    });
    hide();
}

CDialogPlayFolderList::~CDialogPlayFolderList() = default;

qrplat::WndHandle CDialogPlayFolderList::Handle() const { return m_pTarget->Handle(); }

std::uint32_t CDialogPlayFolderList::BWTypeOf(std::uint32_t iqRate) {
    if (iqRate == kRate10MHz) return 0;
    if (iqRate == kRate30MHz) return 1;
    return 2;
}

void CDialogPlayFolderList::ClearPlayList() {
    m_vecPlayList.clear();
    m_nPlayCount = 0;
    if (m_App.m_pCtrlCtx != nullptr) m_App.m_pCtrlCtx->PlayListCount = 0;
}

void CDialogPlayFolderList::SetPlayList(std::vector<PlayListEntry_t> entries) {
    m_nOpenPending = -1;
    ClearPlayList();
    m_vecPlayList = std::move(entries);
    m_nPlayCount = static_cast<int>(m_vecPlayList.size());
    m_App.m_pCtrlCtx->PlayListCount = m_nPlayCount;
    if (m_vecPlayList.empty()) {
        ChooseNone();
    } else {
        OpenPlayListEntry(0);
    }
}

void CDialogPlayFolderList::ChooseNone() {
    m_strChosenName = QStringLiteral("None");
    qrplat::PostMessage(m_App.MainWndHandle(), WM_PLAY_FILE_SELECTED, 0, 0);
}

void CDialogPlayFolderList::OpenPlayListEntry(int index) {
    // Only an entry that exists is opened; nothing half-chosen is left behind.
    if (index < 0 || index >= static_cast<int>(m_vecPlayList.size())) return;
    m_nPlayIndex = index;
    m_nOpenPending = 1;
    const PlayListEntry_t entry = m_vecPlayList[static_cast<std::size_t>(index)];
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const bool second = m_App.IsSecondGeneration();

    c.DevStatus.PlayGain = 0;
    std::uint8_t gain[2];
    qr::PutLE16(gain, 0);
    m_App.SendCmdAndPersist(second ? qr::CMD2_PLAY_GAIN : qr::CMD_PLAY_GAIN, qr::RW_REQUEST, sizeof gain, gain, Handle());

    m_strChosenName = entry.strName;
    m_nChosenSizeMB = entry.nSizeMB;
    m_nChosenBWType = entry.nBWType;
    m_nChosenIQRate = entry.nIQRate;
    m_nChosenFreq = entry.nFreq;
    m_nChosenDuration = entry.nDuration;
    SetPowerGraphLength(m_App, static_cast<std::int32_t>(std::min<std::uint32_t>(entry.nDuration, INT32_MAX)));
    c.DevStatus.PlayFreq = entry.nFreq;
    c.DevStatus.PlayIQRate = entry.nIQRate;
    c.DevStatus.PlayBW = entry.nBWType;
    c.DevStatus.PlayRepeat[0] = entry.nDuration;
    c.DevStatus.PlayRepeat[1] = 0;
    c.DevStatus.PlayRepeat[2] = entry.nDuration;
    if (CMainFrame* frame = m_App.MainFrame(); frame != nullptr && frame->SettingPages() != nullptr) {
        frame->SettingPages()->ReloadPlayValues();
    }
    QWidget* view = nullptr;
    if (GetSpectrumView(m_App, &view) == 1) {
        if (auto* spectrum = qobject_cast<CSpectrumView*>(view)) spectrum->Panel().m_DevStatus = c.DevStatus;
    }
    m_App.Link().AllocPlayPowerGPSLogBuffer(entry.nDuration);
    const QByteArray path = Utf16Payload(entry.strPath);
    m_App.SendCmdAndPersist(second ? qr::CMD2_FILE_OPEN : qr::CMD_FILE_OPEN, qr::RW_REQUEST,
                            static_cast<std::size_t>(path.size()), path.constData(), Handle());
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
    if (reply != kOpenConfirmed || m_nOpenPending == -1) return;
    m_nOpenPending = -1;
    qrplat::PostMessage(m_App.MainWndHandle(), WM_PLAY_FILE_SELECTED, 0, 0);
    accept();  // hidden, as OK would
}

void CDialogPlayFolderList::RefreshIfNeeded() {}

void CDialogPlayFolderList::DisableFileButtons() {}

void CDialogPlayFolderList::EnableFileButtons() {}

void CDialogPlayFolderList::ShowOpenFilesButton(bool) {}

}  // namespace qrex
