/*
 * Edits one schedule entry through m_Form. The caller fills m_Form, or calls LoadEntry, before
 * exec. On the first show, InitControls reads the live product catalog and fills the combos for
 * that generation. It then clamps the form to values the lists offer and writes the form into the
 * widgets. Combo choices update m_Form as they are made, while times, radio groups and text fields
 * are read only at OK. OK checks the form and keeps the dialog open with a warning on a fault.
 * After acceptance the caller takes BuildEntry.
 */
#include "CDialogScheduleDetail.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QValidator>
#include <QVBoxLayout>

#include "CQuorelExApp.h"
#include "IPrompter.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrProtocol.h"

namespace qrex {
namespace {

constexpr int kNameMaxChars = 69;
// Indexed by the write-mode button id, 0 to 2, which is also m_Form.writeMode.
const char* const kWriteModeTexts[] = {"Full Write(filename_xx, HDD is full ->stop)",
                                       "Over Write(filename, remove and create file)",
                                       "Full Over Write(filename_xx, remove and create file)"};
// Indexed by m_Form.rfPort, 0 to 3, on second-generation devices only.
const char* const kRfPorts[] = {"HF Normal", "HF Low Noise", "LF Normal", "LF AM"};
// The last item, index kUserInputItem, lets the user type the bandwidth.
const char* const kBandwidths2[] = {"8MHz", "24MHz", "48MHz", "56MHz", "User Input"};
// MHz text for the first four bandwidth items; "User Input" has none.
const char* const kBandwidthMHz2[] = {"8.000", "24.000", "48.000", "56.000"};
constexpr int kUserInputItem = 4;

// The characters that would make the name a path or a pattern on the receiver, refused
// typed and pasted alike; OK checks the name again.
class ScheduleNameValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Any refused or control character makes the whole input Invalid, so the edit drops that
    // keystroke or paste. Intermediate is never returned, and an empty name passes here.
    State validate(QString& input, int&) const override {
        static const QString kRefused = QStringLiteral("\\|/?,<:*>\"");
        for (QChar ch : input) {
            if (kRefused.contains(ch) || ch.category() == QChar::Other_Control) return Invalid;
        }
        return Acceptable;
    }
};

// Copies the picker fields as shown, without turning them into a moment; SetScheduleFormTimes does
// that.
ScheduleLocalTime_t PickedTime(const QDateEdit* date, const QTimeEdit* time) {
    const QDate d = date->date();
    const QTime t = time->time();
    ScheduleLocalTime_t picked;
    picked.year = d.year();
    picked.month = d.month();
    picked.day = d.day();
    picked.hour = t.hour();
    picked.minute = t.minute();
    picked.second = t.second();
    return picked;
}

QComboBox* MakeCombo(QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setMinimumWidth(120);
    return combo;
}

}  // namespace

// Controls are built here but filled on first show, so the caller can set m_Form and m_strTitle
// after construction.
CDialogScheduleDetail::CDialogScheduleDetail(CQuorelExApp& app, QWidget* parent) : QDialog(parent), m_App(app) {
    setWindowTitle(QStringLiteral("Add Schedule"));
    BuildControls();
}

void CDialogScheduleDetail::BuildControls() {
    auto* top = new QVBoxLayout(this);

    auto* timeBox = new QGroupBox(QStringLiteral("Time"), this);
    auto* timeGrid = new QGridLayout(timeBox);
    m_pStartDate = new QDateEdit(timeBox);
    m_pStartTime = new QTimeEdit(timeBox);
    m_pEndDate = new QDateEdit(timeBox);
    m_pEndTime = new QTimeEdit(timeBox);
    for (QDateEdit* d : {m_pStartDate, m_pEndDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    for (QTimeEdit* t : {m_pStartTime, m_pEndTime}) t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    timeGrid->addWidget(new QLabel(QStringLiteral("Start"), timeBox), 0, 0);
    timeGrid->addWidget(m_pStartDate, 0, 1);
    timeGrid->addWidget(m_pStartTime, 0, 2);
    timeGrid->addWidget(new QLabel(QStringLiteral("End"), timeBox), 1, 0);
    timeGrid->addWidget(m_pEndDate, 1, 1);
    timeGrid->addWidget(m_pEndTime, 1, 2);
    top->addWidget(timeBox);

    auto* modes = new QHBoxLayout;
    auto* saveBox = new QGroupBox(QStringLiteral("Save"), this);
    auto* saveLayout = new QVBoxLayout(saveBox);
    m_pWriteMode = new QButtonGroup(this);
    // The radio ids match m_Form.writeMode, so checkedId and button() translate in both
    // directions.
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(kWriteModeTexts[i]), saveBox);
        m_pWriteMode->addButton(radio, i);
        saveLayout->addWidget(radio);
    }
    auto* typeBox = new QGroupBox(QStringLiteral("Type"), this);
    auto* typeLayout = new QVBoxLayout(typeBox);
    m_pDayMode = new QButtonGroup(this);
    int id = 0;
    // Id 0 is One Day and id 1 is Every Day, matching m_Form.dayMode.
    for (const char* text : {"One Day", "Every Day"}) {
        auto* radio = new QRadioButton(QString::fromLatin1(text), typeBox);
        m_pDayMode->addButton(radio, id++);
        typeLayout->addWidget(radio);
    }
    typeLayout->addStretch();
    modes->addWidget(saveBox, 1);
    modes->addWidget(typeBox);
    top->addLayout(modes);

    auto* settingBox = new QGroupBox(QStringLiteral("Setting"), this);
    auto* form = new QFormLayout(settingBox);
    m_pRfPort = MakeCombo(settingBox);
    m_pFreq = new QLineEdit(settingBox);
    m_pRange = new QLineEdit(settingBox);
    m_pBw = MakeCombo(settingBox);
    m_pBwMHz = new QLineEdit(settingBox);
    m_pAgc = MakeCombo(settingBox);
    m_pPreAmp = MakeCombo(settingBox);
    m_pAgcSpeed = MakeCombo(settingBox);
    auto* bwRow = new QHBoxLayout;
    bwRow->addWidget(m_pBw);
    bwRow->addWidget(m_pBwMHz);
    bwRow->addWidget(new QLabel(QStringLiteral("MHz"), settingBox));
    form->addRow(QStringLiteral("RF Record Port"), m_pRfPort);
    form->addRow(QStringLiteral("Center Frequency(Hz)"), m_pFreq);
    form->addRow(QStringLiteral("Range(dBm)"), m_pRange);
    form->addRow(QStringLiteral("BW"), bwRow);
    form->addRow(QStringLiteral("AGC"), m_pAgc);
    form->addRow(QStringLiteral("Pre-AMP"), m_pPreAmp);
    form->addRow(QStringLiteral("AGC Speed(ms)"), m_pAgcSpeed);
    top->addWidget(settingBox);

    auto* nameRow = new QFormLayout;
    m_pFileName = new QLineEdit(this);
    m_pFileName->setValidator(new ScheduleNameValidator(m_pFileName));
    nameRow->addRow(QStringLiteral("Record File Name"), m_pFileName);
    top->addLayout(nameRow);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    top->addWidget(buttons);
    // OK goes through OnOK's check rather than accepting directly.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // activated fires only on a user choice, so the setCurrentIndex calls in InitControls never
    // run these handlers.
    connect(m_pAgc, &QComboBox::activated, this, [this] { OnSelchangeAgc(); });
    connect(m_pBw, &QComboBox::activated, this, [this] { OnSelchangeBandwidth(); });
    // The port is stored only on second-generation devices; first generation shows a disabled
    // "N/A".
    connect(m_pRfPort, &QComboBox::activated, this,
            [this](int item) { if (SecondGeneration()) m_Form.rfPort = static_cast<std::uint32_t>(item); });
    // Pre-amp is stored only on first-generation devices, the only ones whose list has Off and On.
    connect(m_pPreAmp, &QComboBox::activated, this,
            [this](int item) { if (!SecondGeneration()) m_Form.preAmp = static_cast<std::uint32_t>(item); });
    // Item i stores (i + 1) × kAgcSpeedStep, the value that item shows: item 0 stores
    // kAgcSpeedStep, and item 2 stores three times it.
    connect(m_pAgcSpeed, &QComboBox::activated, this,
            [this](int item) { m_Form.agcSpeed = static_cast<std::uint32_t>(item * kAgcSpeedStep + kAgcSpeedStep); });
}

// Depends on m_Form.catalog, which InitControls sets from the live status.
bool CDialogScheduleDetail::SecondGeneration() const { return qr::QrIsSecondGeneration(m_Form.catalog); }

void CDialogScheduleDetail::showEvent(QShowEvent* event) {
    // Done only on the first show, after the caller has set the form.
    if (!m_bInitDone) InitControls();
    QDialog::showEvent(event);
}

void CDialogScheduleDetail::InitControls() {
    m_bInitDone = true;
    // The live device's catalog replaces whatever the form held, so the lists match the connected
    // receiver.
    m_Form.catalog = m_App.Link().CopyDevStatus().ProductCatalog;
    const bool second = SecondGeneration();
    m_pRfPort->clear();
    m_pBw->clear();
    m_pPreAmp->clear();
    if (!second) {
        m_pRfPort->addItem(QStringLiteral("N/A"));
        m_pRfPort->setCurrentIndex(0);
        m_pRfPort->setEnabled(false);
        m_pBw->addItems({QStringLiteral("8MHz"), QStringLiteral("24MHz")});
        // The form holds what the lists show, so OK writes only values they offer (the
        // receiver's own figures prefill it and may lie outside them).
        m_Form.bwIndex = m_Form.bwIndex == 1 ? 1 : 0;
        // Any bwIndex other than 1 becomes 0, so 2 shows and stores "8MHz".
        m_pBw->setCurrentIndex(static_cast<int>(m_Form.bwIndex));
        m_pPreAmp->addItems({QStringLiteral("Off"), QStringLiteral("On")});
        m_Form.preAmp = std::min<std::uint32_t>(m_Form.preAmp, 1);
        m_pPreAmp->setCurrentIndex(static_cast<int>(m_Form.preAmp));
        m_pBwMHz->setEnabled(false);
    } else {
        for (const char* port : kRfPorts) m_pRfPort->addItem(QString::fromLatin1(port));
        // Ports above 3 become 3, the last listed.
        m_Form.rfPort = std::min<std::uint32_t>(m_Form.rfPort, 3);
        m_pRfPort->setCurrentIndex(static_cast<int>(m_Form.rfPort));
        m_pRfPort->setEnabled(true);
        for (const char* bw : kBandwidths2) m_pBw->addItem(QString::fromLatin1(bw));
        const int item = ScheduleBandwidthComboIndex(m_Form.bwMHz);
        m_pBw->setCurrentIndex(item);
        m_pPreAmp->addItem(QStringLiteral("N/A"));
        m_pPreAmp->setCurrentIndex(0);
        // The MHz edit takes input only when the text matched no fixed bandwidth.
        m_pBwMHz->setEnabled(item == kUserInputItem);
    }
    m_pAgc->clear();
    m_pAgc->addItems({QStringLiteral("Off"), QStringLiteral("On")});
    // Any AGC value other than 1 becomes off.
    m_Form.agc = m_Form.agc == 1 ? 1 : 0;
    m_pAgc->setCurrentIndex(static_cast<int>(m_Form.agc));
    m_pAgcSpeed->clear();
    for (int i = 1; i <= kAgcSpeedItems; ++i) m_pAgcSpeed->addItem(QString::number(i * kAgcSpeedStep));
    m_pAgcSpeed->setCurrentIndex(ScheduleAgcSpeedIndex(m_Form.agcSpeed));
    // The speed is rewritten from the chosen index, so the form always holds a listed value.
    m_Form.agcSpeed = static_cast<std::uint32_t>(m_pAgcSpeed->currentIndex() * kAgcSpeedStep + kAgcSpeedStep);
    ApplyAgcEnabling();
    if (!m_strTitle.isEmpty()) setWindowTitle(m_strTitle);
    // Runs last, so the widgets show the clamped values.
    WriteControls();
}

// With AGC on, the range is disabled, the speed is enabled, and pre-amp is enabled only on first
// generation. With AGC off, the range is enabled and both pre-amp and speed are disabled.
void CDialogScheduleDetail::ApplyAgcEnabling() {
    const bool agcOn = m_Form.agc == 1;
    m_pRange->setEnabled(!agcOn);
    m_pPreAmp->setEnabled(agcOn && !SecondGeneration());
    m_pAgcSpeed->setEnabled(agcOn);
}

void CDialogScheduleDetail::OnSelchangeAgc() {
    // currentIndex is -1 with no item; that is read as 0, off.
    m_Form.agc = static_cast<std::uint32_t>(std::max(0, m_pAgc->currentIndex()));
    ApplyAgcEnabling();
}

void CDialogScheduleDetail::OnSelchangeBandwidth() {
    const int item = std::max(0, m_pBw->currentIndex());
    if (!SecondGeneration()) {
        m_Form.bwIndex = static_cast<std::uint32_t>(item);
        m_Form.bwMHz = item == 1 ? "24" : "8";
    } else {
        // For example, item 2 stores "48.000"; "User Input" clears the text for typing.
        m_Form.bwMHz = item < kUserInputItem ? kBandwidthMHz2[item] : "";
        // The edit takes a bandwidth of its own only for "User Input".
        m_pBwMHz->setEnabled(item == kUserInputItem);
    }
    // First generation shows the text even though the edit stays disabled.
    m_pBwMHz->setText(QString::fromStdString(m_Form.bwMHz));
}

void CDialogScheduleDetail::ReadControls() {
    // Read as the timers and the checks read the entry's fields, not by Qt's own rule.
    SetScheduleFormTimes(m_Form, PickedTime(m_pStartDate, m_pStartTime), PickedTime(m_pEndDate, m_pEndTime));
    // checkedId is -1 when no button is checked; it is read as 0.
    m_Form.writeMode = static_cast<std::uint32_t>(std::max(0, m_pWriteMode->checkedId()));
    m_Form.dayMode = static_cast<std::uint32_t>(std::max(0, m_pDayMode->checkedId()));
    m_Form.freqText = m_pFreq->text().toStdString();
    m_Form.rangeText = m_pRange->text().toStdString();
    // The edit's text replaces what OnSelchangeBandwidth stored; the two differ only when the user
    // typed.
    m_Form.bwMHz = m_pBwMHz->text().toStdString();
    m_Form.fileName = m_pFileName->text().toStdString();
}

void CDialogScheduleDetail::WriteControls() {
    // Qt's local-time reading of the stored moments fills the pickers.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(m_Form.timeStart);
    const QDateTime end = QDateTime::fromSecsSinceEpoch(m_Form.timeEnd);
    m_pStartDate->setDate(start.date());
    m_pStartTime->setTime(start.time());
    m_pEndDate->setDate(end.date());
    m_pEndTime->setTime(end.time());
    // An id with no button checks nothing. On a first fill with, say, writeMode 5, no button is
    // checked, and ReadControls then stores 0.
    if (QAbstractButton* b = m_pWriteMode->button(static_cast<int>(m_Form.writeMode))) b->setChecked(true);
    if (QAbstractButton* b = m_pDayMode->button(static_cast<int>(m_Form.dayMode))) b->setChecked(true);
    m_pFreq->setText(QString::fromStdString(m_Form.freqText));
    m_pRange->setText(QString::fromStdString(m_Form.rangeText));
    m_pBwMHz->setText(QString::fromStdString(m_Form.bwMHz));
    m_pFileName->setText(QString::fromStdString(m_Form.fileName));
}

void CDialogScheduleDetail::OnOK() {
    // Covers an OK that comes before the dialog was ever shown.
    if (!m_bInitDone) InitControls();
    ReadControls();
    if (const auto fault = CheckScheduleForm(m_Form, m_App.Link())) {
        m_App.Prompter().MessageBox(QString::fromStdString(*fault), IPrompter::Icon::Warning, IPrompter::Buttons::Ok, this);
        return;
    }
    // Rewrites the widgets from the form as it stands after reading and checking.
    WriteControls();
    accept();
}

// Reflects the form as of the last read, which for an accepted dialog is the checked one.
ScheduleEntry_t CDialogScheduleDetail::BuildEntry() const { return BuildScheduleEntry(m_Form); }

// Call before exec: the form is read into the widgets only on the first show.
void CDialogScheduleDetail::LoadEntry(const ScheduleEntry_t& entry) {
    m_Form = LoadScheduleForm(entry, m_App.Link().CopyDevStatus().ProductCatalog);
}

}  // namespace qrex
