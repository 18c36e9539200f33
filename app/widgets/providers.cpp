/*
 * Each nest is a QObject child of its host, so nearest() finds it by climbing the parent widgets.
 */
#include "widgets/providers.h"

ProviderNest::ProviderNest(QWidget *host) : QObject(host)
{
}

ProviderNest *ProviderNest::nearest(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *nest = w->findChild<ProviderNest *>(QString(), Qt::FindDirectChildrenOnly))
            return nest;
    }
    return nullptr;
}
