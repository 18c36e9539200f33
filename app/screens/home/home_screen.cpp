#include "screens/home/home_screen.h"

#include "l10n/app_localizations.h"
#include "state/teacher_auth_state.h"
#include "widgets/theme_toggle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kTitleGap = 2;
} // namespace

HomeScreen::HomeScreen(QWidget *parent) : Page({}, parent)
{
    setObjectName(QStringLiteral("HomeScreen"));
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(kTitleGap);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("homeTitle"));
    AppTextStyles::apply(m_title, TextStyleName::Heading2);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("homeTeacherName"));
    AppTextStyles::apply(m_name, TextStyleName::Body2);
    titles->addWidget(m_title);
    titles->addWidget(m_name);
    header->addLayout(titles, 1);
    m_toggle = new ThemeToggleButton(this);
    m_toggle->setObjectName(QStringLiteral("themeToggle"));
    header->addWidget(m_toggle, 0, Qt::AlignVCenter);
    column()->addLayout(header);
    column()->addStretch();
    retranslate();
    bindStore<TeacherAuthState>(&HomeScreen::refresh);
}

QAbstractButton *HomeScreen::themeToggle() const
{
    return m_toggle;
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
    auto *auth = bound<TeacherAuthState>();
    if (!auth || !auth->teacher()) {
        m_name->clear();
        return;
    }
    m_name->setText((auth->teacher()->firstName + QLatin1Char(' ') + auth->teacher()->lastName).trimmed());
}
