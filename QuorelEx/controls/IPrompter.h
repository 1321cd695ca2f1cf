// Every message box, file dialog, folder chooser and colour picker of the suite's
// programs goes through this one interface, so that tests answer them and check their texts.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace qrex {

class IPrompter {
public:
    enum class Icon { None, Information, Warning, Question, Error };
    // YesNoDefaultNo: Yes and No with No as the default, for questions whose Yes destroys.
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };
    // The button the user chose, numbered as the Windows message box numbers them.
    enum Result : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

    virtual ~IPrompter() = default;

    virtual int MessageBox(const QString& text, Icon icon = Icon::Warning, Buttons buttons = Buttons::Ok,
                           QWidget* parent = nullptr) = 0;
    // A box under a caption of its own instead of the program's name.
    virtual int MessageBoxCaption(const QString& text, const QString& caption, Icon icon = Icon::Warning,
                                  Buttons buttons = Buttons::Ok, QWidget* parent = nullptr) {
        static_cast<void>(caption);
        return MessageBox(text, icon, buttons, parent);
    }
    // What a save dialog does when the file chosen exists: ask whether to replace it, or
    // ask nothing, for a caller that adds to the file and keeps what it holds (a
    // question about replacing would make the user fear for the old contents).
    enum class ExistingFile { AskReplace, AddTo };

    // Empty text: cancelled.
    virtual QString GetOpenFileName(const QString& caption, const QString& folder, const QString& filter,
                                    QWidget* parent = nullptr) = 0;
    virtual QString GetSaveFileName(const QString& caption, const QString& folder, const QString& filter,
                                    QWidget* parent = nullptr, ExistingFile existing = ExistingFile::AskReplace) = 0;
    // Empty text: cancelled.
    virtual QString GetExistingDirectory(const QString& caption, const QString& folder,
                                         QWidget* parent = nullptr) = 0;
    // A colour as a Windows COLORREF (0x00BBGGRR); nothing when cancelled.
    virtual std::optional<std::uint32_t> PickColor(std::uint32_t initial, QWidget* parent = nullptr) = 0;
};

}  // namespace qrex
