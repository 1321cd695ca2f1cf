// Text handed to a map page's script. A text from outside (a receiver, a file, a
// setting) reaches a page only inside a string literal built here, never as code.
#pragma once

#include <QString>

namespace qrex {

// The text as a JavaScript string literal (JSON quoting, which is valid JavaScript;
// line and paragraph separators escaped too).
QString JsStringLiteral(const QString& text);

// A call of the page's global function `name` with one text argument; nothing
// happens when the page has no such function.
QString JsCallWithText(const QString& name, const QString& text);

}  // namespace qrex
