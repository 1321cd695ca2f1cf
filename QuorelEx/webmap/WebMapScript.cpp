#include "WebMapScript.h"

namespace qrex {

namespace {
constexpr ushort kFirstPrintable = 0x20;
constexpr int kHexDigits = 4;
constexpr int kHexBase = 16;
}  // namespace

QString JsStringLiteral(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\') {
            out += u'\\';
            out += c;
        } else if (c.unicode() < kFirstPrintable || c == QChar(0x2028) || c == QChar(0x2029) || c == u'<' ||
                   c == u'>') {
            // Control characters, the separators that end a line in older engines, and
            // the angle brackets (so no text can look like markup anywhere) as escapes.
            out += QStringLiteral("\\u%1").arg(c.unicode(), kHexDigits, kHexBase, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    return out + u'"';
}

QString JsCallWithText(const QString& name, const QString& text) {
    const QString fn = JsStringLiteral(name);
    return QStringLiteral("(typeof window[%1] === 'function') ? window[%1](%2) : undefined").arg(fn, JsStringLiteral(text));
}

}  // namespace qrex
