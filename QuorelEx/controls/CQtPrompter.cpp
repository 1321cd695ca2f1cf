/*
 * Implements IPrompter with modal Qt dialogs, each parented to the given widget or else to the
 * active window. Message boxes turn the Icon and Buttons choices into Qt's own and map the clicked
 * button back to IDOK, IDCANCEL, IDYES or IDNO. Colours cross the interface as COLORREF values.
 */
#include "CQtPrompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>

namespace qrex {
namespace {

QMessageBox::Icon ToQt(IPrompter::Icon icon) {
    switch (icon) {
        case IPrompter::Icon::Information:
            return QMessageBox::Information;
        case IPrompter::Icon::Warning:
            return QMessageBox::Warning;
        case IPrompter::Icon::Question:
            return QMessageBox::Question;
        case IPrompter::Icon::Error:
            return QMessageBox::Critical;
        case IPrompter::Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// YesNo and YesNoDefaultNo give the same buttons; MessageBoxCaption then makes No the default for
// the latter.
QMessageBox::StandardButtons ToQt(IPrompter::Buttons buttons) {
    switch (buttons) {
        case IPrompter::Buttons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case IPrompter::Buttons::YesNo:
        case IPrompter::Buttons::YesNoDefaultNo:
            return QMessageBox::Yes | QMessageBox::No;
        case IPrompter::Buttons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case IPrompter::Buttons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// A null parent falls back to the active window, which can itself be null and leave the dialog
// without an owner.
QWidget* Owner(QWidget* parent) { return parent != nullptr ? parent : QApplication::activeWindow(); }

}  // namespace

int CQtPrompter::MessageBox(const QString& text, Icon icon, Buttons buttons, QWidget* parent) {
    return MessageBoxCaption(text, m_Caption, icon, buttons, parent);
}

int CQtPrompter::MessageBoxCaption(const QString& text, const QString& caption, Icon icon, Buttons buttons,
                                   QWidget* parent) {
    QMessageBox box(ToQt(icon), caption, text, ToQt(buttons), Owner(parent));
    if (buttons == Buttons::YesNoDefaultNo) box.setDefaultButton(QMessageBox::No);
    // A run without a user (the demo) lets a box that only informs close by itself and
    // leaves its text on standard error; a question always waits for its answer.
    bool autoOkSet = false;
    // If the variable is unset or not a number, autoOkSet stays false. A value of 0 closes the box
    // on the first pass of its event loop.
    const int autoMs = qEnvironmentVariableIntValue("QUOREL_PROMPT_AUTO_OK_MS", &autoOkSet);
    if (autoOkSet && autoMs >= 0 && buttons == Buttons::Ok) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        // The timer's context is the box, so if the user closes it first, the box is gone when the
        // timer fires and the call is dropped.
        QTimer::singleShot(autoMs, &box, [&box] { box.done(QMessageBox::Ok); });
    }
    switch (box.exec()) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        // Cancel, and any other result, becomes IDCANCEL.
        default:
            return IDCANCEL;
    }
}

QString CQtPrompter::GetOpenFileName(const QString& caption, const QString& folder, const QString& filter,
                                     QWidget* parent) {
    return QFileDialog::getOpenFileName(Owner(parent), caption, folder, filter);
}

QString CQtPrompter::GetSaveFileName(const QString& caption, const QString& folder, const QString& filter,
                                     QWidget* parent, ExistingFile existing) {
    const QFileDialog::Options options =
        existing == ExistingFile::AddTo ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options();
    return QFileDialog::getSaveFileName(Owner(parent), caption, folder, filter, nullptr, options);
}

QString CQtPrompter::GetExistingDirectory(const QString& caption, const QString& folder, QWidget* parent) {
    return QFileDialog::getExistingDirectory(Owner(parent), caption, folder);
}

std::optional<std::uint32_t> CQtPrompter::PickColor(std::uint32_t initial, QWidget* parent) {
    // COLORREF keeps red in the low byte: 0x0000FFFF gives red 255, green 255, blue 0.
    const QColor start(static_cast<int>(initial & 0xFF), static_cast<int>((initial >> 8) & 0xFF),
                       static_cast<int>((initial >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(start, Owner(parent));
    // An invalid colour means the dialog was cancelled.
    if (!chosen.isValid()) return std::nullopt;
    return static_cast<std::uint32_t>(chosen.red()) | (static_cast<std::uint32_t>(chosen.green()) << 8) |
           (static_cast<std::uint32_t>(chosen.blue()) << 16);
}

}  // namespace qrex
