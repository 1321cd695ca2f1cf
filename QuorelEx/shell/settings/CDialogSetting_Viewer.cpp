// The Viewer page: its controls, reload, apply and the averaging count's entry and
// steps. The full band and the send timers are in DialogSettingViewerSends.cpp.
#include "settings/CDialogSetting_Viewer.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "CQuorelExApp.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "settings/CSpinButtons.h"
#include "settings/SettingText.h"

namespace qrex {
namespace {

using namespace settingtext;

constexpr int kEditWidth = 80;
constexpr int kListWidth = 110;
const char* const kResBWTexts[] = {"3KHz", "5KHz", "10KHz", "20KHz"};
const char* const kUnitTexts[] = {"dBm", "dBmV", "dBuV"};
const char* const kMarkerTexts[] = {"1", "2", "3", "4"};
const char* const kSpeedTexts[] = {"Fastest", "Faster", "Normal", "Slower", "Slowest"};
// The index into this table is FrequencyStepIdx, and the same index is passed to
// SetFrequencyStepHz.
const char* const kStepTexts[] = {"1MHz",  "8MHz",  "10MHz", "20MHz", "24MHz", "30MHz", "40MHz",
                                  "48MHz", "50MHz", "60MHz", "70MHz", "80MHz", "90MHz", "100MHz"};

// N is deduced from the array, so each table fills its list without a separate count.
template <std::size_t N>
void FillList(QComboBox* list, const char* const (&texts)[N]) {
    list->clear();
    for (const char* text : texts) list->addItem(QString::fromLatin1(text));
}

QLabel* Label(const char* text, QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); }

}  // namespace

CDialogSetting_Viewer::CDialogSetting_Viewer(CQuorelExApp& app, QWidget* parent) : CSettingPage(app, parent) {
    BuildControls();
    WatchChildren();
}

void CDialogSetting_Viewer::BuildControls() {
    m_pResBW = new QComboBox(this);
    m_pAvrType = new QComboBox(this);
    m_pAvrCount = new QLineEdit(this);
    m_pAvrSpin = new CSpinButtons(this);
    m_pUnit = new QComboBox(this);
    m_pMarker = new QComboBox(this);
    m_pUpdateSpeed = new QComboBox(this);
    m_pFrequencyStep = new QComboBox(this);
    m_pFullBandStart = new QLineEdit(this);
    m_pFullBandEnd = new QLineEdit(this);
    // This map backs Control(id); an id that is not listed there gets null.
    m_Controls = {{kIdResBW, m_pResBW},           {kIdAvrType, m_pAvrType},
                  {kIdAvrCount, m_pAvrCount},     {kIdAvrSpin, m_pAvrSpin},
                  {kIdUnit, m_pUnit},             {kIdMarker, m_pMarker},
                  {kIdUpdateSpeed, m_pUpdateSpeed}, {kIdFrequencyStep, m_pFrequencyStep},
                  {kIdFullBandStart, m_pFullBandStart}, {kIdFullBandEnd, m_pFullBandEnd}};
    for (QLineEdit* edit : {m_pAvrCount, m_pFullBandStart, m_pFullBandEnd}) edit->setFixedWidth(kEditWidth);
    for (QComboBox* list : {m_pResBW, m_pAvrType, m_pUnit, m_pMarker, m_pUpdateSpeed, m_pFrequencyStep}) {
        list->setFixedWidth(kListWidth);
    }

    auto* spectrum = new QGroupBox(QStringLiteral("Spectrum"), this);
    auto* grid = new QGridLayout(spectrum);
    grid->addWidget(Label("ResBW", spectrum), 0, 0);
    grid->addWidget(m_pResBW, 0, 1);
    grid->addWidget(Label("Average", spectrum), 1, 0);
    grid->addWidget(m_pAvrType, 1, 1);
    grid->addWidget(m_pAvrCount, 1, 2);
    grid->addWidget(m_pAvrSpin, 1, 3);
    grid->addWidget(Label("Unit dB", spectrum), 2, 0);
    grid->addWidget(m_pUnit, 2, 1);
    grid->addWidget(Label("Marker", spectrum), 3, 0);
    grid->addWidget(m_pMarker, 3, 1);
    grid->addWidget(Label("Spectrum Update", spectrum), 4, 0);
    grid->addWidget(m_pUpdateSpeed, 4, 1);
    grid->addWidget(Label("Frequency Step", spectrum), 5, 0);
    grid->addWidget(m_pFrequencyStep, 5, 1);
    grid->setColumnStretch(4, 1);

    auto* fullBand = new QGroupBox(QStringLiteral("Full Band"), this);
    auto* row = new QGridLayout(fullBand);
    row->addWidget(Label("Full Band Freq.", fullBand), 0, 0);
    row->addWidget(m_pFullBandStart, 0, 1);
    row->addWidget(Label("to", fullBand), 0, 2);
    row->addWidget(m_pFullBandEnd, 0, 3);
    row->addWidget(Label("MHz", fullBand), 0, 4);
    row->setColumnStretch(5, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(spectrum);
    layout->addWidget(fullBand);
    layout->addStretch(1);

    // Stepping changes only the edit text; the count becomes pending on Enter or Apply.
    connect(m_pAvrSpin, &CSpinButtons::stepped, this, &CDialogSetting_Viewer::StepAveragingCount);
    // Selections made by the user only; filling a list from the settings is no choice.
    connect(m_pResBW, &QComboBox::activated, this, [this](int index) { m_ResBW.pending = index; });
    // A type choice also enables or disables the count edit and its spin buttons.
    connect(m_pAvrType, &QComboBox::activated, this, &CDialogSetting_Viewer::OnAvrTypeSelected);
    connect(m_pUnit, &QComboBox::activated, this, [this](int index) { m_Unit.pending = index; });
    connect(m_pMarker, &QComboBox::activated, this, [this](int index) { m_Marker.pending = index; });
    connect(m_pUpdateSpeed, &QComboBox::activated, this, [this](int index) { m_UpdateSpeed.pending = index; });
    connect(m_pFrequencyStep, &QComboBox::activated, this, [this](int index) { m_FrequencyStep.pending = index; });
}

QWidget* CDialogSetting_Viewer::Control(int id) const {
    auto it = m_Controls.find(id);
    return it == m_Controls.end() ? nullptr : it->second;
}

bool CDialogSetting_Viewer::IsSecondGeneration() const { return m_App.IsSecondGeneration(); }

// Examples: 0 gives 1, 5 gives 5, and anything above kAvrCountMax, or negative, gives
// kAvrCountMax. The result is never zero.
std::uint32_t CDialogSetting_Viewer::ClampAveragingCount(std::int64_t count) {
    // Taken as unsigned, as typed: a negative count is a huge one.
    if (count < 0 || count > std::int64_t{kAvrCountMax}) return kAvrCountMax;
    return count == 0 ? 1 : static_cast<std::uint32_t>(count);
}

std::uint32_t CDialogSetting_Viewer::ClampAveragingCount(const QString& text) {
    // A count too large for any integer is still above the top.
    return ClampAveragingCount(ParseInt64Saturated(text));
}

// --- reload

void CDialogSetting_Viewer::ReloadPage() {
    if (m_App.m_pCtrlCtx == nullptr) return;
    const qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    const qr::DeviceStatus_t s = Status();
    // The marker count comes from the link, not from the device status.
    qr::CQuorelMFC& link = m_App.Link();
    FillList(m_pResBW, kResBWTexts);
    m_ResBW.Set(static_cast<int>(s.ViewerResBW));
    m_pAvrType->clear();
    m_pAvrType->addItems({QStringLiteral("Off"), QStringLiteral("Exponential")});
    // The averaging asked for last: the link takes it over only at its next frame.
    m_AvrType.Set(c.AvrTypeReq.load());
    m_AvrCount.Set(c.AvrCntReq.load());
    ShowAveragingCount();
    FillList(m_pUnit, kUnitTexts);
    // The unit asked for last, as for the averaging.
    m_Unit.Set(static_cast<int>(c.Fft.UnitdBReq.load()));
    FillList(m_pMarker, kMarkerTexts);
    m_Marker.Set(link.GetMarkerCounts());
    FillList(m_pUpdateSpeed, kSpeedTexts);
    m_UpdateSpeed.Set(static_cast<int>(s.UpdateSpeed));
    FillList(m_pFrequencyStep, kStepTexts);
    m_FrequencyStep.Set(c.FrequencyStepIdx);

    constexpr std::uint32_t kHzPerMHz = 1'000'000;
    const bool second = IsSecondGeneration();
    // On second-generation receivers the stored Hz are shown in MHz, so 30000000 shows "30".
    // First-generation receivers show a fixed 30 to 990 with both edits disabled.
    m_pFullBandStart->setText(second ? Unsigned(c.FullBandStart / kHzPerMHz) : QStringLiteral("30"));
    m_pFullBandEnd->setText(second ? Unsigned(c.FullBandEnd / kHzPerMHz) : QStringLiteral("990"));
    m_pFullBandStart->setEnabled(second);
    m_pFullBandEnd->setEnabled(second);
    // The shown texts are kept in the members, matching exactly what the edits display after
    // reload.
    m_strFullBandStart = m_pFullBandStart->text();
    m_strFullBandEnd = m_pFullBandEnd->text();
    WriteControls();
}

// With averaging off the edit shows "0" and is disabled, but the pending count is kept for a later
// switch back to Exponential.
void CDialogSetting_Viewer::ShowAveragingCount() {
    const bool exponential = m_AvrType.pending == kAvrExponential;
    m_pAvrCount->setEnabled(exponential);
    m_pAvrSpin->setEnabled(exponential);
    m_pAvrCount->setText(exponential ? Unsigned(static_cast<std::uint32_t>(m_AvrCount.pending)) : QStringLiteral("0"));
}

void CDialogSetting_Viewer::WriteControls() {
    m_pResBW->setCurrentIndex(m_ResBW.pending);
    m_pAvrType->setCurrentIndex(m_AvrType.pending);
    m_pUnit->setCurrentIndex(m_Unit.pending);
    m_pMarker->setCurrentIndex(m_Marker.pending);
    m_pUpdateSpeed->setCurrentIndex(m_UpdateSpeed.pending);
    m_pFrequencyStep->setCurrentIndex(m_FrequencyStep.pending);
}

void CDialogSetting_Viewer::OnAvrTypeSelected(int index) {
    m_AvrType.pending = index;
    ShowAveragingCount();
    // The lists are rewritten after the choice so they reflect every pending value, not just the
    // type.
    WriteControls();
}

void CDialogSetting_Viewer::SetMarkerCount(int count) {
    m_Marker.Set(count);
    // The index is set only after a reload has filled the list; before that the count is only
    // stored.
    if (m_pMarker->count() > 0) m_pMarker->setCurrentIndex(count);
}

// --- apply

void CDialogSetting_Viewer::ApplyPage() {
    if (m_App.m_pCtrlCtx == nullptr || m_pResBW->count() == 0) return;
    qr::_QrCtrlCtx_t& c = *m_App.m_pCtrlCtx;
    qr::CQuorelMFC& link = m_App.Link();
    if (m_Unit.Changed()) {
        m_Unit.applied = m_Unit.pending;
        RequestUnit(m_Unit.pending);
    }
    if (m_ResBW.Changed()) {
        m_ResBW.applied = m_ResBW.pending;
        // Order matters: the link and the status field are updated and persisted first, because
        // the command sends Status().ViewerResBW.
        link.UI_MFC_ResBW(m_ResBW.applied);
        SetStatusField(&qr::DeviceStatus_t::ViewerResBW, m_ResBW.applied);
        m_App.PersistSetting(SLOT_VIEWER_RES_BW);
        AddCmd32(qr::CMD_RES_BW, Status().ViewerResBW);
    }
    // The count is read from the edit only for Exponential; with averaging off the previous
    // pending count stays.
    m_AvrType.pending = m_pAvrType->currentIndex();
    if (m_AvrType.pending == kAvrExponential) {
        m_AvrCount.pending = static_cast<int>(ClampAveragingCount(m_pAvrCount->text()));
    }
    ShowAveragingCount();
    // Type and count go out together in one request when either has changed.
    if (m_AvrType.Changed() || m_AvrCount.Changed()) {
        m_AvrType.applied = m_AvrType.pending;
        m_AvrCount.applied = m_AvrCount.pending;
        RequestAveraging(m_AvrType.applied, m_AvrCount.applied);
    }
    if (m_Marker.Changed()) {
        m_Marker.applied = m_Marker.pending;
        link.SetMarkerCounts(m_Marker.applied);
        m_App.SetSpectrumMarkerCount(m_Marker.applied);
        m_App.PersistSetting(SLOT_VIEWER_MARKER);
    }
    m_UpdateSpeed.pending = m_pUpdateSpeed->currentIndex();
    if (m_UpdateSpeed.Changed()) {
        m_UpdateSpeed.applied = m_UpdateSpeed.pending;
        // The update speed is sent later, by its timer.
        SetTimer(kTimerUpdateSpeed);
    }
    m_FrequencyStep.pending = m_pFrequencyStep->currentIndex();
    if (m_FrequencyStep.Changed()) {
        m_FrequencyStep.applied = m_FrequencyStep.pending;
        c.FrequencyStepIdx = m_FrequencyStep.applied;
        link.SetFrequencyStepHz(m_FrequencyStep.applied);
        m_App.PersistSetting(SLOT_FREQUENCY_STEP);
    }
    // Only second-generation receivers apply the full band; the first-generation edits are
    // disabled and hold fixed text.
    if (IsSecondGeneration()) ApplyFullBand();
}

void CDialogSetting_Viewer::RevertPage() {
    for (SettingValuePair* pair :
         {&m_ResBW, &m_AvrType, &m_AvrCount, &m_Unit, &m_Marker, &m_UpdateSpeed, &m_FrequencyStep}) {
        pair->pending = pair->applied;
    }
    // The pending values are reset even before a first reload; only the controls are skipped.
    if (m_pResBW->count() == 0) return;  // never loaded
    ShowAveragingCount();
    WriteControls();
}

// --- averaging count

void CDialogSetting_Viewer::AveragingCountEntry() {
    // The clamped count is always written back and the averaging timer is always set, but the
    // pending count changes only while Exponential is selected.
    const std::uint32_t count = ClampAveragingCount(m_pAvrCount->text());
    if (m_AvrType.pending == kAvrExponential) m_AvrCount.pending = static_cast<int>(count);
    m_pAvrCount->setText(Unsigned(count));
    SetTimer(kTimerAveraging);
}

void CDialogSetting_Viewer::StepAveragingCount(int direction) {
    // Example: text "1" stepped by -1 gives 0, which clamps to 1, so the count never falls below
    // 1. SaturatingAdd keeps a saturated parse from wrapping.
    const std::int64_t stepped = SaturatingAdd(ParseInt64Saturated(m_pAvrCount->text()), direction);
    m_pAvrCount->setText(Unsigned(ClampAveragingCount(stepped)));
}

bool CDialogSetting_Viewer::OnEnterKey(QWidget* focus) {
    if (focus == m_pAvrCount) {
        AveragingCountEntry();
        return true;
    }
    // Enter on any of these is consumed without applying anything; only the count edit acts on
    // Enter.
    for (QWidget* swallowed : std::initializer_list<QWidget*>{m_pResBW, m_pAvrType, m_pUnit, m_pMarker, m_pUpdateSpeed,
                                                              m_pFrequencyStep, m_pFullBandStart, m_pFullBandEnd}) {
        if (focus == swallowed) return true;
    }
    return false;
}

bool CDialogSetting_Viewer::OnWheelStep(QWidget* focus, int direction) {
    // The wheel steps only the averaging count; for other widgets it returns false so they handle
    // it themselves.
    if (focus != m_pAvrCount) return false;
    StepAveragingCount(direction);
    return true;
}

}  // namespace qrex
