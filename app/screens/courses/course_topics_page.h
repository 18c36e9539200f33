#pragma once

#include "async/task.h"
#include "models/course.h"
#include "screens/courses/course_edit_pages.h"
#include "utils/text_controller.h"

#include <QHash>
#include <QString>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class EmptyState;
class QVBoxLayout;

// One stage test of a topic or subtopic: its hand-over key, the test the course stored, the
// count the page shows and whether the composer was opened on it.
struct CourseStageTest {
    QString key;
    std::optional<CourseTest> saved;
    int count = 0;
    bool reopened = false;
};

// What a flat topic and a subtopic both carry: a video and three stage tests. The link and the
// description of the held video are never shown; they go into a subtopic's saved video.
struct CourseTopicMedia {
    std::unique_ptr<TextController> youtubeCtrl = std::make_unique<TextController>();
    std::unique_ptr<TextController> descCtrl = std::make_unique<TextController>();
    std::optional<VideoLesson> savedVideo;
    std::array<CourseStageTest, 3> stages;

    bool hasVideo() const;
    bool hasTest() const;
    // Keys of the three stages from the key of the first.
    void setKeys(const QString &firstKey);
    void holdVideo(const VideoLesson &video);
};

struct CourseSubtopicEntry : CourseTopicMedia {
    QString id;
    std::unique_ptr<TextController> nameCtrl = std::make_unique<TextController>();
};

struct CourseTopicEntry : CourseTopicMedia {
    QString sectionId;
    QString sectionName;
    QString topicId;
    std::unique_ptr<TextController> nameCtrl = std::make_unique<TextController>();
    bool isExpanded = false;
    bool hasSubtopics = false;
    std::vector<std::unique_ptr<CourseSubtopicEntry>> subtopicEntries;

    CourseSubtopicEntry *subtopic(const QString &id) const;
};

// The topics of a saved course: every section's topics, flat or split into subtopics, each flat
// topic or subtopic with a video and three stage tests. A save rebuilds the sections and stores
// the whole course.
class CourseTopicsPage : public CourseEditPage {
    Q_OBJECT
public:
    explicit CourseTopicsPage(Course course, QWidget *parent = nullptr);
    ~CourseTopicsPage() override;

    const std::vector<std::unique_ptr<CourseTopicEntry>> &topics() const { return m_topics; }
    CourseTopicEntry *topic(const QString &topicId) const;
    // The card of a topic; null for a topic the page does not hold.
    QWidget *card(const QString &topicId) const;

    CourseTopicEntry &addTopic();
    void removeTopic(const QString &topicId);
    CourseSubtopicEntry &addSubtopicEntry(CourseTopicEntry &topic);
    void removeSubtopicEntry(CourseTopicEntry &topic, const QString &subtopicId);
    void setHasSubtopics(CourseTopicEntry &topic, bool on);
    void setExpanded(CourseTopicEntry &topic, bool on);

    // The warning before a first video, then the video editor; its video is held.
    Task<> openVideo(QString topicId, std::optional<QString> subtopicId);
    // The composer on a stage's key (1 to 3); the count is read again once it closes.
    Task<> openTest(QString topicId, std::optional<QString> subtopicId, int stage);

    Course buildUpdated(const Course &base) const override;
    // The test to store for one stage.
    static std::optional<CourseTest> resolveCourseTest(const CourseStageTest &stage, const QString &title);
    static std::optional<VideoLesson> buildVideoForSub(const CourseSubtopicEntry &entry);
    // The prefix, "_", the epoch microseconds in base 36, "_" and the page's counter.
    QString uniqueId(const QString &prefix);

    static constexpr double kPassingScore = 85;

private:
    void load();
    void refresh();
    CourseTopicMedia *media(const QString &topicId, const std::optional<QString> &subtopicId) const;

    std::vector<std::unique_ptr<CourseTopicEntry>> m_topics;
    QHash<QString, QWidget *> m_cards;
    QStringList m_emptySections;
    int m_idCounter = 0;
    QVBoxLayout *m_cardList = nullptr;
    QWidget *m_empty = nullptr;
};
