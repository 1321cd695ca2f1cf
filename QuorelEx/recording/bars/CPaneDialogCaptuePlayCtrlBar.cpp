/*
 * Creates the record bar and the play bar as children at the same spot. It replaces the frame's
 * play-folder dialog with a new one and hands that dialog to both bars and to the report run, then
 * leaves both bars hidden until the frame picks one. The IControlBarPane methods pass each request
 * on to the bar it concerns, or to the dialog through a QPointer, so dialog calls are skipped once
 * the dialog is gone. Switching to the record bar first ends what play had under way, and enabling
 * follows the link state read from the control context. Escape is swallowed here and, through the
 * event filter, in every child present at construction.
 */
#include "CPaneDialogCaptuePlayCtrlBar.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <climits>

#include "BarIds.h"
#include "BarLook.h"
#include "CBitmapSlider.h"
#include "CDialogPlayFolderList.h"
#include "CReportRun.h"
#include "CDialogPlayTimeSet.h"
#include "CDumpPlayBar.h"
#include "CDumpRecordBar.h"
#include "CMainFrame.h"
#include "CQuorelExApp.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrContexts.h"

namespace qrex {

using namespace bars;

// Both bars are created with this pane as parent, so Qt deletes them with it, and the reference
// members stay valid for the pane's lifetime.
CPaneDialogCaptuePlayCtrlBar::CPaneDialogCaptuePlayCtrlBar(CQuorelExApp& app, CMainFrame& frame, QWidget* parent)
    : QWidget(parent),
      m_dlgRecordBar(*new CDumpRecordBar(app, this)),
      m_dlgPlayBar(*new CDumpPlayBar(app, this)),
      m_App(app),
      m_bmpTile(TileImage()),
      m_bmpBar(BackgroundImage()) {
    setObjectName(QStringLiteral("CtrlBar"));
    setMinimumHeight(kBarHeight);
    setMaximumHeight(kBarHeight);
    // The play-folder dialog belongs to the frame and lives as long as it does.
    auto* folders = new CDialogPlayFolderList(app, &frame);
    // The frame's previous dialog, if any, is deleted before the new one is stored, so the frame
    // holds one dialog at a time.
    delete frame.m_pDlgPlayFolderList;
    frame.m_pDlgPlayFolderList = folders;
    m_pPlayFolderList = folders;
    m_dlgRecordBar.SetPlayFolderList(folders);
    m_dlgPlayBar.SetPlayFolderList(folders);
    // The report run gets the same dialog, so it reads the chosen file's values from it.
    m_pReport = std::make_unique<CReportRun>(app, frame);
    m_pReport->SetPlayFolderList(folders);

    m_dlgRecordBar.LoadButtonImages();
    m_dlgRecordBar.setGeometry(0, 0, kBarWidth, kBarHeight);
    m_dlgRecordBar.show();
    m_dlgPlayBar.LoadButtonImages();
    m_dlgPlayBar.setGeometry(0, 0, kBarWidth, kBarHeight);
    // Neither bar is visible until ShowRecordBar, ShowRecordBarDisabled or ShowPlayBar is called.
    m_dlgRecordBar.hide();
    m_dlgPlayBar.hide();
    // Only children that exist now get the filter, so a widget added later still receives Escape.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

CPaneDialogCaptuePlayCtrlBar::~CPaneDialogCaptuePlayCtrlBar() = default;

ControlBarPaneFactory CPaneDialogCaptuePlayCtrlBar::Factory(CQuorelExApp& app) {
    // The lambda keeps a reference to app, so the application object must outlive the factory;
    // each call builds a pane with no parent.
    return [&app](CMainFrame& frame) -> IControlBarPane* { return new CPaneDialogCaptuePlayCtrlBar(app, frame); };
}

std::vector<int> CPaneDialogCaptuePlayCtrlBar::TilePositions(int width) {
    std::vector<int> xs;
    // Tiles start at the bars' right edge and repeat until one reaches the pane's edge. Example: a
    // width of kBarWidth + 2*kTileWidth + 5 gives i = 0..2, so three tiles at kBarWidth, kBarWidth
    // + kTileWidth and kBarWidth + 2*kTileWidth, with the last one clipped to 5 pixels. A pane
    // narrower than the bar gets none.
    if (width < kBarWidth) return xs;
    for (int i = 0; i <= (width - kBarWidth) / kTileWidth; ++i) xs.push_back(kBarWidth + i * kTileWidth);
    return xs;
}

bool CPaneDialogCaptuePlayCtrlBar::IsConnected() const {
    // False both when the control context does not exist yet and when the link is in any other
    // state.
    return m_App.m_pCtrlCtx != nullptr && m_App.m_pCtrlCtx->LinkState.load() == qr::LINK_CONNECTED;
}

void CPaneDialogCaptuePlayCtrlBar::LeavePlay() {
    // Another mode: a step to the next file must not go on into it.
    m_dlgPlayBar.CancelFileStep();
    // The receiver closes its play file as it leaves play, and the play bar shows no
    // file once back: an open on its way loads nothing.
    if (m_pPlayFolderList) m_pPlayFolderList->ReceiverClosesPlayFile();
}

void CPaneDialogCaptuePlayCtrlBar::ShowRecordBar() {
    LeavePlay();
    m_dlgRecordBar.show();
    m_dlgPlayBar.hide();
    m_dlgRecordBar.ShowReceiverState();
    // Enabled only while connected; ShowRecordBarDisabled makes the same switch but always leaves
    // the bar disabled.
    m_dlgRecordBar.setEnabled(IsConnected());
}

void CPaneDialogCaptuePlayCtrlBar::ShowRecordBarDisabled() {
    LeavePlay();
    m_dlgRecordBar.show();
    m_dlgPlayBar.hide();
    m_dlgRecordBar.ShowReceiverState();
    m_dlgRecordBar.setEnabled(false);
}

void CPaneDialogCaptuePlayCtrlBar::ShowPlayBar() {
    // Unlike the switch to the record bar, nothing of play is ended here, and the play bar is
    // reset to show no file.
    m_dlgRecordBar.hide();
    m_dlgPlayBar.show();
    m_dlgPlayBar.SetNoFileState();
    m_dlgPlayBar.setEnabled(IsConnected());
}

void CPaneDialogCaptuePlayCtrlBar::EnterRecordMode(bool secondGeneration) {
    if (secondGeneration) {
        m_dlgRecordBar.EnterRecordMode2();
    } else {
        m_dlgRecordBar.EnterRecordMode();
    }
}

void CPaneDialogCaptuePlayCtrlBar::EnterPlayMode(bool secondGeneration) {
    if (secondGeneration) {
        m_dlgPlayBar.EnterPlayMode2();
    } else {
        m_dlgPlayBar.EnterPlayMode();
    }
}

void CPaneDialogCaptuePlayCtrlBar::ShowRecordState() { m_dlgRecordBar.ShowReceiverState(); }

void CPaneDialogCaptuePlayCtrlBar::HidePlayDialogs() {
    if (m_pPlayFolderList) m_pPlayFolderList->hide();
    if (CDialogPlayTimeSet* timeSet = m_dlgPlayBar.TimeSetDialog()) timeSet->hide();
}

void CPaneDialogCaptuePlayCtrlBar::EnableBars() {
    // A late request after the link went enables nothing: the bars work only connected.
    const bool connected = IsConnected();
    m_dlgRecordBar.setEnabled(connected);
    m_dlgPlayBar.setEnabled(connected);
}

void CPaneDialogCaptuePlayCtrlBar::ResetBars() {
    m_dlgPlayBar.ResetAll();
    m_dlgRecordBar.ResetButtons();
    // Both bars are disabled whatever the link state; EnableBars turns them back on only once
    // connected.
    m_dlgRecordBar.setEnabled(false);
    m_dlgPlayBar.setEnabled(false);
    // The folders and files listed were the receiver's that went: none of them is shown
    // or checked for the next one, and no answer to an open comes over the next link.
    if (m_pPlayFolderList) {
        m_pPlayFolderList->ForgetFolders();
        m_pPlayFolderList->ForgetOpens();
    }
}

void CPaneDialogCaptuePlayCtrlBar::StorageChanged() {
    // Unlike ResetBars, opens still owed an answer are kept: only the listed folders and the play
    // bar's state go.
    if (m_pPlayFolderList) m_pPlayFolderList->ForgetFolders();
    m_dlgPlayBar.ResetAll();
}

void CPaneDialogCaptuePlayCtrlBar::SetElapsedTime(std::uint32_t seconds) { m_dlgRecordBar.SetElapsedTime(seconds); }

void CPaneDialogCaptuePlayCtrlBar::SetPlayPosition(std::uint32_t seconds) {
    // Without a loaded file there is no position: the index the frame passes is then
    // left from capture, a count of seconds since the connect.
    m_dlgPlayBar.SetTimeDigits(CDumpPlayBar::kWhichPosition, m_dlgPlayBar.m_strPlayFile.isEmpty() ? 0 : seconds);
}

bool CPaneDialogCaptuePlayCtrlBar::PlayFileLoaded() { return !m_dlgPlayBar.m_strPlayFile.isEmpty(); }

void CPaneDialogCaptuePlayCtrlBar::PlayStopped() { m_dlgPlayBar.OnPlayStopped(); }

void CPaneDialogCaptuePlayCtrlBar::PressNext() { m_dlgPlayBar.OnPlayListFileEnd(); }

// The context object makes Qt drop the call if the play bar is destroyed before the event loop
// runs it.
void CPaneDialogCaptuePlayCtrlBar::PressPlay() {
    // Posted, as a button command would be.
    QTimer::singleShot(0, &m_dlgPlayBar, [bar = &m_dlgPlayBar] { bar->OnPlayListAutoStart(); });
}

void CPaneDialogCaptuePlayCtrlBar::SetDiskSizes(std::uint32_t totalGB, std::uint32_t freeGB, bool playMode) {
    if (playMode) {
        m_dlgPlayBar.SetDiskSizes(totalGB, freeGB);
    } else {
        m_dlgRecordBar.SetDiskSizes(totalGB, freeGB);
    }
}

void CPaneDialogCaptuePlayCtrlBar::PlayFileSelected() {
    if (!m_pPlayFolderList) return;
    m_pPlayFolderList->TakeChoice();
    CDumpPlayBar& bar = m_dlgPlayBar;
    // The choice is read only after TakeChoice. The name None means no file, and the bar then
    // shows the chosen duration as its total with the position at zero.
    if (m_pPlayFolderList->m_strChosenName == QLatin1String("None")) {
        bar.m_strPlayFile.clear();
        // The slider spans what the total wheels show.
        bar.m_nTotalSec = m_pPlayFolderList->m_nChosenDuration;
        bar.m_nPositionSec = 0;
        bar.SetNoFileState();
        bar.SetTimeDigits(CDumpPlayBar::kWhichTotal, m_pPlayFolderList->m_nChosenDuration);
        bar.SetTimeDigits(CDumpPlayBar::kWhichPosition, 0);
        return;
    }
    bar.SetPlayFile();
    bar.ShowFileLoadedButtons();
    bar.FileEdit()->setText(bar.m_strPlayFile);
    bar.Slider()->m_nMin = 0;
    // The slider takes an int, so a total above INT32_MAX is clamped rather than cast to a
    // negative maximum.
    bar.Slider()->m_nMax = static_cast<int>(std::min<std::uint32_t>(bar.m_nTotalSec, INT32_MAX));
    bar.Slider()->SetPos(0);
    // The power graph's title is rebuilt from the current record/play mode and the play IQ rate in
    // the link's device status.
    UpdatePowerGraphTitle(m_App, m_App.m_pCtrlCtx->RecordPlayMode.load(), m_App.Link().CopyDevStatus().PlayIQRate);
}

void CPaneDialogCaptuePlayCtrlBar::PlayPrevFile() {
    if (m_pPlayFolderList) m_pPlayFolderList->PlayPrevFile();
}

void CPaneDialogCaptuePlayCtrlBar::PlayNextFile() {
    if (m_pPlayFolderList) m_pPlayFolderList->PlayNextFile();
}

void CPaneDialogCaptuePlayCtrlBar::DeviceError(std::uint32_t code) {
    if (m_pPlayFolderList) m_pPlayFolderList->OnDeviceError(code);
}

qrplat::WndHandle CPaneDialogCaptuePlayCtrlBar::PlayBarHandle() { return m_dlgPlayBar.Handle(); }

std::uint32_t CPaneDialogCaptuePlayCtrlBar::PlayTotalSeconds() { return m_dlgPlayBar.m_nTotalSec; }

void CPaneDialogCaptuePlayCtrlBar::ShowPlaySeek(std::uint32_t seconds) {
    // The slider position is clamped to int, while the position wheels get the full count of
    // seconds.
    m_dlgPlayBar.Slider()->SetPos(static_cast<int>(std::min<std::uint32_t>(seconds, INT32_MAX)));
    m_dlgPlayBar.SetTimeDigits(CDumpPlayBar::kWhichPosition, seconds);
}

void CPaneDialogCaptuePlayCtrlBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_bmpBar);
    for (int x : TilePositions(width())) p.drawImage(x, 0, m_bmpTile);
}

void CPaneDialogCaptuePlayCtrlBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) return;  // never closes a bar
    QWidget::keyPressEvent(event);
}

bool CPaneDialogCaptuePlayCtrlBar::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the key, so the filtered child never sees Escape.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return true;
    return QWidget::eventFilter(watched, event);
}

// Returns false only when the dialog is gone. After showing and refreshing it, the dialog is
// switched to its backup role with Open Files hidden.
bool CPaneDialogCaptuePlayCtrlBar::ShowBackupFolders() {
    if (!m_pPlayFolderList) return false;
    m_pPlayFolderList->show();
    m_pPlayFolderList->RefreshIfNeeded();
    m_pPlayFolderList->m_nRole = CDialogPlayFolderList::kRoleBackup;
    m_pPlayFolderList->ShowOpenFilesButton(false);
    return true;
}

// Passes on to the report run made in the constructor and returns whatever Start returns.
bool CPaneDialogCaptuePlayCtrlBar::StartReport() { return m_pReport->Start(); }

}  // namespace qrex
