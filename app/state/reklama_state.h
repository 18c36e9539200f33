#pragma once

#include "models/reklama.h"
#include "state/content_state.h"

// The teacher's advertisements.
class ReklamaState : public ContentListState<Reklama> {
    Q_OBJECT
public:
    ReklamaState(ApiService &api, QString subjectKey, QObject *parent = nullptr);

    QList<Reklama> items() const { return m_items; }

    // The price is sent only when given and above 0.
    Task<std::optional<QString>> addItem(Reklama item, std::optional<double> price = std::nullopt);
    // The same; `inserted` hears the id the backend gave the new row once it heads the list.
    Task<std::optional<QString>> addItem(Reklama item, std::optional<double> price,
                                         std::function<void(const QString &)> inserted);
    // An id that is not in the list sends nothing and gives "Reklama topilmadi".
    Task<std::optional<QString>> updateItem(QString id, Reklama item);
    Task<std::optional<QString>> updateItemStatus(QString id, QString status,
                                                  std::optional<DateTime> scheduledAt = std::nullopt);
    Task<std::optional<QString>> deleteItem(QString id);

protected:
    RowReader rowReader() const override;
};
