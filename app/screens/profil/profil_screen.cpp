#include "screens/profil/profil_screen.h"

#include "l10n/app_localizations.h"
#include "l10n/language_picker.h"
#include "l10n/locale_controller.h"
#include "state/teacher_auth_state.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/menu_row.h"

#include "async/task.h"
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr int kMaxWidth = 800;
constexpr int kSpacing = 12;
constexpr int kSectionGap = 8;
} // namespace

ProfilScreen::ProfilScreen(QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .tabBarRoom = true}, parent)
{
    setObjectName(QStringLiteral("ProfilScreen"));
    column()->setSpacing(kSpacing);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("profilTitle"));
    AppTextStyles::apply(m_title, TextStyleName::Heading2);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("profilName"));
    AppTextStyles::apply(m_name, TextStyleName::Body2);
    column()->addWidget(m_title);
    column()->addWidget(m_name);
    column()->addSpacing(kSectionGap);

    m_languageRow = new MenuRow(AppIcon::Globe, this);
    m_languageRow->setObjectName(QStringLiteral("profilLanguageRow"));
    m_languageValue = m_languageRow->addValue();
    m_languageValue->setObjectName(QStringLiteral("profilLanguageValue"));
    m_chevron = m_languageRow->addChevron();
    column()->addWidget(m_languageRow);
    connect(m_languageRow, &QAbstractButton::clicked, this, [this] { showLanguagePicker(this); });
    connect(&LocaleController::instance(), &LocaleController::changed, this, &ProfilScreen::refresh);

    m_darkRow = new MenuRow(AppIcon::Moon, this);
    m_darkRow->setObjectName(QStringLiteral("profilDarkModeRow"));
    m_darkSwitch = new AppSwitch(m_darkRow);
    m_darkSwitch->setObjectName(QStringLiteral("profilDarkModeSwitch"));
    m_darkSwitch->showValue(isDarkMode().value());
    m_darkRow->addTrailing(m_darkSwitch);
    column()->addWidget(m_darkRow);
    connect(m_darkSwitch, &QAbstractButton::toggled, this, [](bool on) { isDarkMode().setValue(on); });
    connect(m_darkRow, &QAbstractButton::clicked, this, [] { isDarkMode().setValue(!isDarkMode().value()); });
    connect(&isDarkMode(), &BoolNotifier::changed, m_darkSwitch, &AppSwitch::showValue);

    column()->addSpacing(kSectionGap);
    m_logout = new OutlineButton(this);
    m_logout->setObjectName(QStringLiteral("profilLogout"));
    m_logout->setColor(AppAccent::red);
    m_logout->setIcon(AppIcon::Logout);
    column()->addWidget(m_logout);
    connect(m_logout, &QAbstractButton::clicked, this, &ProfilScreen::confirmLogout);
    retranslate();
    bindStore<TeacherAuthState>(&ProfilScreen::refresh);
}

QAbstractButton *ProfilScreen::languageRow() const
{
    return m_languageRow;
}

QAbstractButton *ProfilScreen::darkModeRow() const
{
    return m_darkRow;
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
    auto *auth = bound<TeacherAuthState>();
    m_name->setText(
        auth && auth->teacher()
            ? (auth->teacher()->firstName + QLatin1Char(' ') + auth->teacher()->lastName).trimmed()
            : QString());
}

void ProfilScreen::confirmLogout()
{
    [](QPointer<ProfilScreen> self) -> Task<> {
        const bool confirmed =
            co_await showConfirmDialog(self, tr2(self, QStringLiteral("Chiqish"), QStringLiteral("Log out")),
                                       QStringLiteral("Hisobdan chiqishni xohlaysizmi?"),
                                       tr2(self, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")),
                                       tr2(self, QStringLiteral("Chiqish"), QStringLiteral("Log out")), true);
        if (!confirmed || !self)
            co_return;
        if (auto *auth = self->bound<TeacherAuthState>())
            auth->logout(); // not awaited: the root puts the sign-in screen in place
    }(this);
}
