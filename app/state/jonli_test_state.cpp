/*
 * Turns content rows of type "live_test" into JonliTest records and writes records back as entries
 * tied to the state's subject. The list, the requests and the error texts come from the base
 * class; the methods here prepare the JSON and the record that belongs in the list. A status
 * change is a full update of an edited copy, so it takes the same path as any other edit.
 */
#include "state/jonli_test_state.h"

JonliTestState::JonliTestState(ApiService &api, QString subjectKey, QObject *parent)
    : ContentListState(api, std::move(subjectKey), LoadStyle::Flags, parent)
{
}

JonliTestState::RowReader JonliTestState::rowReader() const
{
    return [](const Json &row) -> std::optional<JonliTest> {
        if (!hasType(row, "live_test"))
            return std::nullopt;
        // The row's id and status go into a copy of the data; the record reads them from there.
        const Json data = rowDataWithIdAndStatus(row);
        return JonliTest::fromJson(data);
    };
}

Task<std::optional<QString>> JonliTestState::addJonliTest(JonliTest test)
{
    const Json data = withSubject(test.toJson());
    std::optional<Json> price;
    // A price of 0 or less is passed on as no price at all.
    if (test.price > 0)
        price = Json(test.price);
    Task<std::optional<QString>> task =
        createEntry(test.title, QStringLiteral("live_test"), test.status, data, std::nullopt,
                    std::move(price), [data](const QString &id) {
                        // The id is known only once the entry exists, so the record is built then,
                        // from the same JSON that was sent plus the id.
                        Json stored = data;
                        stored["id"] = json::utf8(id);
                        return JonliTest::fromJson(stored);
                    });
    co_return co_await std::move(task);
}

Task<std::optional<QString>> JonliTestState::updateJonliTest(JonliTest test)
{
    const Json data = withSubject(test.toJson());
    Json fields = Json::object();
    fields["title"] = json::utf8(test.title);
    fields["status"] = json::utf8(test.status);
    fields["price"] = updatePrice(test.price);
    fields["data"] = data;
    JonliTest entry;
    // Parsed before saveEntry is called: data that cannot be read back ends here as an error text
    // and nothing is sent.
    try {
        entry = JonliTest::fromJson(data);
    } catch (...) {
        co_return errorText(std::current_exception());
    }
    Task<std::optional<QString>> task =
        saveEntry(test.id, std::move(fields), std::move(entry), replaceOrPrepend());
    co_return co_await std::move(task);
}

Task<std::optional<QString>> JonliTestState::updateJonliTestStatus(QString id, QString status,
                                                                   std::optional<DateTime> scheduledAt)
{
    const JonliTest *found = find(id);
    if (!found)
        co_return std::nullopt;
    // With no time given, "scheduled" leaves clear false, while another status such as "draft"
    // makes it true and the old time is dropped.
    const bool clear = !scheduledAt && status != QLatin1String("scheduled");
    JonliTest copy =
        found->copyWith({.status = status, .scheduledAt = scheduledAt, .clearScheduledAt = clear});
    Task<std::optional<QString>> task = updateJonliTest(std::move(copy));
    co_return co_await std::move(task);
}

Task<std::optional<QString>> JonliTestState::deleteJonliTest(QString id)
{
    Task<std::optional<QString>> task = deleteEntry(std::move(id));
    co_return co_await std::move(task);
}
