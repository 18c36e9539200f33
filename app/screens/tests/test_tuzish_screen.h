#pragma once

#include "async/task.h"
#include "models/course.h"
#include "models/imported_question.h"
#include "screens/tests/question_entry.h"
#include "screens/tests/test_save.h"
#include "widgets/page.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class TextController;

enum class TestContext { standalone, kurs, dars, jonliEdit };

// Where every kind of test gets its questions: cards to add, edit, copy and remove, checked and
// handed on to the step that follows.
class TestTuzishScreen : public Page {
    Q_OBJECT
public:
    TestTuzishScreen(QString testId, TestSaveHandler onSave = {}, bool showBall = false,
                     TestContext context = TestContext::standalone, bool isEdit = false, bool isLive = false,
                     std::optional<QString> liveTitle = std::nullopt, QWidget *parent = nullptr);
    ~TestTuzishScreen() override;

    static void preloadFromImport(const QString &testId, const QList<ImportedQuestion> &questions);
    static void preloadFromCourseTest(const QString &testId, const CourseTest &test);
    // The draft a closed composer left under `testId`.
    static std::optional<DraftSnapshot> draftFor(const QString &testId);
    // Forgets the draft kept under `testId`, so the next opening starts from the hand-over store.
    static void dropDraft(const QString &testId);
    // Replaces whatever draft `testId` holds with the stored test's questions.
    static void reseedFromCourseTest(const QString &testId, const CourseTest &test);

    // Opens the question import; none puts the import screen back.
    using ImportOpener = std::function<Task<QList<ImportedQuestion>>(QWidget *anchor, TestContext context)>;
    static void setImportOpener(ImportOpener opener);

    const std::vector<std::unique_ptr<QuestionEntry>> &entries() const { return m_entries; }
    int activeIndex() const { return m_activeIndex; }
    bool showAll() const { return m_showAll; }
    bool isWide() const { return m_wide; }
    bool isLiveTest() const { return m_isLive || m_context == TestContext::jonliEdit; }
    TextController *liveTitle() const { return m_liveTitle.get(); }
    TextController *globalTime() const { return m_globalTime.get(); }
    bool timeEnabled() const { return m_timeEnabled; }

    void addQuestion();
    void removeQuestion(int index);
    void duplicateQuestionAt(int index);
    void openQuestionForEdit(int index);
    void markActiveQuestionDone();
    void setShowAll(bool on);
    void appendImported(const QList<ImportedQuestion> &questions);
    Task<> importTest();
    Task<> goNext();
    QList<Question> buildQuestionList() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void retranslate() override;

private:
    void loadFromStores();
    void loadQuestions(const QList<Question> &questions);
    QString nextId();
    void saveDraft();
    void refresh();
    QWidget *buildHeaderCards(QWidget *parent);
    QWidget *buildNarrow();
    QWidget *buildWide();
    QWidget *questionCard(int index, bool desktop, bool active, QWidget *parent);
    void snack(const QString &text, bool error);
    // Removes the entry without putting a fresh one in its place.
    void dropEntry(int index);
    // Appends an empty entry and makes it the active one.
    void appendFresh();
    void dropUntouchedFresh();

    QString m_testId;
    TestSaveHandler m_onSave;
    bool m_showBall;
    TestContext m_context;
    bool m_isEdit;
    bool m_isLive;
    bool m_timeEnabled = false;
    std::unique_ptr<TextController> m_globalTime;
    std::unique_ptr<TextController> m_liveTitle;
    std::vector<std::unique_ptr<QuestionEntry>> m_entries;
    int m_entrySeq = 0;
    int m_activeIndex = 0;
    bool m_showAll = false;
    bool m_loaded = false;
    bool m_wide = false;
    bool m_going = false;
    // The empty entry the composer appended itself ("Tayyor", or the active card removed).
    QString m_freshId;
    QSet<QString> m_collapsed;
    QWidget *m_body = nullptr;
    QWidget *m_nextAction = nullptr;
};
