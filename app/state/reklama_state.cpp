/*
 * Loads, adds, edits and deletes advertisements on top of the generic content list. Each write
 * builds two things: the JSON fields for the backend and the Reklama record that the list is to
 * hold, both carrying the subject key. The base class's createEntry, saveEntry and deleteEntry
 * take it from there, and their optional error text is passed on unchanged.
 */
#include "state/reklama_state.h"

ReklamaState::ReklamaState(ApiService &api, QString subjectKey, QObject *parent)
    : ContentListState(api, std::move(subjectKey), LoadStyle::Flags, parent)
{
}

ReklamaState::RowReader ReklamaState::rowReader() const
{
    return [](const Json &row) -> std::optional<Reklama> {
        // An empty result marks a row of another type, as opposed to an advertisement that could
        // not be read.
        if (!hasType(row, "advertisement"))
            return std::nullopt;
        const Reklama read = Reklama::fromJson(rowData(row));
        // The row's status only; the one inside the data is not consulted.
        const QString id = json::requiredText(row, "id");
        // A row without a status counts as a draft.
        const QString status = json::optionalText(row, "status", QStringLiteral("draft"));
        return read.copyWith({.id = id, .status = status});
    };
}

Task<std::optional<QString>> ReklamaState::addItem(Reklama item, std::optional<double> price)
{
    // The empty third argument selects the overload with the callback; with two arguments this
    // method would call itself without end.
    Task<std::optional<QString>> task = addItem(std::move(item), price, {});
    co_return co_await std::move(task);
}

Task<std::optional<QString>> ReklamaState::addItem(Reklama item, std::optional<double> price,
                                                   std::function<void(const QString &)> inserted)
{
    // Stays empty for a missing, zero or negative price, so 0 is passed on as no price at all
    // while 15000 is passed as a number.
    std::optional<Json> sentPrice;
    if (price && *price > 0)
        sentPrice = Json(*price);
    // Copied so that the lambda below, which can build the record only once the id is known, does
    // not depend on this object.
    const QString subject = m_subjectKey;
    Task<std::optional<QString>> task = createEntry(
        item.name, QStringLiteral("advertisement"), item.status, withSubject(item.toJson()), item.subtitle,
        std::move(sentPrice),
        [item, subject](const QString &id) { return item.copyWith({.id = id, .subject = subject}); },
        std::move(inserted));
    co_return co_await std::move(task);
}

Task<std::optional<QString>> ReklamaState::updateItem(QString id, Reklama item)
{
    if (!find(id))
        co_return QStringLiteral("Reklama topilmadi");
    Json fields = Json::object();
    fields["title"] = json::utf8(item.name);
    fields["description"] = json::utf8(item.subtitle);
    fields["status"] = json::utf8(item.status);
    fields["data"] = withSubject(item.toJson());
    // The record gets the id that was asked for and this list's subject, whatever the passed item
    // held.
    Reklama entry = item.copyWith({.id = id, .subject = m_subjectKey});
    Task<std::optional<QString>> task = saveEntry(id, std::move(fields), std::move(entry), replaceOnly());
    co_return co_await std::move(task);
}

Task<std::optional<QString>> ReklamaState::updateItemStatus(QString id, QString status,
                                                            std::optional<DateTime> scheduledAt)
{
    // The pointer is used only before the first await; the copy made from it is what travels on.
    const Reklama *found = find(id);
    if (!found)
        co_return std::nullopt;
    // Leaving the scheduled status without a new time drops the old one: "draft" with no time
    // gives true. "scheduled" with no time gives false, and so does any status that comes with a
    // time.
    const bool clear = !scheduledAt && status != QLatin1String("scheduled");
    Reklama copy = found->copyWith({.status = status, .scheduledAt = scheduledAt, .clearScheduledAt = clear});
    Json fields = Json::object();
    fields["status"] = json::utf8(status);
    fields["data"] = withSubject(copy.toJson());
    Task<std::optional<QString>> task = saveEntry(id, std::move(fields), std::move(copy), replaceOnly());
    co_return co_await std::move(task);
}

Task<std::optional<QString>> ReklamaState::deleteItem(QString id)
{
    Task<std::optional<QString>> task = deleteEntry(std::move(id));
    co_return co_await std::move(task);
}
