// The light-markup field with bold, italic and underlined runs, the typing sparkle caught while a
// ghost pops, and readable math text with fractions, roots and scripts.
#include "shots.h"

#include "formula/readable_math.h"
#include "l10n/app_localizations.h"
#include "l10n/locale_controller.h"
#include "screens/rich/math_text.h"
#include "screens/rich/quill_rich_field.h"
#include "screens/rich/typing_sparkle_field.h"
#include "support/animation_clock.h"
#include "theme/animation.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/text_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

// The label is created without a parent; adding it to the window's layout hands it over to the
// window, which deletes it.
QLabel *markupCaption(const QString &text)
{
    auto *label = new QLabel(text);
    AppTextStyles::apply(label, TextStyleName::Caption);
    return label;
}

// The list is built on the first call and shared by reference afterwards. Its rows cover different
// shapes: nested fractions and roots, scripts with and without braces, a sum and an integral with
// limits, a system of equations, and floor brackets with a cube root. The backslashes are doubled
// for C++, so "\\\\" is the LaTeX line break.
const QStringList &mathRows()
{
    static const QStringList rows = {
        "\\frac{a+b}{c}=\\frac{1}{2}",
        "\\sqrt{\\frac{1}{2}}+\\frac{\\sqrt{2}}{2}",
        "x^{2}+y_{1}=H_2O",
        "\\sum_{n=1}^{n}{n}=\\frac{n(n+1)}{2}",
        "\\begin{cases}x+y=5\\\\x-y=1\\end{cases}",
        "\\int_{0}^{1}{x^{2}}dx=\\frac{1}{3}",
        "\\left\\lfloor x\\right\\rfloor +\\sqrt[3]{8}\\bmod 5",
    };
    return rows;
}

// This set needs neither the shell nor the backend, only a bare window with its own theme.
// Animations stay off while the window is built and are switched on only around the one picture,
// which holds everything at once.
int renderMarkup(const ShotVariant &look)
{
    setAnimationsEnabled(false);
    LocaleController::instance().setLocale(look.language);
    QWidget window;
    // The theme is attached to the window before any child is made, and the colour of the math
    // text is read from the window further down, so this has to come first.
    auto *theme = new ThemeScope(&window);
    theme->setTheme(look.dark ? AppTheme::darkTheme() : AppTheme::lightTheme(), false);
    setThemeRole(&window, ThemeRole::Page);
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);

    column->addWidget(markupCaption(tr2(&window, "Tavsif maydoni", "Description field")));
    TextController stored(QStringLiteral("**Salom**, bu *qisqa* __tavsif__ va ***muhim*** so'z"));
    auto *field = new QuillRichField(&stored, tr2(&window, "Tavsif yozing", "Write a description"));
    column->addWidget(field);
    TextController empty;
    column->addWidget(new QuillRichField(&empty, tr2(&window, "Tavsif yozing", "Write a description")));

    column->addWidget(markupCaption(tr2(&window, "Yozish uchquni", "Typing sparkle")));
    // The text stops one letter short of "Salom", so that setting the full word later adds exactly
    // one letter, the "m" whose ghost is pictured.
    auto *edit = new QLineEdit(QStringLiteral("Salo"));
    edit->setFont(AppFonts::poppins(14));
    edit->setMinimumHeight(44);
    edit->setTextMargins(4, 0, 4, 0);
    auto *sparkle =
        new TypingSparkleField(edit, AppFonts::poppins(14), QMargins(10, 12, 10, 12), AppAccent::violet);
    sparkle->follow(edit);
    column->addWidget(sparkle);

    column->addWidget(markupCaption(tr2(&window, "Formula matni", "Math text")));
    MathStyle style;
    style.font = QFont(QStringLiteral("Times New Roman"));
    style.font.setItalic(true);
    style.size = 20;
    style.colour = appColors(&window).textPrimary;
    for (const QString &latex : mathRows())
        column->addWidget(new MathText(latexToReadable(latex), style));
    column->addStretch();

    window.resize(look.size);
    window.show();
    settle(50);
    // The field shows its formats the way the teacher sees them while typing: caret after "Salom".
    QTextCursor cursor = field->editor()->textCursor();
    // The position counts the letters without their marks: "Salom" takes 0 to 4, so 5 is the place
    // right after its last letter, at the end of the bold run.
    cursor.setPosition(5);
    field->editor()->setTextCursor(cursor);
    field->editor()->setFocus();

    // A ghost caught a little after its letter was typed, while it is large.
    setAnimationsEnabled(true);
    int failures = 0;
    {
        // The clock must exist before the text changes, so that the pop runs on time moved by
        // hand. At 120 ms the ghost is at the same stage in each run, however slow the machine is.
        TestAnimationClock clock;
        edit->setText(QStringLiteral("Salom"));
        clock.advance(120);
        failures += !look.save(&window, QStringLiteral("markup_fields"));
        // Another 600 ms, 720 in all, let the pop run on before the clock goes out of scope.
        clock.advance(600);
    }
    // The switch outlives this function and the sets share one process, so it is put back to off.
    setAnimationsEnabled(false);
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(markup, renderMarkup);
