#pragma once

#include "async/task.h"
#include "models/lesson.h"
#include "screens/lessons/alohida_dars_screen.h"
#include "screens/wizard/wizard_structure_page.h"

#include <optional>

// The second step of a new standalone lesson: topics, each with its own video and test or with
// subtopics that carry one each. A video or a test is enough to save; the save writes the topics
// into the lesson, asks for the save type and saves the status through the first step's action; a
// congratulation leads back to the main screen.
class AlohidaDarsTarkibiScreen : public WizardStructurePage {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;

    AlohidaDarsTarkibiScreen(QString lessonName, QString lessonEmoji, QString lessonId,
                             LessonStatusSave onSave, bool isFree, QWidget *parent = nullptr);

    const QString &lessonId() const { return m_lessonId; }

    // Every topic and subtopic, named or not, with the tests stored under their keys.
    QList<LessonTopic> buildLessonTopics() const;
    int videoCount() const;
    int testCount() const;
    bool hasContent() const override;
    std::optional<VideoLesson> firstVideo() const;
    // Topic by topic, its own questions and then its subtopics'.
    QList<Question> collectLessonTestQuestions() const;

    Task<> goNext() override;

private:
    // Writes the topics into the stored lesson; false (after saying why) when that failed.
    Task<bool> writeTopics();
    bool hasTest(const QString &key) const;

    QString m_lessonId;
    LessonStatusSave m_onSave;
};

// The lesson topics a structure page holds: every topic and subtopic, named or not, with the
// tests stored under their keys.
QList<LessonTopic> lessonTopicsOf(const WizardStructurePage &page);
