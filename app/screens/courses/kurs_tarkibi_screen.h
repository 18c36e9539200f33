#pragma once

#include "async/task.h"
#include "models/course.h"
#include "screens/wizard/hand_over_keys.h"
#include "screens/wizard/wizard_structure.h"
#include "widgets/page.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;
class ShimmerButton;
struct SaveChoice;

// The second step of a new course: topics, each with its own video and test or with subtopics
// that carry one each. Its save writes them into the course as one section and stores the course
// with the chosen status; a congratulation leads back to the main screen.
class KursTarkibiScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;
    static constexpr double kPassingScore = 85;

    explicit KursTarkibiScreen(Course course, QWidget *parent = nullptr);
    ~KursTarkibiScreen() override;

    const Course &course() const { return m_course; }
    const HandOverKeys &keys() const { return m_keys; }
    const std::vector<std::unique_ptr<WizardTopicEntry>> &topics() const { return m_topics; }
    TopicCard *card(const QString &topicId) const { return m_cards.value(topicId); }

    WizardTopicEntry &addTopic();
    WizardSubtopicEntry &addSubtopic(const QString &topicId);
    void removeTopic(const QString &topicId);
    void removeSubtopic(const QString &topicId, const QString &subtopicId);
    void setHasSubtopics(const QString &topicId, bool on);

    QString topicKey(const WizardTopicEntry &topic) const;
    QString subtopicKey(const WizardTopicEntry &topic, const WizardSubtopicEntry &sub) const;

    // The topics the save writes: named topics and, under a switched-on topic, named subtopics.
    QList<Topic> builtTopics() const;
    Course buildUpdatedCourse() const;
    // Only what the save writes counts.
    int savedVideoCount() const;
    int savedTestCount() const;
    bool hasContent() const;

    Task<> openVideo(QString topicId, std::optional<QString> subtopicId);
    Task<> openTest(QString key);
    Task<> goNext();
    // Stores the built course with the chosen type; true once it is saved.
    Task<bool> save(SaveChoice choice);
    // Brings the cards, counts and save buttons in line with the entries and the hand-over store.
    void refresh();

private:
    void rename(QString topicId, std::optional<QString> subtopicId);
    TopicCardActions actionsFor(const QString &topicId);
    WizardTopicEntry *topic(const QString &topicId) const;

    Course m_course;
    HandOverKeys m_keys;
    std::vector<std::unique_ptr<WizardTopicEntry>> m_topics;
    QHash<QString, TopicCard *> m_cards;
    int m_topicCounter = 0;
    int m_subtopicCounter = 0;
    bool m_saving = false;
    QVBoxLayout *m_cardList = nullptr;
    QWidget *m_saveTop = nullptr;
    QWidget *m_saveBottom = nullptr;
    QWidget *m_hint = nullptr;
};
