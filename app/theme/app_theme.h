#pragma once

#include "theme/app_colors.h"

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>

#include <optional>

class AnimatedValue;
class QLabel;
class QWidget;

// A process-wide truth value that tells its listeners when it changes.
class BoolNotifier : public QObject {
    Q_OBJECT
public:
    explicit BoolNotifier(bool initial = false) : m_value(initial) {}
    bool value() const { return m_value; }
    void setValue(bool value);

signals:
    void changed(bool value);

private:
    bool m_value;
};

// Light or dark; held in memory only, so every run starts light.
BoolNotifier &isDarkMode();

// The whole look of one theme. `extension` is the named palette; a theme without one reads the
// light palette.
struct ThemeData {
    bool dark = false;
    QColor seed;
    QColor pageBackground;
    QColor textColor;
    QColor appBarBackground;
    QColor appBarIcons;
    QColor cardColor;
    int cardRadius = 16;
    QColor bottomNavBackground;
    QColor bottomNavSelected;
    QColor bottomNavUnselected;
    QColor dividerColor;
    int dividerSpace = 1;
    std::optional<AppColorScheme> extension;
};

class AppTheme {
public:
    static ThemeData lightTheme();
    static ThemeData darkTheme();

    // The font the root hangs over the whole tree: the application's default size in Poppins.
    static QFont baseFont();
    // The palette of a colour scheme, possibly a blend between the two themes. Labels and filled
    // backgrounds take their colours from it through the roles below.
    static QPalette palette(const AppColorScheme &colors);
};

// The typeface: Poppins from the bundled resources, with the colour emoji font as fallback; and
// the icon font.
class AppFonts {
public:
    // Registers the fonts once; later calls do nothing. Returns whether Poppins is available.
    static bool load();
    static const QString &family();
    static const QString &iconFamily();
    // Sizes are logical pixels and may be fractional.
    static QFont poppins(double pixels, int weight = 400);
};

// The background a widget takes from the theme.
enum class ThemeRole { Page, Surface, Card, Transparent };

// The colour of a text or icon: one of the palette's text colours or a fixed accent.
enum class TextTone { Primary, Secondary, Hint, Accent, White, Red, Green };

// The named text styles; each is defined once, in the table behind AppTextStyles.
enum class TextStyleName { Heading2, Heading3, Body1, Body2, Caption, Button };

// The colour of a tone in a palette.
QColor toneColor(TextTone tone, const AppColorScheme &colors);

struct TextStyle {
    double size = 14;
    int weight = 400;
    QColor color;
    QFont font() const { return AppFonts::poppins(size, weight); }
};

class AppTextStyles {
public:
    static TextStyle heading2(const QWidget *context);
    static TextStyle heading3(const QWidget *context);
    static TextStyle body1(const QWidget *context);
    static TextStyle body2(const QWidget *context);
    static TextStyle caption(const QWidget *context);
    static TextStyle button();

    static TextStyle style(TextStyleName name, const QWidget *context);
    // The tone a style's text takes unless a label asks for another.
    static TextTone tone(TextStyleName name);

    // Gives `label` the style's font and tone, and makes it plain text: a styled label shows text,
    // never markup. The colour follows theme changes.
    static void apply(QLabel *label, TextStyleName name);
};

// The kit's label: plain text in a style. Text from outside is shown through it (or a label
// styled by `AppTextStyles::apply`); only the kit's rich display draws markup.
QLabel *makeLabel(const QString &text, TextStyleName style, QWidget *parent = nullptr);
// The same in a size, weight and tone of its own.
QLabel *makeLabel(const QString &text, double size, int weight, TextTone tone, QWidget *parent = nullptr);

// Fills the widget's background from the theme.
void setThemeRole(QWidget *widget, ThemeRole role);
// A label's text colour; it follows theme changes. A toned label is plain text, as a styled one
// is: a label that draws markup on purpose sets its format after its tone.
void setTextTone(QLabel *label, TextTone tone);
// A label's text in a fixed colour of the caller's, such as an accent; it stays through theme changes.
void setTextColor(QLabel *label, const QColor &color);

// Hangs a theme over a widget tree and blends from one theme to the next. A blend step sets the
// blended palette on the host: the palette travels down the tree, and no style sheet is involved
// (a style sheet over the tree would take the palette's place and re-polish every widget per step).
class ThemeScope : public QObject {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 200;

    explicit ThemeScope(QWidget *host, const ThemeData &theme = AppTheme::lightTheme());

    void setTheme(const ThemeData &theme, bool animated);
    const ThemeData &theme() const { return m_theme; }
    // The palette in force, mid-blend while a change runs.
    const AppColorScheme &colors() const { return m_colors; }
    bool isAnimating() const;
    QWidget *host() const { return m_host; }
    // One step of a blend: puts `colors` in force over the tree.
    void showBlend(const AppColorScheme &colors);

    static ThemeScope *nearest(const QWidget *widget);

signals:
    void changed();

private:
    void apply();

    QPointer<QWidget> m_host;
    ThemeData m_theme;
    AppColorScheme m_from;
    AppColorScheme m_to;
    AppColorScheme m_colors;
    AnimatedValue *m_blend = nullptr;
};

// The palette in force at `context`: the nearest theme's, or the light one when there is none or
// the theme carries no palette.
const AppColorScheme &appColors(const QWidget *context);
