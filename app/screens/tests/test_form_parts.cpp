/*
 * Builds the controls that the test forms share and hands back plain pointers to them, with
 * ownership left to the parent widgets. Building and showing state are separate steps: a switch
 * row comes back without words, and showAnswersAtEnd() fills them in, while showPriceChoice()
 * marks one of the two price tiles. A caller therefore keeps the returned struct and passes it
 * back whenever the flag or the language changes.
 */
#include "screens/tests/test_form_parts.h"

#include "l10n/app_localizations.h"
#include "screens/tests/composer_controls.h"
#include "theme/app_colors.h"
#include "utils/price_formatter.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/premium_controls.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace test_form {

QLabel *caption(const QString &text, QWidget *parent)
{
    return composerLabel(text, 13, 700, TextTone::Secondary, parent);
}

// Installs a new layout on `widget`, so the widget must not have one yet: Qt refuses a second
// layout. Later widgets land below the caption in the order they are added.
QVBoxLayout *section(const QString &label, QWidget *widget, int spacing)
{
    auto *column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(caption(label, widget));
    return column;
}

SwitchRow switchRow(AppIcon icon, const QString &name, QWidget *parent)
{
    auto *card = new ComposerCard({14, 12, 14, 12}, 6, parent);
    auto *line = new QHBoxLayout;
    line->setSpacing(12);
    auto *iconView = new IconView(icon, 24, TextTone::Accent, card);
    iconView->setColor(AppAccent::violet);
    line->addWidget(iconView, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = composerLabel(QString(), 14, 700, TextTone::Primary, card);
    QLabel *text = composerLabel(QString(), 12, 400, TextTone::Secondary, card);
    // Caps the explanation at two lines plus 2 px of slack: with a line spacing of 18 the limit is
    // 38 px. Longer text cannot push the row any higher.
    text->setMaximumHeight(QFontMetrics(text->font()).lineSpacing() * 2 + 2);
    texts->addWidget(title);
    texts->addWidget(text);
    line->addLayout(texts, 1);
    auto *toggle = new PremiumSwitch(card);
    toggle->setObjectName(name);
    toggle->setActiveColor(AppAccent::violet);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    card->column->addLayout(line);
    // The order must follow the fields of SwitchRow, as the members are filled by position.
    return {card, iconView, title, text, toggle};
}

// Words, icon and switch are all set from the one flag, so they cannot disagree. The title also
// becomes the switch's accessible name, because the switch itself has no text.
void showAnswersAtEnd(const SwitchRow &row, bool atEnd)
{
    const QString title =
        atEnd ? QStringLiteral("Test yakunida ko'rsatish") : QStringLiteral("Har savoldan so'ng ko'rsatish");
    row.toggle->setValue(atEnd);
    row.toggle->setAccessibleName(title);
    row.icon->setIcon(atEnd ? AppIcon::EyeOff : AppIcon::Eye);
    row.title->setText(title);
    row.text->setText(atEnd ? QStringLiteral("O'quvchi barcha savollarni javoblaydi keyin javoblar ko'rinadi")
                            : QStringLiteral("Har bir savoldan so'ng to'g'ri javob ko'rsatiladi"));
}

// The tiles start with Uzbek labels, which retranslatePriceChoice() replaces for the language in
// use.
PriceChoice priceChoice(QVBoxLayout *column, QWidget *parent)
{
    PriceChoice choice;
    auto *modes = new QHBoxLayout;
    modes->setSpacing(12);
    choice.paid = new PriceModeCard(AppIcon::Payments, QStringLiteral("Pullik"), AppAccent::violet, parent);
    choice.paid->setObjectName(QStringLiteral("paidCard"));
    choice.free = new PriceModeCard(AppIcon::GiftCard, QStringLiteral("Bepul"), AppAccent::green, parent);
    choice.free->setObjectName(QStringLiteral("freeCard"));
    modes->addWidget(choice.paid, 1);
    modes->addWidget(choice.free, 1);
    column->addLayout(modes);
    choice.price = new AppTextField(AppIcon::Money, parent);
    choice.price->edit()->setObjectName(QStringLiteral("priceField"));
    choice.price->setLabel(QStringLiteral("Narx"));
    choice.price->edit()->setAccessibleName(QStringLiteral("Narx"));
    choice.price->setHint(QStringLiteral("19 000"));
    // The hint merely asks an on-screen keyboard for digits; the validator on the next line is
    // what limits the text that can be typed.
    choice.price->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    choice.price->edit()->setValidator(new PriceFormatter(choice.price->edit()));
    choice.price->setTrailing(
        composerLabel(QStringLiteral("so'm"), 13, 600, TextTone::Secondary, choice.price));
    return choice;
}

// Each accessible name is read back from the label, so the label has to be set first.
void retranslatePriceChoice(const PriceChoice &choice, QWidget *place)
{
    choice.paid->setLabel(tr2(place, QStringLiteral("Pullik"), QStringLiteral("Paid")));
    choice.paid->setAccessibleName(choice.paid->label());
    choice.free->setLabel(tr2(place, QStringLiteral("Bepul"), QStringLiteral("Free")));
    choice.free->setAccessibleName(choice.free->label());
}

// The two tiles take opposite values, so exactly one is selected after the call.
void showPriceChoice(const PriceChoice &choice, bool free)
{
    choice.paid->setSelected(!free);
    choice.free->setSelected(free);
}

} // namespace test_form
