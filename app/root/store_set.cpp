/*
 * Makes the stores bound to one subject key, starts their loads and disposes of them as a group.
 * The constructor hands each store the client, and start later asks them to load, provided a token
 * is stored. The set owns its stores but deletes them through the event loop, so they can outlive
 * it briefly.
 */
#include "root/store_set.h"

#include "services/api_service.h"
#include "state/article_state.h"
#include "state/course_state.h"
#include "state/daromad_state.h"
#include "state/guruh_state.h"
#include "state/jonli_test_state.h"
#include "state/lesson_state.h"
#include "state/notification_state.h"
#include "state/pdf_book_state.h"
#include "state/profil_state.h"
#include "state/promo_state.h"
#include "state/reklama_state.h"
#include "state/story_state.h"
#include "state/teacher_state.h"
#include "state/test_state.h"
#include "state/test_toplam_state.h"
#include "state/vazifa_state.h"

StoreSet::StoreSet(ApiService &api, Preferences &preferences,
                   std::function<void(QString, QString)> onNameChanged, QString subjectKey)
    : m_api(api), m_subjectKey(std::move(subjectKey))
{
    // No parent is passed to the stores here; the destructor is what disposes of them.
    m_course = new CourseState(api, m_subjectKey);
    m_lesson = new LessonState(api, m_subjectKey);
    m_test = new TestState(api, m_subjectKey);
    m_testToplam = new TestToplamState(api, m_subjectKey);
    m_jonliTest = new JonliTestState(api, m_subjectKey);
    m_guruh = new GuruhState(api, m_subjectKey);
    m_vazifa = new VazifaState(api, m_subjectKey);
    m_reklama = new ReklamaState(api, m_subjectKey);
    m_article = new ArticleState(api, m_subjectKey);
    m_pdfBook = new PdfBookState(api);
    m_story = new StoryState(api, m_subjectKey);
    m_profil = new ProfilState(preferences, api, std::move(onNameChanged), m_subjectKey);
}

StoreSet::~StoreSet()
{
    // Later, not now: a screen may still be inside a slot of one of them.
    const QList<QObject *> stores{m_course, m_lesson,  m_test,    m_testToplam, m_jonliTest, m_guruh,
                                  m_vazifa, m_reklama, m_article, m_pdfBook,    m_story,     m_profil};
    for (QObject *store : stores) {
        // The guarded pointers turn null if a store was deleted earlier, and such an entry is
        // skipped.
        if (store)
            store->deleteLater();
    }
}

// Turns an empty subject into a key that is not empty, so "no subject" still has a key of its own.
QString StoreSet::keyFor(const QString &subject)
{
    return subject.isEmpty() ? QStringLiteral("default") : subject;
}

void StoreSet::start(const QString &subject, const LongLivedStores &longLived)
{
    if (!m_api.token())
        return;
    if (!subject.isEmpty()) {
        // The coroutine takes its key by value as a parameter, so it keeps its own copy after
        // start returns. The client is held by reference and must outlive the call.
        [](ApiService &api, QString key) -> Task<> {
            try {
                co_await api.updateSubject(std::move(key));
            } catch (...) {
                // The backend keeps the previous subject; the next set tells it again.
            }
        }(m_api, subject);
    }
    // Back to back, so the first content store starts the one "/contents/my" request and the
    // other eight join it.
    m_course->load();
    // Keep these calls together without waiting between them, or the stores could no longer share
    // one request. The homework store is absent because it loads by itself.
    m_lesson->load();
    m_test->load();
    m_testToplam->load();
    m_jonliTest->load();
    m_guruh->load();
    m_reklama->load();
    m_article->load();
    m_pdfBook->load();
    m_story->load();
    // The long-lived stores are optional here; a null one is skipped.
    if (longLived.daromad)
        longLived.daromad->reload();
    m_profil->reload();
    if (longLived.promo)
        longLived.promo->reload();
    if (longLived.notification)
        longLived.notification->reload();
    if (longLived.teacher) {
        longLived.teacher->loadSubscribers(m_api);
        longLived.teacher->loadAnnouncements(m_api);
    }
}
