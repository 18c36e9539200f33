/*
 * Styles a stock line edit or combo box with a style sheet built from the current theme colours. A
 * helper object owned by the input rebuilds the sheet when the palette changes. The error state is
 * kept apart from it, as a dynamic property on the input that a selector in the sheet matches, so
 * marking an error changes no sheet and only makes the style evaluate its rules again.
 */
#include "widgets/field_look.h"

#include "theme/app_colors.h"
#include "theme/app_theme.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QWidget>

namespace {

constexpr int kFieldLookRadius = 10;
// Must stay equal to the attribute name in the sheet's error selector, or the red border never
// matches.
constexpr char kErrorProperty[] = "fieldError";

QString lookFor(const QWidget *input)
{
    const AppColorScheme &colors = appColors(input);
    const QString kind =
        qobject_cast<const QComboBox *>(input) ? QStringLiteral("QComboBox") : QStringLiteral("QLineEdit");
    // Each arg call fills the lowest open numbers: %1 to %3, then the radius as %4, then %5 to %7.
    // The error rule stands after the focus rule with equal weight, so a focused field in error is
    // red.
    QString sheet = QStringLiteral("%1 { background: %2; border: 1px solid %3; border-radius: %4px;"
                                   " padding: 2px 8px; color: %5; }"
                                   " %1:focus { border: 2px solid %6; }"
                                   " %1[fieldError=\"true\"] { border: 2px solid %7; }")
                        .arg(kind, AppAccent::css(colors.accentSoft), AppAccent::css(colors.divider))
                        .arg(kFieldLookRadius)
                        .arg(AppAccent::css(colors.textPrimary), AppAccent::css(AppAccent::violet),
                             AppAccent::css(AppAccent::red));
    if (kind == QLatin1String("QComboBox"))
        sheet += QStringLiteral(" QComboBox::drop-down { border: none; width: 24px; }"
                                " QComboBox QAbstractItemView { background: %1; color: %2;"
                                " selection-background-color: %3; selection-color: %4; }")
                     .arg(AppAccent::css(colors.card), AppAccent::css(colors.textPrimary),
                          AppAccent::css(AppAccent::violet), AppAccent::css(AppAccent::white));
    return sheet;
}

// Puts the look back whenever the theme changes the input's palette; an unchanged look is left
// alone, so a blend step that changes nothing re-polishes nothing.
class FieldLook : public QObject {
public:
    explicit FieldLook(QWidget *input) : QObject(input), m_input(input)
    {
        input->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Setting a sheet can itself change the palette and lead back here; the comparison in
        // apply() ends that loop.
        if (watched == m_input && event->type() == QEvent::PaletteChange)
            apply();
        return false;
    }

private:
    void apply()
    {
        const QString sheet = lookFor(m_input);
        if (m_input->styleSheet() != sheet)
            m_input->setStyleSheet(sheet);
    }

    QPointer<QWidget> m_input;
};

} // namespace

void applyFieldLook(QWidget *input)
{
    if (auto *edit = qobject_cast<QLineEdit *>(input))
        edit->setFrame(false);
    // The input owns the helper and deletes it. Each call adds another one, so call this once per
    // input.
    new FieldLook(input);
}

void markFieldError(QWidget *input, bool error)
{
    // A property that was never set reads as false, so clearing an unmarked input ends here.
    if (hasFieldError(input) == error)
        return;
    input->setProperty(kErrorProperty, error);
    // The style does not re-evaluate property selectors when a property changes, so the input is
    // polished afresh.
    input->style()->unpolish(input);
    input->style()->polish(input);
    input->update();
}

bool hasFieldError(const QWidget *input)
{
    return input->property(kErrorProperty).toBool();
}
