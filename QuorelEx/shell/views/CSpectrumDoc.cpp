/*
 * Gives the spectrum view's document its fixed title, "Spectrum".
 */
#include "CSpectrumDoc.h"

namespace qrex {

// A static function, so no document object is needed to get the title.
QString CSpectrumDoc::Title() { return QStringLiteral("Spectrum"); }

}  // namespace qrex
