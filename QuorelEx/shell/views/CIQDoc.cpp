/*
 * Title of the IQ view's document, a fixed string.
 */
#include "CIQDoc.h"

namespace qrex {

QString CIQDoc::Title() { return QStringLiteral("IQ"); }

}  // namespace qrex
