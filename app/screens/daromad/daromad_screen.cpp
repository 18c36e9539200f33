#include "screens/daromad/daromad_screen.h"

#include "l10n/app_localizations.h"
#include "services/api_service.h"
#include "state/teacher_auth_state.h"
#include "theme/app_theme.h"
#include "utils/responsive.h"
#include "widgets/navigator.h"
#include "widgets/state_providers.h"

#include "async/task.h"
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

DaromadScreen::DaromadScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DaromadScreen"));
    setThemeRole(this, "page");
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(content);
    m_title->setObjectName(QStringLiteral("daromadTitle"));
    AppTextStyles::apply(m_title, "heading2");
    column->addWidget(m_title);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ResponsiveCenter(content, 1100, QMargins(20, 20, 20, 20)));
    layout->addStretch();
    retranslate();
    // The session store is reachable once the main screen that made this tab is in the tree.
    Navigator::afterFrame(this, [this] { loadSales(); });
}

void DaromadScreen::loadSales()
{
    auto *auth = TeacherAuthStateProvider::maybeOf(this);
    if (!auth)
        return;
    [](QPointer<DaromadScreen> self, ApiService *api) -> Task<> {
        try {
            json::Json list = co_await api->getSalesHistory();
            if (!self)
                co_return;
            self->m_sales = std::move(list);
            self->m_salesLoaded = true;
            emit self->salesChanged();
        } catch (const std::exception &) {
            // The list stays as it was; the tab has no error view of its own for it.
        }
    }(this, &auth->api);
}

void DaromadScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void DaromadScreen::retranslate()
{
    m_title->setText(tr2(this, QStringLiteral("Daromad"), QStringLiteral("Income")));
}
