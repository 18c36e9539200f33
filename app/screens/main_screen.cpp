#include "screens/main_screen.h"

#include "l10n/app_localizations.h"
#include "screens/assistant/assistant_screen.h"
#include "screens/bildirishnomalar/bildirishnomalar_screen.h"
#include "screens/daromad/daromad_screen.h"
#include "screens/home/home_screen.h"
#include "screens/jurnal/jurnal_screen.h"
#include "screens/profil/profil_screen.h"
#include "theme/app_theme.h"
#include "utils/responsive.h"
#include "services/push_service.h"
#include "widgets/animation.h"
#include "widgets/navigator.h"
#include "widgets/app_icons.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

constexpr int kSidebarWidth = 88;
constexpr int kSidebarTopGap = 12;
constexpr int kSidebarItemGap = 6;
constexpr int kItemInsetX = 10;
constexpr int kItemInsetY = 4;
constexpr int kIconBoxPadding = 10;
constexpr int kIconSize = 22;
constexpr int kIconBoxRadius = 14;
constexpr int kLabelGap = 3;
constexpr double kLabelSize = 9.5;
constexpr double kSelectedTint = 0.14;
constexpr double kHoverTint = 0.07;
constexpr double kHoverScale = 1.06;
constexpr int kTintMs = 180;
constexpr int kScaleMs = 150;

constexpr int kBarInsetX = 14;
constexpr int kBarInsetBottom = 12;
constexpr int kBarHeight = 66;
constexpr int kBarRadius = 26;
constexpr double kBarBorder = 0.6;
constexpr int kNavBoxPaddingX = 16;
constexpr int kNavBoxPaddingY = 5;
constexpr int kNavTintMs = 220;

struct TabInfo {
    AppIcon icon;
    const char *uz;
    const char *en;
};

const TabInfo kTabs[] = {
    {AppIcon::Home, "Bosh sahifa", "Home"},
    {AppIcon::Book, "Jurnal", "Journal"},
    {AppIcon::Coin, "Daromad", "Income"},
    {AppIcon::Bell, "Bildirishnomalar", "Notifications"},
    {AppIcon::Sparkles, "Assistent", "Assistent"},
    {AppIcon::Person, "Profil", "Profile"},
};

QFont labelFont(bool highlighted)
{
    return AppFonts::poppins(kLabelSize, highlighted ? 600 : 400);
}

// Up to `maxLines` lines of `text` in `width`, breaking inside a word when it alone is too wide;
// the last line ends in an ellipsis when text is left over.
QStringList wrapLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            const QString rest = text.mid(line.textStart());
            lines << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

} // namespace

// One entry of either bar.
class MainScreen::NavButton : public QAbstractButton {
public:
    NavButton(int index, QWidget *parent) : QAbstractButton(parent), m_index(index)
    {
        setObjectName(QStringLiteral("nav_") + MainScreen::tabKeys().at(index));
        setFocusPolicy(Qt::TabFocus);
    }
    int index() const { return m_index; }
    AppIcon icon() const { return kTabs[m_index].icon; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) = 0;
    virtual bool isHighlighted() const { return m_selected; }
    void setLabel(const QString &label)
    {
        setText(label);
        setAccessibleName(label);
        updateGeometry();
        update();
    }

protected:
    int m_index;
    bool m_selected = false;
};

class MainScreen::SidebarItem : public NavButton {
public:
    SidebarItem(int index, QWidget *parent) : NavButton(index, parent)
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        m_tint = new AnimatedValue(0, kTintMs, QEasingCurve::OutCubic, this, [this] { update(); });
        m_scale = new AnimatedValue(1, kScaleMs, QEasingCurve::OutCubic, this, [this] { update(); });
    }

    bool isHovered() const { return m_hovered; }
    bool isHighlighted() const override { return m_selected || m_hovered; }
    double iconScale() const { return m_scale->target(); }
    double tint() const { return m_tint->target(); }

    void setSelected(bool selected) override
    {
        m_selected = selected;
        follow();
    }

    QSize sizeHint() const override
    {
        const int labelWidth = kSidebarWidth - 2 * kItemInsetX;
        const QFontMetrics metrics(labelFont(true));
        const int lines = static_cast<int>(wrapLines(text(), labelFont(true), labelWidth, 2).size());
        const int labelHeight = std::max(1, lines) * metrics.height();
        return QSize(kSidebarWidth,
                     2 * kItemInsetY + 2 * kIconBoxPadding + kIconSize + kLabelGap + labelHeight);
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        m_hovered = true;
        follow();
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        m_hovered = false;
        follow();
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        const bool highlighted = isHighlighted();
        if (isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::withOpacity(AppAccent::violet, 0.10));
            painter.drawRoundedRect(rect(), kIconBoxRadius, kIconBoxRadius);
        }
        const QRectF content = QRectF(rect()).adjusted(kItemInsetX, kItemInsetY, -kItemInsetX, -kItemInsetY);
        const QRectF box(content.left(), content.top(), content.width(), 2 * kIconBoxPadding + kIconSize);
        painter.save();
        painter.translate(box.center());
        painter.scale(m_scale->value(), m_scale->value());
        painter.translate(-box.center());
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, m_tint->value()));
        painter.drawRoundedRect(box, kIconBoxRadius, kIconBoxRadius);
        const QRectF iconRect(box.center().x() - kIconSize / 2.0, box.top() + kIconBoxPadding, kIconSize, kIconSize);
        paintIcon(painter, icon(), iconRect, highlighted ? AppAccent::violet : colors.textHint, highlighted);
        painter.restore();

        const QFont font = labelFont(highlighted);
        painter.setFont(font);
        painter.setPen(highlighted ? AppAccent::violet : colors.textHint);
        const int lineHeight = QFontMetrics(font).height();
        int y = static_cast<int>(box.bottom()) + kLabelGap;
        for (const QString &line : wrapLines(text(), font, static_cast<int>(content.width()), 2)) {
            painter.drawText(QRect(static_cast<int>(content.left()), y, static_cast<int>(content.width()), lineHeight),
                             Qt::AlignHCenter | Qt::AlignTop, line);
            y += lineHeight;
        }
    }

private:
    void follow()
    {
        m_tint->animateTo(m_selected ? kSelectedTint : m_hovered ? kHoverTint : 0.0);
        m_scale->animateTo(m_hovered && !m_selected ? kHoverScale : 1.0);
        // Readable by accessibility tools and tests without looking at pixels.
        setProperty("highlighted", isHighlighted());
        setProperty("tint", m_tint->target());
        setProperty("iconScale", m_scale->target());
        update();
    }

    AnimatedValue *m_tint = nullptr;
    AnimatedValue *m_scale = nullptr;
    bool m_hovered = false;
};

class MainScreen::NavItem : public NavButton {
public:
    NavItem(int index, QWidget *parent) : NavButton(index, parent)
    {
        m_tint = new AnimatedValue(0, kNavTintMs, QEasingCurve::OutCubic, this, [this] { update(); });
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    void setSelected(bool selected) override
    {
        m_selected = selected;
        m_tint->animateTo(selected ? kSelectedTint : 0.0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        const QFont font = labelFont(m_selected);
        const QFontMetrics metrics(font);
        const int boxWidth = 2 * kNavBoxPaddingX + kIconSize;
        const int boxHeight = 2 * kNavBoxPaddingY + kIconSize;
        const int total = boxHeight + kLabelGap + metrics.height();
        const double top = (height() - total) / 2.0;
        const QRectF box((width() - boxWidth) / 2.0, top, boxWidth, boxHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, m_tint->value()));
        painter.drawRoundedRect(box, kIconBoxRadius, kIconBoxRadius);
        paintIcon(painter, icon(), QRectF(box.left() + kNavBoxPaddingX, box.top() + kNavBoxPaddingY, kIconSize, kIconSize),
                  m_selected ? AppAccent::violet : colors.textHint, m_selected);
        painter.setFont(font);
        painter.setPen(m_selected ? AppAccent::violet : colors.textHint);
        const QRect labelRect(2, static_cast<int>(box.bottom()) + kLabelGap, width() - 4, metrics.height());
        painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(text(), Qt::ElideRight, labelRect.width()));
    }

private:
    AnimatedValue *m_tint = nullptr;
};

class MainScreen::Sidebar : public QWidget {
public:
    explicit Sidebar(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Sidebar"));
        setFixedWidth(kSidebarWidth);
        setThemeRole(this, "surface");
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, kSidebarTopGap, 0, 0);
        m_column->setSpacing(0);
    }
    void add(SidebarItem *item)
    {
        m_column->addSpacing(kSidebarItemGap);
        m_column->addWidget(item);
        m_column->addSpacing(kSidebarItemGap);
    }
    void finish() { m_column->addStretch(); }

private:
    QVBoxLayout *m_column;
};

class MainScreen::BottomBar : public QWidget {
public:
    explicit BottomBar(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("BottomBar"));
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(6, 0, 6, 0);
        m_row->setSpacing(0);
        auto *shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.14));
        shadow->setOffset(0, 8);
        shadow->setBlurRadius(22);
        setGraphicsEffect(shadow);
    }
    void add(NavItem *item) { m_row->addWidget(item, 1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        const double half = kBarBorder / 2;
        const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
        painter.setPen(QPen(AppAccent::withOpacity(colors.divider, 0.40), kBarBorder));
        painter.setBrush(colors.surface);
        painter.drawRoundedRect(box, kBarRadius, kBarRadius);
    }

private:
    QHBoxLayout *m_row;
};

class MainScreen::Divider : public QWidget {
public:
    explicit Divider(QWidget *parent) : QWidget(parent) { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), appColors(this).divider);
    }
};

const QStringList &MainScreen::tabKeys()
{
    static const QStringList keys{QStringLiteral("home"),          QStringLiteral("journal"),
                                  QStringLiteral("income"),        QStringLiteral("notifications"),
                                  QStringLiteral("assistant"),     QStringLiteral("profile")};
    return keys;
}

QString MainScreen::navLabel(const QWidget *context, const QString &key)
{
    const int index = static_cast<int>(tabKeys().indexOf(key));
    if (index < 0)
        return QString();
    return tr2(context, QString::fromUtf8(kTabs[index].uz), QString::fromUtf8(kTabs[index].en));
}

MainScreen::MainScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainScreen"));
    setThemeRole(this, "page");

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("mainTabs"));
    m_stack->addWidget(new HomeScreen);
    m_stack->addWidget(new JurnalScreen);
    m_stack->addWidget(new DaromadScreen);
    m_stack->addWidget(new BildirishnomalarScreen);
    m_stack->addWidget(new AssistantScreen);
    m_stack->addWidget(new ProfilScreen);

    m_sidebar = new Sidebar(this);
    m_divider = new Divider(this);
    m_bottomBar = new BottomBar(this);
    for (int i = 0; i < static_cast<int>(tabKeys().size()); ++i) {
        auto *side = new SidebarItem(i, m_sidebar);
        m_sidebar->add(side);
        auto *bottom = new NavItem(i, m_bottomBar);
        m_bottomBar->add(bottom);
        for (NavButton *button : {static_cast<NavButton *>(side), static_cast<NavButton *>(bottom)}) {
            m_buttons << button;
            connect(button, &QAbstractButton::clicked, this, [this, i] { selectTab(i); });
        }
    }
    m_sidebar->finish();
    retranslate();
    refresh();

    // A tapped push message picks the tab, also one tapped before this screen existed.
    PushTapData &taps = PushService::instance().pushTapData;
    const auto takeTap = [this] {
        PushTapData &data = PushService::instance().pushTapData;
        if (const auto message = data.value()) {
            const QVariantMap copy = *message;
            data.reset();
            openPushMessage(copy);
        }
    };
    connect(&taps, &PushTapData::changed, this, takeTap);
    Navigator::afterFrame(this, takeTap);
}

QWidget *MainScreen::tab(int index) const
{
    return m_stack->widget(index);
}

void MainScreen::selectTab(int index)
{
    if (index < 0 || index >= m_stack->count())
        return;
    const bool changed = index != m_current;
    m_current = index;
    refresh();
    if (changed)
        emit currentIndexChanged(index);
}

void MainScreen::openPushMessage(const QVariantMap &data)
{
    const QVariant route = data.value(QStringLiteral("route"));
    const QString text = route.isValid() && !route.isNull() ? route.toString() : QString();
    selectTab(text == QLatin1String("sotuvlar") ? Income : Notifications);
}

void MainScreen::refresh()
{
    m_stack->setCurrentIndex(m_current);
    for (NavButton *button : m_buttons)
        button->setSelected(button->index() == m_current);
}

void MainScreen::retranslate()
{
    for (NavButton *button : m_buttons) {
        const QString label = navLabel(this, tabKeys().at(button->index()));
        button->setLabel(label);
        if (dynamic_cast<SidebarItem *>(button))
            button->setToolTip(label);
    }
}

void MainScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void MainScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void MainScreen::placeChildren()
{
    m_wide = isDesktopWidth(this);
    m_sidebar->setVisible(m_wide);
    m_divider->setVisible(m_wide);
    m_bottomBar->setVisible(!m_wide);
    if (m_wide) {
        m_sidebar->setGeometry(0, 0, kSidebarWidth, height());
        m_divider->setGeometry(kSidebarWidth, 0, 1, height());
        m_stack->setGeometry(kSidebarWidth + 1, 0, std::max(0, width() - kSidebarWidth - 1), height());
    } else {
        // The page runs on under the floating bar, so content scrolls behind it.
        m_stack->setGeometry(rect());
        m_bottomBar->setGeometry(kBarInsetX, height() - kBarInsetBottom - kBarHeight,
                                 std::max(0, width() - 2 * kBarInsetX), kBarHeight);
        m_bottomBar->raise();
    }
}
