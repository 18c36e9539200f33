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

    // The style sheet and palette the root hangs over the whole tree for a palette, possibly a
    // blend between the two themes.
    static QString styleSheet(const AppColorScheme &colors);
    static QPalette palette(const AppColorScheme &colors);
};

// The typeface: Poppins from the bundled resources, with the colour emoji font as fallback.
class AppFonts {
public:
    // Registers the fonts once; later calls do nothing. Returns whether Poppins is available.
    static bool load();
    static const QString &family();
    // Sizes are logical pixels and may be fractional.
    static QFont poppins(double pixels, int weight = 400);
};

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

    // Lets the style sheet of the theme in force give `label` one of the styles above by name
    // ("heading2", …), so it follows theme changes without code of its own.
    static void apply(QLabel *label, const char *style);
};

// Marks a widget with a background role of the theme: "page", "surface" or "card".
void setThemeRole(QWidget *widget, const char *role);
// A label's colour role: "primary", "secondary", "hint", "accent", "white", "red".
void setTextTone(QLabel *label, const char *tone);

// Hangs a theme over a widget tree and blends from one theme to the next.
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
