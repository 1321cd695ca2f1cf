/*
 * Runs the playback bar: transport buttons, the file name, a rate edit, a Continuous box, a
 * position slider, TOTAL and POS clocks of display-only digit wheels, and disk sizes. Buttons and
 * slider notices send play commands to the receiver through the link. Position and rate reports
 * come back as messages to the CQtMessageTarget handle. Prev and Next run a small step state
 * (None, Waiting, Starting). It stops the receiver, waits on a timer, asks the main window for the
 * other file, and starts it only once SetPlayFile has loaded the file and the list has asked for
 * the start. A typed rate is applied after Enter plus a delay, or when the edit loses focus. The
 * owner must call SetPlayFolderList before the file buttons do anything.
 */
#include "CDumpPlayBar.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <cmath>

#include "BarCommands.h"
#include "BarIds.h"
#include "BarLook.h"
#include "CBitmapSlider.h"
#include "CControlImages.h"
#include "CDialogPlayFolderList.h"
#include "CDialogPlayTimeSet.h"
#include "CKbcButton.h"
#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "ControlMessages.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "SettingKeys.h"
#include "ShellIds.h"
#include "panels/CDumpSpectrumDialog.h"
#include "views/CSpectrumView.h"

namespace qrex {
namespace {

using namespace bars;

// Parallel to kFaces and to m_Buttons: entry i gives button i its id and its image, and Button(id)
// depends on this order.
const int kButtonIds[] = {IDC_PLAY_OPEN, IDC_PLAY_PLAY, IDC_PLAY_STOP, IDC_PLAY_PREV, IDC_PLAY_NEXT, IDC_PLAY_TIMESET};
const char* const kFaces[] = {"OPEN-2.bmp", "PLAY-2.bmp", "STOP-2.bmp", "PREV-2.bmp", "NEXT-2.bmp", "TIMESET.bmp"};
// Buttons sit 39 px apart, so the sixth (TIMESET) is at x = 12 + 5·39 = 207.
constexpr int kButtonX = 12, kButtonY = 10, kButtonStep = 39;
constexpr int kFileX = 300, kFileY = 11, kFileW = 350, kFileH = 22;
constexpr int kSliderX = 325, kSliderY = 51;
constexpr int kClockX = 730, kTotalY = 10, kPositionY = 46, kWheelGap = 2, kColonGap = 10;
constexpr int kDiskX = 872;
constexpr int kRateY = 53;
constexpr double kHzPerMHz = 1'000'000.0;
// Fixed IQ rates that SetPlayFile uses for bandwidth types 0 and 1.
constexpr std::uint32_t kRate10MHz = 10'000'000, kRate30MHz = 30'000'000;
// Written into AwgnLevel by EnterPlayMode2 and sent to the receiver.
constexpr std::uint32_t kAwgnZeroDb = 0x4000u | (4400u << 16);

QLabel* MakeLabel(const QString& text, QWidget* parent, QRect where) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(where);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kBarOrange);
    label->setPalette(pal);
    return label;
}

// Hz to MHz with three decimals: 10'000'000 gives "10.000", and 12'345'678 gives "12.346".
QString RateText(std::uint32_t hz) { return QString::number(hz / kHzPerMHz, 'f', 3); }

// The clock wheels only display (m_bInput is false), unlike the editable wheels of the time-set
// dialog.
CBitmapSlider* MakeWheel(QWidget* parent, int id, QPoint at) {
    auto* wheel = new CBitmapSlider(parent);
    wheel->SetDlgCtrlID(id);
    wheel->m_bDigitMode = true;
    wheel->m_nMax = 9;
    wheel->m_nImageBaseA = CControlImages::kDigitsHighlighted;
    wheel->m_nImageBaseB = CControlImages::kDigitsNormal;
    wheel->m_bInput = false;
    wheel->SetChannelImage(0, 0);
    wheel->move(at);
    return wheel;
}

}  // namespace

CDumpPlayBar::CDumpPlayBar(CQuorelExApp& app, QWidget* parent) : QWidget(parent), m_App(app) {
    m_strImageFolder = ImageFolder();
    m_bmpBackground = BackgroundImage();
    m_pTarget = std::make_unique<CQtMessageTarget>();
    // Both handlers are reached through Handle(), which is the address SendValue and SendEmpty
    // pass with each command.
    m_pTarget->On(qr::WM_PLAY_POSITION, [this](qrplat::WPARAM w, qrplat::LPARAM) { return OnPlayPosition(w); });
    m_pTarget->On(WM_PLAY_RATE_CHANGED, [this](qrplat::WPARAM w, qrplat::LPARAM) { return OnPlayRateChanged(w); });
    setFixedSize(kBarWidth, kBarHeight);
    BuildControls();
    // Apply in the dialog ends in SeekTo. The Window flag makes the dialog a separate top-level
    // window while the bar still owns it.
    m_pDlgTimeSet = new CDialogPlayTimeSet(this, [this](std::uint32_t t) { SeekTo(t); });
    m_pDlgTimeSet->setWindowFlag(Qt::Window);
}

CDumpPlayBar::~CDumpPlayBar() = default;

qrplat::WndHandle CDumpPlayBar::Handle() const { return m_pTarget->Handle(); }

void CDumpPlayBar::SetPlayFolderList(CDialogPlayFolderList* dialog) {
    // Cuts the old list's signals to this bar so that only the current list can end a step or
    // change the Prev/Next state.
    if (m_pPlayFolderList) disconnect(m_pPlayFolderList, nullptr, this, nullptr);
    m_pPlayFolderList = dialog;
    if (dialog != nullptr) {
        connect(dialog, &CDialogPlayFolderList::OpenNotConfirmed, this, &CDumpPlayBar::OnFileOpenNotConfirmed);
        connect(dialog, &CDialogPlayFolderList::PlayListChanged, this, &CDumpPlayBar::OnPlayListChanged);
    }
}

void CDumpPlayBar::BuildControls() {
    for (std::size_t i = 0; i < m_Buttons.size(); ++i) {
        auto* button = new CKbcButton(this);
        button->setGeometry(kButtonX + static_cast<int>(i) * kButtonStep, kButtonY, CControlImages::kFaceSize,
                            CControlImages::kFaceSize);
        button->SetPrompter(&m_App.Prompter());
        // The filter swallows Escape and Enter on the buttons (see eventFilter).
        button->installEventFilter(this);
        m_Buttons[i] = button;
    }
    connect(Button(IDC_PLAY_OPEN), &QAbstractButton::clicked, this, [this] { OnOpen(); });
    connect(Button(IDC_PLAY_PLAY), &QAbstractButton::clicked, this, [this] { OnPlay(); });
    connect(Button(IDC_PLAY_STOP), &QAbstractButton::clicked, this, [this] { OnStop(); });
    connect(Button(IDC_PLAY_PREV), &QAbstractButton::clicked, this, [this] { OnPrev(); });
    connect(Button(IDC_PLAY_NEXT), &QAbstractButton::clicked, this, [this] { OnNext(); });
    connect(Button(IDC_PLAY_TIMESET), &QAbstractButton::clicked, this, [this] { OnTimeSet(); });

    MakeLabel(QStringLiteral("File"), this, QRect(kFileX - 44, kFileY + 2, 40, 18));
    m_editFile = new QLineEdit(this);
    m_editFile->setGeometry(kFileX, kFileY, kFileW, kFileH);
    m_editFile->setReadOnly(true);
    // Display only: the text comes from m_strPlayFile through UpdateData or SetPlayFile.
    m_editFile->setFocusPolicy(Qt::NoFocus);
    PaintBarColors(m_editFile);

    MakeLabel(QStringLiteral("Rate(MHz)"), this, QRect(kButtonX, kRateY + 2, 64, 18));
    m_editRate = new QLineEdit(this);
    m_editRate->setGeometry(kButtonX + 66, kRateY, 64, kFileH);
    // Enter in this edit confirms the rate and leaving it applies the rate, both through
    // eventFilter.
    m_editRate->installEventFilter(this);
    PaintBarColors(m_editRate);
    m_pContinuous = new QCheckBox(QStringLiteral("Continuous"), this);
    m_pContinuous->setGeometry(kButtonX + 140, kRateY + 2, 96, 18);
    m_pContinuous->installEventFilter(this);
    PaintBarColors(m_pContinuous, true);
    connect(m_pContinuous, &QCheckBox::toggled, this, [this] { OnContinuous(); });

    m_pSlider = new CBitmapSlider(this);
    m_pSlider->SetDlgCtrlID(IDC_PLAY_SLIDER);
    m_pSlider->SetChannelBitmaps();
    m_pSlider->SetThumbBitmaps();
    // Zero range until a file's length is known.
    m_pSlider->m_nMax = 0;
    m_pSlider->move(kSliderX, kSliderY);
    // The slider's notices are posted.
    connect(m_pSlider, &CBitmapSlider::PosChanging, this, &CDumpPlayBar::OnSliderPosChanging, Qt::QueuedConnection);
    connect(m_pSlider, &CBitmapSlider::PosChanged, this, &CDumpPlayBar::OnSliderPosChanged, Qt::QueuedConnection);
    // Losing focus counts as a finished move, so the slider's last position is sent as a seek.
    connect(m_pSlider, &CBitmapSlider::KillFocus, this, &CDumpPlayBar::OnSliderPosChanged, Qt::QueuedConnection);

    for (int row = 0; row < 2; ++row) {
        const int y = row == 0 ? kTotalY : kPositionY;
        MakeLabel(row == 0 ? QStringLiteral("TOTAL") : QStringLiteral("POS"), this, QRect(kClockX - 52, y + 4, 48, 18));
        int x = kClockX;
        for (int i = 0; i < kWheelsPerClock; ++i) {
            const int id = row == 0 ? kTotalWheelIds[i] : kPositionWheelIds[i];
            auto& wheels = row == 0 ? m_TotalWheels : m_PositionWheels;
            wheels[static_cast<std::size_t>(i)] = MakeWheel(this, id, QPoint(x, y));
            // Colons follow the hours and minutes pairs, as in the time-set dialog.
            const bool colon = i == 1 || i == 3;
            x += CControlImages::kDigitWidth + (colon ? kColonGap : kWheelGap);
            if (colon) MakeLabel(QStringLiteral(":"), this, QRect(x - kColonGap + 2, y + 3, 6, 18));
        }
    }
    MakeLabel(QStringLiteral("Total(GB)"), this, QRect(kDiskX, kTotalY, 70, 16));
    m_pDiskTotal = MakeLabel(QString(), this, QRect(kDiskX, kTotalY + 16, 70, 16));
    MakeLabel(QStringLiteral("Free(GB)"), this, QRect(kDiskX, kPositionY, 70, 16));
    m_pDiskFree = MakeLabel(QString(), this, QRect(kDiskX, kPositionY + 16, 70, 16));

    m_pRateTimer = new QTimer(this);
    m_pRateTimer->setSingleShot(true);
    connect(m_pRateTimer, &QTimer::timeout, this, [this] { ApplyPlayRate(); });
    m_pStepTimer = new QTimer(this);
    m_pStepTimer->setSingleShot(true);
    m_pStepTimer->setTimerType(Qt::PreciseTimer);  // the receiver is given its full wait
    connect(m_pStepTimer, &QTimer::timeout, this, [this] { OnFileStepTimer(); });
}

// Linear search over kButtonIds; returns nullptr for an id that is not a bar button.
CKbcButton* CDumpPlayBar::Button(int id) const {
    for (std::size_t i = 0; i < m_Buttons.size(); ++i)
        if (kButtonIds[i] == id) return m_Buttons[i];
    return nullptr;
}

bool CDumpPlayBar::IsButtonEnabled(int id) const {
    const CKbcButton* button = Button(id);
    return button != nullptr && !button->m_bDisabled;
}

// The id must be one of kButtonIds: the pointer from Button is used without a check.
void CDumpPlayBar::SetButtonDisabled(int id, bool disabled) {
    CKbcButton* button = Button(id);
    button->m_bDisabled = disabled;
    button->update();
}

bool CDumpPlayBar::IsRateTimerRunning() const { return m_pRateTimer->isActive(); }

void CDumpPlayBar::LoadButtonImages() {
    for (std::size_t i = 0; i < m_Buttons.size(); ++i) {
        m_Buttons[i]->LoadImageFile(m_strImageFolder + QLatin1Char('/') + QLatin1String(kFaces[i]),
                                    CKbcButton::kBarColorKey);
    }
}

// With true, reads the rate text and the Continuous box into the bar and the control context. With
// false, writes the file name, rate text and box from the stored values.
void CDumpPlayBar::UpdateData(bool fromControls) {
    if (fromControls) {
        m_strPlayRate = m_editRate->text();
        m_App.m_pCtrlCtx->PlayContinuous = m_pContinuous->isChecked() ? 1 : 0;
        return;
    }
    m_editFile->setText(m_strPlayFile);
    m_editRate->setText(m_strPlayRate);
    // Blocks toggled, so setting the box from the context does not call OnContinuous back.
    const QSignalBlocker quiet(m_pContinuous);
    m_pContinuous->setChecked(m_App.m_pCtrlCtx->PlayContinuous == 1);
}

void CDumpPlayBar::SetSlider(std::uint32_t maximum, std::uint32_t position) {
    m_pSlider->m_nMin = 0;
    // Slider values are int, so seconds above INT32_MAX are capped.
    m_pSlider->m_nMax = static_cast<int>(std::min<std::uint32_t>(maximum, INT32_MAX));
    m_pSlider->SetPos(static_cast<int>(std::min<std::uint32_t>(position, INT32_MAX)));
}

void CDumpPlayBar::SetTimeDigits(int which, std::uint32_t s) {
    // For example, 3725 s gives h = 1, m = 2, sec = 5, shown as 01:02:05. For 100 hours or more,
    // the tens wheel stays at 9: 100 h shows as 90.
    const std::uint32_t h = s / 3600, m = s / 60 % 60, sec = s % 60;
    // The hours' tens stop at 9: a wheel has ten faces.
    const std::uint32_t digits[kWheelsPerClock] = {std::min<std::uint32_t>(h / 10, 9), h % 10, m / 10, m % 10,
                                                   sec / 10, sec % 10};
    auto& wheels = which == kWhichTotal ? m_TotalWheels : m_PositionWheels;
    for (int i = 0; i < kWheelsPerClock; ++i) {
        CBitmapSlider* wheel = wheels[static_cast<std::size_t>(i)];
        const int d = static_cast<int>(digits[i]);
        // Wheels already showing their digit are skipped, so a position report redraws only the
        // digits that changed.
        if (wheel->GetPos() == d) continue;
        wheel->SetChannelImage(d, 0);
        wheel->SetPos(d);
    }
}

void CDumpPlayBar::SetDiskSizes(std::uint32_t totalGB, std::uint32_t freeGB) {
    m_pDiskTotal->setText(QString::number(totalGB));
    m_pDiskFree->setText(QString::number(freeGB));
}

void CDumpPlayBar::SendSeek(std::uint32_t seconds) {
    // The seek command depends on the receiver generation; the seconds go as a 4-byte value.
    SendValue(m_App, m_App.IsSecondGeneration() ? qr::CMD2_PLAY_SEEK : qr::CMD_PLAY_SEEK, seconds, 4, Handle());
}

// ------------------------------------------------------------------ states

void CDumpPlayBar::SetNoFileState() {
    CancelFileStep();
    SetButtonDisabled(IDC_PLAY_OPEN, false);
    for (int id : {IDC_PLAY_PLAY, IDC_PLAY_STOP, IDC_PLAY_PREV, IDC_PLAY_NEXT}) SetButtonDisabled(id, true);
    // With no file, the rate edit shows the receiver's current play rate.
    m_strPlayRate = RateText(m_App.Link().CopyDevStatus().PlayIQRate);
    m_strPlayFile.clear();
    UpdateData(false);
    // Without a file there is no length or position to show: none of the file before.
    m_nTotalSec = 0;
    m_nPositionSec = 0;
    SetTimeDigits(kWhichTotal, 0);
    SetTimeDigits(kWhichPosition, 0);
    SetSlider(m_nTotalSec, 0);
    SetButtonDisabled(IDC_PLAY_TIMESET, false);
}

// Copies the chosen file's details from the list and resets the clocks, slider and time-set
// wheels. It then seeks to 0, writes the file's bandwidth, rate and frequency into the device
// status, and saves them. Does nothing until a list is set.
void CDumpPlayBar::SetPlayFile() {
    if (!m_pPlayFolderList) return;
    const CDialogPlayFolderList& f = *m_pPlayFolderList;
    m_strPlayFile = f.m_strChosenName;
    m_nSizeMB = f.m_nChosenSizeMB;
    m_nBWType = f.m_nChosenBWType;
    m_nIQRate = f.m_nChosenIQRate;
    m_nFreq = f.m_nChosenFreq;
    m_nSpare[0] = m_nSpare[1] = 0;
    m_nTotalSec = f.m_nChosenDuration;
    SetTimeDigits(kWhichTotal, m_nTotalSec);
    m_nPositionSec = 0;
    SetTimeDigits(kWhichPosition, 0);
    ShowPlayListButtons();
    // Marks the file as loaded for a step in Starting; StartSteppedFile needs this and
    // m_bAutoStartDue.
    if (m_eStep == Step::Starting) m_bSteppedLoaded = true;
    ShowFileLoadedButtons();
    m_pDlgTimeSet->ResetWheels();
    m_editFile->setText(m_strPlayFile);
    SetSlider(m_nTotalSec, 0);
    SendSeek(0);

    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const qr::DeviceStatus_t s = m_App.Link().EditDevStatus([this](qr::DeviceStatus_t& live) {
        live.PlayBW = m_nBWType;
        // Bandwidth type 0 plays at 10 MHz, 1 at 30 MHz, and any other type at the file's own IQ
        // rate.
        live.PlayIQRate = m_nBWType == 0 ? kRate10MHz : m_nBWType == 1 ? kRate30MHz : m_nIQRate;
        live.PlayFreq = m_nFreq;
        return live;
    });
    // Uses the status EditDevStatus returned, that is, the values just written.
    ResetSpectrumAxis(m_App, s.PlayFreq, c.Fft.PointCnt, 1);
    UpdatePowerGraphTitle(m_App, c.RecordPlayMode.load(), s.PlayIQRate);
    m_strPlayRate = RateText(m_nIQRate);
    if (m_App.IsSecondGeneration()) {
        // The second generation saves three slots; the first also saves the bandwidth slot.
        for (int slot : {SLOT2_PLAY_FREQ, SLOT2_PLAY_GAIN, SLOT2_PLAY_IQ_RATE}) m_App.PersistSetting(slot);
    } else {
        for (int slot : {SLOT_PLAY_FREQ, SLOT_PLAY_GAIN, SLOT_PLAY_IQ_RATE, SLOT_PLAY_BW}) m_App.PersistSetting(slot);
    }
    UpdateData(false);
    // The link may have had the file's log in before the file came up here: its start
    // waited for it. Posted, as a button command would be.
    if (m_eStep == Step::Starting && m_bAutoStartDue) QTimer::singleShot(0, this, [this] { StartSteppedFile(); });
}

void CDumpPlayBar::ShowFileLoadedButtons() {
    // During a step the step buttons win; Play and Stop are set when the step ends.
    if (m_eStep != Step::None) {
        ShowStepButtons();
        return;
    }
    SetButtonDisabled(IDC_PLAY_PLAY, false);
    SetButtonDisabled(IDC_PLAY_STOP, true);
}

void CDumpPlayBar::ShowPlayListButtons() {
    // Prev and Next are live only while the list reports a neighbouring file.
    const bool several = m_pPlayFolderList && m_pPlayFolderList->HasNeighbour();
    SetButtonDisabled(IDC_PLAY_PREV, !several);
    SetButtonDisabled(IDC_PLAY_NEXT, !several);
}

void CDumpPlayBar::OnPlayListChanged() {
    // A step keeps them off until it ends; without a file there is nothing to step from.
    if (m_eStep != Step::None) return;
    if (m_strPlayFile.isEmpty()) {
        SetButtonDisabled(IDC_PLAY_PREV, true);
        SetButtonDisabled(IDC_PLAY_NEXT, true);
        return;
    }
    ShowPlayListButtons();
}

void CDumpPlayBar::ShowStepButtons() {
    // While the bar moves to another file only Stop is live: any other button would race
    // the file change.
    for (int id : {IDC_PLAY_OPEN, IDC_PLAY_PLAY, IDC_PLAY_PREV, IDC_PLAY_NEXT}) SetButtonDisabled(id, true);
    SetButtonDisabled(IDC_PLAY_STOP, false);
}

void CDumpPlayBar::OnPlayStopped() {
    // Playback is over, so the list may open files again; OnPlay turned its buttons off.
    if (m_pPlayFolderList) m_pPlayFolderList->EnableFileButtons();
    SetTimeDigits(kWhichPosition, 0);
    m_pSlider->SetPos(0);
    m_nPositionSec = 0;
    if (m_eStep != Step::None) {
        // The stop of a step to another file: the step goes on, Stop stays live.
        ShowStepButtons();
    } else {
        SetButtonDisabled(IDC_PLAY_OPEN, false);
        SetButtonDisabled(IDC_PLAY_STOP, true);
        SetButtonDisabled(IDC_PLAY_PLAY, m_strPlayFile.isEmpty());
    }
    // Seeks back to 0 so the next Play starts the file from the start.
    SendSeek(0);
}

// Clears the file, times and step and hides the time-set dialog. Unlike SetNoFileState, it leaves
// the rate text alone.
void CDumpPlayBar::ResetAll() {
    CancelFileStep();
    m_strPlayFile.clear();
    m_pSlider->SetPos(0);
    m_nPositionSec = 0;
    m_nTotalSec = 0;
    SetTimeDigits(kWhichPosition, 0);
    SetTimeDigits(kWhichTotal, 0);
    SetButtonDisabled(IDC_PLAY_OPEN, false);
    for (int id : {IDC_PLAY_PLAY, IDC_PLAY_NEXT, IDC_PLAY_PREV, IDC_PLAY_STOP}) SetButtonDisabled(id, true);
    m_pDlgTimeSet->ResetWheels();
    m_pDlgTimeSet->hide();
}

// ------------------------------------------------------------------ buttons

void CDumpPlayBar::OnOpen() {
    if (!m_pPlayFolderList) return;
    m_pPlayFolderList->show();
    m_pPlayFolderList->RefreshIfNeeded();
    // The role is set after show and RefreshIfNeeded, so the list handles its next open as the
    // bar's Open.
    m_pPlayFolderList->m_nRole = CDialogPlayFolderList::kRoleOpen;
    m_pPlayFolderList->ShowOpenFilesButton(true);
}

void CDumpPlayBar::OnPlay() {
    // The receiver opens the asked-for file before it takes the start: what would play
    // is not the file on the bar, and its answer would load it over the playing look.
    // So too while the file it opened is on its way to the bar.
    if (m_pPlayFolderList && (m_pPlayFolderList->IsOpenWaiting() || m_pPlayFolderList->IsChoiceOnItsWay())) {
        m_pPlayFolderList->ShowOpenWaiting();
        return;
    }
    if (m_pPlayFolderList) {
        m_pPlayFolderList->hide();
        m_pPlayFolderList->DisableFileButtons();
    }
    SetButtonDisabled(IDC_PLAY_OPEN, true);
    SetButtonDisabled(IDC_PLAY_STOP, false);
    // Clears the Stop mark, so a later file end may again advance Continuous play.
    m_bStopClicked = false;
    const bool second = m_App.IsSecondGeneration();
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    // Play acts as a toggle: playing pauses, paused resumes. Otherwise it starts, first seeking to
    // PlayRepeat[1] when that is nonzero.
    switch (s.RunState) {
        case kRunPlaying:
            SendEmpty(m_App, second ? qr::CMD2_PLAY_PAUSE : qr::CMD_PLAY_PAUSE, Handle());
            break;
        case kRunPaused:
            SendEmpty(m_App, second ? qr::CMD2_PLAY_RESUME : qr::CMD_PLAY_RESUME, Handle());
            break;
        default:
            if (s.PlayRepeat[1] != 0) SendSeek(s.PlayRepeat[1]);
            SendEmpty(m_App, second ? qr::CMD2_PLAY_START : qr::CMD_PLAY_START, Handle());
            break;
    }
}

void CDumpPlayBar::OnStop() {
    CancelFileStep();
    SetButtonDisabled(IDC_PLAY_OPEN, false);
    SetButtonDisabled(IDC_PLAY_STOP, true);
    SetButtonDisabled(IDC_PLAY_PLAY, false);
    // The user's Stop wins over continuous play: the receiver may have reported the end
    // of the file before it got the stop, and that report must not open and start the
    // next file.
    m_bStopClicked = true;
    m_App.m_pCtrlCtx->PlayNextPending.store(0);
    // RunState is set to stopped here before the command goes out, so the bar's next Play takes
    // the start branch.
    m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::RunState, kRunPlayStopped);
    SendEmpty(m_App, m_App.IsSecondGeneration() ? qr::CMD2_PLAY_STOP : qr::CMD_PLAY_STOP, Handle());
}

// Called when the link reports the end of a file during continuous play.
void CDumpPlayBar::OnPlayListFileEnd() {
    if (m_bStopClicked) {
        m_App.m_pCtrlCtx->PlayNextPending.store(0);
        return;
    }
    // Next was clicked as the file ended: one step, not two.
    if (m_eStep != Step::None) return;
    OnNext();
}

// Shows the list's waiting notice when it refuses because an open is on its way.
bool CDumpPlayBar::CanOpenAnotherFile() {
    if (!m_pPlayFolderList || !m_pPlayFolderList->HasNeighbour()) return false;
    // One open at a time: the receiver's answer to the open on its way would be taken
    // for this one.
    if (m_pPlayFolderList->IsOpenWaiting()) {
        m_pPlayFolderList->ShowOpenWaiting();
        return false;
    }
    return true;
}

// message is WM_PLAY_PREV_FILE or WM_PLAY_NEXT_FILE. It is sent to the main window when the timer
// fires.
void CDumpPlayBar::StepFile(qrplat::UINT message) {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    // Refused before anything goes out; a file end the link reported starts nothing.
    if (!CanOpenAnotherFile()) {
        c.PlayNextPending.store(0);
        return;
    }
    const std::uint32_t run = m_App.Link().CopyDevStatus().RunState;
    // The next file is to start only if the current one was playing or paused; a step from a
    // stopped file only loads.
    if (run == kRunPlaying || run == kRunPaused) c.PlayNextPending.store(1);
    m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::RunState, kRunPlayStopped);
    SendEmpty(m_App, m_App.IsSecondGeneration() ? qr::CMD2_PLAY_STOP : qr::CMD_PLAY_STOP, Handle());
    // The receiver closes the file before the next one is opened. The wait runs on a
    // timer, so that the bar stays live and a Stop meanwhile ends the step.
    m_eStep = Step::Waiting;
    m_nStepMessage = message;
    // Read back from the context, so a stop mark stored meanwhile still counts.
    m_bStepStarts = c.PlayNextPending.load() == 1;
    m_bSteppedLoaded = m_bAutoStartDue = false;
    ShowStepButtons();
    // OnFileStepTimer continues the step; Stop, a mode change or a refused open ends it first
    // through CancelFileStep.
    m_pStepTimer->start(kFileStepWaitMs);
}

void CDumpPlayBar::OnFileStepTimer() {
    if (m_eStep != Step::Waiting) return;
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    // Nothing goes into a link that went or into another mode (their handlers end the
    // step too).
    if (c.LinkState.load() != qr::LINK_CONNECTED || c.RecordPlayMode.load() != qr::MODE_PLAY) {
        CancelFileStep();
        return;
    }
    // An open the list sent meanwhile, or a play list emptied meanwhile: nothing to ask.
    if (!CanOpenAnotherFile()) {
        CancelFileStep();
        return;
    }
    if (m_bStepStarts) {
        m_eStep = Step::Starting;
    } else {
        EndFileStep();  // stepped while stopped: the file is only loaded
    }
    // m_eStep is settled before the message goes out, because SetPlayFile and OnPlayListAutoStart,
    // which it may lead to, check m_eStep.
    qrplat::SendMessage(m_App.Link().GetMainWndHandle(), m_nStepMessage, 0, 0);
    // Nothing was asked for: no answer will end the step.
    if (m_eStep == Step::Starting && (!m_pPlayFolderList || !m_pPlayFolderList->IsOpenWaiting())) CancelFileStep();
}

void CDumpPlayBar::OnPlayListAutoStart() {
    // A start for a step that a Stop ended, or for no step, is dropped.
    if (m_eStep != Step::Starting) return;
    m_bAutoStartDue = true;
    StartSteppedFile();  // now when the file is on the bar, else once it is
}

// Whichever comes second, the file reaching the bar or the list's start, performs the start.
// EndFileStep runs first so that the button states OnPlay sets are the last ones.
void CDumpPlayBar::StartSteppedFile() {
    if (m_eStep != Step::Starting || !m_bSteppedLoaded || !m_bAutoStartDue) return;
    EndFileStep();
    OnPlay();
}

// Unlike CancelFileStep, this leaves PlayNextPending alone: a finished step may still have its
// start on the way.
void CDumpPlayBar::EndFileStep() {
    m_pStepTimer->stop();
    m_eStep = Step::None;
    m_bStepStarts = m_bSteppedLoaded = m_bAutoStartDue = false;
    SetButtonDisabled(IDC_PLAY_OPEN, false);
    SetButtonDisabled(IDC_PLAY_PLAY, m_strPlayFile.isEmpty());
    SetButtonDisabled(IDC_PLAY_STOP, true);
    ShowPlayListButtons();
}

void CDumpPlayBar::CancelFileStep() {
    if (m_eStep == Step::None) return;
    // A file already asked for is not started by itself when its log comes in.
    m_App.m_pCtrlCtx->PlayNextPending.store(0);
    EndFileStep();
}

void CDumpPlayBar::OnFileOpenNotConfirmed() {
    // Only a step whose file was asked for waits on the receiver's answer; one still
    // waiting to ask goes on.
    if (m_eStep == Step::Starting) CancelFileStep();
}

void CDumpPlayBar::OnPrev() { StepFile(WM_PLAY_PREV_FILE); }

void CDumpPlayBar::OnNext() { StepFile(WM_PLAY_NEXT_FILE); }

// Stores the box straight into the context on each toggle, not only on UpdateData(true).
void CDumpPlayBar::OnContinuous() { m_App.m_pCtrlCtx->PlayContinuous = m_pContinuous->isChecked() ? 1 : 0; }

void CDumpPlayBar::OnTimeSet() {
    m_pDlgTimeSet->show();
    m_pDlgTimeSet->raise();
}

// Ignored with an empty play list or a time past the chosen file's length, so 0 to the length,
// inclusive, is sent.
void CDumpPlayBar::SeekTo(std::uint32_t seconds) {
    if (!m_pPlayFolderList || m_pPlayFolderList->m_vecPlayList.empty()) return;
    if (seconds > m_pPlayFolderList->m_nChosenDuration) return;
    SendSeek(seconds);
    m_pSlider->SetPos(static_cast<int>(seconds));
}

// ------------------------------------------------------------------ notices

void CDumpPlayBar::OnSliderPosChanging(int id, int position) {
    if (id != IDC_PLAY_SLIDER) return;
    // During a drag only the POS clock follows; the seek waits for PosChanged.
    SetTimeDigits(kWhichPosition, static_cast<std::uint32_t>(std::max(position, 0)));
}

void CDumpPlayBar::OnSliderPosChanged(int id, int position) {
    if (id != IDC_PLAY_SLIDER) return;
    m_nPositionSec = static_cast<std::uint32_t>(std::max(position, 0));
    SetTimeDigits(kWhichPosition, m_nPositionSec);
    SendSeek(m_nPositionSec);
}

qrplat::LRESULT CDumpPlayBar::OnPlayPosition(qrplat::WPARAM reply) {
    // The position in seconds comes from LogIndex in the update context, with negative values
    // shown as 0.
    const auto p = static_cast<std::uint32_t>(std::max(m_App.m_pUpdateCtx->LogIndex.load(), 0));
    if (reply == qr::RW_PLAY_POSITION) {
        m_pSlider->SetPos(static_cast<int>(std::min<std::uint32_t>(p, INT32_MAX)));
    } else if (reply == qr::RW_PLAY_POSITION2) {
        // For this reply only the slider goes back to 0; the clock and m_nPositionSec still take
        // p.
        m_pSlider->SetPos(0);
    } else {
        return 0;
    }
    m_nPositionSec = p;
    SetTimeDigits(kWhichPosition, p);
    return 0;
}

qrplat::LRESULT CDumpPlayBar::OnPlayRateChanged(qrplat::WPARAM which) {
    const std::uint32_t rate = m_App.Link().CopyDevStatus().PlayIQRate;
    // Without a rate there is no time to show; the total stays as it was.
    if (which != 0 || rate == 0) return 0;
    // The length is file size in samples divided by the rate. The result is capped at UINT32_MAX,
    // so a very large file cannot wrap the seconds.
    m_nTotalSec = static_cast<std::uint32_t>(std::min<std::uint64_t>(m_nSizeMB * kSamplesPerMB / rate, UINT32_MAX));
    SetTimeDigits(kWhichTotal, m_nTotalSec);
    SetSlider(m_nTotalSec, 0);
    return 0;
}

// ------------------------------------------------------------------ rate

std::uint32_t CDumpPlayBar::RateOfText() const { return ReadRate(true); }

std::uint32_t CDumpPlayBar::ReadRate(bool clamp) const {
    bool ok = false;
    // Parsed in the C locale, so the decimal point is always a dot, whatever the user's locale.
    const double mhz = QLocale::c().toDouble(m_editRate->text().trimmed(), &ok);
    // Text that does not parse, or is infinite, gives 0. Adding 0.5 rounds to the nearest Hz:
    // "1.2345678" gives 1234567.8 + 0.5, truncated to 1234568.
    double hz = ok && std::isfinite(mhz) ? mhz * kHzPerMHz + 0.5 : 0.0;
    // Keeps the double inside uint32 range before the cast; negative text becomes 0.
    hz = std::clamp(hz, 0.0, static_cast<double>(UINT32_MAX));
    auto rate = static_cast<std::uint32_t>(hz);
    if (!clamp) return rate;
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    if (m_App.IsSecondGeneration()) {
        // Clamped only when the range is ordered, as std::clamp needs low ≤ high; otherwise the
        // typed rate stands.
        if (c.IQRateMin <= c.IQRateMax) rate = std::clamp(rate, c.IQRateMin, c.IQRateMax);
    } else {
        rate = std::clamp(rate, kGen1RateMin, kGen1RateMax);
    }
    return rate;
}

void CDumpPlayBar::ConfirmPlayRate() {
    const std::uint32_t rate = ReadRate(true);
    m_strPlayRate = RateText(rate);
    m_editRate->setText(m_strPlayRate);
    // The display shows the clamped rate at once; the send waits kRateDelayMs, and ApplyPlayRate
    // does it on timeout.
    m_pRateTimer->start(kRateDelayMs);
}

void CDumpPlayBar::ApplyPlayRate() {
    // Stops a pending delay, so a focus-out right after Enter does not apply twice.
    m_pRateTimer->stop();
    // Clamped also when the edit is left without Enter: a typed rate outside the
    // receiver's range is never sent.
    const std::uint32_t rate = ReadRate(true);
    // However the edit ended, it shows the rate in force, not a text that was never sent.
    m_strPlayRate = RateText(rate);
    m_editRate->setText(m_strPlayRate);
    qr::CQuorelMFC& link = m_App.Link();
    // An unchanged rate sends nothing and posts no notice.
    if (rate == link.CopyDevStatus().PlayIQRate) return;
    const qr::DeviceStatus_t s = link.SetDevStatusField(&qr::DeviceStatus_t::PlayIQRate, rate);
    SendValue(m_App, m_App.IsSecondGeneration() ? qr::CMD2_PLAY_IQ_RATE : qr::CMD_PLAY_IQ_RATE, rate, 4, Handle());
    // The bar's own post recomputes the file length at the new rate in OnPlayRateChanged.
    qrplat::PostMessage(Handle(), WM_PLAY_RATE_CHANGED, 0, 0);
    qrplat::PostMessage(m_App.MainWndHandle(), WM_PLAY_RATE_CHANGED, 1, 0);
    link.UI_MFC_ResBW(static_cast<std::int32_t>(s.ViewerResBW));
    QWidget* view = nullptr;
    if (GetSpectrumView(m_App, &view) == 1) {
        // The spectrum panel gets a copy of the status that now holds the new rate.
        if (auto* spectrum = qobject_cast<CSpectrumView*>(view)) spectrum->Panel().m_DevStatus = link.CopyDevStatus();
    }
}

// ------------------------------------------------------------------ mode entries

void CDumpPlayBar::EnterPlayMode() {
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    if (CMainFrame* frame = m_App.MainFrame()) frame->SendSystemSettings();
    UpdatePreAmpText(m_App, static_cast<int>(s.RecordAGCEnb), static_cast<int>(s.RecordPreAmp));
    StoreAndSend(m_App, SLOT_PLAY_FREQ, qr::CMD_PLAY_FREQ, s.PlayFreq, 4, Handle());
    qrplat::PostMessage(m_App.Link().GetMainWndHandle(), WM_RESET_SPECTRUM_AXIS, 0, 0);
    StoreAndSend(m_App, SLOT_PLAY_GAIN, qr::CMD_PLAY_GAIN, static_cast<std::uint16_t>(s.PlayGain), 2, Handle());
    StoreAndSend(m_App, SLOT_PLAY_SPECT_INV, qr::CMD_PLAY_SPECT_INV, s.PlaySpectInv, 4, Handle());
    ChooseModeEntryDrive(m_App, Handle());
}

// The second-generation version of EnterPlayMode. It also resets the spectrum input and sets the
// AWGN level.
void CDumpPlayBar::EnterPlayMode2() {
    qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    ResetSpectrumInput(m_App);
    if (CMainFrame* frame = m_App.MainFrame()) frame->SendSystemSettings2();
    StoreAndSend(m_App, SLOT2_PLAY_FREQ, qr::CMD2_PLAY_FREQ, s.PlayFreq, 4, Handle());
    qrplat::PostMessage(m_App.Link().GetMainWndHandle(), WM_RESET_SPECTRUM_AXIS, 0, 0);
    StoreAndSend(m_App, SLOT2_PLAY_GAIN, qr::CMD2_PLAY_GAIN, static_cast<std::uint16_t>(s.PlayGain), 2, Handle());
    StoreAndSend(m_App, SLOT2_PLAY_SPECT_INV, qr::CMD2_PLAY_SPECT_INV, s.PlaySpectInv, 4, Handle());
    ChooseModeEntryDrive(m_App, Handle());
    s = m_App.Link().SetDevStatusField(&qr::DeviceStatus_t::AwgnLevel, kAwgnZeroDb);
    std::uint8_t data[4];
    // Each value is packed little-endian into the same 4-byte buffer just before its own QrAddCmd
    // call.
    qr::PutLE32(data, s.AwgnLevel);
    m_App.Link().QrAddCmd(qr::CMD_AWGN_LEVEL, qr::RW_REQUEST, sizeof data, data, Handle());
    qr::PutLE32(data, s.AwgnEnb);
    m_App.Link().QrAddCmd(qr::CMD_AWGN_ENB, qr::RW_REQUEST, sizeof data, data, Handle());
}

// ------------------------------------------------------------------ painting and keys

void CDumpPlayBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, m_bmpBackground);
}

// Escape is swallowed for every filtered control: the buttons, the rate edit and the box. Enter
// confirms only in the rate edit and is swallowed elsewhere. Focus leaving the rate edit applies
// the rate.
bool CDumpPlayBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) return true;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_editRate) ConfirmPlayRate();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched == m_editRate) {
        ApplyPlayRate();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace qrex
