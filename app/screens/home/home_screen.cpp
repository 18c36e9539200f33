#include "screens/home/home_screen.h"

#include "l10n/app_localizations.h"
#include "state/teacher_auth_state.h"
#include "theme/app_theme.h"
#include "utils/responsive.h"
#include "widgets/animation.h"
#include "widgets/app_icons.h"
#include "widgets/state_providers.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kToggleSize = 42;
constexpr int kToggleIcon = 20;
constexpr int kTurnMs = 420;
constexpr int kPressMs = 120;
constexpr double kPressedScale = 0.88;
} // namespace

// A brand circle with a sun while dark and a moon while light; a tap flips the theme.
class HomeScreen::ThemeToggleButton : public QAbstractButton {
public:
    explicit ThemeToggleButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("themeToggle"));
        setFixedSize(kToggleSize, kToggleSize);
        setCursor(Qt::PointingHandCursor);
        m_turn = new AnimatedValue(0, kTurnMs, QEasingCurve::InOutBack, this, [this] { update(); });
        m_press = new AnimatedValue(1, kPressMs, QEasingCurve::OutCubic, this, [this] { update(); });
        connect(this, &QAbstractButton::pressed, this, [this] { m_press->animateTo(kPressedScale); });
        connect(this, &QAbstractButton::released, this, [this] { m_press->animateTo(1); });
        connect(this, &QAbstractButton::clicked, this, [] { isDarkMode().setValue(!isDarkMode().value()); });
        connect(&isDarkMode(), &BoolNotifier::changed, this, [this] { update(); });
    }

protected:
    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        m_hovered = true;
        m_turn->animateTo(0.5);
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        m_hovered = false;
        m_turn->animateTo(0);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(m_press->value(), m_press->value());
        const QRectF circle(-kToggleSize / 2.0 + 1, -kToggleSize / 2.0 + 1, kToggleSize - 2, kToggleSize - 2);
        if (m_hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::withOpacity(AppAccent::violet, 0.25));
            painter.drawEllipse(circle.adjusted(-1, -1, 1, 1));
        }
        QLinearGradient gradient(circle.topLeft(), circle.bottomRight());
        gradient.setColorAt(0, AppAccent::violet);
        gradient.setColorAt(1, AppAccent::violetLight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(circle);
        painter.rotate(m_turn->value() * 360);
        const AppIcon icon = isDarkMode().value() ? AppIcon::Sun : AppIcon::Moon;
        paintIcon(painter, icon, QRectF(-kToggleIcon / 2.0, -kToggleIcon / 2.0, kToggleIcon, kToggleIcon),
                  AppAccent::white);
    }

private:
    AnimatedValue *m_turn = nullptr;
    AnimatedValue *m_press = nullptr;
    bool m_hovered = false;
};

HomeScreen::HomeScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HomeScreen"));
    setThemeRole(this, "page");
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel(content);
    m_title->setObjectName(QStringLiteral("homeTitle"));
    AppTextStyles::apply(m_title, "heading2");
    m_name = new QLabel(content);
    m_name->setObjectName(QStringLiteral("homeTeacherName"));
    AppTextStyles::apply(m_name, "body2");
    titles->addWidget(m_title);
    titles->addWidget(m_name);
    header->addLayout(titles, 1);
    m_toggle = new ThemeToggleButton(content);
    header->addWidget(m_toggle, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ResponsiveCenter(content, 1100, QMargins(20, 20, 20, 20)));
    layout->addStretch();
    retranslate();
}

QAbstractButton *HomeScreen::themeToggle() const
{
    return m_toggle;
}

void HomeScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_attached) {
        if (auto *auth = TeacherAuthStateProvider::maybeOf(this)) {
            m_attached = true;
            connect(auth, &TeacherAuthState::changed, this, &HomeScreen::refresh);
        }
    }
    refresh();
}

void HomeScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void HomeScreen::retranslate()
{
    m_title->setText(tr2(this, QStringLiteral("Bosh sahifa"), QStringLiteral("Home")));
    const QString toggleName = AppLocalizations::of(this).darkMode();
    m_toggle->setAccessibleName(toggleName);
    m_toggle->setToolTip(toggleName);
}

void HomeScreen::refresh()
{
    auto *auth = TeacherAuthStateProvider::maybeOf(this);
    if (!auth || !auth->teacher()) {
        m_name->clear();
        return;
    }
    m_name->setText((auth->teacher()->firstName + QLatin1Char(' ') + auth->teacher()->lastName).trimmed());
}
