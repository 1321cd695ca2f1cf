/*
 * Shows a message followed by a row of dots that grows on a repeating timer. The text and the dot
 * count sit behind a mutex because SetMessageText may run on another thread, while the label is
 * set only in showEvent and OnTimer. Each show starts the dot timer at m_nTickMs and, in key mode
 * 0, a single-shot close after kAutoCloseMs; each hide stops every timer. Enter and Esc behave
 * according to m_nKeyMode and the callbacks given to SetKeyActions.
 */
#include "CDialogWaitMessage.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace qrex {
namespace {

constexpr int kMinWidth = 320;
constexpr int kMargin = 18;

bool IsEnterOrEsc(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape; }

}  // namespace

// Frameless, so the one-pixel border comes from the style sheet set below.
CDialogWaitMessage::CDialogWaitMessage(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setModal(true);
    setObjectName(QStringLiteral("CDialogWaitMessage"));
    m_pText = new QLabel(this);
    m_pText->setObjectName(QString::number(kTextControlId));
    m_pText->setMinimumWidth(kMinWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(m_pText);
    setStyleSheet(QStringLiteral("CDialogWaitMessage { border: 1px solid #707070; }"));
}

// The dot count goes back to 0 so the new text starts with no dots; the label shows the new text
// at the next tick.
void CDialogWaitMessage::SetMessageText(const QString& text) {
    std::lock_guard lock(m_TextMutex);
    m_strMessage = text;
    m_nDots = 0;
}

QString CDialogWaitMessage::DisplayedText() const { return m_pText->text(); }

int CDialogWaitMessage::Dots() const {
    std::lock_guard lock(m_TextMutex);
    return m_nDots;
}

void CDialogWaitMessage::SetKeyActions(std::function<void()> stopReport, std::function<void()> clearQueue) {
    m_StopReport = std::move(stopReport);
    m_ClearQueue = std::move(clearQueue);
}

// Single-shot is set on every start, because one timer object serves each id and may be started
// either way.
void CDialogWaitMessage::StartTimer(int id, int ms, bool singleShot) {
    QTimer*& timer = m_Timers[id];
    if (timer == nullptr) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    timer->setSingleShot(singleShot);
    timer->start(ms);
}

bool CDialogWaitMessage::IsTimerRunning(int id) const {
    auto it = m_Timers.find(id);
    return it != m_Timers.end() && it->second->isActive();
}

int CDialogWaitMessage::TimerPeriod(int id) const {
    auto it = m_Timers.find(id);
    return it != m_Timers.end() ? it->second->interval() : 0;
}

// The label gets the text before the first tick, and the timers start here on each show, so a
// changed m_nTickMs or m_nKeyMode takes effect at the next show.
void CDialogWaitMessage::showEvent(QShowEvent* e) {
    {
        std::lock_guard lock(m_TextMutex);
        m_pText->setText(m_strMessage);
    }
    StartTimer(kTimerDots, m_nTickMs, false);
    if (m_nKeyMode == 0) StartTimer(kTimerAutoClose, kAutoCloseMs, true);
    QDialog::showEvent(e);
}

void CDialogWaitMessage::hideEvent(QHideEvent* e) {
    for (auto& [id, timer] : m_Timers) timer->stop();
    QDialog::hideEvent(e);
}

void CDialogWaitMessage::OnTimer(int id) {
    if (id == kTimerDots) {
        QString shown;
        {
            std::lock_guard lock(m_TextMutex);
            // With m_nMaxDots 10 the count runs 1, 2, …, 11 and then back to 0, so up to eleven
            // dots appear.
            m_nDots = m_nDots > m_nMaxDots ? 0 : m_nDots + 1;
            shown = m_strMessage + m_strDot.repeated(m_nDots);
        }
        m_pText->setText(shown);
    } else if (id == kTimerAutoClose) {
        // In key mode 0 this is the only way the box closes itself.
        accept();
    }
}

void CDialogWaitMessage::keyPressEvent(QKeyEvent* e) {
    const int key = e->key();
    // In mode 0 every key is swallowed, Esc included, so QDialog's own Esc handling never runs; in
    // the other modes only Enter and Esc get through.
    if (m_nKeyMode == 0 || !IsEnterOrEsc(key)) {
        e->accept();  // swallowed
        return;
    }
    // A missing callback skips only the first step: the box still closes. Any mode other than 0, 1
    // and 2 closes on Enter or Esc with no callback.
    if (m_nKeyMode == 1 && m_StopReport) m_StopReport();
    if (m_nKeyMode == 2 && m_ClearQueue) m_ClearQueue();
    if (key == Qt::Key_Escape) {
        reject();
    } else {
        accept();
    }
}

}  // namespace qrex
