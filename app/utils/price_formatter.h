#pragma once

#include <QString>
#include <QValidator>

// Digits grouped by three from the right with blanks: "12 500 so'm" gives "12 500".
QString formatPrice(const QString &text);
// The number a price field shows; 0 when it does not read as a number.
double parsePrice(const QString &text);

// The price fields' input rule: only digits stay, grouped by formatPrice, with the caret at the
// end whatever was typed or pasted where. Attach with QLineEdit::setValidator.
class PriceFormatter : public QValidator {
    Q_OBJECT
public:
    struct EditValue {
        QString text;
        int caret = 0;
        bool operator==(const EditValue &) const = default;
    };

    explicit PriceFormatter(QObject *parent = nullptr) : QValidator(parent) {}

    // The value to show after the field's text became `next`; `previous` is not used.
    static EditValue formatEditUpdate(const EditValue &previous, const EditValue &next);

    State validate(QString &input, int &pos) const override;
};
