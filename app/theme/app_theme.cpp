#include "theme/app_theme.h"
#include "widgets/text_label.h"

#include "theme/animation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QResource>
#include <QWidget>

namespace {

const QString kPoppins = QStringLiteral("Poppins");
const QString kIconFamily = QStringLiteral("Material Icons");
const QString kEmojiFamily = QStringLiteral("Noto Color Emoji");
// Debian's fonts-noto-color-emoji; loaded at run time so that no copy ships with the module.
// The Windows folder carries the same file in "data/fonts" beside the program.
const char *const kEmojiFile = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
const char *const kWindowsEmojiFile = "/data/fonts/NotoColorEmoji.ttf";

QString emojiFile()
{
#if defined(Q_OS_WIN)
    return QCoreApplication::applicationDirPath() + QLatin1String(kWindowsEmojiFile);
#else
    return QLatin1String(kEmojiFile);
#endif
}

// Palette roles that carry the scheme's second and third text colours.
constexpr QPalette::ColorRole kSecondaryRole = QPalette::Dark;
constexpr QPalette::ColorRole kHintRole = QPalette::PlaceholderText;

struct TextStyleSpec {
    double size;
    int weight;
    TextTone tone;
};

// The one table of the text styles.
const TextStyleSpec &spec(TextStyleName name)
{
    static const TextStyleSpec table[] = {
        {20, 700, TextTone::Primary},   // Heading2
        {16, 600, TextTone::Primary},   // Heading3
        {14, 400, TextTone::Primary},   // Body1
        {12, 400, TextTone::Secondary}, // Body2
        {11, 400, TextTone::Hint},      // Caption
        {14, 600, TextTone::White},     // Button
    };
    return table[static_cast<int>(name)];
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
    const AppColorScheme colors = AppColorScheme::light();
    ThemeData theme;
    theme.dark = false;
    theme.seed = AppAccent::violet;
    theme.pageBackground = colors.background;
    theme.textColor = colors.textPrimary;
    theme.appBarBackground = AppAccent::white;
    theme.appBarIcons = colors.textPrimary;
    theme.cardColor = colors.card;
    theme.bottomNavBackground = colors.surface;
    theme.bottomNavSelected = AppAccent::violet;
    theme.bottomNavUnselected = colors.textHint;
    theme.dividerColor = colors.divider;
    theme.extension = colors;
    return theme;
}

ThemeData AppTheme::darkTheme()
{
    const AppColorScheme colors = AppColorScheme::dark();
    ThemeData theme;
    theme.dark = true;
    theme.seed = AppAccent::violet;
    theme.pageBackground = colors.background;
    theme.textColor = colors.textPrimary;
    theme.appBarBackground = colors.surface;
    theme.appBarIcons = colors.textPrimary;
    theme.cardColor = colors.card;
    theme.bottomNavBackground = colors.surface;
    theme.bottomNavSelected = AppAccent::violet;
    theme.bottomNavUnselected = colors.textHint;
    theme.dividerColor = colors.divider;
    theme.extension = colors;
    return theme;
}

QFont AppTheme::baseFont()
{
    QFont font = QApplication::font();
    font.setFamilies({kPoppins, kEmojiFamily});
    return font;
}

QPalette AppTheme::palette(const AppColorScheme &c)
{
    QPalette palette;
    palette.setColor(QPalette::Window, c.background);
    palette.setColor(QPalette::WindowText, c.textPrimary);
    palette.setColor(QPalette::Base, c.card);
    palette.setColor(QPalette::AlternateBase, c.accentSoft);
    palette.setColor(QPalette::Text, c.textPrimary);
    palette.setColor(kHintRole, c.textHint);
    palette.setColor(kSecondaryRole, c.textSecondary);
    palette.setColor(QPalette::Button, c.surface);
    palette.setColor(QPalette::ButtonText, c.textPrimary);
    palette.setColor(QPalette::Highlight, AppAccent::violet);
    palette.setColor(QPalette::HighlightedText, AppAccent::white);
    palette.setColor(QPalette::ToolTipBase, c.textPrimary);
    palette.setColor(QPalette::ToolTipText, c.surface);
    palette.setColor(QPalette::Mid, c.divider);
    return palette;
}

namespace {

// Registers a font compiled into the module without copying it: the resources are stored
// uncompressed, so the font database and FreeType read the module's own pages.
int addResourceFont(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return QFontDatabase::addApplicationFont(path);
    return QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
        reinterpret_cast<const char *>(resource.data()), static_cast<qsizetype>(resource.size())));
}

// Whether the system lists a face. hasFamily also resolves the name through fontconfig's
// substitutions at every call; the list of names is made once and kept.
bool systemListsFamily(const QString &family)
{
    static const QStringList systemFamilies = QFontDatabase::families();
    return systemFamilies.contains(family, Qt::CaseInsensitive);
}

} // namespace

bool AppFonts::load()
{
    static const bool loaded = [] {
        // Asking first makes the system list complete before ours go in, so the bundled icon
        // font replaces the system's copy of the same face (Debian's is a WOFF2 that FreeType
        // would decompress at every start).
        const bool systemEmoji = systemListsFamily(kEmojiFamily);
        bool poppins = false;
        const QDir folder(QStringLiteral(":/fonts/poppins"));
        for (const QString &name : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
            if (addResourceFont(folder.filePath(name)) >= 0)
                poppins = true;
        }
        addResourceFont(QStringLiteral(":/fonts/icons/MaterialIcons-Regular.ttf"));
        // Where the system already lists the face, adding the 10 MB file again would only scan it
        // at every start; it is loaded when a glyph first needs it either way. Windows lists the
        // colour face (a bitmap face with one strike) at that strike's size only, so its emoji
        // would be drawn at the strike's 109 px: the face added here is listed as scalable, and
        // its strikes are scaled to the text around them.
        bool addEmoji = !systemEmoji;
#if defined(Q_OS_WIN)
        addEmoji = true;
#endif
        if (addEmoji && QFile::exists(emojiFile()))
            QFontDatabase::addApplicationFont(emojiFile());
        QFont::insertSubstitution(kPoppins, kEmojiFamily);
        return poppins;
    }();
    return loaded;
}

const QString &AppFonts::family()
{
    return kPoppins;
}

const QString &AppFonts::iconFamily()
{
    return kIconFamily;
}

QFont AppFonts::poppins(double pixels, int weight)
{
    QFont font(kPoppins);
    font.setFamilies({kPoppins, kEmojiFamily});
    font.setPointSizeF(pixels * 0.75);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QColor toneColor(TextTone tone, const AppColorScheme &colors)
{
    switch (tone) {
    case TextTone::Primary:
        return colors.textPrimary;
    case TextTone::Secondary:
        return colors.textSecondary;
    case TextTone::Hint:
        return colors.textHint;
    case TextTone::Accent:
        return AppAccent::violet;
    case TextTone::White:
        return AppAccent::white;
    case TextTone::Red:
        return AppAccent::red;
    case TextTone::Green:
        return AppAccent::green;
    }
    return colors.textPrimary;
}

TextStyle AppTextStyles::style(TextStyleName name, const QWidget *context)
{
    const TextStyleSpec &s = spec(name);
    return {s.size, s.weight, toneColor(s.tone, appColors(context))};
}

TextTone AppTextStyles::tone(TextStyleName name)
{
    return spec(name).tone;
}

TextStyle AppTextStyles::heading2(const QWidget *context)
{
    return style(TextStyleName::Heading2, context);
}

TextStyle AppTextStyles::heading3(const QWidget *context)
{
    return style(TextStyleName::Heading3, context);
}

TextStyle AppTextStyles::body1(const QWidget *context)
{
    return style(TextStyleName::Body1, context);
}

TextStyle AppTextStyles::body2(const QWidget *context)
{
    return style(TextStyleName::Body2, context);
}

TextStyle AppTextStyles::caption(const QWidget *context)
{
    return style(TextStyleName::Caption, context);
}

TextStyle AppTextStyles::button()
{
    return style(TextStyleName::Button, nullptr);
}

void AppTextStyles::apply(QLabel *label, TextStyleName name)
{
    const TextStyleSpec &s = spec(name);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::poppins(s.size, s.weight));
    setTextTone(label, s.tone);
}

QLabel *makeLabel(const QString &text, TextStyleName style, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    AppTextStyles::apply(label, style);
    label->setText(text);
    return label;
}

QLabel *makeLabel(const QString &text, double size, int weight, TextTone tone, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    label->setFont(AppFonts::poppins(size, weight));
    setTextTone(label, tone);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

void setThemeRole(QWidget *widget, ThemeRole role)
{
    switch (role) {
    case ThemeRole::Page:
        widget->setBackgroundRole(QPalette::Window);
        break;
    case ThemeRole::Surface:
        widget->setBackgroundRole(QPalette::Button);
        break;
    case ThemeRole::Card:
        widget->setBackgroundRole(QPalette::Base);
        break;
    case ThemeRole::Transparent:
        widget->setAutoFillBackground(false);
        return;
    }
    widget->setAutoFillBackground(true);
}

void setTextColor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void setTextTone(QLabel *label, TextTone tone)
{
    label->setTextFormat(Qt::PlainText);
    switch (tone) {
    case TextTone::Primary:
    case TextTone::Secondary:
    case TextTone::Hint:
        label->setPalette(QPalette());
        label->setForegroundRole(tone == TextTone::Primary     ? QPalette::WindowText
                                 : tone == TextTone::Secondary ? kSecondaryRole
                                                               : kHintRole);
        return;
    case TextTone::Accent:
    case TextTone::White:
    case TextTone::Red:
    case TextTone::Green: {
        // Fixed accents: the label keeps this colour whatever palette comes down the tree.
        QPalette fixed;
        fixed.setColor(QPalette::WindowText, toneColor(tone, AppColorScheme::light()));
        label->setPalette(fixed);
        label->setForegroundRole(QPalette::WindowText);
        return;
    }
    }
}

ThemeScope::ThemeScope(QWidget *host, const ThemeData &theme) : QObject(host), m_host(host), m_theme(theme)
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
    host->setFont(AppTheme::baseFont());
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

void ThemeScope::showBlend(const AppColorScheme &colors)
{
    m_colors = colors;
    apply();
}

void ThemeScope::apply()
{
    if (!m_host)
        return;
    m_host->setPalette(AppTheme::palette(m_colors));
    // Painted widgets read the scheme in paintEvent; those that set a palette of their own get no
    // palette change, so every one is asked to repaint.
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
