#include "screens/profil/profil_screen.h"

#include "l10n/app_localizations.h"
#include "l10n/language_picker.h"
#include "l10n/locale_controller.h"
#include "state/teacher_auth_state.h"
#include "theme/app_theme.h"
#include "utils/responsive.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/state_providers.h"

#include "async/task.h"
#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kMaxWidth = 800;
constexpr int kCardRadius = 16;
constexpr int kIconTile = 38;
// Room for the floating tab bar of narrow windows.
constexpr int kBottomRoom = 104;
} // namespace

// A tappable card row: a tinted icon tile, a title and a trailing part.
class ProfilScreen::MenuRow : public QAbstractButton {
public:
    MenuRow(AppIcon icon, QWidget *parent) : QAbstractButton(parent), m_icon(icon)
    {
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(64);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(16 + kIconTile + 14, 12, 16, 12);
        m_row->setSpacing(8);
        m_title = new QLabel(this);
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_title->setFont(AppFonts::poppins(14, 600));
        m_row->addWidget(m_title, 1);
    }
    void setTitle(const QString &title)
    {
        m_title->setText(title);
        setAccessibleName(title);
    }
    void addTrailing(QWidget *widget) { m_row->addWidget(widget, 0, Qt::AlignVCenter); }
    QSize sizeHint() const override { return QSize(300, 64); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.card);
        painter.drawRoundedRect(rect(), kCardRadius, kCardRadius);
        if (isDown()) {
            painter.setBrush(AppAccent::withOpacity(AppAccent::violet, 0.06));
            painter.drawRoundedRect(rect(), kCardRadius, kCardRadius);
        }
        const QRectF tile(16, (height() - kIconTile) / 2.0, kIconTile, kIconTile);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, 0.12));
        painter.drawRoundedRect(tile, 12, 12);
        paintIcon(painter, m_icon, tile.adjusted(9, 9, -9, -9), AppAccent::violet);
    }

private:
    AppIcon m_icon;
    QHBoxLayout *m_row = nullptr;
    QLabel *m_title = nullptr;
};

ProfilScreen::ProfilScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProfilScreen"));
    setThemeRole(this, "page");
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_title = new QLabel(content);
    m_title->setObjectName(QStringLiteral("profilTitle"));
    AppTextStyles::apply(m_title, "heading2");
    m_name = new QLabel(content);
    m_name->setObjectName(QStringLiteral("profilName"));
    AppTextStyles::apply(m_name, "body2");
    column->addWidget(m_title);
    column->addWidget(m_name);
    column->addSpacing(8);

    m_languageRow = new MenuRow(AppIcon::Globe, content);
    m_languageRow->setObjectName(QStringLiteral("profilLanguageRow"));
    m_languageValue = new QLabel(m_languageRow);
    m_languageValue->setObjectName(QStringLiteral("profilLanguageValue"));
    m_languageValue->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_languageValue->setFont(AppFonts::poppins(13, 500));
    setTextTone(m_languageValue, "secondary");
    auto *chevron = new QLabel(m_languageRow);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevron->setPixmap(iconPixmap(AppIcon::ChevronRight, 18, appColors(this).textHint, false, devicePixelRatioF()));
    m_languageRow->addTrailing(m_languageValue);
    m_languageRow->addTrailing(chevron);
    column->addWidget(m_languageRow);
    connect(m_languageRow, &QAbstractButton::clicked, this, [this] { showLanguagePicker(this); });
    connect(&LocaleController::instance(), &LocaleController::changed, this, &ProfilScreen::refresh);

    m_darkRow = new MenuRow(AppIcon::Moon, content);
    m_darkRow->setObjectName(QStringLiteral("profilDarkModeRow"));
    m_darkSwitch = new AppSwitch(m_darkRow);
    m_darkSwitch->setObjectName(QStringLiteral("profilDarkModeSwitch"));
    m_darkSwitch->showValue(isDarkMode().value());
    m_darkRow->addTrailing(m_darkSwitch);
    column->addWidget(m_darkRow);
    connect(m_darkSwitch, &QAbstractButton::toggled, this, [](bool on) { isDarkMode().setValue(on); });
    connect(m_darkRow, &QAbstractButton::clicked, this, [] { isDarkMode().setValue(!isDarkMode().value()); });
    connect(&isDarkMode(), &BoolNotifier::changed, m_darkSwitch, &AppSwitch::showValue);

    column->addSpacing(8);
    m_logout = new OutlineButton(content);
    m_logout->setObjectName(QStringLiteral("profilLogout"));
    m_logout->setColor(AppAccent::red);
    m_logout->setIcon(AppIcon::Logout);
    column->addWidget(m_logout);
    connect(m_logout, &QAbstractButton::clicked, this, &ProfilScreen::confirmLogout);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ResponsiveCenter(content, kMaxWidth, QMargins(20, 20, 20, kBottomRoom)));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    retranslate();
}

QAbstractButton *ProfilScreen::languageRow() const
{
    return m_languageRow;
}

QAbstractButton *ProfilScreen::darkModeRow() const
{
    return m_darkRow;
}

void ProfilScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_attached) {
        if (auto *auth = TeacherAuthStateProvider::maybeOf(this)) {
            m_attached = true;
            connect(auth, &TeacherAuthState::changed, this, &ProfilScreen::refresh);
        }
    }
    refresh();
}

void ProfilScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void ProfilScreen::retranslate()
{
    m_title->setText(tr2(this, QStringLiteral("Profil"), QStringLiteral("Profile")));
    m_languageRow->setTitle(AppLocalizations::of(this).language());
    m_darkRow->setTitle(AppLocalizations::of(this).darkMode());
    m_darkSwitch->setAccessibleName(AppLocalizations::of(this).darkMode());
    const QString logout = tr2(this, QStringLiteral("Chiqish"), QStringLiteral("Log out"));
    m_logout->setText(logout);
    m_logout->setAccessibleName(logout);
    refresh();
}

void ProfilScreen::refresh()
{
    const QList<LocaleOption> &options = LocaleController::options();
    LocaleOption current = options.first();
    for (const LocaleOption &option : options) {
        if (option.locale == LocaleController::instance().locale())
            current = option;
    }
    m_languageValue->setText(current.flag + QLatin1Char(' ') + current.label);
    auto *auth = TeacherAuthStateProvider::maybeOf(this);
    m_name->setText(auth && auth->teacher()
                        ? (auth->teacher()->firstName + QLatin1Char(' ') + auth->teacher()->lastName).trimmed()
                        : QString());
}

void ProfilScreen::confirmLogout()
{
    [](QPointer<ProfilScreen> self) -> Task<> {
        const bool confirmed = co_await showConfirmDialog(
            self, tr2(self, QStringLiteral("Chiqish"), QStringLiteral("Log out")),
            QStringLiteral("Hisobdan chiqishni xohlaysizmi?"),
            tr2(self, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")),
            tr2(self, QStringLiteral("Chiqish"), QStringLiteral("Log out")), true);
        if (!confirmed || !self)
            co_return;
        if (auto *auth = TeacherAuthStateProvider::maybeOf(self))
            auth->logout(); // not awaited: the root puts the sign-in screen in place
    }(this);
}
