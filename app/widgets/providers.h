#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <typeindex>

// The stores a subtree of screens can reach. The root hangs one nest on its top widget and hands
// it every store (and the REST client); a lookup walks up from any widget to the nearest nest that
// holds an object of the asked type. Screens do not look up themselves: their page binds (page.h).
class ProviderNest : public QObject {
    Q_OBJECT
public:
    explicit ProviderNest(QWidget *host);

    template <typename Store> void provide(Store *store) { m_stores[std::type_index(typeid(Store))] = store; }
    // After the root handed the nest new store objects (a new per-subject set).
    void announceReplaced() { emit replaced(); }
    template <typename Store> Store *find() const { return static_cast<Store *>(findObject(typeid(Store))); }
    QObject *findObject(const std::type_info &type) const
    {
        return m_stores.value(std::type_index(type)).data();
    }
    void clear() { m_stores.clear(); }

    static ProviderNest *nearest(const QWidget *widget);

signals:
    void replaced();

private:
    QHash<std::type_index, QPointer<QObject>> m_stores;
};

// The object of type Store in the nearest nest above `widget` that holds one.
template <typename Store> Store *findProvided(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *nest = w->findChild<ProviderNest *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (Store *store = nest->find<Store>())
                return store;
        }
    }
    return nullptr;
}
