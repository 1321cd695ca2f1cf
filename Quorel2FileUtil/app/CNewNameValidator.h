// The new base name of a pair: no character that a receiver drive refuses in a file
// name (\ / : * ? " < > |), no comma (the project header's separator) and no control
// character. Typed, pasted or dropped text with one of them is refused whole.
#pragma once

#include <QValidator>

class CNewNameValidator : public QValidator {
    Q_OBJECT
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override;
    static bool IsAllowedChar(QChar c);
};
