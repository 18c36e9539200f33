#pragma once

#include "async/task.h"
#include "screens/wizard/hand_over_keys.h"
#include "screens/wizard/wizard_structure.h"
#include "widgets/page.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;
enum class TestContext;

// What one wizard's structure step says and does differently from another's.
struct WizardStructureOptions {
    QStringList steps;      // the three labels of the step indicator
    QString keyScope;       // what the test keys carry, so that no other content shares them
    QString hint;           // shown in place of the save button while nothing is ready
    QString warningTitle;   // of the warning before a first video
    QString warningTitleEn; // its English form, when it has one
    bool switchNeedsName;   // the has-subtopics switch waits for a topic name
    TestContext testContext;
    bool paid; // told to the video editor
    int maxWidth = 700;
    // An edit page of a stored content: no steps, no save-type buttons and no hint (the page
    // brings its own save), and the test pills show a check while a test is composed.
    bool editing = false;
};

// The structure step of a content wizard: the step indicator, a badge of the content, one card
// per topic (its own video and test, or subtopics that carry one each), "+ Mavzu qo'shish" and the
// save button, or a hint while nothing is ready. Tests are composed under hand-over keys made from
// the entries' ids; the step's own rules decide what is ready and how it is saved.
class WizardStructurePage : public Page {
    Q_OBJECT
public:
    ~WizardStructurePage() override;

    const HandOverKeys &keys() const { return m_keys; }
    const std::vector<std::unique_ptr<WizardTopicEntry>> &topics() const { return m_topics; }
    TopicCard *card(const QString &topicId) const { return m_cards.value(topicId); }

    WizardTopicEntry &addTopic();
    WizardSubtopicEntry &addSubtopic(const QString &topicId);
    // An entry for a stored topic or subtopic: its own id, or a new one when it has none or its id
    // is taken. Counted like a new one; its keys are left to the caller, who fills them.
    WizardTopicEntry &addStoredTopic(const QString &storedId);
    WizardSubtopicEntry &addStoredSubtopic(const QString &topicId, const QString &storedId);
    void removeTopic(const QString &topicId);
    void removeSubtopic(const QString &topicId, const QString &subtopicId);
    void setHasSubtopics(const QString &topicId, bool on);

    QString topicKey(const WizardTopicEntry &topic) const;
    QString subtopicKey(const WizardTopicEntry &topic, const WizardSubtopicEntry &sub) const;

    Task<> openVideo(QString topicId, std::optional<QString> subtopicId);
    Task<> openTest(QString key);
    // Brings the cards, the save buttons and the hint in line with the entries and the hand-over
    // store.
    void refresh();

    virtual bool hasContent() const = 0;
    virtual Task<> goNext() = 0;

protected:
    WizardStructurePage(const WizardStructureOptions &options, QWidget *parent);
    // The content's badge, under the step indicator.
    void setBadge(QWidget *badge);

private:
    void rename(QString topicId, std::optional<QString> subtopicId);
    TopicCardActions actionsFor(const QString &topicId);
    void markTests(const WizardTopicEntry &entry, TopicCard &card) const;
    WizardTopicEntry *topic(const QString &topicId) const;

    HandOverKeys m_keys;
    bool m_switchNeedsName;
    bool m_editing;
    TestContext m_testContext;
    bool m_paid;
    QString m_warningTitle;
    QString m_warningTitleEn;
    std::vector<std::unique_ptr<WizardTopicEntry>> m_topics;
    QHash<QString, TopicCard *> m_cards;
    int m_topicCounter = 0;
    int m_subtopicCounter = 0;
    QVBoxLayout *m_cardList = nullptr;
    QWidget *m_saveTop = nullptr;
    QWidget *m_saveBottom = nullptr;
    QWidget *m_hint = nullptr;
};

// The badge of a structure step: the emoji tile, the name on one line (and a caption under it
// when given) and "2-qadam".
QWidget *contentBadge(const QString &emoji, const QString &name, const QString &caption, QWidget *parent);

// A content's emoji on a square of the brand gradient.
QLabel *contentEmojiTile(const QString &emoji, int size, double emojiSize, QWidget *parent);
