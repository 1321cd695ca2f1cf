/*
 * Stands in for the program's prompter in tests: each call appends what was asked to the public
 * lists, and the answer comes from the front of a queue the test filled beforehand. Message boxes
 * fall back to IDOK, file and folder dialogs to an empty path, and colour picks to no colour.
 */
#include "RecordingPrompter.h"

namespace qrtest {

int RecordingPrompter::MessageBoxCaption(const QString& text, const QString& caption, Icon icon, Buttons offered,
                                         QWidget* parent) {
    // The plain box records the entry with an empty caption, and only after that does back() exist
    // to be overwritten with this caption.
    const int answer = MessageBox(text, icon, offered, parent);
    captions.back() = caption;
    return answer;
}

int RecordingPrompter::MessageBox(const QString& text, Icon icon, Buttons offered, QWidget*) {
    texts << text;
    captions << QString();
    icons.push_back(icon);
    buttons.push_back(offered);
    // Kept so a test can check which thread asked for the box.
    threads.push_back(std::this_thread::get_id());
    if (answers.empty()) return IDOK;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

QString RecordingPrompter::NextFile() {
    // With nothing queued the dialog answers an empty path, as if it had been cancelled.
    if (fileAnswers.empty()) return {};
    QString path = fileAnswers.front();
    fileAnswers.pop_front();
    return path;
}

QString RecordingPrompter::GetOpenFileName(const QString& caption, const QString& folder, const QString& filter,
                                           QWidget*) {
    dialogs << QStringLiteral("open|%1|%2|%3").arg(caption, folder, filter);
    return NextFile();
}

QString RecordingPrompter::GetSaveFileName(const QString& caption, const QString& folder, const QString& filter,
                                           QWidget*, ExistingFile existing) {
    dialogs << QStringLiteral("save|%1|%2|%3").arg(caption, folder, filter);
    saveExisting.push_back(existing);
    return NextFile();
}

QString RecordingPrompter::GetExistingDirectory(const QString& caption, const QString& folder, QWidget*) {
    dialogs << QStringLiteral("folder|%1|%2").arg(caption, folder);
    return NextFile();
}

std::optional<std::uint32_t> RecordingPrompter::PickColor(std::uint32_t, QWidget*) {
    if (colorAnswers.empty()) return std::nullopt;
    const auto answer = colorAnswers.front();
    colorAnswers.pop_front();
    return answer;
}

}  // namespace qrtest
