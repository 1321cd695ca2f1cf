/*
 * Implements the shared page base. One-shot timers are made on first use and reused by id, and an
 * event filter on the page and its children sends Enter and wheel steps to the page's overrides.
 * Helpers send commands through the app's link with this page's message target as the reply
 * window. A derived page builds its controls and then calls WatchChildren; widgets made after that
 * call get no filter. Timers reach OnTimer through FireTimer, which stops the timer first.
 */
#include "settings/CSettingPage.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>

#include "CMainFrame.h"
#include "CQtMessageTarget.h"
#include "CQuorelExApp.h"
#include "MainFrameGraphSetup.h"
#include "QuorelMFC/CQuorelMFC.h"
#include "QuorelMFC/QrBytes.h"
#include "ShellIds.h"
#include "platform/MessageRouter.h"
#include "settings/ISpectrumSettingsSnapshot.h"

namespace qrex {

CSettingPage::CSettingPage(CQuorelExApp& app, QWidget* parent)
    : QWidget(parent), m_App(app), m_pTarget(std::make_unique<CQtMessageTarget>()) {}

CSettingPage::~CSettingPage() {
    for (auto& [id, timer] : m_Timers) timer->stop();
}

qrplat::WndHandle CSettingPage::Handle() const { return m_pTarget->Handle(); }

void CSettingPage::SetTimer(int id, int delayMs) {
    // The reference into the map lets a first arm create the entry and store the new timer in one
    // lookup. The connection is made once per id, so rearming never adds a second handler.
    QTimer*& timer = m_Timers[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, id] { FireTimer(id); });
    }
    // Starting an active QTimer restarts it, so edits less than kSendDelayMs apart push the send
    // back: edits at 0 and 200 ms give one firing at 500 ms.
    timer->start(delayMs);
}

void CSettingPage::KillTimer(int id) {
    auto it = m_Timers.find(id);
    if (it != m_Timers.end()) it->second->stop();
}

bool CSettingPage::IsTimerArmed(int id) const {
    auto it = m_Timers.find(id);
    return it != m_Timers.end() && it->second->isActive();
}

bool CSettingPage::AnyTimerArmed() const {
    for (const auto& [id, timer] : m_Timers) {
        if (timer->isActive()) return true;
    }
    return false;
}

void CSettingPage::FireTimer(int id) {
    // Stopping before the handler keeps IsTimerArmed false inside OnTimer and lets the handler arm
    // the same id again.
    KillTimer(id);
    OnTimer(id);
}

void CSettingPage::WatchChildren() {
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
        // A list would take the focus by the wheel before this filter sees the wheel,
        // and so change under a pointer that only passes over it.
        if ((child->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus) child->setFocusPolicy(Qt::StrongFocus);
    }
}

bool CSettingPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Keys go to the focused widget, so the one watched is the one with the focus.
            return OnEnterKey(qobject_cast<QWidget*>(watched));
        }
        // Keys other than Escape, Return and Enter pass on to the widget untouched.
        return false;
    }
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QWidget* focus = QApplication::focusWidget();
        const int delta = wheel->angleDelta().y();
        // The vertical delta's sign gives the direction, so one notch away from the user (+120) is
        // +1. A purely horizontal scroll has zero delta and skips the page. A focused widget
        // outside this page is never stepped here.
        if (delta != 0 && focus != nullptr && isAncestorOf(focus) && OnWheelStep(focus, delta > 0 ? 1 : -1)) {
            return true;
        }
        // The wheel belongs to the focused control: one under the pointer without the
        // focus does not change.
        auto* widget = qobject_cast<QWidget*>(watched);
        // An unfocused list or spin box swallows the wheel, so it does not change. Other widgets,
        // and any that hold the focus or contain it, still get the wheel, so scrolling parents
        // keep working.
        if (widget != nullptr && widget != focus && !widget->isAncestorOf(focus) &&
            (qobject_cast<QComboBox*>(widget) != nullptr || qobject_cast<QAbstractSpinBox*>(widget) != nullptr)) {
            return true;
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void CSettingPage::SpectrumSnapshot() {
    QWidget* view = nullptr;
    // Nothing is taken when there is no spectrum view (zero result) or no control context. A view
    // that does not implement the snapshot interface is skipped too.
    if (GetSpectrumView(m_App, &view) == 0 || m_App.m_pCtrlCtx == nullptr) return;
    if (auto* target = dynamic_cast<ISpectrumSettingsSnapshot*>(view)) {
        target->TakeSettingsSnapshot(m_App.Link().CopyDevStatus());
    }
}

void CSettingPage::PostResetSpectrumAxis() {
    qrplat::PostMessage(m_App.Link().GetMainWndHandle(), WM_RESET_SPECTRUM_AXIS, 0, 0);
}

unsigned CSettingPage::SendAndPersist(std::uint32_t cmd, std::size_t length, const void* data) {
    return m_App.SendCmdAndPersist(cmd, qr::RW_REQUEST, length, data, Handle());
}

unsigned CSettingPage::AddCmd(std::uint32_t cmd, std::size_t length, const void* data) {
    return m_App.Link().QrAddCmd(cmd, qr::RW_REQUEST, length, data, Handle());
}

unsigned CSettingPage::SendAndPersist32(std::uint32_t cmd, std::uint32_t value) {
    std::uint8_t bytes[4];
    qr::PutLE32(bytes, value);
    return SendAndPersist(cmd, sizeof bytes, bytes);
}

void CSettingPage::SetStatusPane(int pane, int value) {
    // Does nothing when MainFrame returns null.
    if (CMainFrame* frame = m_App.MainFrame()) frame->SetStatusPane(pane, value);
}

qr::DeviceStatus_t CSettingPage::Status() const { return m_App.Link().CopyDevStatus(); }

qr::CQuorelMFC& CSettingPage::Link() const { return m_App.Link(); }

unsigned CSettingPage::AddCmd32(std::uint32_t cmd, std::uint32_t value) {
    std::uint8_t bytes[4];
    qr::PutLE32(bytes, value);
    return AddCmd(cmd, sizeof bytes, bytes);
}

}  // namespace qrex
