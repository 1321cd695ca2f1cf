// The helpers of the tracer that need the desktop: opening an address or file with
// the desktop's default program, and scrolling a text view to its end.
#pragma once

#include <QString>

class QAbstractScrollArea;

namespace qst::Fnc {

// Opens FileName (an address or a file; a relative file name is taken in Dir) with
// the desktop's default program. Params: kept for callers; a desktop open takes none.
// True when the desktop took it; false for an empty name.
bool WinRun(const QString& FileName, const QString& Params = {}, const QString& Dir = {});
// Scrolls the view to its last line.
void MemoScrollToBottom(QAbstractScrollArea* Memo);

}  // namespace qst::Fnc
