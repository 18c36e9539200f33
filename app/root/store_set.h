#pragma once

#include <QPointer>
#include <QString>

#include <functional>

class ApiService;
class ArticleState;
class CourseState;
class DaromadState;
class GuruhState;
class JonliTestState;
class LessonState;
class NotificationState;
class PdfBookState;
class Preferences;
class ProfilState;
class PromoState;
class ReklamaState;
class StoryState;
class TeacherState;
class TestState;
class TestToplamState;
class VazifaState;

// The stores the root makes once and reloads with every set.
struct LongLivedStores {
    TeacherState *teacher = nullptr;
    DaromadState *daromad = nullptr;
    PromoState *promo = nullptr;
    NotificationState *notification = nullptr;
};

// The twelve stores that carry one subject key. A replaced set is dropped while its loads may
// still run: each store is deleted later, and its coroutines stop once it is gone, so a late
// reply lands nowhere, least of all in the next set.
class StoreSet {
public:
    // Makes the stores in their fixed order; the homework store starts its own load.
    StoreSet(ApiService &api, Preferences &preferences, std::function<void(QString, QString)> onNameChanged,
             QString subjectKey);
    ~StoreSet();
    StoreSet(const StoreSet &) = delete;
    StoreSet &operator=(const StoreSet &) = delete;

    // The selected subject, or "default" for none.
    static QString keyFor(const QString &subject);
    const QString &subjectKey() const { return m_subjectKey; }

    // With a stored token: tells the backend the subject (unless empty) and starts every load,
    // the long-lived stores' reloads included. Nothing waits for them.
    void start(const QString &subject, const LongLivedStores &longLived);

    CourseState *course() const { return m_course; }
    LessonState *lesson() const { return m_lesson; }
    TestState *test() const { return m_test; }
    TestToplamState *testToplam() const { return m_testToplam; }
    JonliTestState *jonliTest() const { return m_jonliTest; }
    GuruhState *guruh() const { return m_guruh; }
    VazifaState *vazifa() const { return m_vazifa; }
    ReklamaState *reklama() const { return m_reklama; }
    ArticleState *article() const { return m_article; }
    PdfBookState *pdfBook() const { return m_pdfBook; }
    StoryState *story() const { return m_story; }
    ProfilState *profil() const { return m_profil; }

private:
    ApiService &m_api;
    QString m_subjectKey;
    QPointer<CourseState> m_course;
    QPointer<LessonState> m_lesson;
    QPointer<TestState> m_test;
    QPointer<TestToplamState> m_testToplam;
    QPointer<JonliTestState> m_jonliTest;
    QPointer<GuruhState> m_guruh;
    QPointer<VazifaState> m_vazifa;
    QPointer<ReklamaState> m_reklama;
    QPointer<ArticleState> m_article;
    QPointer<PdfBookState> m_pdfBook;
    QPointer<StoryState> m_story;
    QPointer<ProfilState> m_profil;
};
