/*
 * Supplies the fixed title of the Google map view's document.
 */
#include "CGoogleMapDoc.h"

namespace qrex {

QString CGoogleMapDoc::Title() { return QStringLiteral("Google Map"); }

}  // namespace qrex
