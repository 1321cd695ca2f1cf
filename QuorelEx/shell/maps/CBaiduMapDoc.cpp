/*
 * Supplies the fixed title of the Baidu map view's document.
 */
#include "CBaiduMapDoc.h"

namespace qrex {

QString CBaiduMapDoc::Title() { return QStringLiteral("Baidu Map"); }

}  // namespace qrex
