/*
 * Fits the generic content list to courses: rowReader turns backend rows into Course values, and
 * the coroutines build the payloads that the base class's createEntry, saveEntry and deleteEntry
 * take. A status change has no request of its own; it copies the held course and goes through
 * updateCourse, so the whole course is sent again. The subject comes from m_subjectKey, whatever
 * the passed course says.
 */
#include "state/course_state.h"

CourseState::CourseState(ApiService &api, QString subjectKey, QObject *parent)
    : ContentListState(api, std::move(subjectKey), LoadStyle::Flags, parent)
{
}

CourseState::RowReader CourseState::rowReader() const
{
    return [](const Json &row) -> std::optional<Course> {
        // An empty result marks a row of another type, so the caller must expect rows without a
        // course.
        if (!hasType(row, "course"))
            return std::nullopt;
        const Course read = Course::fromJson(rowData(row));
        const RowValues values = rowValues(row);
        // What rowValues gives is laid over the same fields parsed from the row's data.
        return read.copyWith({.id = values.id,
                              .status = courseStatusFromName(values.status),
                              .likes = values.likes,
                              .rating = values.rating,
                              .views = values.views});
    };
}

std::optional<Course> CourseState::getCourse(const QString &id) const
{
    if (const Course *found = find(id))
        return *found;
    return std::nullopt;
}

Task<std::optional<QString>> CourseState::addCourse(Course course)
{
    Json data = withSubject(course.toJson());
    std::optional<QString> description;
    if (!course.description.isEmpty())
        description = course.description;
    // A price of 0 or less is passed as none, just as an empty description is.
    std::optional<Json> price;
    if (course.price > 0)
        price = Json(course.price);
    // Copied so that the builder lambda needs no access to this object.
    const QString subject = m_subjectKey;
    // The id callback checks this pointer, as the store may be gone by the time it runs.
    QPointer<CourseState> self(this);
    // Named first, since this compiler destroys temporaries of a co_await expression twice.
    Task<std::optional<QString>> task = createEntry(
        course.name, QStringLiteral("course"), courseStatusName(course.status), std::move(data),
        std::move(description), std::move(price),
        [course, subject](const QString &id) { return course.copyWith({.id = id, .subject = subject}); },
        [self](const QString &id) {
            if (self)
                self->m_lastAddedId = id;
        });
    co_return co_await std::move(task);
}

Task<std::optional<QString>> CourseState::updateCourse(Course course)
{
    if (!find(course.id))
        co_return QStringLiteral("Kurs topilmadi");
    Json fields = Json::object();
    fields["title"] = json::utf8(course.name);
    fields["status"] = json::utf8(courseStatusName(course.status));
    fields["price"] = updatePrice(course.price);
    fields["data"] = withSubject(course.toJson());
    Course entry = course.copyWith({.subject = m_subjectKey});
    Task<std::optional<QString>> task =
        saveEntry(course.id, std::move(fields), std::move(entry), replaceOnly());
    co_return co_await std::move(task);
}

Task<std::optional<QString>> CourseState::updateCourseStatus(QString id, CourseStatus status,
                                                             std::optional<DateTime> scheduledAt)
{
    const std::optional<Course> found = getCourse(id);
    if (!found)
        co_return std::nullopt;
    // Moving to another status without a date asks for the old date to be cleared; scheduled
    // without a date does not.
    const bool clear = !scheduledAt && status != CourseStatus::scheduled;
    Course copy = found->copyWith({.status = status, .scheduledAt = scheduledAt, .clearScheduledAt = clear});
    Task<std::optional<QString>> task = updateCourse(std::move(copy));
    co_return co_await std::move(task);
}

Task<std::optional<QString>> CourseState::deleteCourse(QString id)
{
    Task<std::optional<QString>> task = deleteEntry(std::move(id));
    co_return co_await std::move(task);
}
