/*
 * A modeless calibration tool. Each of the three UPC rows holds one value in tenths in m_nValue,
 * shown in its edit: Get sends a module-cal request whose reply arrives as WM_MODULE_CAL_DATA and
 * fills the row, and Set sends the typed value as four little-endian bytes. The ATT group sends
 * two console commands built from the selected list entries. Init clears the values, refills every
 * list and sends two console commands; it runs at construction and on every show and hide. An
 * event filter on every child passes focus-out and wheel events to the value edits.
 */
#include "CDialogModuleCal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "IPrompter.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "QuorelMFC/QrMessages.h"
#include "SaturatingConvert.h"
#include "settings/CSpinButtons.h"
#include "settings/SettingText.h"

namespace qrex {
namespace {

// Values are kept as integers in tenths: a shown 12.3 is a stored 123.
constexpr int kTenths = 10;
// A frequency in tenths of MHz times this gives Hz, for example 479 gives 47,900,000 Hz.
constexpr std::int32_t kHzPerTenthMHz = 100'000;

// Entries of the lists, in the unit each list keeps.
std::vector<std::int32_t> Steps(std::int32_t from, std::int32_t to, std::int32_t step) {
    // The end is included when a step lands on it exactly and left out when a step passes it:
    // Steps(10, -55, -5) gives the fourteen values 10, 5, …, -55.
    std::vector<std::int32_t> out;
    if (step > 0) {
        for (std::int32_t v = from; v <= to; v += step) out.push_back(v);
    } else {
        for (std::int32_t v = from; v >= to; v += step) out.push_back(v);
    }
    return out;
}

// From 0.1 MHz to 47.9 MHz.
std::vector<std::int32_t> LFFreqTenths() { return {1, 2, 5, 10, 100, 200, 300, 400, 479}; }
std::vector<std::int32_t> LFLevelTenths() { return Steps(100, -1100, -40); }
// From 48.0 MHz, then 50.0 MHz to 2700.0 MHz every 10 MHz, carrying on from where the LF list
// ends.
std::vector<std::int32_t> HFFreqTenths() {
    std::vector<std::int32_t> out{480};
    for (std::int32_t v : Steps(500, 27000, 100)) out.push_back(v);
    return out;
}
std::vector<std::int32_t> HFLevelTenths() {
    // Steps lands on -1090 exactly, so -1100 is added to reach the same floor as the LF list.
    std::vector<std::int32_t> out = Steps(30, -1090, -40);
    out.push_back(-1100);
    return out;
}
// Whole MHz, with the band edges just below 1000, 1300 and 2000 MHz.
std::vector<std::int32_t> UpcFreqMHz() {
    // Example: … 990, 999, 1000, 1010 …, the edge value placed just before its round number.
    std::vector<std::int32_t> out{1, 5};
    for (std::int32_t v : Steps(10, 2700, 10)) {
        if (v == 1000 || v == 1300 || v == 2000) out.push_back(v - 1);
        out.push_back(v);
    }
    return out;
}

QString MHzText(double mhz) { return QString::number(mhz, 'f', 3) + QStringLiteral(" MHz"); }
QString DbmText(double dbm) { return QString::number(dbm, 'f', 1) + QStringLiteral(" dBm"); }

// Entry i holds values[i], so a list's index maps straight back into the vector it was filled
// from; each refill selects the first entry.
void Fill(QComboBox* list, const std::vector<std::int32_t>& values, double scale, bool frequency) {
    list->clear();
    for (std::int32_t v : values) list->addItem(frequency ? MHzText(v * scale) : DbmText(v * scale));
    list->setCurrentIndex(0);
}

}  // namespace

CDialogModuleCal::CDialogModuleCal(CQuorelExApp& app, QWidget* parent)
    : QDialog(parent), m_App(app), m_pTarget(std::make_unique<CQtMessageTarget>(this)) {
    setWindowTitle(QStringLiteral("Module Cal"));
    setModal(false);
    m_pTarget->On(qr::WM_MODULE_CAL_DATA, [this](qrplat::WPARAM w, qrplat::LPARAM l) {
        return OnModuleCalData(w, l);
    });

    // Each list is registered with its id in m_Lists, which List(id) searches later.
    auto list = [this](int id) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::number(id));
        m_Lists.emplace_back(id, box);
        return box;
    };
    auto* top = new QVBoxLayout(this);

    // Calibration values of the three paths.
    auto* upc = new QGroupBox(QStringLiteral("UPC"), this);
    auto* grid = new QGridLayout(upc);
    grid->addWidget(new QLabel(QStringLiteral("Freq"), upc), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Power"), upc), 0, 2);
    // The row index r is also the offset added to the Get and Set sub ids and the row number that
    // a reply names.
    static const char* const kRowNames[kRows] = {"HF HP", "HF LP", "LF"};
    const int rowFreq[kRows] = {IDC_HF_HP_FREQ, IDC_HF_LP_FREQ, IDC_LF_FREQ2};
    const int rowLevel[kRows] = {IDC_ATT_LEVEL, IDC_ATT_LEVEL2, IDC_DOC_LEVEL};
    for (int r = 0; r < kRows; ++r) {
        grid->addWidget(new QLabel(QLatin1String(kRowNames[r]), upc), r + 1, 0);
        grid->addWidget(list(rowFreq[r]), r + 1, 1);
        grid->addWidget(list(rowLevel[r]), r + 1, 2);
        m_pEdit[r] = new QLineEdit(upc);
        m_pEdit[r]->setFixedWidth(70);
        m_pEdit[r]->setAlignment(Qt::AlignRight);
        grid->addWidget(m_pEdit[r], r + 1, 3);
        m_pSpin[r] = new CSpinButtons(upc);
        grid->addWidget(m_pSpin[r], r + 1, 4);
        m_pGet[r] = new QPushButton(QStringLiteral("Get"), upc);
        m_pSet[r] = new QPushButton(QStringLiteral("Set"), upc);
        grid->addWidget(m_pGet[r], r + 1, 5);
        grid->addWidget(m_pSet[r], r + 1, 6);
        connect(m_pGet[r], &QPushButton::clicked, this, [this, r] { OnGet(r); });
        connect(m_pSet[r], &QPushButton::clicked, this, [this, r] { OnSet(r); });
        connect(m_pSpin[r], &CSpinButtons::stepped, this, [this, r](int direction) { StepValue(r, direction); });
    }
    top->addWidget(upc);

    auto* doc = new QGroupBox(QStringLiteral("DOC"), this);
    auto* docGrid = new QGridLayout(doc);
    docGrid->addWidget(new QLabel(QStringLiteral("Freq"), doc), 0, 0);
    docGrid->addWidget(list(IDC_UPC_FREQ), 0, 1);
    docGrid->addWidget(new QLabel(QStringLiteral("Power"), doc), 0, 2);
    docGrid->addWidget(list(IDC_DOC_LEVEL2), 0, 3);
    docGrid->addWidget(new QLabel(QStringLiteral("LF AM"), doc), 1, 0);
    docGrid->addWidget(list(IDC_LF_AM_FREQ), 1, 1);
    top->addWidget(doc);

    // The attenuator, set through the console.
    auto* att = new QGroupBox(QStringLiteral("ATT"), this);
    auto* attGrid = new QGridLayout(att);
    attGrid->addWidget(new QLabel(QStringLiteral("Freq"), att), 0, 1);
    attGrid->addWidget(new QLabel(QStringLiteral("Range"), att), 0, 2);
    attGrid->addWidget(new QLabel(QStringLiteral("LF"), att), 1, 0);
    attGrid->addWidget(list(IDC_LF_FREQ), 1, 1);
    attGrid->addWidget(list(IDC_LF_LEVEL), 1, 2);
    m_pLFSet = new QPushButton(QStringLiteral("LF Set"), att);
    attGrid->addWidget(m_pLFSet, 1, 3);
    attGrid->addWidget(new QLabel(QStringLiteral("HF"), att), 2, 0);
    attGrid->addWidget(list(IDC_HF_FREQ), 2, 1);
    attGrid->addWidget(list(IDC_HF_LEVEL), 2, 2);
    m_pHFSet = new QPushButton(QStringLiteral("HF Set"), att);
    attGrid->addWidget(m_pHFSet, 2, 3);
    top->addWidget(att);
    // With no auto-default button, Enter in an edit clicks no Get or Set.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    // The wheel goes to the focused value wherever the pointer is, so every control
    // of the tool is watched, and a list under the pointer takes no focus by the wheel.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>()) {
        w->installEventFilter(this);
        // A list that would take focus from the wheel is given strong focus only, so turning the
        // wheel over it does not pull focus away from a value edit.
        if ((w->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) w->setFocusPolicy(Qt::StrongFocus);
    }
    connect(m_pLFSet, &QPushButton::clicked, this, [this] { OnLFSet(); });
    connect(m_pHFSet, &QPushButton::clicked, this, [this] { OnHFSet(); });

    // The four ATT selections are tracked by these signals; Init still sets them to 0 after
    // FillLists.
    connect(List(IDC_LF_FREQ), &QComboBox::currentIndexChanged, this, [this](int i) { m_nLFFreqSel = i; });
    connect(List(IDC_LF_LEVEL), &QComboBox::currentIndexChanged, this, [this](int i) { m_nLFLevelSel = i; });
    connect(List(IDC_HF_FREQ), &QComboBox::currentIndexChanged, this, [this](int i) { m_nHFFreqSel = i; });
    connect(List(IDC_HF_LEVEL), &QComboBox::currentIndexChanged, this, [this](int i) { m_nHFLevelSel = i; });

    // Made as the window is created, as when it is shown and hidden later.
    Init();
}

CDialogModuleCal::~CDialogModuleCal() = default;

qrplat::WndHandle CDialogModuleCal::Handle() const { return m_pTarget->Handle(); }

QComboBox* CDialogModuleCal::List(int id) const {
    for (const auto& [listId, box] : m_Lists) {
        if (listId == id) return box;
    }
    return nullptr;
}

// The four ATT vectors are kept as members, so OnLFSet and OnHFSet can turn a selected index back
// into its number; the other lists keep their entries only as text.
void CDialogModuleCal::FillLists() {
    m_LFFreq = LFFreqTenths();
    m_LFLevel = LFLevelTenths();
    m_HFFreq = HFFreqTenths();
    m_HFLevel = HFLevelTenths();
    constexpr double kTenth = 0.1;
    Fill(List(IDC_LF_FREQ), m_LFFreq, kTenth, true);
    Fill(List(IDC_LF_LEVEL), m_LFLevel, kTenth, false);
    Fill(List(IDC_HF_FREQ), m_HFFreq, kTenth, true);
    Fill(List(IDC_HF_LEVEL), m_HFLevel, kTenth, false);
    Fill(List(IDC_UPC_FREQ), UpcFreqMHz(), 1.0, true);
    Fill(List(IDC_HF_HP_FREQ), m_HFFreq, kTenth, true);
    Fill(List(IDC_HF_LP_FREQ), m_HFFreq, kTenth, true);
    Fill(List(IDC_LF_FREQ2), m_LFFreq, kTenth, true);
    // From 0.1 MHz to 2.0 MHz.
    Fill(List(IDC_LF_AM_FREQ), {1, 2, 5, 10, 15, 20}, kTenth, true);
    Fill(List(IDC_DOC_LEVEL), Steps(10, -55, -5), 1.0, false);
    Fill(List(IDC_DOC_LEVEL2), Steps(-30, -55, -5), 1.0, false);
    Fill(List(IDC_ATT_LEVEL), Steps(10, -45, -5), 1.0, false);
    Fill(List(IDC_ATT_LEVEL2), Steps(10, -45, -5), 1.0, false);
}

// Values and edits are cleared before the lists are refilled, so a reopened tool starts blank; the
// two console commands go out again on every Init.
void CDialogModuleCal::Init() {
    for (int r = 0; r < kRows; ++r) {
        m_nValue[r] = 0;
        m_pEdit[r]->clear();
    }
    FillLists();
    m_nLFFreqSel = m_nLFLevelSel = m_nHFFreqSel = m_nHFLevelSel = 0;
    SendConsole(QStringLiteral("debugquorel 1"));
    SendConsole(QStringLiteral("nios debugnios 1"));
}

void CDialogModuleCal::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Init();
}

void CDialogModuleCal::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    Init();
}

// Without this, QDialog would close the tool on Esc and could run a default button on Enter.
void CDialogModuleCal::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            e->accept();  // neither closes the tool
            return;
        default:
            QDialog::keyPressEvent(e);
    }
}

// Leaving an edit stores its text as the row's value. While an edit has focus, every wheel event
// on any watched widget is consumed, even with no vertical turn, so a list under the pointer does
// not scroll; with no edit focused, the wheel works as usual.
bool CDialogModuleCal::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut) {
        for (int r = 0; r < kRows; ++r) {
            if (watched == m_pEdit[r]) ReadEdit(r);
        }
    }
    if (e->type() == QEvent::Wheel) {
        // With a value's edit focused, the wheel steps that value wherever it turns.
        for (int r = 0; r < kRows; ++r) {
            if (!m_pEdit[r]->hasFocus()) continue;
            const int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
            if (delta != 0) StepValue(r, delta > 0 ? 1 : -1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Each UTF-16 unit becomes two bytes, low byte first, with no terminator: "ab" gives 0x61 0x00
// 0x62 0x00.
std::vector<std::uint8_t> CDialogModuleCal::ConsolePayload(const QString& text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()) * 2);
    for (const char16_t unit : std::u16string(text.toStdU16String())) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return bytes;
}

// The 32-bit pattern as eight upper-case hex digits: -40 gives "FFFFFFD8" and 47,900,000 gives
// "02DAE560".
QString CDialogModuleCal::Hex8(std::int32_t value) {
    return QString::number(static_cast<std::uint32_t>(value), 16).rightJustified(8, QLatin1Char('0')).toUpper();
}

void CDialogModuleCal::SendConsole(const QString& text) {
    const std::vector<std::uint8_t> payload = ConsolePayload(text);
    m_App.SendCmdAndPersist(qr::CMD_CONSOLE, qr::RW_REQUEST, payload.size(), payload.data(), Handle());
}

// The row is cleared before asking, so an old value is not taken for the reply; the sub id is
// kGetSubIdFirst plus the row.
void CDialogModuleCal::OnGet(int row) {
    if (row < 0 || row >= kRows) return;
    m_nValue[row] = 0;
    m_pEdit[row]->clear();
    m_App.SendCmdAndPersist(qr::CMD_MODULE_CAL, kGetSubIdFirst + static_cast<std::uint32_t>(row), 0, nullptr,
                            Handle());
}

void CDialogModuleCal::OnSet(int row) {
    if (row < 0 || row >= kRows) return;
    // A calibration is not overwritten by a typing slip: a text that is no number
    // (an empty edit too) sends nothing.
    if (!TypedTenths(row)) {
        m_App.Prompter().MessageBox(QStringLiteral("%1\nNot a number: the calibration value was not set.")
                                        .arg(m_pEdit[row]->text()),
                                    IPrompter::Icon::Warning, IPrompter::Buttons::Ok, this);
        return;
    }
    // ReadEdit parses the text again and stores tenths in m_nValue; the bytes below carry that
    // value, a negative one in two's complement.
    ReadEdit(row);
    std::uint8_t bytes[4];
    qr::PutLE32(bytes, static_cast<std::uint32_t>(m_nValue[row]));
    m_App.Link().QrAddCmd(qr::CMD_MODULE_CAL, kSetSubIdFirst + static_cast<std::uint32_t>(row), sizeof bytes, bytes,
                          Handle());
}

// wParam names the row, and a row of 3 or more is ignored; the low 32 bits of lParam are read as
// signed, so 0xFFFFFF9C shows as "-10.0".
qrplat::LRESULT CDialogModuleCal::OnModuleCalData(qrplat::WPARAM row, qrplat::LPARAM value) {
    if (row < kRows) {
        m_nValue[row] = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
        ShowValue(static_cast<int>(row));
    }
    return 0;
}

void CDialogModuleCal::ShowValue(int row) {
    // One decimal place: 123 tenths shows "12.3".
    m_pEdit[row]->setText(QString::number(m_nValue[row] / static_cast<double>(kTenths), 'f', 1));
}

std::optional<std::int32_t> CDialogModuleCal::TypedTenths(int row) const {
    const std::optional<double> v = settingtext::ParseNumber(m_pEdit[row]->text());
    if (!v) return std::nullopt;
    // Whatever is typed, the value stays within 32 bits.
    return SaturatingTrunc<std::int32_t>(*v * kTenths);
}

// A text that is no number stores 0 but leaves the text in the edit until the next ShowValue.
void CDialogModuleCal::ReadEdit(int row) { m_nValue[row] = TypedTenths(row).value_or(0); }

// One step is one tenth. The sum is taken in 64 bits and clamped, so a step up from the 32-bit
// maximum stays at the maximum instead of wrapping.
void CDialogModuleCal::StepValue(int row, int direction) {
    if (row < 0 || row >= kRows || direction == 0) return;
    // From what the edit shows: a value typed and not yet left is the one to step.
    ReadEdit(row);
    const std::int64_t next = static_cast<std::int64_t>(m_nValue[row]) + (direction > 0 ? 1 : -1);
    m_nValue[row] = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(next, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
    ShowValue(row);
}

// The first command carries the frequency in Hz and the second the level in tenths of dBm, each as
// eight hex digits: 48.0 MHz and -4.0 dBm give "02DC6C00" and "FFFFFFD8".
void CDialogModuleCal::SendAttenuator(std::int32_t freqTenthsMHz, std::int32_t levelTenthsDbm) {
    SendConsole(QStringLiteral("nios att rw 5 ") + Hex8(freqTenthsMHz * kHzPerTenthMHz));
    SendConsole(QStringLiteral("nios att rw 6 ") + Hex8(levelTenthsDbm));
}

void CDialogModuleCal::OnLFSet() {
    // An index outside its vector, such as -1 from an empty list, sends 0.
    const auto at = [](const std::vector<std::int32_t>& v, int i) {
        return i >= 0 && static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : 0;
    };
    SendAttenuator(at(m_LFFreq, m_nLFFreqSel), at(m_LFLevel, m_nLFLevelSel));
}

void CDialogModuleCal::OnHFSet() {
    const auto at = [](const std::vector<std::int32_t>& v, int i) {
        return i >= 0 && static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : 0;
    };
    // Same lookup as LF Set, using the HF lists and selections.
    SendAttenuator(at(m_HFFreq, m_nHFFreqSel), at(m_HFLevel, m_nHFLevelSel));
}

}  // namespace qrex
