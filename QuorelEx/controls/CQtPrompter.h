// The prompter of the running program: Qt's own message box, file dialogs and colour
// dialog, shown modally.
#pragma once

#include "IPrompter.h"

#include <utility>

namespace qrex {

class CQtPrompter : public IPrompter {
public:
    // The caption every message box carries: the program's name.
    explicit CQtPrompter(QString caption = QStringLiteral("QuorelEx")) : m_Caption(std::move(caption)) {}

    int MessageBox(const QString& text, Icon icon, Buttons buttons, QWidget* parent) override;
    int MessageBoxCaption(const QString& text, const QString& caption, Icon icon, Buttons buttons,
                          QWidget* parent) override;
    QString GetOpenFileName(const QString& caption, const QString& folder, const QString& filter,
                            QWidget* parent) override;
    QString GetSaveFileName(const QString& caption, const QString& folder, const QString& filter, QWidget* parent,
                            ExistingFile existing) override;
    QString GetExistingDirectory(const QString& caption, const QString& folder, QWidget* parent) override;
    std::optional<std::uint32_t> PickColor(std::uint32_t initial, QWidget* parent) override;

private:
    QString m_Caption;
};

}  // namespace qrex
