/*
 * Maps problem collections onto the generic test rows of the content base class. Reading goes
 * through rowReader(); adding and updating build the row's data with itemData() and hand it to
 * createEntry() or saveEntry(). A status change is an ordinary update made on a copy of the stored
 * collection.
 */
#include "state/test_toplam_state.h"

TestToplamState::TestToplamState(ApiService &api, QString subjectKey, QObject *parent)
    : ContentListState(api, std::move(subjectKey), LoadStyle::Flags, parent)
{
}

TestToplamState::RowReader TestToplamState::rowReader() const
{
    return [](const Json &row) { return testRow<TestToplam>(row, "toplam"); };
}

ContentState::Json TestToplamState::itemData(const TestToplam &item) const
{
    Json data = withSubject(item.toJson());
    // Set last, so it holds whatever toJson() wrote. It has to stay the same word that rowReader()
    // passes to testRow().
    data["subtype"] = "toplam";
    return data;
}

Task<std::optional<QString>> TestToplamState::addItem(TestToplam item)
{
    std::optional<QString> description;
    if (!item.description.isEmpty())
        description = item.description;
    // Copied out of the object so that the callback below needs no `this`. The callback also
    // copies `item` instead of moving it: the other arguments of the same call read it, and their
    // order of evaluation is not fixed.
    const QString subject = m_subjectKey;
    Task<std::optional<QString>> task = createEntry(
        item.name, QStringLiteral("test"), item.status, itemData(item), std::move(description), priceOf(item),
        [item, subject](const QString &id) { return item.copyWith({.id = id, .subject = subject}); });
    co_return co_await std::move(task);
}

Task<std::optional<QString>> TestToplamState::updateItem(TestToplam item)
{
    Json fields = Json::object();
    fields["title"] = json::utf8(item.name);
    fields["status"] = json::utf8(item.status);
    // A free collection goes out as 0 even when its price field still holds an amount.
    fields["price"] = updatePrice(item.isFree ? 0 : item.price);
    fields["data"] = itemData(item);
    TestToplam entry = item.copyWith({.subject = m_subjectKey});
    Task<std::optional<QString>> task =
        saveEntry(item.id, std::move(fields), std::move(entry), replaceOrPrepend());
    co_return co_await std::move(task);
}

Task<std::optional<QString>> TestToplamState::updateItemStatus(QString id, QString status,
                                                               std::optional<DateTime> scheduledAt)
{
    const TestToplam *found = find(id);
    if (!found)
        co_return std::nullopt;
    // An empty time alone cannot tell "leave it" from "remove it", hence the flag: "scheduled"
    // without a time gives false, another status without a time gives true.
    const bool clear = !scheduledAt && status != QLatin1String("scheduled");
    TestToplam copy =
        found->copyWith({.status = status, .scheduledAt = scheduledAt, .clearScheduledAt = clear});
    Task<std::optional<QString>> task = updateItem(std::move(copy));
    co_return co_await std::move(task);
}

Task<std::optional<QString>> TestToplamState::deleteItem(QString id)
{
    Task<std::optional<QString>> task = deleteEntry(std::move(id));
    co_return co_await std::move(task);
}
