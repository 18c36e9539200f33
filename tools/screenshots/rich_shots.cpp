// The chemistry field with bold text, an index, a fraction and a matrix embedded, its toolbar and
// symbols panel; the read-only display of the same value, cut to two lines too; formula chips.
#include "shots.h"

#include "l10n/locale_controller.h"
#include "screens/rich/chem_text_field.h"
#include "screens/rich/rich_text_display.h"
#include "shell/shell_support.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "utils/rich_delta.h"
#include "utils/text_controller.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The value is a serialised delta in which each embed carries LaTeX source. The first line ends
// with the newline inside its last plain run, the second with a lineEnd that centres it.
QString sampleValue()
{
    // Backslashes are doubled for C++, so the four between the matrix rows reach LaTeX as its
    // two-character row break.
    return writeDelta({
        DeltaOp::plain(QStringLiteral("Suv ")),
        DeltaOp::plain(QStringLiteral("H₂O"), true),
        DeltaOp::plain(QStringLiteral(" ning ulushi ")),
        DeltaOp::embed(QStringLiteral("\\frac{m_{1}}{m_{1}+m_{2}}")),
        DeltaOp::plain(QStringLiteral(" ga teng, matritsa ")),
        DeltaOp::embed(QStringLiteral("\\begin{pmatrix}1&0\\\\0&1\\end{pmatrix}")),
        DeltaOp::plain(QStringLiteral(" va ion Ca²⁺.\n")),
        DeltaOp::plain(QStringLiteral("Markazda: "), false, true),
        DeltaOp::embed(QStringLiteral("x^{2}")),
        DeltaOp::lineEnd(QStringLiteral("center")),
    });
}

QLabel *richCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTextStyles::apply(label, TextStyleName::Caption);
    return label;
}

// Builds its own themed window and navigator instead of a ShellApp, as no backend is involved. The
// three shots build on each other: the field without focus, then with the caret in it, then after
// two toolbar presses.
int renderRich(const ShotVariant &look)
{
    // With animations off, the short fixed pauses below are not spent in the middle of a
    // transition.
    setAnimationsEnabled(false);
    LocaleController::instance().setLocale(look.language);
    QWidget window;
    auto *theme = new ThemeScope(&window);
    theme->setTheme(look.dark ? AppTheme::darkTheme() : AppTheme::lightTheme(), false);
    auto *outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; adding it to the layout hands it to the window.
    auto *navigator = new Navigator;
    outer->addWidget(navigator);
    auto *page = new QWidget;
    setThemeRole(page, ThemeRole::Page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(10);

    TextController value(sampleValue());
    column->addWidget(richCaption(QStringLiteral("ChemTextField"), page));
    ChemTextField::Options options;
    options.placeholder = QStringLiteral("Savol matni");
    options.minLines = 3;
    options.onImage = [] {};
    options.imageTooltip = QStringLiteral("Rasm qo'shish");
    auto *field = new ChemTextField(&value, options, page);
    column->addWidget(field);
    column->addSpacing(96); // room for the floating toolbar

    column->addWidget(richCaption(QStringLiteral("RichTextDisplay"), page));
    TextStyle body = AppTextStyles::body1(page);
    body.color = QColor(); // the palette's primary text, following the theme
    // The displays take the text as it is now, not the controller. A line limit of 0 shows
    // everything, while 2 with Ellipsis gives the cut version.
    column->addWidget(new RichTextDisplay(value.text(), body, 0, RichTextDisplay::Overflow::Clip, page));
    column->addWidget(richCaption(QStringLiteral("RichTextDisplay, 2 lines"), page));
    column->addWidget(new RichTextDisplay(value.text(), body, 2, RichTextDisplay::Overflow::Ellipsis, page));
    // This string is not a delta but plain text with **, * and __ marks, so it shows how the
    // display treats such input.
    column->addWidget(
        new RichTextDisplay(QStringLiteral("**Qalin** matn, *kursiv* va __tagiga chizilgan__ yozuv"), body, 0,
                            RichTextDisplay::Overflow::Clip, page));

    column->addWidget(richCaption(QStringLiteral("FormulaEmbedBuilder"), page));
    // Three chips for three cases: a complete formula, one with an unclosed brace, and one that
    // holds only a space.
    TextController chips(writeDelta(
        {DeltaOp::plain(QStringLiteral("Chip ")), DeltaOp::embed(QStringLiteral("\\sqrt{x^{2}+1}")),
         DeltaOp::plain(QStringLiteral("  xato ")), DeltaOp::embed(QStringLiteral("\\frac{1}{")),
         DeltaOp::plain(QStringLiteral("  bo'sh ")), DeltaOp::embed(QStringLiteral(" ")),
         DeltaOp::plain(QStringLiteral("\n"))}));
    column->addWidget(new ChemTextField(&chips, {}, page));
    // Takes up the spare height, so the samples stay together at the top.
    column->addStretch();
    navigator->push(page);
    window.resize(look.size);
    window.show();
    // The condition is never true, so this is a plain 50 ms pause. Unlike settle(), it is not
    // scaled by setSettleShare().
    shell::waitUntil([] { return false; }, 50);

    int failures = 0;
    failures += !look.save(&window, QStringLiteral("rich_values"));
    field->editor()->setFocus();
    QTextCursor caret = field->editor()->textCursor();
    // "Suv " fills positions 0 to 3, so 6 lies between ₂ and O, inside the bold run. textCursor()
    // returns a copy, which takes effect only once it is set back.
    caret.setPosition(6);
    field->editor()->setTextCursor(caret);
    shell::waitUntil([] { return false; }, 50);
    failures += !look.save(&window, QStringLiteral("rich_toolbar"));
    // Buttons are matched by their exact accessible name. The index button comes first and the
    // symbols button second, so the last shot shows the result of both.
    for (const QString &name : {QStringLiteral("Pastki indeks"), QStringLiteral("Maxsus belgilar")}) {
        for (QWidget *w : field->toolbar()->findChildren<QWidget *>()) {
            if (w->accessibleName() == name) {
                // The events go straight to the widget, whatever lies over it on screen.
                // sendEvent() delivers at once and does not take ownership, so events on the stack
                // are fine.
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(w, &press);
                QMouseEvent release(QEvent::MouseButtonRelease, QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)),
                                    Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(w, &release);
                // Leaving at once also means the child list, taken before the press, is not used
                // after a handler may have changed the toolbar.
                break;
            }
        }
    }
    shell::waitUntil([] { return false; }, 50);
    failures += !look.save(&window, QStringLiteral("rich_symbols"));
    field->editor()->clearFocus();
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(rich, renderRich);
