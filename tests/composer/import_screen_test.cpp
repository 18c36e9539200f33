// The import from other contents: what each source offers, how stored questions convert, the
// order of the result, and how imported questions come into the composer.
#include "composer_support.h"
#include "support/test_main.h"

#include "screens/tests/question_entry.h"
#include "screens/tests/test_import_screen.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"

#include <QLineEdit>

using namespace composer;

namespace {

// The correct index and the marks go in unchecked, so a row can hand the conversion values that no
// answer matches. Answer i starts with "a" plus i and then i itself, so the first gets "a0" and
// "0", and zero answers leave the list empty.
Question importScreenStored(int answers, qint64 correct, bool multi = false, QList<qint64> marks = {},
                            QuestionType type = QuestionType::textVariants)
{
    Question q;
    q.id = QStringLiteral("s");
    q.text = QStringLiteral("Savol");
    q.type = type;
    for (int i = 0; i < answers; ++i)
        q.answers.append(Answer{QStringLiteral("a") + QString::number(i), QString::number(i), {}, {}});
    q.correctIndex = correct;
    q.multiChoice = multi;
    q.correctIndexes = marks;
    return q;
}

// Each inner list becomes one topic, so an empty inner list still makes a topic that holds no
// questions. Leaving `topics` out gives a lesson with no topics at all.
Lesson lesson(const QString &id, const QString &name, QList<QList<Question>> topics = {})
{
    Lesson l;
    l.id = id;
    l.name = name;
    l.emoji = QStringLiteral("📘");
    for (const QList<Question> &questions : topics) {
        LessonTopic topic;
        topic.questions = questions;
        l.topics.append(topic);
    }
    return l;
}

// These questions differ only in their text, so the tests tell them apart by text alone.
Question titled(const QString &text)
{
    Question q = importScreenStored(2, 0);
    q.text = text;
    return q;
}

// Keeps the order and the repeats, so a comparison checks both.
QStringList texts(const QList<ImportedQuestion> &questions)
{
    QStringList out;
    for (const ImportedQuestion &q : questions)
        out.append(q.questionText);
    return out;
}

struct ImportApp : ComposerApp {
    using ComposerApp::ComposerApp;
    // Opens the import over the main screen; the result lands in `result`.
    TestImportScreen *openImport(QList<ImportSourceType> sources)
    {
        // The lambda captures nothing and takes its values as parameters. Coroutine parameters are
        // copied into the coroutine's own frame, while captures would die with the temporary
        // lambda at the end of this statement, before the screen closes.
        running = std::make_unique<Task<>>([](ImportApp *self, QList<ImportSourceType> sources) -> Task<> {
            // Resumes only when the import closes. `result` is set before `done`, so a test that
            // has waited for `done` can read the outcome.
            self->result = co_await TestImportScreen::open(Navigator::app()->top(), sources);
            self->done = true;
        }(this, sources));
        shell::waitUntil([this] { return top<TestImportScreen>() != nullptr; });
        return top<TestImportScreen>();
    }
    // Marks `indexes` of the visible test with this title through its question screen.
    void mark(TestImportScreen *import, const QString &title, QList<int> indexes)
    {
        // Only tests under the active source that pass the search are found here, so a caller must
        // switch to the right source first. Toggling flips a mark, and the last wait looks for any
        // entry under the test's id, so this suits a test that has no marks yet.
        for (const ImportableTest &test : import->visibleTests())
            if (test.title == title) {
                // The task is held in a local so that it stays alive while the question screen is
                // open and being confirmed.
                Task<> opening = import->openQuestionSelect(test);
                shell::waitUntil([this] { return top<QuestionSelectScreen>() != nullptr; });
                QuestionSelectScreen *select = top<QuestionSelectScreen>();
                for (int i : indexes)
                    select->toggle(i);
                select->confirm();
                shell::waitUntil([import, &test] { return import->selections().contains(test.id); });
                return;
            }
        // QFAIL returns from this helper only; the calling test function carries on with the
        // failure recorded.
        QFAIL(qPrintable(QStringLiteral("no test ") + title));
    }
    // Owns the coroutine started by `openImport`, which has to outlive that call because it waits
    // for the screen to close.
    std::unique_ptr<Task<>> running;
    // Empty while the import is open and also when it closes without importing; `done` tells the
    // two apart.
    std::optional<QList<ImportedQuestion>> result;
    bool done = false;
};

} // namespace

// Functions ending in `_data` supply the rows for the test of the same name. Screens open and
// close through coroutines, so the tests wait with the QTRY macros instead of checking at once.
class ImportScreenTest : public QObject {
    Q_OBJECT
private slots:
    // The correct index is held within the answers (and the 26 letters); marks outside them go.
    void conversionClamps_data()
    {
        // Rows must stream their values in this column order and with exactly these types, which
        // is why plain numbers below are wrapped in qint64.
        QTest::addColumn<int>("answers");
        QTest::addColumn<qint64>("correct");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QList<qint64>>("marks");
        QTest::addColumn<qint64>("index");
        QTest::addColumn<QList<qint64>>("kept");
        // With four answers the last index is 3, so 7 comes down to 3.
        QTest::newRow("beyond four") << 4 << qint64(7) << false << QList<qint64>{} << qint64(3)
                                     << QList<qint64>{};
        // The index falls to 0 even though there is no answer at 0, so a reader of the converted
        // question can't take the index as proof that an answer exists.
        QTest::newRow("no answers") << 0 << qint64(2) << false << QList<qint64>{} << qint64(0)
                                    << QList<qint64>{};
        QTest::newRow("negative") << 3 << qint64(-4) << false << QList<qint64>{} << qint64(0)
                                  << QList<qint64>{};
        // Index 28 is within the thirty answers but past the last letter, so it becomes 25. The
        // answers themselves are not cut: all thirty variants are still expected.
        QTest::newRow("thirty answers")
            << 30 << qint64(28) << false << QList<qint64>{} << qint64(25) << QList<qint64>{};
        // Of the marks 2, 9 and -1 only 2 lies within 0 to 3. The others are removed, not moved to
        // the nearest answer.
        QTest::newRow("marks outside go")
            << 4 << qint64(0) << true << QList<qint64>{2, 9, -1} << qint64(0) << QList<qint64>{2};
        // Mark 2 is in range here, so it goes only because the question is not multiple choice.
        QTest::newRow("marks of single choice dropped")
            << 4 << qint64(1) << false << QList<qint64>{2} << qint64(1) << QList<qint64>{};
    }
    void conversionClamps()
    {
        QFETCH(int, answers);
        QFETCH(qint64, correct);
        QFETCH(bool, multi);
        QFETCH(QList<qint64>, marks);
        QFETCH(qint64, index);
        QFETCH(QList<qint64>, kept);
        const ImportedQuestion q =
            testimport::fromQuestion(importScreenStored(answers, correct, multi, marks));
        QCOMPARE(q.correctIndex, index);
        QCOMPARE(q.correctIndexes, kept);
        QCOMPARE(q.variants.size(), answers);
    }

    void writtenAnswerWithoutAnswers()
    {
        // The written answer must come out as empty text when there is no stored answer to take it
        // from.
        const ImportedQuestion q =
            testimport::fromQuestion(importScreenStored(0, 0, false, {}, QuestionType::writtenAnswer));
        QVERIFY(!q.hasVariants);
        QCOMPARE(q.writtenAnswer, QString());
        QVERIFY(q.variants.isEmpty());
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("plain");
        // The formula's power turns into a raised digit and the closing line break is trimmed.
        QTest::newRow("delta with formula")
            << R"([{"insert":"Yeching: "},{"insert":{"formula":"x^2"}},{"insert":"\n"}])"
            << "Yeching: x²";
        // The image leaves no placeholder: "Rasm " and "koring" join with just the space that the
        // first piece already had.
        QTest::newRow("image embed skipped")
            << R"([{"insert":"Rasm "},{"insert":{"image":"abc"}},{"insert":"koring\n"}])"
            << "Rasm koring";
        // The text starts like a list and contains the word insert, yet doesn't parse as JSON, so
        // it comes back as it is, only trimmed.
        QTest::newRow("bracket but no json") << R"(  [1] "insert" yoq )"
                                             << R"([1] "insert" yoq)";
        QTest::newRow("plain") << "  Oddiy matn  "
                               << "Oddiy matn";
        // A list of no operations gives nothing, not its JSON text.
        QTest::newRow("list of words") << R"(["insert"])"
                                       << "";
    }
    void plainText()
    {
        QFETCH(QString, stored);
        QFETCH(QString, plain);
        QCOMPARE(testimport::plainText(stored), plain);
    }

    // What each source offers from the stores as they stand.
    void sources()
    {
        // With nothing stored, two of the sources fall back to built-in samples, while courses and
        // shared tests offer nothing.
        ImportStores empty;
        const QList<ImportableTest> samples = testimport::testsForSource(ImportSourceType::testlar, empty);
        QCOMPARE(samples.size(), 2);
        QCOMPARE(samples.at(0).title, QStringLiteral("Kimyo DTM 2024"));
        QCOMPARE(samples.at(0).questions.size(), 8);
        QCOMPARE(samples.at(1).questions.size(), 5);
        QCOMPARE(samples.at(0).questions.at(0).variants.at(0), QStringLiteral("H₂O"));
        QCOMPARE(testimport::testsForSource(ImportSourceType::darslar, empty).first().id,
                 QStringLiteral("dars_mock_1"));
        QVERIFY(testimport::testsForSource(ImportSourceType::kurslar, empty).isEmpty());
        QVERIFY(testimport::testsForSource(ImportSourceType::ulashilgan, empty).isEmpty());

        // Only a first-stage test is offered; without one every course gives the sample test.
        Course course;
        course.id = QStringLiteral("c1");
        course.name = QStringLiteral("Algebra");
        // Only `test2` is filled at first, so the course has a test but none of the first stage.
        Subtopic sub;
        sub.test2 =
            CourseTest{QStringLiteral("t2"), QStringLiteral("Ikkinchi"), {titled(QStringLiteral("x"))}};
        course.sections = {CourseSection{QStringLiteral("s"),
                                         QStringLiteral("S"),
                                         {Topic{QStringLiteral("t"), QStringLiteral("T"), {sub}}}}};
        ImportStores withCourse;
        withCourse.courses = {course};
        // The question "x" from `test2` must not show up: the single offer is named after the
        // course and carries eight questions.
        QList<ImportableTest> offered = testimport::testsForSource(ImportSourceType::kurslar, withCourse);
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first().title, QStringLiteral("Algebra — umumiy test"));
        QCOMPARE(offered.first().questions.size(), 8);
        // The change goes into the copy held by `withCourse`; the local `course` stays as it was.
        withCourse.courses[0].sections[0].topics[0].subtopics[0].test =
            CourseTest{QStringLiteral("t1"), QStringLiteral("Birinchi"), {titled(QStringLiteral("y"))}};
        offered = testimport::testsForSource(ImportSourceType::kurslar, withCourse);
        // The id joins the course id and the test id, here "c1" and "t1".
        QCOMPARE(offered.first().id, QStringLiteral("c1_t1"));
        QCOMPARE(offered.first().subtitle, QStringLiteral("📚 Algebra"));
    }

    // A lesson with questions offers its own, topic after topic; one without keeps the samples.
    void lessonsOfferTheirOwnQuestions()
    {
        // The empty middle topic checks that a topic without questions adds nothing and doesn't
        // stop the ones after it.
        ImportStores stores;
        stores.lessons = {
            lesson(QStringLiteral("l1"), QStringLiteral("Kasrlar"),
                   {{titled(QStringLiteral("1/2 + 1/4?"))}, {}, {titled(QStringLiteral("2/3 + 1/3?"))}}),
            lesson(QStringLiteral("l2"), QStringLiteral("Foizlar"))};
        const QList<ImportableTest> offered = testimport::testsForSource(ImportSourceType::darslar, stores);
        QCOMPARE(offered.size(), 2);
        QCOMPARE(offered.at(0).id, QStringLiteral("dars_l1"));
        QCOMPARE(offered.at(0).title, QStringLiteral("Kasrlar — test"));
        QCOMPARE(texts(offered.at(0).questions), QStringList({"1/2 + 1/4?", "2/3 + 1/3?"}));
        // The second lesson has no topics, so it gets six sample questions but keeps its own
        // emoji.
        QCOMPARE(offered.at(1).questions, testimport::sampleQuestions(6));
        QCOMPARE(offered.at(1).emoji, QStringLiteral("📘"));
    }

    // Marks come out by source, then test, then position, whatever the tab or the search shows.
    void importOrder()
    {
        ImportApp app;
        // Marks are made in nearly the reverse of the expected order: the lesson source first, the
        // second test before the first, and positions 4, 0, 2 unsorted. An import that followed
        // the order of clicking would fail.
        TestImportScreen *import = app.openImport({ImportSourceType::testlar, ImportSourceType::darslar});
        import->setActiveSource(ImportSourceType::darslar);
        app.mark(import, QStringLiteral("Kimyo asoslari darsi — test"), {0});
        import->setActiveSource(ImportSourceType::testlar);
        app.mark(import, QStringLiteral("Biologiya test toplami"), {4, 0, 2});
        app.mark(import, QStringLiteral("Kimyo DTM 2024"), {1});
        // One mark in the lesson, three in the biology test and one in the chemistry test make
        // five.
        QCOMPARE(import->totalSelected(), 5);
        // A search that hides marked tests keeps them counted and imported.
        import->findChild<QLineEdit *>(QStringLiteral("searchField"))->setText(QStringLiteral("  BIOLOGIYA"));
        // The search ignores letter case and the leading spaces.
        QCOMPARE(import->visibleTests().size(), 1);
        QCOMPARE(import->findChild<QLabel *>(QStringLiteral("importStatus"))->text(),
                 QStringLiteral("5 ta savol tanlandi"));
        import->setActiveSource(ImportSourceType::darslar);
        // Changing the source clears the search, so a filter doesn't carry over to the next list.
        QVERIFY(import->findChild<QLineEdit *>(QStringLiteral("searchField"))->text().isEmpty());
        import->importSelected();
        QTRY_VERIFY(app.done);
        QVERIFY(app.result);
        const QList<ImportedQuestion> bank = testimport::sampleQuestions(8);
        // Expected are position 1 of the chemistry test, then 0, 2 and 4 of the biology test, then
        // 0 of the lesson. The tests draw on the same sample questions, so `bank[0]` appears
        // twice: equal questions from different tests are not merged.
        QCOMPARE(texts(*app.result),
                 QStringList({bank[1].questionText, bank[0].questionText, bank[2].questionText,
                              bank[4].questionText, bank[0].questionText}));
    }

    void nothingMarkedImportsNothing()
    {
        ImportApp app;
        TestImportScreen *import = app.openImport({ImportSourceType::testlar});
        import->importSelected();
        // With no marks the import shows a message and stays open, so the screen has to be left by
        // going back.
        QTRY_COMPARE(app.snack(), QStringLiteral("Import qilish uchun kamida bitta savol tanlang"));
        QCOMPARE(app.top<TestImportScreen>(), import);
        import->goBack();
        // `result` is also empty while the screen is open, so the check below means something only
        // once `done` is set.
        QTRY_VERIFY(app.done);
        QVERIFY(!app.result);
    }

    // The arrow keeps the marks as they stand, none included; Esc keeps the earlier ones.
    void questionScreenWaysBack()
    {
        ImportApp app;
        TestImportScreen *import = app.openImport({ImportSourceType::testlar});
        app.mark(import, QStringLiteral("Kimyo DTM 2024"), {0, 3});
        // A copy, so the same test can be opened twice and its id looked up after the screens have
        // changed.
        const ImportableTest test = import->visibleTests().first();

        Task<> esc = import->openQuestionSelect(test);
        QuestionSelectScreen *select = nullptr;
        // The assignment is repeated on each poll until the question screen is on top. The extra
        // parentheses make its value the condition.
        QTRY_VERIFY((select = app.top<QuestionSelectScreen>()));
        // A reopened question screen starts from the marks kept earlier.
        QCOMPARE(select->selected(), QSet<int>({0, 3}));
        // This leaves only 3 marked on the screen; after Esc the import must still hold 0 and 3.
        select->toggle(0);
        QTest::keyClick(select, Qt::Key_Escape);
        QTRY_COMPARE(app.top<TestImportScreen>(), import);
        QCOMPARE(import->selections().value(test.id), QSet<int>({0, 3}));

        Task<> arrow = import->openQuestionSelect(test);
        QTRY_VERIFY((select = app.top<QuestionSelectScreen>()));
        // With two of the questions marked, the first call marks the rest too, and the second,
        // with all marked, clears them.
        select->toggleAll();
        QVERIFY(select->allSelected());
        select->toggleAll();
        QVERIFY(select->selected().isEmpty());
        // Confirming with nothing marked is refused with a message, and the screen stays open for
        // the arrow to be pressed.
        select->confirm();
        QTRY_COMPARE(app.snack(), QStringLiteral("Kamida bitta savol tanlang"));
        click(select->appBar()->backButton());
        QTRY_COMPARE(app.top<TestImportScreen>(), import);
        // Leaving with no marks removes the test's entry instead of storing an empty set, and its
        // chip goes with it.
        QVERIFY(!import->selections().contains(test.id));
        QVERIFY(!app.child<QLabel>(import, QStringLiteral("markedChip")));
    }

    // A stored question comes into the composer as it was: its kind, marks, pictures and rich text.
    void composerKeepsWhatImportedQuestionsWere()
    {
        // Eight answers and a mark at 6 go past the four variants a fresh entry has, so a cut to
        // four would show. Correct index 5 is not among the marks, which must come through without
        // it.
        Question q = importScreenStored(8, 5, true, {1, 6});
        q.text = QStringLiteral(R"([{"insert":"Tanlang "},{"insert":{"formula":"x"}},{"insert":"\n"}])");
        q.imageBase64 = QStringLiteral("UElD");
        q.answers[6].imageBase64 = QStringLiteral("VklE");
        q.difficulty = 4;
        const ImportedQuestion imported = testimport::fromQuestion(q);
        // The converted question carries readable text, while the entry checked below gets the
        // stored rich text back, so the conversion has to keep both.
        QCOMPARE(imported.questionText, QStringLiteral("Tanlang x"));

        const auto entry = QuestionEntry::fromImported(imported, QStringLiteral("q1"));
        QVERIFY(entry->multiChoice);
        QCOMPARE(entry->correctIndexes, QList<int>({1, 6}));
        QCOMPARE(entry->variantCount, 8);
        QCOMPARE(entry->questionCtrl->text(), q.text);
        QCOMPARE(entry->questionImage->toBase64(), QStringLiteral("UElD"));
        QCOMPARE(entry->variantImages[6]->toBase64(), QStringLiteral("VklE"));
        QCOMPARE(entry->difficulty, 4);

        // The start screen's preload keeps the same.
        const QSnapshot snapshot = QuestionEntry::snapshotOfImported(imported);
        QVERIFY(snapshot.multiChoice);
        QCOMPARE(snapshot.correctIndexes, QList<int>({1, 6}));
        QCOMPARE(snapshot.variantCount, 8);
        QCOMPARE(snapshot.difficulty, 4);
        QCOMPARE(snapshot.text, q.text);
        QVERIFY(snapshot.questionImage);

        // A document question has no stored form: the composer's own rules apply.
        ImportedQuestion plain;
        // Two variants are given, yet the entry ends up with four, unlike the stored question
        // above, which keeps its own count.
        plain.questionText = QStringLiteral("Savol");
        plain.variants = {QStringLiteral("a"), QStringLiteral("b")};
        const auto fresh = QuestionEntry::fromImported(plain, QStringLiteral("q2"));
        QVERIFY(!fresh->multiChoice);
        QCOMPARE(fresh->variantCount, 4);
    }

    // The composer's import button opens the import with the sources of its place.
    void composerImportButtonOpensTheImport()
    {
        // The plain app is enough here because the composer opens the import itself and receives
        // the questions.
        ComposerApp app;
        TestTuzishScreen *screen = app.open(QStringLiteral("test_imp"));
        click(app.child(screen, QStringLiteral("importTest")));
        TestImportScreen *import = nullptr;
        QTRY_VERIFY((import = app.top<TestImportScreen>()));
        QCOMPARE(import->activeSource(), ImportSourceType::kurslar);
        import->setActiveSource(ImportSourceType::darslar);
        QCOMPARE(import->visibleTests().first().id, QStringLiteral("dars_mock_1"));
        // Counted before the import because the composer may already hold entries; the test checks
        // only that one is added.
        const int before = int(screen->entries().size());
        Task<> opening = import->openQuestionSelect(import->visibleTests().first());
        QuestionSelectScreen *select = nullptr;
        QTRY_VERIFY((select = app.top<QuestionSelectScreen>()));
        select->toggle(1);
        select->confirm();
        QTRY_COMPARE(import->totalSelected(), 1);
        import->importSelected();
        // The same composer screen must come back to the top, not a new one.
        QTRY_COMPARE(app.top<TestTuzishScreen>(), screen);
        QTRY_COMPARE(int(screen->entries().size()), before + 1);
        // The imported question goes to the end of the entries. It is the lesson's second
        // question, as position 1 was marked.
        QCOMPARE(screen->entries().back()->questionCtrl->text(), QStringLiteral("Yorug'lik tezligi qancha?"));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the generated .moc file has to be included below,
// after the full class definition.
TOVREL_REGISTER_TEST(ImportScreenTest);
#include "import_screen_test.moc"
