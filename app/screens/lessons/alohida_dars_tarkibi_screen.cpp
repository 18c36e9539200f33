/*
 * Reads the topics held by the shared structure page and saves them into one lesson. Videos sit in
 * the topic entries, but test questions live in ContentDataStore under keys from topicKey and
 * subtopicKey, so counting, collecting and building all look them up there. goNext runs the save
 * in a fixed order: video and questions into ContentDataStore, topics into LessonState, then the
 * chosen status through m_onSave. Each step after a wait first checks that the screen is still
 * there.
 */
#include "screens/lessons/alohida_dars_tarkibi_screen.h"

#include "data/content_data_store.h"
#include "l10n/app_localizations.h"
#include "screens/shared/screen_presence.h"
#include "screens/tests/test_tuzish_screen.h"
#include "screens/wizard/wizard_dialogs.h"
#include "state/lesson_state.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

// The options are built by a lambda called on the spot, because the base class needs them before
// any member exists. It copies lessonId before the member initialiser moves the string away, as
// bases are initialised ahead of members.
AlohidaDarsTarkibiScreen::AlohidaDarsTarkibiScreen(QString lessonName, QString lessonEmoji, QString lessonId,
                                                   LessonStatusSave onSave, bool isFree, QWidget *parent)
    : WizardStructurePage(
          [&lessonId, isFree] {
              WizardStructureOptions options;
              options.steps = {QStringLiteral("Ma'lumotlar"), QStringLiteral("Dars tarkibi"),
                               QStringLiteral("Xulosa")};
              options.keyScope = lessonId;
              options.hint = QStringLiteral("Davom etish uchun video yoki test qo'shing");
              options.warningTitle = QStringLiteral("Muhim ogohlantirish!");
              options.warningTitleEn = QStringLiteral("Important warning!");
              options.switchNeedsName = true;
              options.testContext = TestContext::dars;
              options.paid = !isFree;
              options.maxWidth = kMaxWidth;
              return options;
          }(),
          parent),
      m_lessonId(std::move(lessonId)), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("AlohidaDarsTarkibiScreen"));
    bindStore<LessonState>();
    appBar()->setTitle(tr2(this, QStringLiteral("Dars tarkibi"), QStringLiteral("Lesson content")));
    setBadge(contentBadge(lessonEmoji, lessonName, QString(), columnWidget()));
    refresh();
}

// An unknown key yields an empty list, so a test that was not made and one without questions both
// count as no test.
bool AlohidaDarsTarkibiScreen::hasTest(const QString &key) const
{
    return !ContentDataStore::testQuestions().value(key).isEmpty();
}

QList<LessonTopic> AlohidaDarsTarkibiScreen::buildLessonTopics() const
{
    return lessonTopicsOf(*this);
}

QList<LessonTopic> lessonTopicsOf(const WizardStructurePage &page)
{
    QList<LessonTopic> built;
    for (const auto &entry : page.topics()) {
        LessonTopic topic;
        topic.id = entry->id;
        topic.name = entry->name->text().trimmed();
        topic.hasSubtopics = entry->hasSubtopics;
        // A topic split into subtopics has no video of its own: one still held by the entry is
        // left out here, and videoCount and firstVideo skip it by the same condition.
        if (!entry->hasSubtopics)
            topic.video = entry->video;
        for (const auto &sub : entry->subtopics) {
            LessonSubtopic subtopic;
            subtopic.id = sub->id;
            subtopic.name = sub->name->text().trimmed();
            subtopic.video = sub->video;
            // A subtopic's test is part of the lesson: a lesson whose only test sits in a
            // subtopic must not be stored without it.
            const QString key = page.subtopicKey(*entry, *sub);
            subtopic.questions = ContentDataStore::testQuestions().value(key);
            subtopic.shuffleQuestions = ContentDataStore::testShuffleQ(key);
            subtopic.shuffleVariants = ContentDataStore::testShuffleV(key);
            topic.subtopics.append(subtopic);
        }
        const QString own = page.topicKey(*entry);
        // Unlike the video, the topic's own test is taken whether or not it has subtopics, which
        // matches testCount.
        topic.questions = ContentDataStore::testQuestions().value(own);
        topic.shuffleQuestions = ContentDataStore::testShuffleQ(own);
        topic.shuffleVariants = ContentDataStore::testShuffleV(own);
        built.append(topic);
    }
    return built;
}

// Each condition adds 0 or 1. A plain topic with a video and a split topic with videos in one of
// its two subtopics give 1 + 0 + 1 = 2.
int AlohidaDarsTarkibiScreen::videoCount() const
{
    int count = 0;
    for (const auto &entry : topics()) {
        count += !entry->hasSubtopics && entry->video.has_value();
        for (const auto &sub : entry->subtopics)
            count += sub->video.has_value();
    }
    return count;
}

// A topic with its own test and two subtopics with one each counts as 3.
int AlohidaDarsTarkibiScreen::testCount() const
{
    int count = 0;
    for (const auto &entry : topics()) {
        count += hasTest(topicKey(*entry));
        for (const auto &sub : entry->subtopics)
            count += hasTest(subtopicKey(*entry, *sub));
    }
    return count;
}

bool AlohidaDarsTarkibiScreen::hasContent() const
{
    return videoCount() >= 1 || testCount() >= 1;
}

// Searches in page order and finishes a topic's subtopics before moving to the next topic; without
// any video the result is empty.
std::optional<VideoLesson> AlohidaDarsTarkibiScreen::firstVideo() const
{
    for (const auto &entry : topics()) {
        if (!entry->hasSubtopics && entry->video)
            return entry->video;
        for (const auto &sub : entry->subtopics)
            if (sub->video)
                return sub->video;
    }
    return std::nullopt;
}

QList<Question> AlohidaDarsTarkibiScreen::collectLessonTestQuestions() const
{
    QList<Question> all;
    for (const auto &entry : topics()) {
        all.append(ContentDataStore::testQuestions().value(topicKey(*entry)));
        for (const auto &sub : entry->subtopics)
            all.append(ContentDataStore::testQuestions().value(subtopicKey(*entry, *sub)));
    }
    return all;
}

// Starts from the store's current lesson and replaces the topics alone, so what the first step
// saved stays. It also returns false, without a message, when the screen is no longer shown after
// the wait.
Task<bool> AlohidaDarsTarkibiScreen::writeTopics()
{
    LessonState *store = bound<LessonState>();
    const std::optional<Lesson> stored = store ? store->getLesson(m_lessonId) : std::nullopt;
    if (!stored) {
        // Going on would congratulate a lesson saved without its topics.
        showSnackBar(this, QStringLiteral("Xato: Dars topilmadi"), SnackKind::Error);
        co_return false;
    }
    QPointer<AlohidaDarsTarkibiScreen> self(this);
    const Lesson update = stored->copyWith({.topics = buildLessonTopics()});
    const std::optional<QString> error = co_await store->updateLesson(update);
    if (!isStillShown(self))
        co_return false;
    if (error) {
        showSnackBar(this, QStringLiteral("Xato: ") + *error, SnackKind::Error);
        co_return false;
    }
    co_return true;
}

Task<> AlohidaDarsTarkibiScreen::goNext()
{
    if (!hasContent())
        co_return;
    // A second press during a save gets no hold and ends here.
    BusyHold hold = holdBusy();
    if (!hold)
        co_return;
    QPointer<AlohidaDarsTarkibiScreen> self(this);
    // Releases the hold before the coroutine ends. The reference is good because the hold lives in
    // the same coroutine frame.
    auto done = [&hold] { hold.release(); };
    if (const std::optional<VideoLesson> video = firstVideo())
        ContentDataStore::saveLessonVideo(m_lessonId, *video);
    if (const QList<Question> questions = collectLessonTestQuestions(); !questions.isEmpty())
        ContentDataStore::saveLessonTestQuestions(m_lessonId, questions);
    // The topics are stored before the save type is asked for, so closing the sheet without a
    // choice leaves them written and the status unchanged.
    const bool written = co_await writeTopics();
    if (!written || !isStillShown(self)) {
        done();
        co_return;
    }
    const std::optional<SaveChoice> choice =
        co_await SaveTypeSheet::ask(QPointer<QWidget>(this), videoCount(), testCount());
    if (!choice || !isStillShown(self)) {
        done();
        co_return;
    }
    // Without a chosen day this stays empty, and the status save then keeps an existing date for
    // "scheduled" and drops it for other statuses.
    std::optional<DateTime> when;
    if (choice->day)
        when = DateTime::local(choice->day->year(), choice->day->month(), choice->day->day());
    // This reads the lesson from the store again, so it must follow writeTopics to carry the new
    // topics along.
    const std::optional<QString> error = co_await m_onSave(choice->status, when);
    // Released before the result is shown, so the page isn't held busy behind the congratulation
    // or after an error.
    done();
    if (!isStillShown(self))
        co_return;
    if (error) {
        showSnackBar(this, QStringLiteral("Xato: ") + *error, SnackKind::Error);
        co_return;
    }
    co_await CongratsDialog::show(QPointer<QWidget>(this),
                                  QStringLiteral("Saqlangan darsingizni Home sahifasidagi\nJami kontentlar "
                                                 "bo'limida ko'rishingiz mumkin!"),
                                  CongratsOrbit::Lesson);
    // The dialog has been waited for, so the screen may have been destroyed meanwhile; its
    // navigator may be looked up only if it still exists.
    if (!self)
        co_return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->popToFirst();
}
