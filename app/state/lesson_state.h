/*
 * Keeps one subject's lessons on top of the shared content list, and adds lookup by id and the id
 * of the newest created lesson.
 */
#pragma once

#include "models/lesson.h"
#include "state/content_state.h"

// The teacher's standalone lessons.
class LessonState : public ContentListState<Lesson> {
    Q_OBJECT
public:
    LessonState(ApiService &api, QString subjectKey, QObject *parent = nullptr);

    QList<Lesson> lessons() const { return m_items; }
    // The backend's id of the lesson that addLesson created last.
    const std::optional<QString> &lastAddedId() const { return m_lastAddedId; }
    // Gives a copy, which stays usable after the list changes, or none for an unknown id.
    std::optional<Lesson> getLesson(const QString &id) const;

    Task<std::optional<QString>> addLesson(Lesson lesson);
    Task<std::optional<QString>> updateLesson(Lesson lesson);
    Task<std::optional<QString>> updateLessonStatus(QString id, QString status,
                                                    std::optional<DateTime> scheduledAt = std::nullopt);
    Task<std::optional<QString>> deleteLesson(QString id);

protected:
    RowReader rowReader() const override;

private:
    // Empty until a creation reports its id; updates and deletions leave it alone.
    std::optional<QString> m_lastAddedId;
};
