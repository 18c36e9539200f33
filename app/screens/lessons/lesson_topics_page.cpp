/*
 * Edits the topics of a stored lesson on top of the wizard's structure page. The constructor turns
 * the stored topics into wizard entries and puts each test into the content store under the
 * entry's key. Saving goes the other way: goNext() builds a topic list from the page and hands it
 * to saveLessonPage(), which lays it over the store's current lesson.
 */
#include "screens/lessons/lesson_topics_page.h"

#include "data/content_data_store.h"
#include "l10n/app_localizations.h"
#include "screens/lessons/alohida_dars_tarkibi_screen.h"
#include "screens/lessons/lesson_edit_pages.h"
#include "screens/tests/test_tuzish_screen.h"
#include "state/lesson_state.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"

#include <QVBoxLayout>

namespace {

WizardStructureOptions optionsFor(const Lesson &lesson)
{
    WizardStructureOptions options;
    options.keyScope = lesson.id;
    options.warningTitle = QStringLiteral("Muhim ogohlantirish!");
    options.warningTitleEn = QStringLiteral("Important warning!");
    options.switchNeedsName = false;
    options.testContext = TestContext::dars;
    options.paid = !lesson.isFree;
    options.maxWidth = LessonTopicsPage::kMaxWidth;
    options.editing = true;
    return options;
}

// A stored test under its key, or the key emptied when the record has none: nothing an earlier
// visit, another lesson or a composer draft left there may show as this test.
void seedKey(const QString &key, const QList<Question> &questions, bool shuffleQuestions,
             bool shuffleVariants)
{
    // The shuffle flags are kept even for a test without questions, and are written after the
    // clear so that clearing the key cannot undo them.
    if (questions.isEmpty()) {
        HandOverKeys::clear(key);
        ContentDataStore::saveTestShuffle(key, shuffleQuestions, shuffleVariants);
        return;
    }
    CourseTest test;
    test.id = key;
    test.questions = questions;
    test.shuffleQuestions = shuffleQuestions;
    test.shuffleVariants = shuffleVariants;
    HandOverKeys::seed(key, test);
}

} // namespace

// The base is initialised before m_lesson, so optionsFor() reads `lesson` before it is moved from.
LessonTopicsPage::LessonTopicsPage(Lesson lesson, QWidget *parent)
    : WizardStructurePage(optionsFor(lesson), parent), m_lesson(std::move(lesson))
{
    setObjectName(QStringLiteral("LessonTopicsPage"));
    bindStore<LessonState>();
    m_save = saveChangesButton(kSaveHeight, columnWidget());
    connect(m_save, &QAbstractButton::clicked, this, [this] { goNext(); });
    // Under the add button, above the closing stretch.
    column()->insertWidget(column()->count() - 1, m_save);
    initFromLesson();
    retranslate();
}

// Entries are created with the stored ids, and the keys are then taken from those entries, so each
// entry must be added before its test is seeded.
void LessonTopicsPage::initFromLesson()
{
    for (const LessonTopic &stored : m_lesson.topics) {
        WizardTopicEntry &entry = addStoredTopic(stored.id);
        entry.name->setText(stored.name);
        entry.hasSubtopics = stored.hasSubtopics;
        if (!stored.hasSubtopics)
            entry.video = stored.video;
        for (const LessonSubtopic &storedSub : stored.subtopics) {
            WizardSubtopicEntry &sub = addStoredSubtopic(entry.id, storedSub.id);
            sub.name->setText(storedSub.name);
            sub.video = storedSub.video;
            seedKey(subtopicKey(entry, sub), storedSub.questions, storedSub.shuffleQuestions,
                    storedSub.shuffleVariants);
        }
        // Runs for topics with subtopics too: if such a topic has no questions of its own, its key
        // is emptied.
        seedKey(topicKey(entry), stored.questions, stored.shuffleQuestions, stored.shuffleVariants);
    }
    refresh();
}

void LessonTopicsPage::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Mavzular tarkibi"), QStringLiteral("Topics content")));
}

QList<LessonTopic> LessonTopicsPage::buildTopics() const
{
    return lessonTopicsOf(*this);
}

void LessonTopicsPage::setSaving(bool saving)
{
    m_save->setBusy(saving);
}

Task<> LessonTopicsPage::goNext()
{
    // An empty hold means the page is already busy, so a second click during a save does nothing.
    // The hold lives in the coroutine until the save ends.
    BusyHold hold = holdBusy();
    if (!hold)
        co_return;
    // What is typed while the request runs is not part of it.
    const QList<LessonTopic> topics = buildTopics();
    // The page can be closed and destroyed during the save, so the busy callback checks this
    // pointer instead of capturing `this`. The topics are captured by value for the same reason.
    // Only they are replaced in `base`: a name saved meanwhile from the information page stays.
    QPointer<LessonTopicsPage> self(this);
    Task<> saving = saveLessonPage(
        this, m_lesson, [topics](const Lesson &base) { return base.copyWith({.topics = topics}); },
        QStringLiteral("Mavzular saqlandi"),
        [self](bool busy) {
            if (self)
                self->setSaving(busy);
        });
    co_await std::move(saving);
}
