// The Play page: its controls, reload, apply, enabling and the handlers of its
// controls. The send timers are in DialogSettingPlaySends.cpp.
#include "settings/CDialogSetting_Play.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

#include "CQuorelExApp.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "settings/CRepeatListModel.h"
#include "settings/CSpinButtons.h"
#include "settings/SettingText.h"

namespace qrex {
namespace {

using namespace settingtext;

// Builds the Play settings page and keeps its controls in step with the device status. ReloadPage
// and ReloadPlayValues copy the status into the edits and lists, the user's list choices land in
// pending values, and ApplyPage or Enter normalises the typed frequency and gain and starts the
// send timers. Frequency and gain are clamped to first-generation constants or, on
// second-generation receivers, to the limits in the app's control context, so the reload, apply,
// key, wheel and step handlers first return when that context is null. EnableControls records
// whether the page is on for the operating mode, and ApplyPage does nothing while it is off. Both
// repeat lists share one model, which is resized only when the file length changes.
constexpr std::int64_t kFrequencyStepHz = 1'000'000;
// Gain is held in tenths of a dB, so one spin or wheel step moves it by 0.1 dB.
constexpr std::int64_t kGainStepTenths = 1;
constexpr int kTenthsPerDb = 10;
// First-generation play frequency range, 50 MHz to 1 GHz; second-generation limits come from the
// control context instead.
constexpr std::uint32_t kGen1FreqMin = 50'000'000;
constexpr std::uint32_t kGen1FreqMax = 1'000'000'000;
// Bit of the status Options word that marks a receiver with a noise generator.
constexpr std::uint32_t kNoiseGeneratorBit = 0x1;

// Noise generator: amplitude 4400 is 0 dB, each level entry 0.1 dB less.
constexpr double kNoiseFullAmplitude = 4400;
// 200 entries of 0.1 dB make 20 dB, a factor of 10 in amplitude, which is why NoiseLevelWord
// divides the entry by this.
constexpr double kNoiseEntriesPerDecade = 200;
// The amplitude goes in the upper 16 bits of the word and the flags in the lower bits.
constexpr int kNoiseAmplitudeShift = 16;
constexpr std::uint32_t kNoiseWordFlags = 0x4000;

constexpr int kEditWidth = 110;
constexpr int kListWidth = 110;

// Clears first, so the list has no current item until WriteControls selects the pending entry.
void FillList(QComboBox* list, std::initializer_list<const char*> texts) {
    list->clear();
    for (const char* text : texts) list->addItem(QString::fromLatin1(text));
}

// The label is owned by parent and is deleted with it.
QLabel* Label(const char* text, QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); }

}  // namespace

CDialogSetting_Play::CDialogSetting_Play(CQuorelExApp& app, QWidget* parent) : CSettingPage(app, parent) {
    BuildControls();
    // The zero length always differs from the initial total of -1, so the shared repeat model gets
    // its first size here.
    FillRepeatLists(0, 0, 0);
    m_pNoiseLevel->addItem(QStringLiteral("0"));
    // Entry i gets a minus sign before Tenths(i), so the list index equals the attenuation in
    // tenths of a dB.
    for (int i = 1; i < kNoiseLevels; ++i) m_pNoiseLevel->addItem(QStringLiteral("-") + Tenths(i));
    // Called last, once every child control exists.
    WatchChildren();
}

std::uint32_t CDialogSetting_Play::NoiseLevelWord(int entry) {
    // Worked: entry 0 gives 4400, entry 10 (-1 dB) gives 4400 x 10^-0.05, about 3921.5, and entry
    // 800 (-80 dB) gives 0.44; the cast truncates these to 3921 and 0.
    const double amplitude = kNoiseFullAmplitude * std::pow(10.0, -entry / kNoiseEntriesPerDecade);
    // Entry 0 gives (4400 << 16) | 0x4000 = 288,374,784.
    return (static_cast<std::uint32_t>(amplitude) << kNoiseAmplitudeShift) | kNoiseWordFlags;
}

void CDialogSetting_Play::BuildControls() {
    m_pFreq = new QLineEdit(this);
    m_pFreqSpin = new CSpinButtons(this);
    m_pGain = new QLineEdit(this);
    m_pGainSpin = new CSpinButtons(this);
    m_pRepeatFrom = new QComboBox(this);
    m_pRepeatTo = new QComboBox(this);
    m_pSpectInv = new QComboBox(this);
    m_pNoise = new QComboBox(this);
    m_pSignal = new QComboBox(this);
    m_pNoiseSource = new QComboBox(this);
    m_pNoiseLevel = new QComboBox(this);
    // Maps each control id to its widget for Control() and EnableControls; EnableControls looks up
    // the four noise ids with at(), so they must stay in this map.
    m_Controls = {{kIdFrequency, m_pFreq},       {kIdFrequencySpin, m_pFreqSpin}, {kIdGain, m_pGain},
                  {kIdGainSpin, m_pGainSpin},    {kIdRepeatFrom, m_pRepeatFrom},  {kIdRepeatTo, m_pRepeatTo},
                  {kIdSpectInv, m_pSpectInv},    {kIdNoise, m_pNoise},            {kIdSignal, m_pSignal},
                  {kIdNoiseSource, m_pNoiseSource}, {kIdNoiseLevel, m_pNoiseLevel}};
    for (QLineEdit* edit : {m_pFreq, m_pGain}) edit->setFixedWidth(kEditWidth);
    for (QComboBox* list : {m_pRepeatFrom, m_pRepeatTo, m_pSpectInv, m_pNoise, m_pSignal, m_pNoiseSource,
                            m_pNoiseLevel}) {
        list->setFixedWidth(kListWidth);
    }
    // One lazy model behind both repeat lists; sizes come from one row, never from all.
    m_pRepeatModel = new CRepeatListModel(this);
    for (QComboBox* list : {m_pRepeatFrom, m_pRepeatTo}) {
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        list->setMinimumContentsLength(8);
        auto* view = new QListView(list);
        view->setUniformItemSizes(true);
        list->setView(view);
        // Both lists show the same model, so they always offer the same entries; only their
        // current indexes differ.
        list->setModel(m_pRepeatModel);
        list->setMaxVisibleItems(12);
    }
    m_pNoiseLevel->setMaxVisibleItems(12);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildPlayGroup());
    layout->addWidget(BuildNoiseGroup());
    layout->addStretch(1);

    // The spin buttons report a step direction that goes into the same step functions the mouse
    // wheel uses.
    connect(m_pFreqSpin, &CSpinButtons::stepped, this, &CDialogSetting_Play::StepFrequency);
    connect(m_pGainSpin, &CSpinButtons::stepped, this, &CDialogSetting_Play::StepGain);
    // Selections made by the user only; filling a list from the settings is no choice.
    connect(m_pSpectInv, &QComboBox::activated, this, [this](int index) { m_SpectInv.pending = index; });
    connect(m_pNoise, &QComboBox::activated, this, [this](int index) { m_Noise.pending = index; });
    connect(m_pNoiseLevel, &QComboBox::activated, this, [this](int index) { m_NoiseLevel.pending = index; });
    // Repeat picks are plain indexes without an applied copy, so ApplyPage always starts the
    // repeat timer instead of checking for a change.
    connect(m_pRepeatFrom, &QComboBox::activated, this, [this](int index) { m_nRepeatStart = index; });
    connect(m_pRepeatTo, &QComboBox::activated, this, [this](int index) { m_nRepeatEnd = index; });
}

QWidget* CDialogSetting_Play::BuildPlayGroup() {
    auto* group = new QGroupBox(QStringLiteral("Play"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(Label("Frequency", group), 0, 0);
    grid->addWidget(m_pFreq, 0, 1);
    grid->addWidget(m_pFreqSpin, 0, 2);
    grid->addWidget(Label("Hz", group), 0, 3);
    grid->addWidget(Label("Gain", group), 1, 0);
    grid->addWidget(m_pGain, 1, 1);
    grid->addWidget(m_pGainSpin, 1, 2);
    grid->addWidget(Label("dB", group), 1, 3);
    grid->addWidget(Label("Repeat ", group), 2, 0);
    grid->addWidget(m_pRepeatFrom, 2, 1);
    grid->addWidget(Label("to", group), 2, 2);
    grid->addWidget(m_pRepeatTo, 2, 3);
    grid->addWidget(Label("sec.", group), 2, 4);
    grid->addWidget(Label("Spectral INV", group), 3, 0);
    grid->addWidget(m_pSpectInv, 3, 1);
    // The empty stretch column after the widest row keeps the controls packed to the left as the
    // page widens.
    grid->setColumnStretch(5, 1);
    return group;
}

QWidget* CDialogSetting_Play::BuildNoiseGroup() {
    auto* group = new QGroupBox(QStringLiteral("AWGN"), this);
    auto* grid = new QGridLayout(group);
    grid->addWidget(Label("AWGN Enb", group), 0, 0);
    grid->addWidget(m_pNoise, 0, 1);
    grid->addWidget(Label("Signal", group), 1, 0);
    grid->addWidget(m_pSignal, 1, 1);
    grid->addWidget(Label("Noise", group), 1, 2);
    grid->addWidget(m_pNoiseSource, 1, 3);
    grid->addWidget(Label("Add Noise", group), 2, 0);
    grid->addWidget(m_pNoiseLevel, 2, 1);
    grid->addWidget(Label("dB", group), 2, 2);
    grid->setColumnStretch(4, 1);
    return group;
}

// Returns nullptr for an id not in the map.
QWidget* CDialogSetting_Play::Control(int id) const {
    auto it = m_Controls.find(id);
    return it == m_Controls.end() ? nullptr : it->second;
}

bool CDialogSetting_Play::IsSecondGeneration() const { return m_App.IsSecondGeneration(); }

// --- limits

std::uint32_t CDialogSetting_Play::ClampFrequency(std::int64_t hz) const {
    // Worked on a first-generation receiver: -5 becomes 0 and then 50,000,000; 2,000,000,000
    // becomes 1,000,000,000.
    std::int64_t low = kGen1FreqMin;
    std::int64_t high = kGen1FreqMax;
    // The second-generation limits are read from the control context, which must be non-null;
    // every caller checks it first.
    if (IsSecondGeneration()) {
        low = m_App.m_pCtrlCtx->FreqMin;
        high = m_App.m_pCtrlCtx->FreqMax;
    }
    // The upper limit first, so limits not yet known (both 0) give 0.
    return static_cast<std::uint32_t>(std::max(low, std::min(std::max<std::int64_t>(hz, 0), high)));
}

std::int16_t CDialogSetting_Play::ClampGain(std::int64_t tenths) const {
    // Dereferences the control context on either generation, so callers must have checked it;
    // first generation uses the Gen1 fields of the same context.
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const std::int64_t low = IsSecondGeneration() ? c.GainMin : c.Gen1GainMin;
    const std::int64_t high = IsSecondGeneration() ? c.GainMax : c.Gen1GainMax;
    // The outer clamp keeps the result inside int16_t even if the context limits lie outside it;
    // e.g. 1000 tenths with GainMax 300 gives 300.
    return static_cast<std::int16_t>(std::clamp(std::max(low, std::min(tenths, high)), std::int64_t{INT16_MIN},
                                                std::int64_t{INT16_MAX}));
}

std::uint32_t CDialogSetting_Play::FrequencyFromText() const {
    // The saturating parse and the clamp together bring any typed text into the device range.
    return ClampFrequency(ParseInt64Saturated(m_pFreq->text()));
}

std::int16_t CDialogSetting_Play::GainFromText() const {
    // The text is in dB; multiplied by ten and truncated it becomes tenths, so '5.5' becomes 55
    // before clamping.
    return ClampGain(Truncate(ParseDouble(m_pGain->text()) * kTenthsPerDb));
}

// --- repeat lists

void CDialogSetting_Play::FillRepeatLists(std::uint32_t total, std::uint32_t start, std::uint32_t end) {
    // The model is not resized when the length is unchanged, so reloading a file of the same
    // length leaves it as it is.
    if (std::int64_t{total} != m_nRepeatTotal) {
        m_nRepeatTotal = total;
        m_pRepeatModel->SetTotal(total);
    }
    const int rows = m_pRepeatModel->rowCount();
    // A stored start or end at or beyond the row count becomes -1, which leaves the list with no
    // selection; e.g. start 7 with 5 rows gives -1.
    m_nRepeatStart = start < static_cast<std::uint32_t>(rows) ? static_cast<int>(start) : -1;
    m_nRepeatEnd = end < static_cast<std::uint32_t>(rows) ? static_cast<int>(end) : -1;
    SelectRepeat(m_pRepeatFrom, m_nRepeatStart);
    SelectRepeat(m_pRepeatTo, m_nRepeatEnd);
}

void CDialogSetting_Play::SelectRepeat(QComboBox* list, int entry) { list->setCurrentIndex(entry); }

void CDialogSetting_Play::ReloadPlayValues() {
    if (m_App.m_pCtrlCtx == nullptr) return;
    const qr::DeviceStatus_t s = Status();
    m_pFreq->setText(Unsigned(s.PlayFreq));
    m_pGain->setText(Tenths(s.PlayGain));
    // The viewer resolution bandwidth from the status is passed on through the app link along with
    // the play values.
    m_App.Link().UI_MFC_ResBW(static_cast<std::int32_t>(s.ViewerResBW));
    // PlayRepeat holds the file length, start and end in that order, matching the parameters of
    // FillRepeatLists.
    FillRepeatLists(s.PlayRepeat[0], s.PlayRepeat[1], s.PlayRepeat[2]);
    // Re-selects every list from the stored choices, including the repeat entries just set.
    WriteControls();
}

// --- reload

void CDialogSetting_Play::ReloadPage() {
    if (m_App.m_pCtrlCtx == nullptr) return;
    const qr::DeviceStatus_t s = Status();
    m_pFreq->setText(Unsigned(s.PlayFreq));
    m_pGain->setText(Tenths(s.PlayGain));
    // The lists are refilled on each reload, which clears their selection until WriteControls puts
    // the pending entries back.
    FillList(m_pSpectInv, {"Off", "On"});
    m_SpectInv.Set(static_cast<int>(s.PlaySpectInv));
    FillList(m_pNoise, {"Off", "On"});
    m_Noise.Set(static_cast<int>(s.AwgnEnb));
    // The noise level is not read from the status; each reload starts it at entry 0, that is 0 dB.
    m_NoiseLevel.Set(0);
    // The noise controls are enabled only on receivers whose Options word has the noise generator
    // bit.
    m_bNoiseGenerator = (s.Options & kNoiseGeneratorBit) != 0;
    m_pNoise->setEnabled(m_bNoiseGenerator);
    m_pNoiseLevel->setEnabled(m_bNoiseGenerator);
    WriteControls();
}

void CDialogSetting_Play::WriteControls() {
    // Writes the pending values, not the applied ones, so choices made but not yet applied survive
    // a refill of the lists.
    m_pSpectInv->setCurrentIndex(m_SpectInv.pending);
    m_pNoise->setCurrentIndex(m_Noise.pending);
    m_pNoiseLevel->setCurrentIndex(m_NoiseLevel.pending);
    SelectRepeat(m_pRepeatFrom, m_nRepeatStart);
    SelectRepeat(m_pRepeatTo, m_nRepeatEnd);
}

// --- apply

void CDialogSetting_Play::ApplyPage() {
    // Before the first reload the lists are empty and there is nothing to apply. A page
    // switched off for the operating mode holds another mode's values: clamped to this
    // mode's limits and sent under its command ids they would overwrite settings the
    // user never touched, so Ok leaves them alone.
    if (m_App.m_pCtrlCtx == nullptr || m_pSpectInv->count() == 0 || !m_bEnabled) return;
    // Frequency, gain and repeat range have their timers started on every apply, whether changed
    // or not.
    FrequencyEntry();
    GainEntry();
    SetTimer(kTimerRepeat);
    const struct {
        SettingValuePair* pair;
        int timer;
    } choices[] = {{&m_SpectInv, kTimerSpectInv}, {&m_Noise, kTimerNoise}, {&m_NoiseLevel, kTimerNoiseLevel}};
    // Each choice is sent only if its pending value differs from the applied one; applied is
    // updated first, so the next apply sees no change.
    for (const auto& choice : choices) {
        if (!choice.pair->Changed()) continue;
        choice.pair->applied = choice.pair->pending;
        SetTimer(choice.timer);
    }
}

void CDialogSetting_Play::FrequencyEntry() {
    // The edit is rewritten with the clamped value, so on a first-generation receiver '2000000000'
    // shows as 1000000000 before the timer starts.
    m_pFreq->setText(Unsigned(FrequencyFromText()));
    SetTimer(kTimerFrequency);
}

void CDialogSetting_Play::GainEntry() {
    m_pGain->setText(Tenths(GainFromText()));
    SetTimer(kTimerGain);
}

void CDialogSetting_Play::RevertPage() {
    // The spectral inversion choice returns to its last applied value; the list is touched only
    // after a reload has filled it.
    m_SpectInv.pending = m_SpectInv.applied;
    if (m_pSpectInv->count() > 0) m_pSpectInv->setCurrentIndex(m_SpectInv.pending);
}

// --- enabling

void CDialogSetting_Play::EnableControls(int enable) {
    // Stored so that ApplyPage can skip a page that is off for the current mode.
    m_bEnabled = enable != 0;
    for (auto& [id, control] : m_Controls) control->setEnabled(enable != 0);
    // Without a noise generator the four noise controls stay off even when the page is enabled.
    if (!m_bNoiseGenerator) {
        for (int id : {kIdNoise, kIdSignal, kIdNoiseSource, kIdNoiseLevel}) m_Controls.at(id)->setEnabled(false);
    }
}

// --- keys, spins and wheel

bool CDialogSetting_Play::OnEnterKey(QWidget* focus) {
    // Without a control context Enter is still reported as handled, though nothing is done.
    if (m_App.m_pCtrlCtx == nullptr) return true;
    if (focus == m_pFreq) {
        FrequencyEntry();
        return true;
    }
    if (focus == m_pGain) {
        GainEntry();
        return true;
    }
    // Enter on either repeat list starts the send of the current repeat range.
    if (focus == m_pRepeatFrom || focus == m_pRepeatTo) {
        SetTimer(kTimerRepeat);
        return true;
    }
    // Enter on the spectral inversion list is consumed without action; any other widget gets
    // false.
    return focus == m_pSpectInv;
}

bool CDialogSetting_Play::OnWheelStep(QWidget* focus, int direction) {
    // Wheel steps change only the frequency and gain edits; other widgets get false.
    if (m_App.m_pCtrlCtx == nullptr) return false;
    if (focus == m_pFreq) {
        StepFrequency(direction);
        return true;
    }
    if (focus == m_pGain) {
        StepGain(direction);
        return true;
    }
    return false;
}

void CDialogSetting_Play::StepFrequency(int direction) {
    if (m_App.m_pCtrlCtx == nullptr) return;
    // Adds direction times 1,000,000 Hz with saturation; e.g. 100,000,000 with one step up gives
    // 101,000,000, and at the first-generation 1 GHz limit the clamp holds the value there.
    const std::int64_t hz = SaturatingAdd(ParseInt64Saturated(m_pFreq->text()), direction * kFrequencyStepHz);
    m_pFreq->setText(Unsigned(ClampFrequency(std::max<std::int64_t>(hz, 0))));
}

void CDialogSetting_Play::StepGain(int direction) {
    if (m_App.m_pCtrlCtx == nullptr) return;
    // The typed gain in tenths plus one tenth per step; e.g. '-3.5' with one step up gives -34
    // tenths before the clamp.
    const std::int64_t tenths = Truncate(ParseDouble(m_pGain->text()) * kTenthsPerDb) + direction * kGainStepTenths;
    m_pGain->setText(Tenths(ClampGain(tenths)));
}

}  // namespace qrex
