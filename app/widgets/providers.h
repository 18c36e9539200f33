#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <typeindex>

// The stores a subtree of screens can reach. The root hangs one nest on its top widget; a lookup
// walks up from any widget to the nearest nest that holds a store of the asked type.
class ProviderNest : public QObject {
    Q_OBJECT
public:
    explicit ProviderNest(QWidget *host);

    template <typename Store> void provide(Store *store) { m_stores[std::type_index(typeid(Store))] = store; }
    // After the root handed the nest new store objects (a new per-subject set).
    void announceReplaced() { emit replaced(); }
    template <typename Store> Store *find() const
    {
        return static_cast<Store *>(m_stores.value(std::type_index(typeid(Store))).data());
    }
    void clear() { m_stores.clear(); }

    static ProviderNest *nearest(const QWidget *widget);

signals:
    void replaced();

private:
    QHash<std::type_index, QPointer<QObject>> m_stores;
};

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

// XStateProvider::of(widget): the store of the nearest provider. Callers connect to changed().
#define TOVREL_DECLARE_PROVIDER(Store)                                                            \
    struct Store##Provider {                                                                      \
        static Store &of(const QWidget *widget)                                                   \
        {                                                                                         \
            Store *store = findProvided<Store>(widget);                                           \
            Q_ASSERT_X(store, #Store "Provider::of", "no provider above this widget");            \
            return *store;                                                                        \
        }                                                                                         \
        static Store *maybeOf(const QWidget *widget) { return findProvided<Store>(widget); }      \
    }
