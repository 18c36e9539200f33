#include "theme/app_theme.h"

#include "widgets/animation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QStyle>
#include <QWidget>

namespace {

const QString kPoppins = QStringLiteral("Poppins");
const QString kEmojiFamily = QStringLiteral("Noto Color Emoji");
// Debian's fonts-noto-color-emoji; loaded at run time so that no copy ships with the module.
const char *const kEmojiFile = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";

QString css(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF(), 0, 'f', 3);
}

// Style-sheet sizes are points; the design's sizes are logical pixels at 96 per inch.
QString points(double pixels)
{
    return QString::number(pixels * 0.75, 'f', 3) + QStringLiteral("pt");
}

QString textRule(const char *name, double size, int weight, const QColor &color)
{
    return QStringLiteral("QLabel[textStyle=\"%1\"] { font-size: %2; font-weight: %3; color: %4; }\n")
        .arg(QLatin1String(name), points(size))
        .arg(weight)
        .arg(css(color));
}

void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

void BoolNotifier::setValue(bool value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit changed(value);
}

BoolNotifier &isDarkMode()
{
    static BoolNotifier notifier(false);
    return notifier;
}

ThemeData AppTheme::lightTheme()
{
    ThemeData theme;
    theme.dark = false;
    theme.seed = AppAccent::violet;
    theme.pageBackground = QColor(0xF5F5FF);
    theme.textColor = QColor(0x1A1A2E);
    theme.appBarBackground = QColor(0xFFFFFF);
    theme.appBarIcons = QColor(0x1A1A2E);
    theme.cardColor = QColor(0xFFFFFF);
    theme.bottomNavBackground = QColor(0xFFFFFF);
    theme.bottomNavSelected = AppAccent::violet;
    theme.bottomNavUnselected = QColor(0x94A3B8);
    theme.dividerColor = QColor(0xEEEEF5);
    theme.extension = AppColorScheme::light();
    return theme;
}

ThemeData AppTheme::darkTheme()
{
    ThemeData theme;
    theme.dark = true;
    theme.seed = AppAccent::violet;
    theme.pageBackground = QColor(0x0F172A);
    theme.textColor = QColor(0xE2E8F0);
    theme.appBarBackground = QColor(0x1E293B);
    theme.appBarIcons = QColor(0xE2E8F0);
    theme.cardColor = QColor(0x1E293B);
    theme.bottomNavBackground = QColor(0x1E293B);
    theme.bottomNavSelected = AppAccent::violet;
    theme.bottomNavUnselected = QColor(0x64748B);
    theme.dividerColor = QColor(0x334155);
    theme.extension = AppColorScheme::dark();
    return theme;
}

QString AppTheme::styleSheet(const AppColorScheme &c)
{
    QString sheet;
    sheet += QStringLiteral("QWidget { font-family: \"%1\"; }\n").arg(AppFonts::family());
    sheet += QStringLiteral("QWidget[themeRole=\"page\"] { background: %1; }\n").arg(css(c.background));
    sheet += QStringLiteral("QWidget[themeRole=\"surface\"] { background: %1; }\n").arg(css(c.surface));
    sheet += QStringLiteral("QWidget[themeRole=\"card\"] { background: %1; border-radius: 16px; }\n").arg(css(c.card));
    sheet += QStringLiteral("QWidget[themeRole=\"transparent\"] { background: transparent; }\n");
    sheet += QStringLiteral("QLabel { color: %1; background: transparent; }\n").arg(css(c.textPrimary));
    sheet += textRule("heading2", 20, 700, c.textPrimary);
    sheet += textRule("heading3", 16, 600, c.textPrimary);
    sheet += textRule("body1", 14, 400, c.textPrimary);
    sheet += textRule("body2", 12, 400, c.textSecondary);
    sheet += textRule("caption", 11, 400, c.textHint);
    sheet += textRule("button", 14, 600, AppAccent::white);
    const std::pair<const char *, QColor> tones[] = {
        {"primary", c.textPrimary}, {"secondary", c.textSecondary}, {"hint", c.textHint},
        {"accent", AppAccent::violet}, {"white", AppAccent::white},   {"red", AppAccent::red}};
    for (const auto &[tone, color] : tones)
        sheet += QStringLiteral("QLabel[textTone=\"%1\"] { color: %2; }\n").arg(QLatin1String(tone), css(color));
    sheet += QStringLiteral("QScrollArea { background: transparent; border: none; }\n"
                            "QScrollArea > QWidget > QWidget { background: transparent; }\n");
    sheet += QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }\n"
                            "QScrollBar::handle:vertical { background: %1; border-radius: 2px; min-height: 32px; }\n"
                            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }\n"
                            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }\n")
                 .arg(css(c.divider));
    sheet += QStringLiteral("QLineEdit[fieldRole=\"input\"] { background: transparent; border: none; padding: 0;"
                            " color: %1; font-size: %2; selection-background-color: %3;"
                            " lineedit-password-character: 8226; }\n")
                 .arg(css(c.textPrimary), points(14), css(AppAccent::violet));
    return sheet;
}

QPalette AppTheme::palette(const AppColorScheme &c)
{
    QPalette palette;
    palette.setColor(QPalette::Window, c.background);
    palette.setColor(QPalette::WindowText, c.textPrimary);
    palette.setColor(QPalette::Base, c.card);
    palette.setColor(QPalette::AlternateBase, c.accentSoft);
    palette.setColor(QPalette::Text, c.textPrimary);
    palette.setColor(QPalette::PlaceholderText, c.textHint);
    palette.setColor(QPalette::Button, c.surface);
    palette.setColor(QPalette::ButtonText, c.textPrimary);
    palette.setColor(QPalette::Highlight, AppAccent::violet);
    palette.setColor(QPalette::HighlightedText, AppAccent::white);
    palette.setColor(QPalette::ToolTipBase, c.textPrimary);
    palette.setColor(QPalette::ToolTipText, c.surface);
    palette.setColor(QPalette::Mid, c.divider);
    return palette;
}

bool AppFonts::load()
{
    static const bool loaded = [] {
        bool poppins = false;
        const QDir folder(QStringLiteral(":/fonts/poppins"));
        for (const QString &name : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
            if (QFontDatabase::addApplicationFont(folder.filePath(name)) >= 0)
                poppins = true;
        }
        if (QFile::exists(QLatin1String(kEmojiFile)))
            QFontDatabase::addApplicationFont(QLatin1String(kEmojiFile));
        QFont::insertSubstitution(kPoppins, kEmojiFamily);
        return poppins;
    }();
    return loaded;
}

const QString &AppFonts::family()
{
    return kPoppins;
}

QFont AppFonts::poppins(double pixels, int weight)
{
    QFont font(kPoppins);
    font.setFamilies({kPoppins, kEmojiFamily});
    font.setPointSizeF(pixels * 0.75);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

TextStyle AppTextStyles::heading2(const QWidget *context)
{
    return {20, 700, appColors(context).textPrimary};
}

TextStyle AppTextStyles::heading3(const QWidget *context)
{
    return {16, 600, appColors(context).textPrimary};
}

TextStyle AppTextStyles::body1(const QWidget *context)
{
    return {14, 400, appColors(context).textPrimary};
}

TextStyle AppTextStyles::body2(const QWidget *context)
{
    return {12, 400, appColors(context).textSecondary};
}

TextStyle AppTextStyles::caption(const QWidget *context)
{
    return {11, 400, appColors(context).textHint};
}

TextStyle AppTextStyles::button()
{
    return {14, 600, AppAccent::white};
}

void AppTextStyles::apply(QLabel *label, const char *style)
{
    label->setProperty("textStyle", QString::fromLatin1(style));
    repolish(label);
}

void setThemeRole(QWidget *widget, const char *role)
{
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setProperty("themeRole", QString::fromLatin1(role));
    repolish(widget);
}

void setTextTone(QLabel *label, const char *tone)
{
    label->setProperty("textTone", QString::fromLatin1(tone));
    repolish(label);
}

ThemeScope::ThemeScope(QWidget *host, const ThemeData &theme)
    : QObject(host), m_host(host), m_theme(theme)
{
    setObjectName(QStringLiteral("ThemeScope"));
    AppFonts::load();
    m_to = theme.extension.value_or(AppColorScheme::light());
    m_from = m_to;
    m_colors = m_to;
    m_blend = new AnimatedValue(1.0, kAnimationMs, QEasingCurve::Linear, this, [this] {
        m_colors = m_from.lerp(&m_to, m_blend->value());
        apply();
    });
    apply();
}

void ThemeScope::setTheme(const ThemeData &theme, bool animated)
{
    m_theme = theme;
    m_from = m_colors;
    m_to = theme.extension.value_or(AppColorScheme::light());
    if (animated) {
        m_blend->jumpTo(0.0);
        m_blend->animateTo(1.0);
    } else {
        m_blend->jumpTo(1.0);
    }
}

bool ThemeScope::isAnimating() const
{
    return m_blend->isRunning();
}

void ThemeScope::apply()
{
    if (!m_host)
        return;
    m_host->setPalette(AppTheme::palette(m_colors));
    m_host->setStyleSheet(AppTheme::styleSheet(m_colors));
    // Painted widgets read the palette in paintEvent; the style sheet alone does not repaint them.
    for (QWidget *child : m_host->findChildren<QWidget *>())
        child->update();
    emit changed();
}

ThemeScope *ThemeScope::nearest(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *scope = w->findChild<ThemeScope *>(QString(), Qt::FindDirectChildrenOnly))
            return scope;
    }
    return nullptr;
}

const AppColorScheme &appColors(const QWidget *context)
{
    static const AppColorScheme light = AppColorScheme::light();
    ThemeScope *scope = ThemeScope::nearest(context);
    return scope ? scope->colors() : light;
}
