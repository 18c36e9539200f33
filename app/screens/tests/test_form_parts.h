#pragma once

#include <QString>

class AppTextField;
class IconView;
class PremiumSwitch;
class PriceModeCard;
class QLabel;
class QVBoxLayout;
class QWidget;
class AppIcon;

// The pieces that the new test's start screen and the saved test's main-information page share.
namespace test_form {

// A caption above a group of controls.
QLabel *caption(const QString &text, QWidget *parent);
// A section of the form: its caption over what the caller adds to the returned column.
QVBoxLayout *section(const QString &label, QWidget *widget, int spacing);

// A row of a setting: an icon, a title over a short explanation, and its switch.
struct SwitchRow {
    QWidget *widget = nullptr;
    IconView *icon = nullptr;
    QLabel *title = nullptr;
    QLabel *text = nullptr;
    PremiumSwitch *toggle = nullptr;
};
SwitchRow switchRow(AppIcon icon, const QString &name, QWidget *parent);
// The answers row's words, icon and switch for the flag.
void showAnswersAtEnd(const SwitchRow &row, bool atEnd);

// The two tiles "Pullik" and "Bepul" and the price field under them.
struct PriceChoice {
    PriceModeCard *paid = nullptr;
    PriceModeCard *free = nullptr;
    AppTextField *price = nullptr;
};
// Adds the tiles to `column`; the caller places the field (it may wrap it first).
PriceChoice priceChoice(QVBoxLayout *column, QWidget *parent);
void retranslatePriceChoice(const PriceChoice &choice, QWidget *place);
void showPriceChoice(const PriceChoice &choice, bool free);

} // namespace test_form
