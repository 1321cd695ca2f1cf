// The prompter of the running program: Qt's own message box, file dialogs and colour
// dialog, shown modally.
#pragma once

#include "IPrompter.h"

namespace qrex {

class CQtPrompter : public IPrompter {
public:
    int MessageBox(const QString& text, Icon icon, Buttons buttons, QWidget* parent) override;
    QString GetOpenFileName(const QString& caption, const QString& folder, const QString& filter,
                            QWidget* parent) override;
    QString GetSaveFileName(const QString& caption, const QString& folder, const QString& filter,
                            QWidget* parent) override;
    std::optional<std::uint32_t> PickColor(std::uint32_t initial, QWidget* parent) override;
};

}  // namespace qrex
