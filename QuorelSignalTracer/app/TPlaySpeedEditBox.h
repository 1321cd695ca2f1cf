// The replay speed box: a number box that takes digits and one decimal point only (no
// letters, no sign) and limits what is typed instead of refusing it. A value above
// the maximum becomes the maximum at once, in the text as in effect; one below the
// minimum may still be the start of a valid number, so it is limited to the minimum
// when the edit ends (Enter, Esc or the focus leaving). The text then shows the value
// in use.
#pragma once

#include <QDoubleSpinBox>

namespace qst {

class TPlaySpeedEditBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit TPlaySpeedEditBox(QWidget* Parent = nullptr);

    QValidator::State validate(QString& Text, int& Pos) const override;
    void fixup(QString& Text) const override;
    double valueFromText(const QString& Text) const override;

private:
    // The typed number; false for a text that is not (yet) one.
    bool Parse(const QString& Text, double& Value) const;
};

}  // namespace qst
