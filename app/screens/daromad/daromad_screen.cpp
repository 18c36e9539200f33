#include "screens/daromad/daromad_screen.h"

#include "l10n/app_localizations.h"
#include "services/api_service.h"

#include "async/task.h"
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

DaromadScreen::DaromadScreen(QWidget *parent) : Page({}, parent)
{
    setObjectName(QStringLiteral("DaromadScreen"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("daromadTitle"));
    AppTextStyles::apply(m_title, TextStyleName::Heading2);
    column()->addWidget(m_title);
    retranslate();
    whenBound<ApiService>([this](ApiService &api) { loadSales(api); });
}

void DaromadScreen::loadSales(ApiService &api)
{
    [](QPointer<DaromadScreen> self, ApiService *api) -> Task<> {
        try {
            QList<Sale> sales = Sale::listFromJson(co_await api->getSalesHistory());
            if (!self)
                co_return;
            self->m_sales = std::move(sales);
            self->m_salesLoaded = true;
            emit self->salesChanged();
        } catch (const std::exception &) {
            // The list stays as it was; the tab has no error view of its own for it.
        }
    }(this, &api);
}

void DaromadScreen::retranslate()
{
    m_title->setText(tr2(this, QStringLiteral("Daromad"), QStringLiteral("Income")));
}
