// Starting a live test from the intro, by composing or by import, and editing a saved one
// through its hub.
#include "live_author_support.h"
#include "support/test_main.h"

#include "data/content_data_store.h"
#include "l10n/locale_controller.h"
#include "screens/courses/jonli_test_edit_screen.h"
#include "screens/courses/jonli_test_qoshish_screen.h"
#include "screens/courses/jonli_test_screen.h"
#include "screens/shared/edit_section_card.h"
#include "screens/tests/test_import_screen.h"
#include "widgets/app_bar.h"

#include <QRegularExpression>

using namespace live_author;

namespace {

// Builds `n` questions numbered from 1, so imported(3) gives "Savol 1" to "Savol 3", each with
// four variants and difficulty 2. The tests use the list as the result an import screen closes
// with; zero would give an empty list.
QList<ImportedQuestion> imported(int n)
{
    QList<ImportedQuestion> list;
    for (int i = 0; i < n; ++i) {
        ImportedQuestion q;
        q.questionText = QStringLiteral("Savol %1").arg(i + 1);
        q.variants = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
        q.difficulty = 2;
        list.append(q);
    }
    return list;
}

// The whole id has to fit: the prefix "jt_" and exactly 13 digits, as in jt_1710064800123. An id
// given by the server, such as "j1", does not match.
bool isDraftId(const QString &id)
{
    static const QRegularExpression form(QStringLiteral("^jt_\\d{13}$"));
    return form.match(id).hasMatch();
}

// Reads the line under the questions card. The card is found by object name and used at once, so
// the hub must hold an EditSectionCard named "questionsSection".
QString subtitle(JonliTestEditScreen *hub)
{
    return hub->findChild<EditSectionCard *>(QStringLiteral("questionsSection"))->subtitleLabel()->text();
}

// Reads the test's own name from the label named "title". The app bar's text is a different one,
// which englishTitles reads through appBar().
QString headerTitle(JonliTestEditScreen *hub)
{
    return hub->findChild<QLabel *>(QStringLiteral("title"))->text();
}

} // namespace

// Follows a new live test from the intro through the choice screen to the composer and on to the
// settings. Screens are pushed and popped through the one application navigator, and the tests
// that open screens build their own LiveApp first.
class LiveCreationTest : public QObject {
    Q_OBJECT
private slots:
    void introLeadsToTheChoiceAndTheComposer()
    {
        LiveApp app;
        auto *intro = app.push(new JonliTestScreen);
        QCOMPARE(intro->appBar()->title()->text(), QStringLiteral("Jonli test o'tkazish"));
        QCOMPARE(intro->blocks().size(), JonliTestScreen::kBlocks);
        tap(intro->findChild<QWidget *>(QStringLiteral("addLiveTest")));
        JonliTestQoshishScreen *choice = nullptr;
        // QTRY_VERIFY evaluates its expression again until it holds or time runs out. The
        // assignment inside it therefore asks for the top screen afresh on each try and leaves a
        // pointer that is not null.
        QTRY_VERIFY((choice = app.app.top<JonliTestQoshishScreen>()));
        tap(choice->findChild<QWidget *>(QStringLiteral("composeOption")));
        TestTuzishScreen *composer = nullptr;
        QTRY_VERIFY((composer = app.app.top<TestTuzishScreen>()));
        // Coming from the live-test choice puts the composer in its live mode, with a title still
        // to be typed.
        QVERIFY(composer->isLiveTest());
        QVERIFY(composer->liveTitle()->text().isEmpty());
        Navigator::app()->popScreen(composer);
        // Compares pointers: going back must uncover the same choice screen that was left, not a
        // new one of the same type.
        QTRY_COMPARE(app.app.top<JonliTestQoshishScreen>(), choice);
        Navigator::app()->popScreen(choice);
        QTRY_COMPARE(app.app.top<JonliTestScreen>(), intro);
        // The entrance ran once and stays done.
        QCOMPARE(intro->entranceValue(), 1.0);
    }

    // The values checked here fit an interval of 0.4 for each block, starting 0.09 later per
    // block. Block 6 starts at 6 * 0.09 = 0.54 and is done at 0.94.
    void entranceStaggersTheBlocks()
    {
        QCOMPARE(JonliTestScreen::reveal(0, 0), 0.0);
        QCOMPARE(JonliTestScreen::reveal(0, 0.4), 1.0);
        QCOMPARE(JonliTestScreen::reveal(6, 0.54), 0.0);
        QCOMPARE(JonliTestScreen::reveal(6, 0.94), 1.0);
        // Block 3 starts at 0.27, so at 0.4 it is 0.13 into an interval of 0.4 and has to be
        // partly shown.
        QVERIFY(JonliTestScreen::reveal(3, 0.4) > 0 && JonliTestScreen::reveal(3, 0.4) < 1);
        // Ease-out: more than half-way at the half of its interval.
        QVERIFY(JonliTestScreen::reveal(1, 0.09 + 0.2) > 0.5);
    }

    void importFillsANewLiveTestAndGoingBackDoesNothing()
    {
        LiveApp app;
        auto *choice = app.push(new JonliTestQoshishScreen);
        tap(choice->findChild<QWidget *>(QStringLiteral("importOption")));
        TestImportScreen *import = nullptr;
        QTRY_VERIFY((import = app.app.top<TestImportScreen>()));
        // Closing the import screen without a result stands for the user going back.
        Navigator::app()->popScreen(import);
        QTRY_COMPARE(app.app.top<JonliTestQoshishScreen>(), choice);
        // Runs whatever the pop has queued before the check that no snack bar came up. Without it
        // the check could pass simply by looking too early.
        QCoreApplication::processEvents();
        QVERIFY(app.app.snack().isEmpty());

        tap(choice->findChild<QWidget *>(QStringLiteral("importOption")));
        QTRY_VERIFY((import = app.app.top<TestImportScreen>()));
        // The questions come back as the popped screen's result, a QVariant holding a
        // QList<ImportedQuestion>. The same pop without that value was the going-back case above.
        Navigator::app()->popScreen(import, QVariant::fromValue(imported(3)));
        TestTuzishScreen *composer = nullptr;
        QTRY_VERIFY((composer = app.app.top<TestTuzishScreen>()));
        QCOMPARE(app.app.snack(), checked(QStringLiteral("3 ta savol import qilindi")));
        QVERIFY(composer->isLiveTest());
        // Polled, because the composer may be on top before its entries are filled.
        QTRY_COMPARE(int(composer->entries().size()), 3);
        Navigator::app()->popScreen(composer);
        QTRY_COMPARE(app.app.top<JonliTestQoshishScreen>(), choice);

        // A second pick is a new draft that does not start from the first one's questions.
        tap(choice->findChild<QWidget *>(QStringLiteral("composeOption")));
        QTRY_VERIFY((composer = app.app.top<TestTuzishScreen>()));
        QCoreApplication::processEvents();
        // An empty draft may hold one blank question or none, so the check is an upper bound. It
        // still rules out the three questions imported before.
        QVERIFY(int(composer->entries().size()) <= 1);
    }

    // Checks what goNext() hands over for a new test: a draft id, a question count and the title,
    // with the questions themselves passed through ContentDataStore.
    void importedQuestionsGoOnToTheSettingsUnderADraftId()
    {
        LiveApp app;
        auto *choice = app.push(new JonliTestQoshishScreen);
        tap(choice->findChild<QWidget *>(QStringLiteral("importOption")));
        TestImportScreen *import = nullptr;
        QTRY_VERIFY((import = app.app.top<TestImportScreen>()));
        Navigator::app()->popScreen(import, QVariant::fromValue(imported(2)));
        TestTuzishScreen *composer = nullptr;
        QTRY_VERIFY((composer = app.app.top<TestTuzishScreen>()));
        QTRY_COMPARE(int(composer->entries().size()), 2);
        composer->liveTitle()->setText(QStringLiteral("Import qilingan"));
        composer->goNext();
        JonliTestSozlamalarScreen *settings = nullptr;
        QTRY_VERIFY((settings = app.app.top<JonliTestSozlamalarScreen>()));
        QVERIFY(isDraftId(settings->testId));
        QCOMPARE(settings->questionCount, 2);
        QCOMPARE(*settings->title, QStringLiteral("Import qilingan"));
        // The questions are looked up in a store shared by the screens, under the same draft id
        // the settings hold. An id missing from the map would give an empty list and a size of 0.
        QCOMPARE(ContentDataStore::testQuestions().value(settings->testId).size(), 2);
    }

    void englishTitles()
    {
        LiveApp app;
        // Set before the screens are built, so their titles are English from the start.
        LocaleController::instance().setLocale(QStringLiteral("en"));
        auto *intro = app.push(new JonliTestScreen);
        auto *choice = app.push(new JonliTestQoshishScreen);
        auto *hub = app.push(new JonliTestEditScreen(JonliTest{}));
        QCOMPARE(intro->appBar()->title()->text(), QStringLiteral("Hold a live test"));
        QCOMPARE(choice->appBar()->title()->text(), QStringLiteral("Add a live test"));
        QCOMPARE(hub->appBar()->title()->text(), QStringLiteral("Edit live test"));
        // The locale object is shared by the whole process and the other tests compare Uzbek text,
        // so it goes back to "uz".
        LocaleController::instance().setLocale(QStringLiteral("uz"));
    }
};

// Checks that the hub, the composer, the settings and the store agree on one saved test, after
// updates that succeed and after one that fails.
class LiveEditHubTest : public QObject {
    Q_OBJECT
private slots:
    void countsComeFromTheQuestionList()
    {
        LiveApp app;
        JonliTest empty;
        empty.id = QStringLiteral("j0");
        empty.title = QStringLiteral("Bo'sh");
        // The stored count contradicts the empty question list on purpose: the subtitle has to say
        // that no question was added, not 12.
        empty.questionCount = 12;
        auto *hub = app.push(new JonliTestEditScreen(empty));
        QCOMPARE(subtitle(hub), QStringLiteral("Savol qo'shilmagan"));
        JonliTest full = empty;
        for (int i = 0; i < 12; ++i)
            full.questions.append(Question::fromJson(questionJson("q" + std::to_string(i), "Savol")));
        // The opposite contradiction: 12 questions with a stored count of 3 must read as 12.
        full.questionCount = 3;
        QCOMPARE(JonliTestEditScreen::questionsSubtitle(full), QStringLiteral("12 ta savol"));
    }

    // Takes one record through two saves, first from the composer and then from the settings, and
    // checks that the second save does not bring back the old name or questions.
    void savedQuestionsAndNameReachTheHeaderAndTheSettings()
    {
        Json row =
            liveRow("j1", "Haftalik", "published",
                    {{"questions", Json::array({questionJson("q1", "Bir"), questionJson("q2", "Ikki")})},
                     {"questionCount", 2}});
        LiveApp app(Json::array({row}), [](FakeBackend &backend) {
            backend.onJson("PATCH", "/contents/j1", 200, Json{{"id", "j1"}});
        });
        // This hub is opened only to get at the live-test store through bound(). The store pointer
        // is used after the hub is popped, so the store has to outlive the screen.
        auto *warm = app.push(new JonliTestEditScreen(JonliTest{}));
        JonliTestState *store = warm->bound<JonliTestState>();
        // The items come from the answer to GET "/contents/my", so the first record can be read
        // only once that has arrived.
        QTRY_VERIFY(store && !store->items().isEmpty());
        Navigator::app()->popScreen(warm);
        auto *hub = app.push(new JonliTestEditScreen(store->items().first()));
        QCOMPARE(headerTitle(hub), QStringLiteral("Haftalik"));
        QCOMPARE(subtitle(hub), QStringLiteral("2 ta savol"));

        // Going back from the composer sends nothing.
        tap(hub->findChild<QWidget *>(QStringLiteral("questionsSection")));
        TestTuzishScreen *composer = nullptr;
        QTRY_VERIFY((composer = app.app.top<TestTuzishScreen>()));
        QCOMPARE(composer->liveTitle()->text(), QStringLiteral("Haftalik"));
        QTRY_COMPARE(int(composer->entries().size()), 2);
        Navigator::app()->popScreen(composer);
        QTRY_COMPARE(app.app.top<JonliTestEditScreen>(), hub);
        QCOMPARE(app.app.count("PATCH", "/contents/j1"), 0);

        tap(hub->findChild<QWidget *>(QStringLiteral("questionsSection")));
        QTRY_VERIFY((composer = app.app.top<TestTuzishScreen>()));
        QTRY_COMPARE(int(composer->entries().size()), 2);
        // The new question is the last entry, which is why fill() is given back(). With the two
        // loaded ones it makes three.
        composer->addQuestion();
        composer::fill(*composer->entries().back(), QStringLiteral("Uch"));
        // The blanks around the name must be trimmed: the header and the request below both expect
        // "Yangi nom".
        composer->liveTitle()->setText(QStringLiteral("  Yangi nom "));
        // For a saved test goNext() sends the update and returns to the hub, whereas for a new
        // draft it opens the settings.
        composer->goNext();
        QTRY_COMPARE(app.app.top<JonliTestEditScreen>(), hub);
        QCOMPARE(app.app.count("PATCH", "/contents/j1"), 1);
        QTRY_COMPARE(headerTitle(hub), QStringLiteral("Yangi nom"));
        QCOMPARE(subtitle(hub), QStringLiteral("3 ta savol"));
        const Json sent = app.bodies("PATCH", "/contents/j1").first().at("data");
        JSON_COMPARE(sent.at("title"), Json("Yangi nom"));
        JSON_COMPARE(sent.at("questionCount"), Json(3));
        // Changing the questions must leave a published test published.
        JSON_COMPARE(sent.at("status"), Json("published"));

        // The settings get the record with the new questions and name, and their save keeps them.
        tap(hub->findChild<QWidget *>(QStringLiteral("settingsSection")));
        JonliTestSozlamalarScreen *settings = nullptr;
        QTRY_VERIFY((settings = app.app.top<JonliTestSozlamalarScreen>()));
        QCOMPARE(settings->jonliTest->title, QStringLiteral("Yangi nom"));
        QCOMPARE(settings->jonliTest->questions.size(), 3);
        QCOMPARE(settings->questionCount, 3);
        // The field is set directly rather than by tapping a card, so refresh() is called below
        // before saving.
        settings->isFree = false;
        settings->priceEdit()->setText(QStringLiteral("25 000"));
        settings->refresh();
        settings->showSaveTuri();
        QTRY_COMPARE(app.app.top<JonliTestEditScreen>(), hub);
        QCOMPARE(app.app.count("PATCH", "/contents/j1"), 2);
        const Json second = app.bodies("PATCH", "/contents/j1").at(1).at("data");
        JSON_COMPARE(second.at("title"), Json("Yangi nom"));
        QCOMPARE(second.at("questions").size(), std::size_t(3));
        // JSON_COMPARE compares the written text, so this asks for 25000.0 as a floating-point
        // number. The blank in "25 000" is dropped on the way.
        JSON_COMPARE(second.at("price"), Json(25000.0));
        // The hub's own record has to take over what the settings saved, or the next screen opened
        // from it would start from the old price.
        QCOMPARE(hub->jonliTest().price, 25000.0);
        QCOMPARE(headerTitle(hub), QStringLiteral("Yangi nom"));
    }

    // A refused update must keep the composer open with the user's edits, show the server's
    // message after "Xato: ", and leave both hub and store at the old name.
    void failedQuestionUpdateShowsTheStoresText()
    {
        Json row =
            liveRow("j9", "Haftalik", "published", {{"questions", Json::array({questionJson("q1", "Bir")})}});
        LiveApp app(Json::array({row}), [](FakeBackend &backend) {
            backend.onJson("PATCH", "/contents/j9", 500, Json{{"message", "Server band"}});
        });
        auto *warm = app.push(new JonliTestEditScreen(JonliTest{}));
        JonliTestState *store = warm->bound<JonliTestState>();
        QTRY_VERIFY(store && !store->items().isEmpty());
        Navigator::app()->popScreen(warm);
        auto *hub = app.push(new JonliTestEditScreen(store->items().first()));
        tap(hub->findChild<QWidget *>(QStringLiteral("questionsSection")));
        TestTuzishScreen *composer = nullptr;
        QTRY_VERIFY((composer = app.app.top<TestTuzishScreen>()));
        QTRY_COMPARE(int(composer->entries().size()), 1);
        composer->liveTitle()->setText(QStringLiteral("Boshqa nom"));
        composer->goNext();
        QTRY_COMPARE(app.app.count("PATCH", "/contents/j9"), 1);
        QTRY_VERIFY(app.app.snack().startsWith(QStringLiteral("Xato: ")));
        QVERIFY(app.app.snack().contains(QStringLiteral("Server band")));
        // The edits stay in the composer; the hub shows the last saved state once it is left.
        QCOMPARE(app.app.top<TestTuzishScreen>(), composer);
        Navigator::app()->popScreen(composer);
        QTRY_COMPARE(app.app.top<JonliTestEditScreen>(), hub);
        QCOMPARE(headerTitle(hub), QStringLiteral("Haftalik"));
        // The new name was sent but refused, so the store must still hold the name it had before
        // the request.
        QCOMPARE(store->items().first().title, QStringLiteral("Haftalik"));
    }
};

TOVREL_REGISTER_TEST(LiveCreationTest);
TOVREL_REGISTER_TEST(LiveEditHubTest);
#include "creation_and_hub_test.moc"
