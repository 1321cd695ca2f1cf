/*
 * Builds a small dialog with six digit wheels for HH:MM:SS and an Apply button, and turns the
 * digits into seconds for a callback. Each wheel's digit is kept in m_nValue. Queued Step notices
 * change that digit within kLimits and redraw it, and FocusIn and KillFocus switch the wheel's
 * highlight. Apply adds the digits weighted by kWeights and passes the total to the function given
 * at construction. An event filter on the wheels and on Apply turns Left and Right into focus
 * moves between the wheels.
 */
#include "CDialogPlayTimeSet.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

#include "BarIds.h"
#include "BarLook.h"
#include "CBitmapSlider.h"
#include "CControlImages.h"

namespace qrex {
namespace {

using namespace bars;

constexpr int kMargin = 12, kGap = 3, kColon = 12, kApplyWidth = 70;
// Seconds per digit, by wheel: tens of hours, hours, tens of minutes, minutes, tens of seconds,
// seconds. For example, 01:23:45 gives 3600 + 2·600 + 3·60 + 4·10 + 5 = 5025.
constexpr int kWeights[CDialogPlayTimeSet::kWheels] = {36000, 3600, 600, 60, 10, 1};
// Step codes for one down and one up; OnWheelStep takes any other code as a typed character.
constexpr int kStepDown = 0, kStepUp = 1;

}  // namespace

CDialogPlayTimeSet::CDialogPlayTimeSet(QWidget* parent, std::function<void(std::uint32_t)> apply)
    : QDialog(parent), m_fnApply(std::move(apply)) {
    setWindowTitle(QStringLiteral("Play Time"));
    setModal(false);
    PaintBarColors(this);
    int x = kMargin;
    for (int i = 0; i < kWheels; ++i) {
        auto* wheel = new CBitmapSlider(this);
        wheel->SetDlgCtrlID(IDC_TIMESET_FIRST + i);
        wheel->m_bDigitMode = true;
        wheel->m_nMax = 9;
        wheel->m_nImageBaseA = CControlImages::kDigitsHighlighted;
        wheel->m_nImageBaseB = CControlImages::kDigitsNormal;
        wheel->SetChannelImage(0, 0);
        wheel->setFocusPolicy(Qt::StrongFocus);
        wheel->move(x, kMargin);
        wheel->installEventFilter(this);
        // Notices are posted, as the wheels' owner expects them.
        connect(wheel, &CBitmapSlider::Step, this, &CDialogPlayTimeSet::OnWheelStep, Qt::QueuedConnection);
        connect(wheel, &CBitmapSlider::KillFocus, this, [this](int id, int) { OnWheelKillFocus(id); },
                Qt::QueuedConnection);
        m_Wheels[static_cast<std::size_t>(i)] = wheel;
        // After the second and fourth wheels (i = 1 and 3) the gap widens to kColon to hold a
        // colon. The last wheel gets no colon, so the dialog shows HH:MM:SS.
        x += CControlImages::kDigitWidth + ((i % 2 == 1 && i < kWheels - 1) ? kColon : kGap);
        if (i % 2 == 1 && i < kWheels - 1) {
            auto* colon = new QLabel(QStringLiteral(":"), this);
            // x is already past the colon gap here, so stepping back kColon puts the colon inside
            // that gap.
            colon->setGeometry(x - kColon + 3, kMargin + 3, 6, 18);
        }
    }
    m_pApply = new QPushButton(QStringLiteral("Apply"), this);
    // x ends one kGap past the last wheel, and Apply starts a further margin to its right.
    m_pApply->setGeometry(x + kMargin, kMargin, kApplyWidth, CControlImages::kDigitHeight);
    m_pApply->setAutoDefault(false);
    // Left and Right on Apply lead to the wheels, not along the dialog's buttons.
    m_pApply->installEventFilter(this);
    connect(m_pApply, &QPushButton::clicked, this, &CDialogPlayTimeSet::OnApply);
    // The width covers the wheels, Apply and a margin on each side of Apply; the height is one
    // digit plus the top and bottom margins.
    setFixedSize(x + 2 * kMargin + kApplyWidth, CControlImages::kDigitHeight + 2 * kMargin);
    // Starts hidden; the owner shows it on demand.
    hide();
}

int CDialogPlayTimeSet::IndexOf(int id) const {
    const int index = id - IDC_TIMESET_FIRST;
    // Gives -1 for any id outside the six wheel ids, so every handler ignores notices from other
    // controls.
    return index >= 0 && index < kWheels ? index : -1;
}

void CDialogPlayTimeSet::Show(int index, bool highlighted) {
    CBitmapSlider* wheel = m_Wheels[static_cast<std::size_t>(index)];
    // The second argument picks the face set: 1 for highlighted, 0 for normal.
    wheel->SetChannelImage(m_nValue[index], highlighted ? 1 : 0);
    wheel->SetPos(m_nValue[index]);
}

void CDialogPlayTimeSet::ResetWheels() {
    for (int i = 0; i < kWheels; ++i) {
        m_nValue[i] = 0;
        Show(i, false);
    }
}

// With kLimits the largest time is 99:59:59, which is 359999 seconds.
std::uint32_t CDialogPlayTimeSet::EnteredSeconds() const {
    std::uint32_t t = 0;
    for (int i = 0; i < kWheels; ++i) t += static_cast<std::uint32_t>(m_nValue[i] * kWeights[i]);
    return t;
}

void CDialogPlayTimeSet::OnWheelFocus(int id) {
    if (const int i = IndexOf(id); i >= 0) Show(i, true);
}

void CDialogPlayTimeSet::OnWheelKillFocus(int id) {
    if (const int i = IndexOf(id); i >= 0) Show(i, false);
}

// Up and down move the digit by one. Any other code is read as a typed character, so '7' gives 7.
// A typed digit then moves focus to the next wheel, and the last wheel keeps focus.
void CDialogPlayTimeSet::OnWheelStep(int id, int code) {
    const int i = IndexOf(id);
    if (i < 0) return;
    int value = 0;
    if (code == kStepUp) {
        value = m_nValue[i] + 1;
    } else if (code == kStepDown) {
        value = m_nValue[i] - 1;
    } else {
        value = code - '0';
    }
    // Clamps rather than wraps: down at 0 stays 0, and typing '8' on a tens-of-minutes wheel
    // (limit 5) stores 5. A non-digit code falls outside 0..9 and is clamped the same way.
    m_nValue[i] = std::clamp(value, 0, kLimits[i]);
    Show(i, true);
    if (code != kStepUp && code != kStepDown && i + 1 < kWheels) m_Wheels[static_cast<std::size_t>(i + 1)]->setFocus();
}

void CDialogPlayTimeSet::OnApply() {
    // With an empty function, Apply does nothing.
    if (m_fnApply) m_fnApply(EnteredSeconds());
}

// The index stays 0 when focus is on neither a wheel nor Apply. The clamp keeps Left on the first
// wheel and Right on the last, so the arrows never reach Apply.
void CDialogPlayTimeSet::MoveFocus(int step) {
    int index = 0;
    QWidget* focus = QApplication::focusWidget();
    for (int i = 0; i < kWheels; ++i)
        if (m_Wheels[static_cast<std::size_t>(i)] == focus) index = i + step;
    // Apply's id comes before the wheels': both keys lead to the first wheel.
    if (focus == m_pApply) index = 0;
    m_Wheels[static_cast<std::size_t>(std::clamp(index, 0, kWheels - 1))]->setFocus();
}

bool CDialogPlayTimeSet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Only the highlight is set here; removing it comes from the wheel's queued KillFocus
        // notice.
        if (auto* wheel = qobject_cast<CBitmapSlider*>(watched)) OnWheelFocus(wheel->GetDlgCtrlID());
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            MoveFocus(key == Qt::Key_Left ? -1 : 1);
            // Consumed, so neither a wheel nor Apply handles the arrow itself.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CDialogPlayTimeSet::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Enter and Escape neither apply nor close.
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) return;
    QDialog::keyPressEvent(event);
}

}  // namespace qrex
