// The Capture page: its controls, reload, apply, enabling and the handlers of its
// controls. The send timers are in DialogSettingRecordSends.cpp.
#include "settings/CDialogSetting_Record.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "CMainFrame.h"
#include "CMySliderCtrl.h"
#include "CQrStatusBar.h"
#include "CQuorelExApp.h"
#include "QuorelMFC/CQrDeviceModel.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "settings/CSpinButtons.h"
#include "settings/CStopTimeListModel.h"
#include "settings/SettingText.h"

namespace qrex {
namespace {

using namespace settingtext;

// Builds the Capture settings page and keeps it in step with the device status. The reload methods
// copy the status into the edits, lists and AGC slider, user choices land in pending values, and
// ApplyPage or Enter clamps the typed frequency and range and starts the send timers for what must
// be sent. Limits and bandwidth entries depend on the receiver generation: first generation uses
// fixed constants and the stored RecordBW index, second generation the control context limits and
// the IQ rate. The stop time list gets its large model on the first reload, and its row indexes
// are one less than the stored seconds. EnableControls records whether the page is on, and
// ApplyPage does nothing while it is off.
constexpr std::int64_t kFrequencyStepHz = 1'000'000;
// Range steps are 10 tenths, so one spin or wheel step moves the range by 1 dB.
constexpr std::int64_t kRangeStepTenths = 10;
constexpr int kTenthsPerDb = 10;

// First-generation limits.
constexpr std::uint32_t kGen1FreqMax = 1'000'000'000;
constexpr std::uint32_t kGen1FreqMin = 34'000'000;
// Raised lower limit used when the stored first-generation bandwidth index is 1, the 24 MHz entry.
constexpr std::uint32_t kGen1FreqMin24MHz = 42'000'000;
// First-generation range limits in tenths of a dBm: -55.0 to 0.0.
constexpr std::int16_t kGen1RangeMin = -550;
constexpr std::int16_t kGen1RangeMax = 0;

// Second-generation IQ rate of each bandwidth entry but "User Input".
constexpr std::uint32_t kRateOfIndex[] = {10'000'000, 30'000'000, 60'000'000, 70'000'000};
// The presets at indexes 0 to 3 pair with kRateOfIndex, each bandwidth being 0.8 of its rate; e.g.
// 30,000,000 gives 24 MHz.
const char* const kBandwidthTexts[] = {"8MHz", "24MHz", "48MHz", "56MHz", "User Input"};
// First generation shows only the first two bandwidths, in whole MHz.
const char* const kGen1MHzTexts[] = {"8", "24"};
const char* const kGen2MHzTexts[] = {"8.000000", "24.000000", "48.000000", "56.000000"};

// AGC speed slider: position x 10 ms.
constexpr int kAgcSpeedMin = 1;
// Slider positions 1 to 100 times 10 ms give 10 ms to 1000 ms, the texts at the ends of the
// slider.
constexpr int kAgcSpeedMax = 100;
constexpr int kAgcSpeedTick = 5;
constexpr int kMsPerAgcStep = 10;

constexpr int kEditWidth = 110;
constexpr int kListWidth = 110;

// Clears first, so the list has no current item until WriteControls runs.
void FillList(QComboBox* list, std::initializer_list<const char*> texts) {
    list->clear();
    for (const char* text : texts) list->addItem(QString::fromLatin1(text));
}

QLabel* Label(const char* text, QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); }

}  // namespace

CDialogSetting_Record::CDialogSetting_Record(CQuorelExApp& app, QWidget* parent) : CSettingPage(app, parent) {
    BuildControls();
    // Called last, once every child control exists.
    WatchChildren();
}

void CDialogSetting_Record::BuildControls() {
    m_pFreq = new QLineEdit(this);
    m_pFreqSpin = new CSpinButtons(this);
    m_pRange = new QLineEdit(this);
    m_pRangeSpin = new CSpinButtons(this);
    m_pBandwidth = new QComboBox(this);
    m_pBandwidthMHz = new QLineEdit(this);
    m_pPlayback = new QComboBox(this);
    m_pAgc = new QComboBox(this);
    m_pAgcSpeed = new CMySliderCtrl(this);
    m_pAgcSpeed->setOrientation(Qt::Horizontal);
    m_pAgcSpeedLabel = new QLabel(QStringLiteral("200ms"), this);
    m_pStopType = new QComboBox(this);
    m_pStopTime = new QComboBox(this);
    // Id-to-widget map for Control() and EnableControls, which reads nine of these ids with at().
    m_Controls = {{kIdFrequency, m_pFreq},         {kIdFrequencySpin, m_pFreqSpin}, {kIdRange, m_pRange},
                  {kIdRangeSpin, m_pRangeSpin},    {kIdBandwidth, m_pBandwidth},    {kIdBandwidthMHz, m_pBandwidthMHz},
                  {kIdPlayback, m_pPlayback},      {kIdAgc, m_pAgc},                {kIdAgcSpeed, m_pAgcSpeed},
                  {kIdAgcSpeedLabel, m_pAgcSpeedLabel}, {kIdStopType, m_pStopType},  {kIdStopTime, m_pStopTime}};

    for (QLineEdit* edit : {m_pFreq, m_pRange, m_pBandwidthMHz}) edit->setFixedWidth(kEditWidth);
    for (QComboBox* list : {m_pBandwidth, m_pPlayback, m_pAgc, m_pStopType, m_pStopTime}) {
        list->setFixedWidth(kListWidth);
    }
    // The stop time model is created here but attached to its list only on the first ReloadPage.
    m_pStopTimeModel = new CStopTimeListModel(this);
    // 86,400 rows: sizes are taken from one row, never from all of them.
    m_pStopTime->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_pStopTime->setMinimumContentsLength(8);
    auto* stopTimeView = new QListView(m_pStopTime);
    stopTimeView->setUniformItemSizes(true);
    m_pStopTime->setView(stopTimeView);
    m_pStopTime->setMaxVisibleItems(12);

    // The slider is handed its value label before its range is set.
    m_pAgcSpeed->m_pLabel = m_pAgcSpeedLabel;
    m_pAgcSpeed->SetRange(kAgcSpeedMin, kAgcSpeedMax);
    m_pAgcSpeed->setTickInterval(kAgcSpeedTick);
    m_pAgcSpeed->setTickPosition(QSlider::TicksBelow);
    // The label is at least as wide as '1000ms', the longest value, so it keeps its width as the
    // text changes.
    m_pAgcSpeedLabel->setMinimumWidth(m_pAgcSpeedLabel->fontMetrics().horizontalAdvance(QStringLiteral("1000ms")));

    // Receiver group: frequency, range, bandwidth.
    auto* receiver = new QGroupBox(QStringLiteral("Receiver"), this);
    auto* grid = new QGridLayout(receiver);
    grid->addWidget(Label("Frequency", receiver), 0, 0);
    grid->addWidget(m_pFreq, 0, 1);
    grid->addWidget(m_pFreqSpin, 0, 2);
    grid->addWidget(Label("Hz", receiver), 0, 3);
    grid->addWidget(Label("Range", receiver), 1, 0);
    grid->addWidget(m_pRange, 1, 1);
    grid->addWidget(m_pRangeSpin, 1, 2);
    grid->addWidget(Label("dBm", receiver), 1, 3);
    grid->addWidget(Label("Band Width", receiver), 2, 0);
    grid->addWidget(m_pBandwidth, 2, 1);
    // The MHz edit sits under the bandwidth list, in the same column.
    grid->addWidget(m_pBandwidthMHz, 3, 1);
    grid->addWidget(Label("MHz", receiver), 3, 3);
    grid->setColumnStretch(4, 1);

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* optionGrid = new QGridLayout(options);
    optionGrid->addWidget(Label("Simultaneous\nPlayback", options), 0, 0);
    optionGrid->addWidget(m_pPlayback, 0, 1);
    optionGrid->addWidget(Label("AGC", options), 1, 0);
    optionGrid->addWidget(m_pAgc, 1, 1);
    optionGrid->addWidget(Label("AGC Speed", options), 2, 0);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(Label("10ms", options));
    sliderRow->addWidget(m_pAgcSpeed, 1);
    sliderRow->addWidget(Label("1000ms", options));
    optionGrid->addLayout(sliderRow, 2, 1, 1, 3);
    optionGrid->addWidget(m_pAgcSpeedLabel, 3, 1, 1, 3, Qt::AlignHCenter);
    optionGrid->addWidget(Label("Recording Stop", options), 4, 0);
    optionGrid->addWidget(m_pStopType, 4, 1);
    optionGrid->addWidget(m_pStopTime, 4, 2);
    optionGrid->addWidget(Label("sec.", options), 4, 3);
    optionGrid->setColumnStretch(4, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(receiver);
    layout->addWidget(options);
    layout->addStretch(1);

    connect(m_pFreqSpin, &CSpinButtons::stepped, this, &CDialogSetting_Record::StepFrequency);
    connect(m_pRangeSpin, &CSpinButtons::stepped, this, &CDialogSetting_Record::StepRange);
    // Selections made by the user only; filling a list from the settings is no choice.
    connect(m_pBandwidth, &QComboBox::activated, this, &CDialogSetting_Record::OnBandwidthSelected);
    connect(m_pPlayback, &QComboBox::activated, this, [this](int index) { m_Playback.pending = index; });
    connect(m_pAgc, &QComboBox::activated, this, [this](int index) { m_Agc.pending = index; });
    connect(m_pStopType, &QComboBox::activated, this, &CDialogSetting_Record::OnStopTypeSelected);
    // Row 0 stands for one second, so the stored time is the row plus one; e.g. row 59 is 60
    // seconds.
    connect(m_pStopTime, &QComboBox::activated, this, [this](int index) { m_StopTime.pending = index + 1; });
    // Every move the user makes counts, a click in the groove (which Qt moves by a page
    // without any release of the handle) as much as a drag; setting the position from
    // the settings triggers no action and so is no choice.
    connect(m_pAgcSpeed, &QAbstractSlider::actionTriggered, this, [this](int) { OnAgcSpeedMoved(); });
    // On release the final position is read once more.
    connect(m_pAgcSpeed, &QSlider::sliderReleased, this, &CDialogSetting_Record::OnAgcSpeedMoved);
}

// Returns nullptr for an id not in the map.
QWidget* CDialogSetting_Record::Control(int id) const {
    auto it = m_Controls.find(id);
    return it == m_Controls.end() ? nullptr : it->second;
}

bool CDialogSetting_Record::IsSecondGeneration() const { return m_App.IsSecondGeneration(); }

// --- limits

std::uint32_t CDialogSetting_Record::ClampFrequency(std::int64_t hz) const {
    std::int64_t low = 0;
    std::int64_t high = 0;
    if (IsSecondGeneration()) {
        low = m_App.m_pCtrlCtx->FreqMin;
        high = m_App.m_pCtrlCtx->FreqMax;
    } else {
        // On first generation the lower limit follows the stored bandwidth, not the pending choice
        // in the list: 42,000,000 Hz when RecordBW is 1, otherwise 34,000,000 Hz.
        low = Status().RecordBW == 1 ? kGen1FreqMin24MHz : kGen1FreqMin;
        high = kGen1FreqMax;
    }
    // The upper limit first, so limits not yet known (both 0) give 0, not a fault.
    return static_cast<std::uint32_t>(std::max(low, std::min(std::max<std::int64_t>(hz, 0), high)));
}

std::int16_t CDialogSetting_Record::ClampRange(std::int64_t tenths) const {
    std::int64_t low = kGen1RangeMin;
    std::int64_t high = kGen1RangeMax;
    if (IsSecondGeneration()) {
        // Second generation reads the control context, so callers must have checked that it is
        // non-null.
        low = m_App.m_pCtrlCtx->RangeMin;
        high = m_App.m_pCtrlCtx->RangeMax;
    }
    // Worked on first generation: '-60' is -600 tenths and comes back as -550.
    return static_cast<std::int16_t>(std::clamp(std::max(low, std::min(tenths, high)),
                                                std::int64_t{INT16_MIN}, std::int64_t{INT16_MAX}));
}

std::uint32_t CDialogSetting_Record::FrequencyFromText() const {
    return ClampFrequency(ParseInt64Saturated(m_pFreq->text()));
}

std::int16_t CDialogSetting_Record::RangeFromText() const {
    // Typed dBm times ten, truncated, gives tenths; e.g. '-20.5' gives -205.
    return ClampRange(Truncate(ParseDouble(m_pRange->text()) * kTenthsPerDb));
}

// --- bandwidth

int CDialogSetting_Record::BandwidthIndexFromStatus() const {
    // First generation stores the list index itself.
    if (!IsSecondGeneration()) return static_cast<int>(Status().RecordBW);
    const std::uint32_t rate = Status().IQRate;
    // Only an exact match of the IQ rate picks a preset: 30,000,000 gives index 1 (24 MHz), while
    // 25,000,000 gives User Input.
    for (int i = 0; i < kBwUserInput; ++i) {
        if (kRateOfIndex[i] == rate) return i;
    }
    return kBwUserInput;
}

QString CDialogSetting_Record::MegahertzTextFor(int index) const {
    if (!IsSecondGeneration()) {
        // Any index other than the two first-generation entries gives an empty text.
        return index >= 0 && index < 2 ? QString::fromLatin1(kGen1MHzTexts[index]) : QString();
    }
    if (index >= 0 && index < kBwUserInput) return QString::fromLatin1(kGen2MHzTexts[index]);
    // For User Input the shown bandwidth is 0.8 of the stored IQ rate, rounded; 25,000,000 gives
    // 20,000,000 for MegahertzText.
    const auto bandwidth = static_cast<std::uint32_t>(Status().IQRate * 0.8 + 0.5);
    return MegahertzText(bandwidth);
}

void CDialogSetting_Record::RefillBandwidthText(int index) {
    m_pBandwidthMHz->setText(MegahertzTextFor(index));
    // The edit accepts typing only for the User Input entry on a second-generation receiver.
    m_pBandwidthMHz->setEnabled(IsSecondGeneration() && index == kBwUserInput);
}

void CDialogSetting_Record::SetBandwidthIndex(int index) {
    m_Bandwidth.Set(index);
    m_pBandwidth->setCurrentIndex(index);
    RefillBandwidthText(index);
    // The shown text is remembered so that BandwidthEntry can tell whether the user typed a new
    // User Input value.
    m_strLastMHz = m_pBandwidthMHz->text();
}

// --- reload

void CDialogSetting_Record::ReloadPage() {
    if (m_App.m_pCtrlCtx == nullptr) return;
    const qr::DeviceStatus_t s = Status();
    m_pFreq->setText(Unsigned(s.RecordFreq));
    m_pRange->setText(Tenths(s.RecordRange));

    m_pBandwidth->clear();
    // The list is filled with all five entries on both generations; OnBandwidthSelected turns away
    // the extra ones on first generation.
    for (const char* text : kBandwidthTexts) m_pBandwidth->addItem(QString::fromLatin1(text));
    SetBandwidthIndex(BandwidthIndexFromStatus());

    FillList(m_pPlayback, {"Off", "On"});
    m_Playback.Set(static_cast<int>(s.RecordPlayBack));
    FillList(m_pAgc, {"Off", "On"});
    m_Agc.Set(static_cast<int>(s.RecordAGCEnb));
    // The AGC status pane shows the applied AGC value as soon as it is read.
    WriteAgcStatusPane(m_Agc.applied);

    // The slider takes a position while the pair keeps milliseconds: 200 ms gives position 20.
    m_pAgcSpeed->SetPos(static_cast<int>(s.RecordAGCSpeed / kMsPerAgcStep));
    m_AgcSpeed.Set(static_cast<int>(s.RecordAGCSpeed));

    FillList(m_pStopType, {"Manual", "Auto"});
    m_StopType.Set(static_cast<int>(s.RecordStopType));
    // The model is attached once; later reloads leave it in place.
    if (m_pStopTime->model() != m_pStopTimeModel) m_pStopTime->setModel(m_pStopTimeModel);
    // A stored time below one second counts as one.
    m_StopTime.Set(static_cast<int>(std::clamp<std::uint32_t>(s.RecordStopTime, 1, CStopTimeListModel::kEntries)));

    // Stop time can be chosen only while the stop type is Auto.
    m_pStopTime->setEnabled(m_StopType.pending == kStopAuto);
    WriteControls();
}

void CDialogSetting_Record::ReloadFrequencyRangeBandwidth() {
    if (m_App.m_pCtrlCtx == nullptr) return;
    const qr::DeviceStatus_t s = Status();
    m_pFreq->setText(Unsigned(s.RecordFreq));
    m_pRange->setText(Tenths(s.RecordRange));
    SetBandwidthIndex(BandwidthIndexFromStatus());
    // In the second-generation LF AM mode both bandwidth controls are turned off, after
    // SetBandwidthIndex may have enabled the edit.
    if (IsSecondGeneration() && s.SystemMode == qr::QR2_MODE_LF_AM) {
        m_pBandwidthMHz->setEnabled(false);
        m_pBandwidth->setEnabled(false);
    }
    WriteControls();
}

void CDialogSetting_Record::WriteControls() {
    m_pBandwidth->setCurrentIndex(m_Bandwidth.pending);
    m_pPlayback->setCurrentIndex(m_Playback.pending);
    m_pAgc->setCurrentIndex(m_Agc.pending);
    m_pStopType->setCurrentIndex(m_StopType.pending);
    // Stored seconds start at 1 and rows at 0, so the row is one less.
    m_pStopTime->setCurrentIndex(m_StopTime.pending - 1);
}

void CDialogSetting_Record::WriteAgcStatusPane(int value) {
    // No status pane is written when the app has no main frame.
    if (CMainFrame* frame = m_App.MainFrame()) frame->SetStatusPane(CQrStatusBar::kAgcPane, value);
}

// --- apply

void CDialogSetting_Record::ApplyPage() {
    // Before the first reload the lists are empty and there is nothing to apply. A page
    // switched off for the operating mode holds another mode's values: clamped to this
    // mode's limits and sent under its command ids they would overwrite settings the
    // user never touched, so Ok leaves them alone.
    if (m_App.m_pCtrlCtx == nullptr || m_pBandwidth->count() == 0 || !m_bEnabled) return;
    // Frequency and range are normalised and sent on every apply; bandwidth and the other settings
    // only when they differ from what was applied.
    FrequencyEntry();
    RangeEntry();
    BandwidthEntry();
    if (m_Playback.Changed()) {
        m_Playback.applied = m_Playback.pending;
        SetTimer(kTimerPlayback);
    }
    if (m_Agc.Changed()) {
        m_Agc.applied = m_Agc.pending;
        // The status pane follows the AGC value when it is applied, not when it is chosen.
        WriteAgcStatusPane(m_Agc.applied);
        SetTimer(kTimerAgc);
    }
    if (m_AgcSpeed.Changed()) {
        m_AgcSpeed.applied = m_AgcSpeed.pending;
        SetTimer(kTimerAgcSpeed);
    }
    if (m_StopType.Changed()) {
        m_StopType.applied = m_StopType.pending;
        SetTimer(kTimerStopType);
    }
    if (m_StopTime.Changed()) {
        m_StopTime.applied = m_StopTime.pending;
        SetTimer(kTimerStopTime);
    }
}

void CDialogSetting_Record::FrequencyEntry() {
    m_pFreq->setText(Unsigned(FrequencyFromText()));
    SetTimer(kTimerFrequency);
}

void CDialogSetting_Record::RangeEntry() {
    m_pRange->setText(Tenths(RangeFromText()));
    SetTimer(kTimerRange);
}

void CDialogSetting_Record::BandwidthEntry() {
    // The index is read from the list itself, so whatever the list shows at apply time counts.
    m_Bandwidth.pending = m_pBandwidth->currentIndex();
    if (m_Bandwidth.Changed()) {
        m_Bandwidth.applied = m_Bandwidth.pending;
        SetTimer(kTimerBandwidth);
    } else if (m_Bandwidth.pending == kBwUserInput && m_pBandwidthMHz->text() != m_strLastMHz) {
        m_strLastMHz = m_pBandwidthMHz->text();
        SetTimer(kTimerBandwidth);
    }
}

void CDialogSetting_Record::RevertPage() {
    // Taken before the reset, since after it every pair reads as unchanged.
    const bool bandwidthChanged = m_Bandwidth.Changed();
    for (SettingValuePair* pair : {&m_Bandwidth, &m_Playback, &m_Agc, &m_AgcSpeed, &m_StopType, &m_StopTime}) {
        pair->pending = pair->applied;
    }
    // Before the first reload only the pending values are reset, because the controls are still
    // empty.
    if (m_pBandwidth->count() == 0) return;  // never loaded
    // A typed MHz text stays, as typed numbers do, unless the entry it belongs to went.
    if (bandwidthChanged) RefillBandwidthText(m_Bandwidth.pending);
    // The milliseconds go back to a slider position; e.g. 370 ms gives 37.
    m_pAgcSpeed->SetPos(m_AgcSpeed.pending / kMsPerAgcStep);
    // Stop time follows the restored stop type and stays off while the stop type list itself is
    // disabled.
    m_pStopTime->setEnabled(m_pStopType->isEnabled() && m_StopType.pending == kStopAuto);
    WriteControls();
}

// --- enabling

void CDialogSetting_Record::EnableControls(int enable) {
    const bool on = enable != 0;
    m_bEnabled = on;
    // The MHz edit, the AGC speed label and the stop time list are left out; the rules below set
    // their state.
    for (int id : {kIdFrequency, kIdFrequencySpin, kIdRange, kIdRangeSpin, kIdBandwidth, kIdPlayback, kIdAgc,
                   kIdAgcSpeed, kIdStopType}) {
        m_Controls.at(id)->setEnabled(on);
    }
    const bool second = IsSecondGeneration();
    m_pBandwidthMHz->setEnabled(second && on && m_Bandwidth.pending == kBwUserInput);
    // Status is read only when a control context exists; LF AM turns the bandwidth controls off,
    // overriding the rules above.
    if (second && m_App.m_pCtrlCtx != nullptr && Status().SystemMode == qr::QR2_MODE_LF_AM) {
        m_pBandwidthMHz->setEnabled(false);
        m_pBandwidth->setEnabled(false);
    }
    // Stop time is on with the page unless the pending stop type is Manual.
    m_pStopTime->setEnabled(on && m_StopType.pending != kStopManual);
}

// --- handlers of the controls

void CDialogSetting_Record::OnBandwidthSelected(int index) {
    m_Bandwidth.pending = index;
    // The rejected choice goes back to the applied index, both in the pair and in the list.
    if (!IsSecondGeneration() && index > kBw24MHz) {
        // Only 8 and 24 MHz exist on a first-generation receiver.
        m_Bandwidth.pending = m_Bandwidth.applied;
        m_pBandwidth->setCurrentIndex(m_Bandwidth.applied);
    }
    // The MHz text follows the pending entry at once.
    RefillBandwidthText(m_Bandwidth.pending);
}

void CDialogSetting_Record::OnStopTypeSelected(int index) {
    m_StopType.pending = index;
    // Stop time is enabled or disabled at once, before any apply.
    m_pStopTime->setEnabled(index == kStopAuto);
}

// Worked: a position of 37 gives 370 ms pending.
void CDialogSetting_Record::OnAgcSpeedMoved() {
    // An action comes before the slider takes its new value: the position is ahead.
    m_AgcSpeed.pending = m_pAgcSpeed->sliderPosition() * kMsPerAgcStep;
}

void CDialogSetting_Record::SetPlaybackPair(int value) {
    m_Playback.Set(value);
    // The list is updated only after a reload has filled it; the pair is set in any case.
    if (m_pPlayback->count() > 0) m_pPlayback->setCurrentIndex(value);
}

bool CDialogSetting_Record::OnEnterKey(QWidget* focus) {
    // Without a control context Enter is reported as handled but does nothing.
    if (m_App.m_pCtrlCtx == nullptr) return true;
    if (focus == m_pFreq) {
        FrequencyEntry();
        return true;
    }
    if (focus == m_pRange) {
        RangeEntry();
        return true;
    }
    if (focus == m_pBandwidthMHz) {
        BandwidthEntry();
        return true;
    }
    // Enter on any of these lists is consumed without action; other widgets get false.
    for (QWidget* list : std::initializer_list<QWidget*>{m_pBandwidth, m_pPlayback, m_pAgc, m_pStopType, m_pStopTime}) {
        if (focus == list) return true;
    }
    return false;
}

bool CDialogSetting_Record::OnWheelStep(QWidget* focus, int direction) {
    // Only the frequency and range edits react to the wheel.
    if (m_App.m_pCtrlCtx == nullptr) return false;
    if (focus == m_pFreq) {
        StepFrequency(direction);
        return true;
    }
    if (focus == m_pRange) {
        StepRange(direction);
        return true;
    }
    return false;
}

void CDialogSetting_Record::StepFrequency(int direction) {
    if (m_App.m_pCtrlCtx == nullptr) return;
    // Adds direction times 1,000,000 Hz with saturation, then clamps; on first generation with 24
    // MHz stored, 40,000,000 stepped down gives 39,000,000, which is clamped up to 42,000,000.
    const std::int64_t hz = SaturatingAdd(ParseInt64Saturated(m_pFreq->text()), direction * kFrequencyStepHz);
    m_pFreq->setText(Unsigned(ClampFrequency(std::max<std::int64_t>(hz, 0))));
}

void CDialogSetting_Record::StepRange(int direction) {
    if (m_App.m_pCtrlCtx == nullptr) return;
    // '-20.5' with one step up is -205 + 10 = -195 tenths before the clamp.
    const std::int64_t tenths = Truncate(ParseDouble(m_pRange->text()) * kTenthsPerDb) + direction * kRangeStepTenths;
    m_pRange->setText(Tenths(ClampRange(tenths)));
}

}  // namespace qrex
