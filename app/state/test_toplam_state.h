/*
 * Gives the screens one subject's collections and passes their changes to the content base class.
 * What is particular to this class is the translation: rowReader() makes a collection from a row,
 * itemData() makes the row's data from a collection.
 */
#pragma once

#include "models/test_toplam.h"
#include "state/content_state.h"

// The teacher's problem collections: test rows of the subtype "toplam".
class TestToplamState : public ContentListState<TestToplam> {
    Q_OBJECT
public:
    TestToplamState(ApiService &api, QString subjectKey, QObject *parent = nullptr);

    // Returned by value, so a caller's list stays as it was when entries change.
    QList<TestToplam> items() const { return m_items; }

    Task<std::optional<QString>> addItem(TestToplam item);
    Task<std::optional<QString>> updateItem(TestToplam item);
    Task<std::optional<QString>> updateItemStatus(QString id, QString status,
                                                  std::optional<DateTime> scheduledAt = std::nullopt);
    Task<std::optional<QString>> deleteItem(QString id);

protected:
    RowReader rowReader() const override;

private:
    Json itemData(const TestToplam &item) const;
    // Always sent: 0 for a free collection.
    static Json priceOf(const TestToplam &item) { return item.isFree ? Json(0) : Json(item.price); }
};
