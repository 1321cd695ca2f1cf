/*
 * Title of the Gps view's document, a fixed string.
 */
#include "CGpsDoc.h"

namespace qrex {

QString CGpsDoc::Title() { return QStringLiteral("Gps"); }

}  // namespace qrex
