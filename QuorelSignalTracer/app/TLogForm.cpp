/*
 * Builds the log tool window around a dark, read-only, non-wrapping text view that holds at most
 * the queue's line limit. Lines reach it only through the queue's LinesAdded signal; each batch is
 * appended with repainting suspended, and the view is then scrolled to the end. Showing the window
 * centres it once on the window given to SetCentreOn, and both showing and hiding emit
 * VisibilityChanged.
 */
#include "TLogForm.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "FncUi.h"

namespace qst {

// Qt::Tool makes this a tool window; a tool window with a parent is kept above that parent.
TLogForm::TLogForm(QWidget* Parent) : QWidget(Parent, Qt::Tool) {
    setWindowTitle("Log");
    resize(kClientWidth, kClientHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    fLogMemo = new QPlainTextEdit(this);
    fLogMemo->setObjectName("LogMemo");
    fLogMemo->setReadOnly(true);
    fLogMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    fLogMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    fLogMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The queue keeps the newest lines only; the view keeps no more than it.
    fLogMemo->setMaximumBlockCount(TLogQueue::kMaxShownLines);
    QPalette pal = fLogMemo->palette();
    pal.setColor(QPalette::Base, QColor(30, 30, 30));
    pal.setColor(QPalette::Text, QColor(220, 220, 220));
    fLogMemo->setPalette(pal);
    QFont mono("Monospace");
    mono.setStyleHint(QFont::TypeWriter);
    fLogMemo->setFont(mono);
    layout->addWidget(fLogMemo);
    // Connected with this form as context, so the slot runs on the form's thread even when the
    // queue emits from another one.
    connect(&fLogQueue, &TLogQueue::LinesAdded, this, &TLogForm::OnLinesAdded);
}

void TLogForm::OnLinesAdded(const QStringList& Lines) {
    // One update per batch, however many lines arrived.
    fLogMemo->setUpdatesEnabled(false);
    // appendPlainText adds one block per line, and the block limit drops the oldest lines once it
    // is passed.
    for (const QString& line : Lines) fLogMemo->appendPlainText(line);
    fLogMemo->setUpdatesEnabled(true);
    Fnc::MemoScrollToBottom(fLogMemo);
}

void TLogForm::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    if (fCentreOn != nullptr) {
        const QRect outer = fCentreOn->frameGeometry();
        // This centres the form's own rectangle on the target's frame: a frame centred at (800,
        // 500) and this 596x344 form give about (503, 329).
        move(outer.center() - rect().center());
        // The request is used once, so later shows keep the window wherever the user put it.
        fCentreOn = nullptr;
    }
    emit VisibilityChanged(true);
}

void TLogForm::hideEvent(QHideEvent* Event) {
    QWidget::hideEvent(Event);
    emit VisibilityChanged(false);
}

}  // namespace qst
