/*
 * Declares the course list, whose changes are coroutines that yield an optional text, such as the
 * message for a course that is not found.
 */
#pragma once

#include "models/course.h"
#include "state/content_state.h"

// The teacher's courses.
class CourseState : public ContentListState<Course> {
    Q_OBJECT
public:
    CourseState(ApiService &api, QString subjectKey, QObject *parent = nullptr);

    // Returns the list by value, so a caller's copy does not follow later changes.
    QList<Course> courses() const { return m_items; }
    // The backend's id of the course that addCourse created last.
    const std::optional<QString> &lastAddedId() const { return m_lastAddedId; }
    std::optional<Course> getCourse(const QString &id) const;

    Task<std::optional<QString>> addCourse(Course course);
    Task<std::optional<QString>> updateCourse(Course course);
    Task<std::optional<QString>> updateCourseStatus(QString id, CourseStatus status,
                                                    std::optional<DateTime> scheduledAt = std::nullopt);
    Task<std::optional<QString>> deleteCourse(QString id);

protected:
    RowReader rowReader() const override;

private:
    // Empty until a creation reports its id; updates and deletions leave it as it is.
    std::optional<QString> m_lastAddedId;
};
