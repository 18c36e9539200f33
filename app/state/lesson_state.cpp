/*
 * Reads content rows of type "lesson" into Lesson records and sends new, edited and deleted
 * lessons through the base class's entry calls. Each write prepares two things: the JSON for the
 * backend and the Lesson for the local list. A status change edits a copy and goes through the
 * full update.
 */
#include "state/lesson_state.h"

LessonState::LessonState(ApiService &api, QString subjectKey, QObject *parent)
    : ContentListState(api, std::move(subjectKey), LoadStyle::Flags, parent)
{
}

LessonState::RowReader LessonState::rowReader() const
{
    return [](const Json &row) -> std::optional<Lesson> {
        if (!hasType(row, "lesson"))
            return std::nullopt;
        const Lesson read = Lesson::fromJson(rowData(row));
        // The lesson is parsed from the row's data first; id, status, likes, rating and views are
        // then taken from the row, which wins over whatever the data holds for them.
        const RowValues row_ = rowValues(row);
        return read.copyWith({.id = row_.id,
                              .status = row_.status,
                              .likes = row_.likes,
                              .rating = row_.rating,
                              .views = row_.views});
    };
}

std::optional<Lesson> LessonState::getLesson(const QString &id) const
{
    if (const Lesson *found = find(id))
        return *found;
    return std::nullopt;
}

Task<std::optional<QString>> LessonState::addLesson(Lesson lesson)
{
    Json data = withSubject(lesson.toJson());
    std::optional<Json> price;
    // Only a price above 0 is sent; otherwise the entry is created without one.
    if (lesson.price > 0)
        price = Json(lesson.price);
    const QString subject = m_subjectKey;
    // The callback can run after this state is gone, so it holds a guarded pointer and skips the
    // write then.
    QPointer<LessonState> self(this);
    Task<std::optional<QString>> task = createEntry(
        lesson.name, QStringLiteral("lesson"), lesson.status, std::move(data), std::nullopt, std::move(price),
        [lesson, subject](const QString &id) { return lesson.copyWith({.id = id, .subject = subject}); },
        [self](const QString &id) {
            if (self)
                self->m_lastAddedId = id;
        });
    co_return co_await std::move(task);
}

Task<std::optional<QString>> LessonState::updateLesson(Lesson lesson)
{
    Json fields = Json::object();
    fields["title"] = json::utf8(lesson.name);
    fields["status"] = json::utf8(lesson.status);
    fields["price"] = updatePrice(lesson.price);
    fields["data"] = withSubject(lesson.toJson());
    // The list entry is copied from the argument and not read back from the JSON, so it needs the
    // subject set here as well.
    Lesson entry = lesson.copyWith({.subject = m_subjectKey});
    Task<std::optional<QString>> task =
        saveEntry(lesson.id, std::move(fields), std::move(entry), replaceOrPrepend());
    co_return co_await std::move(task);
}

Task<std::optional<QString>> LessonState::updateLessonStatus(QString id, QString status,
                                                             std::optional<DateTime> scheduledAt)
{
    const Lesson *found = find(id);
    // An id that is not in the list ends without a request and without an error text.
    if (!found)
        co_return std::nullopt;
    const bool clear = !scheduledAt && status != QLatin1String("scheduled");
    // The copy is made before the first wait, so the pointer from find is not used after the list
    // may have changed.
    Lesson copy = found->copyWith({.status = status, .scheduledAt = scheduledAt, .clearScheduledAt = clear});
    Task<std::optional<QString>> task = updateLesson(std::move(copy));
    co_return co_await std::move(task);
}

Task<std::optional<QString>> LessonState::deleteLesson(QString id)
{
    Task<std::optional<QString>> task = deleteEntry(std::move(id));
    co_return co_await std::move(task);
}
