/*
 * Rejects control characters, DEL and a fixed set of refused characters, both while typing and in
 * later whole-name checks.
 */
#include "CNewNameValidator.h"

namespace {
constexpr char16_t kRefused[] = u"\\/:*?\"<>|,";
constexpr char16_t kFirstPrintable = 0x20;
constexpr char16_t kDelete = 0x7F;
}  // namespace

bool CNewNameValidator::IsAllowedChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < kFirstPrintable || u == kDelete || c.category() == QChar::Other_Control) return false;
    // The literal's terminating null is part of the array, hence the r != 0 test.
    for (char16_t r : kRefused) {
        if (r != 0 && u == r) return false;
    }
    return true;
}

QValidator::State CNewNameValidator::validate(QString& input, int&) const {
    for (QChar c : input) {
        if (!IsAllowedChar(c)) return Invalid;
    }
    return Acceptable;
}
