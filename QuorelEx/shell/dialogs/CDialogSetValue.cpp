/*
 * Builds the "Edit" dialog and, on each run, fills its name, unit and limit hints from the item
 * index, the run mode in the control context and the device status copied from the link. DoModal
 * calls OnInitDialog before exec. UpdateData moves text between m_strValue and the line edit: it
 * loads the value before the labels are set and saves it back afterwards. For the bandwidth item
 * the combo choice sets the edit text through RefreshBandwidthText. accept saves the typed text
 * and commits the pending choice m_nBandwidthSel into m_nBandwidth.
 */
#include "CDialogSetValue.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cmath>

#include "CQuorelExApp.h"
#include "QuorelMFC/CQuorelMFC.h"

namespace qrex {
namespace {

// Compared with m_nKey: a run opened with this key selects the whole text in showEvent.
constexpr int kEnterKey = 13;
// Values of m_nIndex for the centre-frequency item and the gain or range item; the bandwidth item
// is kItemBandwidth.
constexpr int kItemCentre = 4, kItemLevel = 9;
// A ProductCatalog at or below this counts as first generation, anything above as second
// generation.
constexpr std::uint32_t kFirstGenerationMax = 1;
// SystemMode values under which FillHints uses a catalog row's maxHf text.
constexpr std::uint32_t kHfNormal = 1, kHfLowNoise = 2;
constexpr double kHzPerMHz = 1'000'000.0;
// Bandwidth of the user-bandwidth choice as a fraction of the IQ rate: an IQRate of 60,000,000
// gives 48,000,000 Hz, shown as 48.000000.
constexpr double kSpanOfRate = 0.8;
// One text per Bandwidth enumerator, in the same order, so a combo index is a Bandwidth value.
constexpr const char* kChoiceTexts[] = {"BW : 8MHz",      "BW : 24MHz",      "BW : 48MHz",
                                        "BW : 56MHz",     "User Input : BW", "User Input : Sample Rate"};
// Edit texts for the four fixed second-generation choices, indexed by BW_8MHZ to BW_56MHZ.
constexpr const char* kGen2FixedTexts[] = {"8.000000", "24.000000", "48.000000", "56.000000"};

struct RateChoice {
    std::uint32_t rate;
    int choice;
};
// OnInitDialog selects the choice whose rate equals IQRate: 30,000,000 selects BW_24MHZ. A rate
// not listed leaves the previous choice.
constexpr RateChoice kRateChoices[] = {{10'000'000, 0}, {30'000'000, 1}, {60'000'000, 2}, {70'000'000, 3}};

// Hz as whole MHz, a point and six digits of the rest.
QString MHzText(std::uint64_t hz) {
    // Integer division and remainder avoid floating rounding: 24,500,001 Hz gives 24.500001, and
    // the rest is zero-padded to six digits, so 8,000,000 Hz gives 8.000000.
    return QStringLiteral("%1.%2").arg(hz / 1'000'000).arg(hz % 1'000'000, 6, 10, QLatin1Char('0'));
}

QString Fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

// One row of bandwidth hints: the catalog ids it covers and the min and max texts shown for them.
struct CatalogHints {
    std::initializer_list<std::uint32_t> ids;
    const char* min;
    const char* max;
    const char* maxHf;  // null: the same in every system mode
};

// FillHints searches every row. A catalog found in no row leaves both hints empty.
const CatalogHints kBandwidthHints[] = {
    {{2, 17, 19}, "(Min: 8MHz)", "(Max: 8MHz)", nullptr},
    {{3, 4, 21}, "(Min: 8MHz)", "(Max: 8MHz, 24MHz)", nullptr},
    {{5, 13, 23}, "(Min: 8MHz)", "(Max: 8MHz, 24MHz, 48MHz)", nullptr},
    {{6, 16, 18}, "(Min: 1MHz)", "(Max: 8MHz, Step: 1Hz)", nullptr},
    {{7, 8, 20}, "(Min: 1MHz)", "(Max: 24MHz, Step: 1Hz)", nullptr},
    {{9, 12, 22}, "(Min: 1MHz)", "(Max: 48MHz, Step: 1Hz)", nullptr},
    {{10, 15, 25}, "(Min: 8MHz)", "(Max: 8MHz, 24MHz, 48MHz)", "(Max: 8MHz, 24MHz, 48MHz, 56MHz)"},
    {{11, 14, 24}, "(Min: 1MHz)", "(Max: 48MHz, Step: 1Hz)", "(Max: 56MHz, Step: 1Hz)"},
};

}  // namespace

// Row 0 holds name, edit and unit. The combo sits under the edit, each hint has its own row and
// the buttons come last. OnInitDialog decides on each run whether the combo is shown.
CDialogSetValue::CDialogSetValue(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Edit"));
    setModal(true);
    auto* grid = new QGridLayout(this);
    m_pName = new QLabel(this);
    m_pEdit = new QLineEdit(this);
    m_pUnit = new QLabel(this);
    m_cbBandwidth = new QComboBox(this);
    m_pMinHint = new QLabel(this);
    m_pMaxHint = new QLabel(this);
    grid->addWidget(m_pName, 0, 0);
    grid->addWidget(m_pEdit, 0, 1);
    grid->addWidget(m_pUnit, 0, 2);
    grid->addWidget(m_cbBandwidth, 1, 1, 1, 2);
    grid->addWidget(m_pMinHint, 2, 0, 1, 3);
    grid->addWidget(m_pMaxHint, 3, 0, 1, 3);
    auto* buttons = new QDialogButtonBox(this);
    // As the default button, Ok is pressed by Enter typed in the edit.
    buttons->addButton(QStringLiteral("Ok"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 4, 0, 1, 3);
    // Goes to the overridden accept, which saves the edit text and the combo choice before
    // closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialogSetValue::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDialogSetValue::reject);
    // A choice the user made, not one set from code.
    connect(m_cbBandwidth, &QComboBox::activated, this, &CDialogSetValue::OnBandwidthSelChange);
    setTabOrder(m_pEdit, m_cbBandwidth);
}

QString CDialogSetValue::NameText() const { return m_pName->text(); }
QString CDialogSetValue::UnitText() const { return m_pUnit->text(); }

// OnInitDialog runs before exec, so each run starts from the current index, key, value and device
// state. The result is exec's code.
int CDialogSetValue::DoModal() {
    OnInitDialog();
    return exec();
}

// true copies the edit into m_strValue; false shows m_strValue in the edit.
void CDialogSetValue::UpdateData(bool save) {
    if (save) {
        m_strValue = m_pEdit->text();
    } else {
        m_pEdit->setText(m_strValue);
    }
}

// Sets m_pApp, which FillHints, RefreshBandwidthText and OnBandwidthSelChange dereference, so this
// must run before any of them.
void CDialogSetValue::OnInitDialog() {
    m_pApp = CQuorelExApp::Instance();
    // Shows the caller's value first. The UpdateData(true) at the end reads the edit back, so for
    // the bandwidth item m_strValue ends with the text RefreshBandwidthText wrote.
    UpdateData(false);
    const qr::_QrCtrlCtx_t& c = *m_pApp->m_pCtrlCtx;
    const qr::DeviceStatus_t s = m_pApp->Link().CopyDevStatus();
    const std::int32_t mode = c.RecordPlayMode.load();
    FillHints(mode);
    const bool second = s.ProductCatalog > kFirstGenerationMax;
    QString name, unit;
    if (m_nIndex == kItemBandwidth) {
        name = QStringLiteral("Record BW");
        unit = QStringLiteral("MHz");
        m_cbBandwidth->show();
        m_pEdit->show();
        m_cbBandwidth->clear();
        for (const char* text : kChoiceTexts) m_cbBandwidth->addItem(QString::fromLatin1(text));
        // A first-generation receiver's RecordBW is used directly as the combo index. On a
        // second-generation receiver a user choice from the last run is kept; otherwise the choice
        // is derived from the IQ rate.
        if (!second) {
            m_nBandwidth = static_cast<int>(s.RecordBW);
        } else if (m_nBandwidth != BW_USER && m_nBandwidth != BW_USER_RATE) {
            for (const RateChoice& r : kRateChoices) {
                if (s.IQRate == r.rate) m_nBandwidth = r.choice;
            }
        }
        // The pending choice starts equal to the committed one; only accept copies it back, so a
        // cancelled run changes nothing.
        m_nBandwidthSel = m_nBandwidth;
        m_cbBandwidth->setCurrentIndex(m_nBandwidth);
        RefreshBandwidthText();
    } else {
        m_cbBandwidth->hide();
        m_pEdit->show();
        m_pEdit->setEnabled(true);
        // Any power unit other than dBmV or dBuV is shown as dBm.
        const auto u = m_pApp->Link().GetPowerUnitdBType();
        const QString yUnit = u == qr::POWER_UNIT_DBMV ? QStringLiteral("dBmV")
                                                       : (u == qr::POWER_UNIT_DBUV ? QStringLiteral("dBuV")
                                                                                   : QStringLiteral("dBm"));
        // Index 6 is the bandwidth item, handled above; -1 is the default m_nIndex.
        switch (m_nIndex) {
            case 0: name = QStringLiteral("X Min"), unit = QStringLiteral("Hz"); break;
            case 1: name = QStringLiteral("X Max"), unit = QStringLiteral("Hz"); break;
            case 2: name = QStringLiteral("Y Min"), unit = yUnit; break;
            case 3: name = QStringLiteral("Y Max"), unit = yUnit; break;
            case 4: name = QStringLiteral("Center Frequency"), unit = QStringLiteral("MHz"); break;
            case 5: name = QStringLiteral("X Gap"), unit = QStringLiteral("Hz"); break;
            case 7: name = QStringLiteral("Y Center"), unit = yUnit; break;
            case 8: name = QStringLiteral("Y Gap"), unit = yUnit; break;
            // In a mode other than play, capture or full band, the name and unit stay empty.
            case kItemLevel:
                if (mode == qr::MODE_PLAY) {
                    name = QStringLiteral("Gain"), unit = QStringLiteral("dB");
                } else if (mode == qr::MODE_CAPTURE || mode == qr::MODE_FULLBAND) {
                    name = QStringLiteral("Range"), unit = QStringLiteral("dBm");
                }
                break;
            case -1: name = QStringLiteral("Value"), unit = QStringLiteral("Unit"); break;
            default: name = QStringLiteral("Invalide"), unit = QStringLiteral("Invalide"); break;
        }
    }
    m_pName->setText(name);
    m_pUnit->setText(unit);
    UpdateData(true);
}

void CDialogSetValue::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    m_pEdit->setFocus(Qt::OtherFocusReason);
    // After the focus has arrived: Enter shows the text selected whole; a typed start
    // (digit, sign) or the level item leaves the caret after the text.
    const bool selectWhole = m_nKey == kEnterKey && m_nIndex != kItemLevel;
    // The zero-delay timer runs after the focus change has been handled. With this as the context
    // object, the call is dropped if the dialog is gone first.
    QTimer::singleShot(0, this, [this, selectWhole] {
        if (selectWhole) {
            m_pEdit->selectAll();
        } else {
            m_pEdit->deselect();
            // Moves the caret to the end without marking any text.
            m_pEdit->end(false);
        }
    });
}

// Called only for a user's choice. For example, picking BW_48MHZ on a first-generation receiver
// restores m_nBandwidth in the combo and in the pending choice.
void CDialogSetValue::OnBandwidthSelChange(int choice) {
    const bool second = m_pApp->Link().CopyDevStatus().ProductCatalog > kFirstGenerationMax;
    if (!second && choice > BW_24MHZ) {
        // A first-generation receiver knows only 8 and 24 MHz: the combo goes back.
        m_nBandwidthSel = m_nBandwidth;
        m_cbBandwidth->setCurrentIndex(m_nBandwidth);
    } else {
        m_nBandwidthSel = choice;
        m_cbBandwidth->setCurrentIndex(choice);
    }
    RefreshBandwidthText();
}

// Writes the edit text for m_nBandwidthSel and leaves the edit enabled only for the two user
// choices. On a first-generation receiver BW_8MHZ gives 8.000 and every other choice gives 24.000.
void CDialogSetValue::RefreshBandwidthText() {
    const qr::DeviceStatus_t s = m_pApp->Link().CopyDevStatus();
    if (s.ProductCatalog <= kFirstGenerationMax) {
        m_strValue = m_nBandwidthSel == BW_8MHZ ? QStringLiteral("8.000") : QStringLiteral("24.000");
        m_pEdit->setEnabled(false);
    } else if (m_nBandwidthSel >= BW_8MHZ && m_nBandwidthSel <= BW_56MHZ) {
        m_strValue = QString::fromLatin1(kGen2FixedTexts[m_nBandwidthSel]);
        m_pEdit->setEnabled(false);
    } else if (m_nBandwidthSel == BW_USER) {
        // Rounds 0.8 × IQRate to whole Hz: a rate of 10,000,001 gives 8,000,000.8, rounded to
        // 8,000,001 and shown as 8.000001.
        m_strValue = MHzText(static_cast<std::uint64_t>(std::llround(kSpanOfRate * s.IQRate)));
        m_pEdit->setEnabled(true);
    } else if (m_nBandwidthSel == BW_USER_RATE) {
        // The IQ rate itself in MHz: 56,000,000 gives 56.000000.
        m_strValue = MHzText(s.IQRate);
        m_pEdit->setEnabled(true);
    } else {
        // A choice outside the enumerators keeps the previous text and only disables the edit.
        m_pEdit->setEnabled(false);
    }
    UpdateData(false);
}

// Both hints are cleared first, so an item or mode without limits shows empty labels.
void CDialogSetValue::FillHints(int mode) {
    m_strMin.clear();
    m_strMax.clear();
    const qr::_QrCtrlCtx_t& c = *m_pApp->m_pCtrlCtx;
    const qr::DeviceStatus_t s = m_pApp->Link().CopyDevStatus();
    const bool second = s.ProductCatalog > kFirstGenerationMax;
    const bool play = mode == qr::MODE_PLAY;
    const bool capture = mode == qr::MODE_CAPTURE || mode == qr::MODE_FULLBAND;
    if (m_nIndex == kItemCentre) {
        double minMHz = 0, maxMHz = 0;
        if (second) {
            // Second-generation limits come from the control context in Hz: a FreqMin of 9,000
            // shows as 0.009000 MHz.
            minMHz = c.FreqMin / kHzPerMHz;
            maxMHz = c.FreqMax / kHzPerMHz;
        } else {
            // First-generation limits are fixed. The minimum is 50 MHz in play, 42 MHz in capture
            // with RecordBW 1 and 34 MHz otherwise; the maximum is 1000 MHz.
            minMHz = play ? 50.0 : (mode == qr::MODE_CAPTURE && s.RecordBW == 1 ? 42.0 : 34.0);
            maxMHz = 1000.0;
        }
        m_strMin = QStringLiteral("(Min: %1 MHz)").arg(Fixed(minMHz, 6));
        m_strMax = QStringLiteral("(Max: %1 MHz, Step: 1Hz)").arg(Fixed(maxMHz, 6));
    } else if (m_nIndex == kItemBandwidth && !second) {
        m_strMin = QStringLiteral("(Min: 8MHz)");
        m_strMax = QStringLiteral("(Max: 8MHz, 24MHz)");
    } else if (m_nIndex == kItemBandwidth) {
        // A row's maxHf is used only in the two HF system modes, and only where the row has one.
        const bool hf = s.SystemMode == kHfNormal || s.SystemMode == kHfLowNoise;
        for (const CatalogHints& row : kBandwidthHints) {
            if (std::find(row.ids.begin(), row.ids.end(), s.ProductCatalog) == row.ids.end()) continue;
            m_strMin = QString::fromLatin1(row.min);
            m_strMax = QString::fromLatin1(hf && row.maxHf != nullptr ? row.maxHf : row.max);
        }
    } else if (m_nIndex == kItemLevel && play) {
        // Divided by ten and shown with one decimal: a GainMax of 315 shows as 31.5 dB.
        const double lo = second ? c.GainMin / 10.0 : c.Gen1GainMin / 10.0;
        const double hi = second ? c.GainMax / 10.0 : c.Gen1GainMax / 10.0;
        m_strMin = QStringLiteral("(Min: %1 dB)").arg(Fixed(lo, 1));
        m_strMax = QStringLiteral("(Max: %1 dB, Step: 0.1dB)").arg(Fixed(hi, 1));
    } else if (m_nIndex == kItemLevel && capture) {
        // Integer division truncates toward zero: a RangeMin of -555 shows as -55. A
        // first-generation receiver uses -55 to 0.
        const int lo = second ? c.RangeMin / 10 : -55;
        const int hi = second ? c.RangeMax / 10 : 0;
        m_strMin = QStringLiteral("(Min: %1 dBm)").arg(lo);
        m_strMax = QStringLiteral("(Max: %1 dBm, Step: 1dB)").arg(hi);
    }
    m_pMinHint->setText(m_strMin);
    m_pMaxHint->setText(m_strMax);
}

// Saves the typed text and commits the pending combo choice; reject skips both.
void CDialogSetValue::accept() {
    UpdateData(true);
    m_nBandwidth = m_nBandwidthSel;
    QDialog::accept();
}

}  // namespace qrex
