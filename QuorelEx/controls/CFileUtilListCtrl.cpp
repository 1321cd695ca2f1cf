/*
 * Swallows double clicks so the file utility list never acts on them.
 */
#include "CFileUtilListCtrl.h"

#include <QMouseEvent>

namespace qrex {

void CFileUtilListCtrl::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

}  // namespace qrex
