#include "FncUi.h"

#include <QAbstractScrollArea>
#include <QDesktopServices>
#include <QDir>
#include <QScrollBar>
#include <QUrl>

namespace qst::Fnc {

bool WinRun(const QString& FileName, const QString& /*Params*/, const QString& Dir) {
    const QString name = FileName.trimmed();
    if (name.isEmpty()) return false;
    QUrl url(name, QUrl::StrictMode);
    // A plain name or path is a local file, taken in Dir when relative.
    if (!url.isValid() || url.scheme().isEmpty() || url.scheme().size() == 1) {
        const QString path = Dir.isEmpty() ? name : QDir(Dir).absoluteFilePath(name);
        url = QUrl::fromLocalFile(path);
    }
    return QDesktopServices::openUrl(url);
}

void MemoScrollToBottom(QAbstractScrollArea* Memo) {
    if (Memo == nullptr) return;
    QScrollBar* bar = Memo->verticalScrollBar();
    bar->setValue(bar->maximum());
}

}  // namespace qst::Fnc
