#pragma once

#include "async/task.h"
#include "models/course.h"
#include "models/imported_question.h"
#include "models/lesson.h"
#include "models/test_item.h"
#include "widgets/page.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class AppTextField;
class QGridLayout;
class QLabel;

enum class ImportSourceType { kurslar, darslar, testlar, ulashilgan };

QString importSourceLabel(ImportSourceType source);
QString importSourceEmoji(ImportSourceType source);

// One test the import offers: questions in the test's own order, so that an index is a position.
struct ImportableTest {
    QString id;
    QString title;
    QString subtitle;
    QList<ImportedQuestion> questions;
    QString emoji;
};

// What the stores hold when the import asks them.
struct ImportStores {
    QList<Course> courses;
    QList<Lesson> lessons;
    QList<TestItem> tests;
    QList<TestItem> sharedTests;
};

namespace testimport {

// Stored rich text (a delta list, formulas read aloud) as plain text; other text trimmed.
QString plainText(const QString &text);
ImportedQuestion fromQuestion(const Question &question);
// The eight sample questions, the first `count` of them.
QList<ImportedQuestion> sampleQuestions(int count);
QList<ImportableTest> testsForSource(ImportSourceType source, const ImportStores &stores);
// The tests of `tests` whose title or subtitle holds `query` (trimmed, lower case), in order.
QList<ImportableTest> filtered(const QList<ImportableTest> &tests, const QString &query);
// The marked questions: by source in the given order, then by test, then by position; marks
// beyond a test's questions are skipped.
QList<ImportedQuestion> collect(const QList<ImportSourceType> &sources, const ImportStores &stores,
                                const QHash<QString, QSet<int>> &selections);

} // namespace testimport

// Takes questions out of tests that exist already in other contents, source by source.
class TestImportScreen : public Page {
    Q_OBJECT
public:
    explicit TestImportScreen(QList<ImportSourceType> sources, QWidget *parent = nullptr);

    // Pushes the screen over `opener`; completes with the questions, or none when it was left.
    static Task<std::optional<QList<ImportedQuestion>>> open(QWidget *opener,
                                                             QList<ImportSourceType> sources);

    ImportSourceType activeSource() const { return m_active; }
    void setActiveSource(ImportSourceType source);
    const QHash<QString, QSet<int>> &selections() const { return m_selections; }
    int totalSelected() const;
    // The active source's tests under the search.
    QList<ImportableTest> visibleTests() const;
    Task<> openQuestionSelect(ImportableTest test);
    void importSelected();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void retranslate() override;

private:
    ImportStores stores() const;
    void refresh();

    QList<ImportSourceType> m_sources;
    ImportSourceType m_active;
    QString m_query;
    QHash<QString, QSet<int>> m_selections;
    AppTextField *m_search = nullptr;
    QWidget *m_clear = nullptr;
    QWidget *m_tabs = nullptr;
    QLabel *m_status = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_footer = nullptr;
    bool m_wide = false;
};

// The questions of one importable test, to mark.
class QuestionSelectScreen : public Page {
    Q_OBJECT
public:
    QuestionSelectScreen(ImportableTest test, QSet<int> selected, QWidget *parent = nullptr);

    const QSet<int> &selected() const { return m_selected; }
    void toggle(int index);
    void toggleAll();
    bool allSelected() const;
    void confirm();

protected:
    bool mayLeave() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    ImportableTest m_test;
    QSet<int> m_selected;
    bool m_byArrow = false;
    bool m_wide = false;
    QWidget *m_body = nullptr;
    QWidget *m_footer = nullptr;
    QWidget *m_toggleAll = nullptr;
};
