/*
 * Manages the teacher's own tests through the generic content list, and beside them a second list
 * of shared tests in m_shared. Lookups and updates cover both lists, with an own test taking
 * precedence over a shared one of the same id. Adding, updating and changing the status all send
 * the data built by testData(), and a status change is simply a full update of a modified copy.
 */
#include "state/test_state.h"

TestState::TestState(ApiService &api, QString subjectKey, QObject *parent)
    : ContentListState(api, std::move(subjectKey), LoadStyle::Flags, parent)
{
}

TestState::RowReader TestState::rowReader() const
{
    return [](const Json &row) { return testRow<TestItem>(row, "item"); };
}

// Returns a copy, so the result stays valid when either list changes later.
std::optional<TestItem> TestState::findById(const QString &id) const
{
    if (const TestItem *own = find(id))
        return *own;
    const qsizetype at = indexOf(m_shared, id);
    if (at >= 0)
        return m_shared[at];
    return std::nullopt;
}

void TestState::setSharedTests(const Json &rows)
{
    // Emptied before the reply is looked at: anything but an array leaves no shared tests, and
    // changed() is emitted even then.
    m_shared.clear();
    if (rows.is_array()) {
        for (const Json &row : rows) {
            if (!row.is_object())
                continue;
            try {
                // The content comes from the row's data, but id and status are taken from the row
                // itself, with "draft" for a missing status.
                const TestItem read = TestItem::fromJson(rowData(row));
                const QString id = json::requiredText(row, "id");
                const QString status = json::optionalText(row, "status", QStringLiteral("draft"));
                m_shared.append(read.copyWith({.id = id, .status = status}));
            } catch (const std::exception &) {
                // Skipped, like an unreadable own test.
            }
        }
    }
    emit changed();
}

ContentState::Json TestState::testData(const TestItem &test) const
{
    Json data = withSubject(test.toJson());
    // The same word that rowReader() passes to testRow(), so what is written here matches what is
    // asked for on loading.
    data["subtype"] = "item";
    return data;
}

Task<std::optional<QString>> TestState::addTest(TestItem test)
{
    // A new test with a price of 0 or less is sent without one, whereas updateTest() fills the
    // price field on each save.
    std::optional<Json> price;
    if (test.price > 0)
        price = Json(test.price);
    const QString subject = m_subjectKey;
    Task<std::optional<QString>> task = createEntry(
        test.title, QStringLiteral("test"), test.status, testData(test), std::nullopt, std::move(price),
        [test, subject](const QString &id) { return test.copyWith({.id = id, .subject = subject}); });
    co_return co_await std::move(task);
}

Task<std::optional<QString>> TestState::updateTest(TestItem test)
{
    Json fields = Json::object();
    fields["title"] = json::utf8(test.title);
    fields["status"] = json::utf8(test.status);
    fields["price"] = updatePrice(test.price);
    fields["data"] = testData(test);
    TestItem entry = test.copyWith({.subject = m_subjectKey});
    // An own test, else a shared one, else a new head of the own tests.
    Place place = [this](const QString &id) {
        // The lists are searched when this runs, not when it is created, so it goes by what they
        // hold at that moment. An id found only in m_shared gives that list; one found in both
        // gives the own tests.
        if (indexOf(m_items, id) < 0 && indexOf(m_shared, id) >= 0)
            return &m_shared;
        return &m_items;
    };
    Task<std::optional<QString>> task =
        saveEntry(test.id, std::move(fields), std::move(entry), std::move(place));
    co_return co_await std::move(task);
}

Task<std::optional<QString>> TestState::updateTestStatus(QString id, QString status,
                                                         std::optional<DateTime> scheduledAt)
{
    const std::optional<TestItem> found = findById(id);
    if (!found)
        co_return std::nullopt;
    // True only when no time is given and the new status is not "scheduled"; the old time is then
    // removed instead of lingering on, say, a published test.
    const bool clear = !scheduledAt && status != QLatin1String("scheduled");
    TestItem copy =
        found->copyWith({.status = status, .scheduledAt = scheduledAt, .clearScheduledAt = clear});
    // Going through updateTest() sends title, price and data along with the status, and lets a
    // shared test be updated in its own list.
    Task<std::optional<QString>> task = updateTest(std::move(copy));
    co_return co_await std::move(task);
}

Task<std::optional<QString>> TestState::deleteTest(QString id)
{
    Task<std::optional<QString>> task = deleteEntry(std::move(id));
    co_return co_await std::move(task);
}
