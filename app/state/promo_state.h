#pragma once

#include "models/promo_code.h"

#include "async/task.h"
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ApiService;

// The teacher's promo codes.
class PromoState : public QObject {
    Q_OBJECT
public:
    explicit PromoState(ApiService &api, QObject *parent = nullptr);

    ApiService &api;
    const QList<PromoCode> &items() const { return m_items; }
    QList<PromoCode> activeItems() const;
    QList<PromoCode> usedItems() const;
    QList<PromoCode> expiredItems() const;

    // Never fails; an unreadable row is left out.
    Task<> reload();
    // Marked cancelled at once; put back as it was when the backend refuses, with the error.
    Task<std::optional<QString>> cancel(QString id);
    // Put back at its place when the backend refuses the deletion.
    Task<std::optional<QString>> delete_(QString id);

signals:
    void changed();

private:
    bool contains(const QString &id) const;

    QList<PromoCode> m_items;
};
