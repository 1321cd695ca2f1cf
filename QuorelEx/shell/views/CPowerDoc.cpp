/*
 * Gives the Power view's document its fixed title, "Power".
 */
#include "CPowerDoc.h"

namespace qrex {

// A static function, so no document object is needed to get the title.
QString CPowerDoc::Title() { return QStringLiteral("Power"); }

}  // namespace qrex
