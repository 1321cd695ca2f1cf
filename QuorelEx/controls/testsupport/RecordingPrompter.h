// A prompter for tests: it records every question the program asked and answers from
// queues the test fills (a message box answers IDOK, a dialog "cancelled", when its
// queue is empty).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <optional>
#include <thread>
#include <vector>

#include "IPrompter.h"

namespace qrtest {

class RecordingPrompter : public qrex::IPrompter {
public:
    int MessageBox(const QString& text, Icon icon, Buttons buttons, QWidget* parent) override;
    int MessageBoxCaption(const QString& text, const QString& caption, Icon icon, Buttons buttons,
                          QWidget* parent) override;
    QString GetOpenFileName(const QString& caption, const QString& folder, const QString& filter,
                            QWidget* parent) override;
    QString GetSaveFileName(const QString& caption, const QString& folder, const QString& filter, QWidget* parent,
                            ExistingFile existing) override;
    QString GetExistingDirectory(const QString& caption, const QString& folder, QWidget* parent) override;
    std::optional<std::uint32_t> PickColor(std::uint32_t initial, QWidget* parent) override;

    QStringList texts;                     // every message box text, in order
    QStringList captions;                  // each box's own caption; empty: the program's
    std::vector<Icon> icons;               // each box's icon
    std::vector<Buttons> buttons;          // the buttons each box offered
    std::vector<std::thread::id> threads;  // the thread each box was asked from
    std::deque<int> answers;               // answers to give; IDOK when none is left

    QStringList dialogs;                   // "open|caption|folder|filter", "save|...", "folder|caption|folder"
    std::deque<QString> fileAnswers;       // paths the file and folder dialogs return
    std::vector<ExistingFile> saveExisting;  // what each save dialog does with a file that exists
    std::deque<std::optional<std::uint32_t>> colorAnswers;

private:
    QString NextFile();
};

}  // namespace qrtest
