#include "TPlaySpeedEditBox.h"

#include <QLocale>

namespace qst {

namespace {
constexpr QChar kDecimalPoint = u'.';
}  // namespace

TPlaySpeedEditBox::TPlaySpeedEditBox(QWidget* Parent) : QDoubleSpinBox(Parent) {
    // Speeds are written with a point whatever the user's locale.
    setLocale(QLocale::c());
}

bool TPlaySpeedEditBox::Parse(const QString& Text, double& Value) const {
    bool ok = false;
    Value = QLocale::c().toDouble(Text, &ok);
    return ok;
}

QValidator::State TPlaySpeedEditBox::validate(QString& Text, int& Pos) const {
    int points = 0;
    for (const QChar c : Text) {
        if (c == kDecimalPoint) {
            if (++points > 1) return QValidator::Invalid;
        } else if (c < u'0' || c > u'9') {
            return QValidator::Invalid;
        }
    }
    double value = 0;
    if (!Parse(Text, value)) return QValidator::Intermediate;  // empty, or a point alone
    // Above the maximum no further digit brings it back: it is the maximum now, and the
    // box says so while the user still types.
    if (value > maximum()) {
        Text = textFromValue(maximum());
        Pos = static_cast<int>(Text.size());
        return QValidator::Acceptable;
    }
    if (value < minimum()) return QValidator::Intermediate;
    return QValidator::Acceptable;
}

void TPlaySpeedEditBox::fixup(QString& Text) const {
    double value = 0;
    if (!Parse(Text, value)) return;  // nothing typed: the value stays as it was
    if (value < minimum()) Text = textFromValue(minimum());
    if (value > maximum()) Text = textFromValue(maximum());
}

double TPlaySpeedEditBox::valueFromText(const QString& Text) const {
    double value = 0;
    if (!Parse(Text, value)) return this->value();
    // Kept to the box's decimals and limits, as a value set in code would be.
    value = QString::number(value, 'f', decimals()).toDouble();
    return qBound(minimum(), value, maximum());
}

}  // namespace qst
