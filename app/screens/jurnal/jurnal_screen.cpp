#include "screens/jurnal/jurnal_screen.h"

#include "l10n/app_localizations.h"
#include "theme/app_theme.h"
#include "utils/responsive.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/state_providers.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

JurnalScreen::JurnalScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("JurnalScreen"));
    setThemeRole(this, "page");
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_title = new QLabel(content);
    m_title->setObjectName(QStringLiteral("jurnalTitle"));
    AppTextStyles::apply(m_title, "heading2");
    m_search = new AppTextField(AppIcon::Search, content);
    m_search->setObjectName(QStringLiteral("jurnalSearch"));
    m_search->setHint(QStringLiteral("Guruh qidirish..."));
    column->addWidget(m_title);
    column->addWidget(m_search);
    connect(m_search->edit(), &QLineEdit::textChanged, this,
            [this](const QString &text) { m_query = text.toLower().trimmed(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ResponsiveCenter(content, 1100, QMargins(20, 20, 20, 20)));
    layout->addStretch();
    retranslate();
    Navigator::afterFrame(this, [this] {
        if (GuruhState *groups = GuruhStateProvider::maybeOf(this))
            groups->load();
    });
}

void JurnalScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void JurnalScreen::retranslate()
{
    m_title->setText(tr2(this, QStringLiteral("Jurnal"), QStringLiteral("Journal")));
}
