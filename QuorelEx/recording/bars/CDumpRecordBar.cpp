/*
 * The record bar of the receiver: it builds four face buttons, a name edit, a slider, five time
 * wheels and disk labels, and turns Record and Stop into commands to the receiver. Record first
 * sends an empty name request so that name replies come back to this bar's handle, then either the
 * trimmed name with its extension or, with no name, the start command. Replies then arrive as
 * messages: a name reply can ask before deleting an existing file, and an OK reply sends the
 * start. State and limit reports set the recording or idle look. m_strRecordName is the shared
 * name, and UpdateData moves it to or from the edit.
 */
#include "CDumpRecordBar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QValidator>

#include "BarCommands.h"
#include "BarIds.h"
#include "BarLook.h"
#include "CBitmapSlider.h"
#include "CControlImages.h"
#include "CDialogPlayFolderList.h"
#include "CKbcButton.h"
#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "IPrompter.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrMessages.h"
#include "SettingKeys.h"
#include "ShellIds.h"

namespace qrex {
namespace {

using namespace bars;

constexpr int kSliderRange = 8192;
constexpr char kExtension[] = "qpj";
// Loaded in index order by LoadButtonImages; face i belongs to the button that Button() returns
// for IDC_REC_OPEN + i.
const char* const kFaces[] = {"OPEN-2.bmp", "PLAY-2.bmp", "STOP-2.bmp", "REC-2.bmp"};
constexpr int kButtonX = 14, kButtonY = 10, kButtonStep = 56;
constexpr int kNameX = 300, kNameY = 11, kNameW = 350, kNameH = 22;
constexpr int kSliderX = 325, kSliderY = 51;
constexpr int kWheelX = 700, kWheelY = 12, kWheelGap = 2, kColonGap = 12;
constexpr int kDiskX = 700, kDiskY = 48;

// Characters that would make the name a path or a pattern on the receiver, refused typed
// and pasted alike.
class RecordNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Any single refused character makes the whole input Invalid, so the line edit keeps its
    // previous text for both a keystroke and a paste. An empty input is Acceptable.
    State validate(QString& input, int&) const override {
        static const QString kRefused = QStringLiteral("\\|/?,<:*>\"");
        for (QChar ch : input)
            if (kRefused.contains(ch)) return Invalid;
        return Acceptable;
    }
};

// The label is a child of parent, which owns it; its text is drawn in the bar's orange.
QLabel* MakeLabel(const QString& text, QWidget* parent, QRect where) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(where);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kBarOrange);
    label->setPalette(pal);
    return label;
}

}  // namespace

// The three message handlers are registered on the target before any control exists; the target's
// handle is the reply window that every command of this bar carries.
CDumpRecordBar::CDumpRecordBar(CQuorelExApp& app, QWidget* parent) : QWidget(parent), m_App(app) {
    m_strImageFolder = ImageFolder();
    m_bmpBackground = BackgroundImage();
    m_pTarget = std::make_unique<CQtMessageTarget>();
    m_pTarget->On(qr::WM_RECORD_STATE, [this](qrplat::WPARAM w, qrplat::LPARAM) { return OnRecordState(w); });
    m_pTarget->On(qr::WM_RECORD_NAME_REPLY,
                  [this](qrplat::WPARAM w, qrplat::LPARAM l) { return OnRecordNameReply(w, l); });
    m_pTarget->On(qr::WM_RECORD_LIMIT, [this](qrplat::WPARAM w, qrplat::LPARAM) { return OnRecordLimit(w); });
    setFixedSize(kBarWidth, kBarHeight);
    BuildControls();
}

CDumpRecordBar::~CDumpRecordBar() = default;

qrplat::WndHandle CDumpRecordBar::Handle() const { return m_pTarget->Handle(); }

void CDumpRecordBar::BuildControls() {
    // Only Stop and Record get click handlers below; Open and Play are disabled at the end of this
    // method and are never enabled by this file's code.
    for (int i = 0; i < 4; ++i) {
        auto* button = new CKbcButton(this);
        button->setGeometry(kButtonX + i * kButtonStep, kButtonY, CControlImages::kFaceSize, CControlImages::kFaceSize);
        button->SetPrompter(&m_App.Prompter());
        // The filter lets the bar swallow Escape and Enter on each button.
        button->installEventFilter(this);
        m_Buttons[static_cast<std::size_t>(i)] = button;
    }
    connect(Button(IDC_REC_STOP), &QAbstractButton::clicked, this, [this] { OnStop(); });
    connect(Button(IDC_REC_RECORD), &QAbstractButton::clicked, this, [this] { OnRecord(); });

    MakeLabel(QStringLiteral("File"), this, QRect(kNameX - 44, kNameY + 2, 40, 18));
    m_editName = new QLineEdit(this);
    m_editName->setGeometry(kNameX, kNameY, kNameW, kNameH);
    m_editName->setMaxLength(kNameMaxChars);
    m_editName->setValidator(new RecordNameValidator(m_editName));
    m_editName->installEventFilter(this);
    PaintBarColors(m_editName);

    m_pSlider = new CBitmapSlider(this);
    m_pSlider->SetDlgCtrlID(IDC_REC_SLIDER);
    m_pSlider->SetChannelBitmaps();
    m_pSlider->SetThumbBitmaps();
    m_pSlider->m_nMin = 0;
    m_pSlider->m_nMax = kSliderRange;
    m_pSlider->SetPos(0);
    m_pSlider->move(kSliderX, kSliderY);

    int x = kWheelX;
    for (int i = 0; i < kWheelCount; ++i) {
        auto* wheel = new CBitmapSlider(this);
        wheel->SetDlgCtrlID(IDC_REC_HOURS + i);
        wheel->m_bDigitMode = true;
        wheel->m_nMax = 9;
        wheel->m_nImageBaseA = CControlImages::kDigitsHighlighted;
        wheel->m_nImageBaseB = CControlImages::kDigitsNormal;
        wheel->m_bInput = false;  // the wheels only show the time
        wheel->SetChannelImage(0, 0);
        wheel->move(x, kWheelY);
        m_Wheels[static_cast<std::size_t>(i)] = wheel;
        // Wheels show h:mm:ss, so a wider gap follows wheel 0 (hours) and wheel 2 (minute units),
        // and the colon is placed inside that gap. For example, wheel 0 at x = 700 moves x to 700
        // + kDigitWidth + 12, and its colon sits at 700 + kDigitWidth + 3.
        x += CControlImages::kDigitWidth + ((i == 0 || i == 2) ? kColonGap : kWheelGap);
        if (i == 0 || i == 2) MakeLabel(QStringLiteral(":"), this, QRect(x - kColonGap + 3, kWheelY + 3, 6, 18));
    }
    MakeLabel(QStringLiteral("REC TIME"), this, QRect(x + 10, kWheelY + 4, 80, 18));
    MakeLabel(QStringLiteral("Disk Total(GB)"), this, QRect(kDiskX, kDiskY, 96, 18));
    m_pDiskTotal = MakeLabel(QString(), this, QRect(kDiskX + 98, kDiskY, 40, 18));
    MakeLabel(QStringLiteral("Free(GB)"), this, QRect(kDiskX + 142, kDiskY, 60, 18));
    m_pDiskFree = MakeLabel(QString(), this, QRect(kDiskX + 204, kDiskY, 40, 18));
    SetButtonDisabled(Button(IDC_REC_OPEN), true);
    SetButtonDisabled(Button(IDC_REC_PLAY), true);
}

// Maps an id to its slot as id - IDC_REC_OPEN; an id outside the four slots gives nullptr, and
// SetButtonDisabled must not get that result.
CKbcButton* CDumpRecordBar::Button(int id) const {
    const int index = id - IDC_REC_OPEN;
    return index >= 0 && index < 4 ? m_Buttons[static_cast<std::size_t>(index)] : nullptr;
}

void CDumpRecordBar::SetButtonDisabled(CKbcButton* button, bool disabled) {
    button->m_bDisabled = disabled;
    button->update();
}

void CDumpRecordBar::LoadButtonImages() {
    for (int i = 0; i < 4; ++i) {
        m_Buttons[static_cast<std::size_t>(i)]->LoadImageFile(m_strImageFolder + QLatin1Char('/') + QLatin1String(kFaces[i]),
                                                              CKbcButton::kBarColorKey);
    }
}

// true reads the edit into m_strRecordName; false shows the stored name in the edit.
void CDumpRecordBar::UpdateData(bool fromControls) {
    if (fromControls) {
        m_strRecordName = m_editName->text();
    } else {
        m_editName->setText(m_strRecordName);
    }
}

// Idle look: only Record is live, and the name can be edited again.
void CDumpRecordBar::SetIdleState() {
    ResetButtons();
    m_editName->setReadOnly(false);
    UpdateData(false);
}

void CDumpRecordBar::ShowReceiverState() {
    // Shown again while the receiver still records (a mode round trip, a preset): the
    // bar shows that recording, so that Stop reaches it and Record cannot offer to
    // replace the file being written.
    if (!ReceiverRecords()) return SetIdleState();
    ShowRecordingLook();
    UpdateData(false);
}

// Reads a copy of the device status, so it takes the receiver's last reported run state, not this
// bar's look.
bool CDumpRecordBar::ReceiverRecords() const { return m_App.Link().CopyDevStatus().RunState == kRunRecording; }

void CDumpRecordBar::ShowRecordingLook() {
    SetButtonDisabled(Button(IDC_REC_STOP), false);
    SetButtonDisabled(Button(IDC_REC_RECORD), true);
    m_editName->setReadOnly(true);
}

void CDumpRecordBar::ResetButtons() {
    SetButtonDisabled(Button(IDC_REC_OPEN), true);
    SetButtonDisabled(Button(IDC_REC_PLAY), true);
    SetButtonDisabled(Button(IDC_REC_STOP), true);
    SetButtonDisabled(Button(IDC_REC_RECORD), false);
}

// Each value is cut into digits: 3725 s gives hours 1, minutes 02 and seconds 05, shown as
// 1:02:05. Hours keep only their units digit, so 36000 s shows 0:00:00.
void CDumpRecordBar::SetElapsedTime(std::uint32_t s) {
    const std::uint32_t minutes = s / 60 % 60;
    const int digits[kWheelCount] = {static_cast<int>(s / 3600 % 10), static_cast<int>(minutes / 10),
                                     static_cast<int>(minutes % 10), static_cast<int>(s % 60 / 10),
                                     static_cast<int>(s % 10)};
    for (int i = 0; i < kWheelCount; ++i) {
        CBitmapSlider* wheel = m_Wheels[static_cast<std::size_t>(i)];
        // Wheels whose digit has not changed are skipped, so a tick redraws only the digits that
        // moved.
        if (wheel->GetPos() == digits[i]) continue;
        wheel->SetChannelImage(digits[i], 0);
        wheel->SetPos(digits[i]);
    }
}

void CDumpRecordBar::SetDiskSizes(std::uint32_t totalGB, std::uint32_t freeGB) {
    m_pDiskTotal->setText(QString::number(totalGB));
    m_pDiskFree->setText(QString::number(freeGB));
}

// Returns 0, sending nothing, when the edit is empty or holds only spaces; otherwise it sends the
// trimmed name plus ".qpj" and returns 1. For example, " run1 " goes out as "run1.qpj".
int CDumpRecordBar::SendRecordName() {
    UpdateData(true);
    if (m_strRecordName.isEmpty()) return 0;
    m_strRecordName = m_strRecordName.trimmed();
    if (m_strRecordName.isEmpty()) return 0;
    QString name = m_strRecordName + QLatin1Char('.') + QLatin1String(kExtension);
    // The edit keeps names short enough; a name written by another part is still bounded.
    if (name.size() > kRecordNameMax) name.truncate(kRecordNameMax);
    const QByteArray payload = Utf16Payload(name);
    m_App.SendCmdAndPersist(qr::CMD_RECORD_NAME, qr::RW_REQUEST, static_cast<std::size_t>(payload.size()),
                            payload.constData(), Handle());
    // The trimmed name is written back, so the edit shows what was sent.
    UpdateData(false);
    return 1;
}

void CDumpRecordBar::SendStart() {
    SendEmpty(m_App, m_App.IsSecondGeneration() ? qr::CMD2_RECORD_START : qr::CMD_RECORD_START, Handle());
}

// With a name, the start waits for the receiver's OK reply to that name; without one,
// SendRecordName returns 0 and the start goes out at once.
void CDumpRecordBar::OnRecord() {
    // The empty name makes this bar the window of the name replies.
    m_App.Link().QrAddCmd(qr::CMD_RECORD_NAME, qr::RW_REQUEST, 0, nullptr, Handle());
    if (SendRecordName() == 0) SendStart();
    // The play-folder dialog is marked to reload its files if it still exists; the QPointer is
    // null once it is gone.
    if (m_pPlayFolderList) m_pPlayFolderList->m_bRefreshFiles = 1;
}

void CDumpRecordBar::OnStop() {
    SendEmpty(m_App, m_App.IsSecondGeneration() ? qr::CMD2_RECORD_STOP : qr::CMD_RECORD_STOP, Handle());
}

qrplat::LRESULT CDumpRecordBar::OnRecordNameReply(qrplat::WPARAM reply, qrplat::LPARAM text) {
    switch (reply) {
        case qr::RW_RECORD_FILE_EXISTS: {
            // While the receiver records, the file it names may be the one being
            // written: nothing is offered, and the attempt ends as after No.
            if (ReceiverRecords()) {
                ShowRecordingLook();
                break;
            }
            const int answer = m_App.Prompter().MessageBox(QStringLiteral("File Exist! Delete File?"),
                                                           IPrompter::Icon::Question,
                                                           IPrompter::Buttons::YesNoDefaultNo, this);
            if (answer != IPrompter::IDYES) break;
            // RecordDrive is an index counted from 'A': with drive 2 and name run1, the delete
            // path is C:\QuorelData\Record\run1.qpj.
            const QChar drive(static_cast<char16_t>(u'A' + m_App.Link().CopyDevStatus().RecordDrive));
            const QString path = QStringLiteral("%1:\\QuorelData\\Record\\%2.%3")
                                     .arg(drive, m_strRecordName, QLatin1String(kExtension));
            const QByteArray payload = Utf16Payload(path);
            m_App.SendCmdAndPersist(qr::CMD_FILE_DELETE, qr::RW_REQUEST, static_cast<std::size_t>(payload.size()),
                                    payload.constData(), Handle());
            // The name is sent again after the delete, so that the receiver checks it once more
            // and its OK reply brings the start.
            SendRecordName();
            break;
        }
        case qr::RW_RECORD_NAME_TEXT:
            // A nonzero text is read as a pointer to a std::string holding the receiver's name;
            // that name replaces the stored one and the shown one.
            if (text != 0) {
                m_strRecordName = QString::fromStdString(*reinterpret_cast<const std::string*>(text));
                UpdateData(false);
            }
            break;
        case qr::RW_REPLY_OK:
            SendStart();
            break;
        default:
            break;
    }
    return 0;
}

qrplat::LRESULT CDumpRecordBar::OnRecordState(qrplat::WPARAM state) {
    // Full band shows this bar disabled, with the look of the receiver's recording: it
    // follows the reports there too. The record end stays capture's: in full band the
    // frame takes the idle state once the stopped state has stood its wait.
    const std::int32_t mode = m_App.m_pCtrlCtx->RecordPlayMode.load();
    // In any other mode, state reports leave this bar as it is.
    if (mode != qr::MODE_CAPTURE && mode != qr::MODE_FULLBAND) return 0;
    if (state == kRecordStarted) {
        ShowRecordingLook();
    } else if (state == kRecordStopped) {
        SetIdleState();
        if (mode == qr::MODE_CAPTURE) {
            // Only capture mode sends the record end after a stop; in full band nothing is sent
            // from here.
            SendEmpty(m_App, m_App.IsSecondGeneration() ? qr::CMD2_RECORD_END : qr::CMD_RECORD_END, Handle());
        }
    }
    return 0;
}

// The first limit stops a running recording and shows the disk-full code in status pane 0; the
// second only stops. Stop is sent only while the receiver reports that it is recording.
qrplat::LRESULT CDumpRecordBar::OnRecordLimit(qrplat::WPARAM limit) {
    const bool recording = ReceiverRecords();
    if (limit == qr::RW_RECORD_LIMIT) {
        if (recording) OnStop();
        if (CMainFrame* frame = m_App.MainFrame()) frame->SetStatusPane(0, static_cast<int>(kDiskFullCode));
    } else if (limit == qr::RW_RECORD_LIMIT2) {
        if (recording) OnStop();
    }
    return 0;
}

// Passes this bar's handle, so the shared helper's replies come back here.
void CDumpRecordBar::StoreAndSend(int slot, std::uint32_t cmd, std::uint32_t value, std::size_t bytes) {
    bars::StoreAndSend(m_App, slot, cmd, value, bytes, Handle());
}

// First-generation mode entry: the stored record settings are taken from a copy of the device
// status, and each is stored in its slot and sent. The range goes as 2 bytes. Pre-amp and AGC
// speed go only when AGC is enabled (value 1), but the pre-amp text is updated either way.
void CDumpRecordBar::EnterRecordMode() {
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    if (CMainFrame* frame = m_App.MainFrame()) frame->SendSystemSettings();
    StoreAndSend(SLOT_RECORD_FREQ, qr::CMD_RECORD_FREQ, s.RecordFreq);
    qrplat::PostMessage(m_App.Link().GetMainWndHandle(), WM_RESET_SPECTRUM_AXIS, 0, 0);
    StoreAndSend(SLOT_RECORD_RANGE, qr::CMD_RECORD_RANGE, static_cast<std::uint16_t>(s.RecordRange), 2);
    StoreAndSend(SLOT_RECORD_BW, qr::CMD_RECORD_BW, s.RecordBW);
    m_App.Link().UI_MFC_ResBW(static_cast<std::int32_t>(s.ViewerResBW));
    StoreAndSend(SLOT_RECORD_PLAYBACK, qr::CMD_RECORD_PLAYBACK, s.RecordPlayBack);
    ChooseModeEntryDrive(m_App, Handle());
    StoreAndSend(SLOT_RECORD_AGC_ENB, qr::CMD_RECORD_AGC, s.RecordAGCEnb);
    if (s.RecordAGCEnb == 1) {
        StoreAndSend(SLOT_RECORD_PREAMP, qr::CMD_RECORD_PREAMP, s.RecordPreAmp);
        StoreAndSend(SLOT_RECORD_AGC_SPEED, qr::CMD_RECORD_AGC_SPEED, s.RecordAGCSpeed);
    }
    UpdatePreAmpText(m_App, static_cast<int>(s.RecordAGCEnb), static_cast<int>(s.RecordPreAmp));
    StoreAndSend(SLOT_RECORD_STOP_TYPE, qr::CMD_RECORD_STOP_TYPE, s.RecordStopType);
    StoreAndSend(SLOT_RECORD_STOP_TIME, qr::CMD_RECORD_STOP_TIME, s.RecordStopTime);
}

// Second-generation mode entry: frequency, range and IQ rate are sent at Cmd2Base offsets through
// SendValue, which does not store them; the other settings are stored and sent. AGC speed is sent
// whatever the AGC setting is, and stop type and time use the first-generation slots and commands.
void CDumpRecordBar::EnterRecordMode2() {
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const qr::DeviceStatus_t s = m_App.Link().CopyDevStatus();
    ResetSpectrumInput(m_App);
    if (CMainFrame* frame = m_App.MainFrame()) frame->SendSystemSettings2();
    const auto base = static_cast<std::uint32_t>(c.Cmd2Base);
    SendValue(m_App, qr::CMD2_FREQ + base, s.RecordFreq, 4, Handle());
    qrplat::PostMessage(m_App.Link().GetMainWndHandle(), WM_RESET_SPECTRUM_AXIS, 0, 0);
    SendValue(m_App, qr::CMD2_RANGE + base, static_cast<std::uint16_t>(s.RecordRange), 2, Handle());
    SendValue(m_App, qr::CMD2_IQ_RATE + base, s.IQRate, 4, Handle());
    m_App.Link().UI_MFC_ResBW(static_cast<std::int32_t>(s.ViewerResBW));
    StoreAndSend(SLOT2_RECORD_PLAYBACK, qr::CMD2_RECORD_PLAYBACK, s.RecordPlayBack);
    ChooseModeEntryDrive(m_App, Handle());
    StoreAndSend(SLOT2_RECORD_AGC, qr::CMD2_RECORD_AGC, s.RecordAGCEnb);
    StoreAndSend(SLOT2_RECORD_AGC_SPEED, qr::CMD2_RECORD_AGC_SPEED, s.RecordAGCSpeed);
    StoreAndSend(SLOT_RECORD_STOP_TYPE, qr::CMD_RECORD_STOP_TYPE, s.RecordStopType);
    StoreAndSend(SLOT_RECORD_STOP_TIME, qr::CMD_RECORD_STOP_TIME, s.RecordStopTime);
}

void CDumpRecordBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Only the background image is painted here; the children draw themselves over it.
    p.drawImage(0, 0, m_bmpBackground);
}

bool CDumpRecordBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Escape and Enter never end or press anything in the bar.
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    // All other events, and the keys not listed, take the default handling.
    return QWidget::eventFilter(watched, event);
}

}  // namespace qrex
