// One key's stored results: group mode with its scopes, search and tabs, sheet-number mode, the
// result detail with its deletion and rescan, the scanner's outcomes and the hand-over to the
// journal's results screen.
#include "support/settled.h"
#include "support/test_main.h"

#include "checking_support.h"

#include "screens/courses/test_tekshirish_guruh_screen.h"
#include "screens/jurnal/test_natijasi_screen.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"

#include <QTabBar>

using namespace checking;

namespace {

// Builds one stored result. Without a studentId the key is left out altogether, not written as
// null, which is how a sheet scanned without a pupil looks.
Json result(std::optional<const char *> studentId, Json fields)
{
    Json r = Json::object();
    if (studentId)
        r["studentId"] = *studentId;
    for (auto it = fields.begin(); it != fields.end(); ++it)
        r[it.key()] = it.value();
    return r;
}

// Bekzod scanned twice (the later scan counts), Dilnoza without any number, and a pupil who
// left the group.
Json groupResults()
{
    // The order carries meaning: p3 appears first with 5 correct and later with 8, and the later
    // row must win. Only that later row has a studentName, "Bekzod A.", which differs from the
    // group's "Bekzod Azizov" so that tests can tell which name a text uses.
    return Json::array(
        {result("p3", Json{{"titleNumber", 101}, {"correct", 5}, {"gradable", 10}}),
         result("p4", Json::object()),
         result("p3",
                Json{{"studentName", "Bekzod A."}, {"titleNumber", 102}, {"correct", 8}, {"gradable", 10}}),
         result("gone", Json{{"titleNumber", 555}, {"correct", 1}, {"gradable", 10}})});
}

Json groupKey(std::optional<Json> studentIds = std::nullopt)
{
    // The slash in the id forces the client to percent-encode it in paths. Leaving studentIds out
    // means the whole group, whereas an empty array means nobody.
    Json key{{"id", "key/7"}, {"name", "Kasrlar"}, {"questionCount", 10}, {"guruhId", "g1"}};
    if (studentIds)
        key["studentIds"] = *studentIds;
    return key;
}

// Routes for one key's results, the scan-results path written as the client encodes it.
void serveResults(FakeBackend &b, const QString &encodedId, const Json &results)
{
    // The route is registered decoded, so "key%2F7" becomes
    // /teacher/answer-keys/key/7/scan-results, while the tests look up recorded requests by the
    // encoded path.
    b.onJson("GET", "/teacher/answer-keys/" + QUrl::fromPercentEncoding(encodedId.toUtf8()) + "/scan-results",
             200, results);
}

TestTekshirishGuruhScreen *openKey(Harness &h, const Json &key)
{
    // Either results or an error ends the first load, so a test can also open a key whose load
    // fails. On a timeout the failure is recorded but the screen is still returned.
    auto *screen = h.push(new TestTekshirishGuruhScreen(AnswerKeySummary::fromJson(key)));
    if (!waitFor([screen] { return screen->results().has_value() || screen->error().has_value(); }, 20000))
        QTest::qFail("the first load did not end", __FILE__, __LINE__);
    return screen;
}

void showTab(TestTekshirishGuruhScreen *screen, int tab)
{
    // Pending events are run after the switch so that visibility and rows are settled before a
    // test reads or clicks them.
    screen->tabBar()->setCurrentIndex(tab);
    drainEvents();
}

} // namespace

// Every test builds its own Harness, so request counts start afresh and a first load is counted as
// 1. Rows are taken by position, which relies on the sorting that groupScopes and sheetMode check.
class CheckingScreenTest : public QObject {
    Q_OBJECT
private slots:
    void groupScopes_data()
    {
        // hasIds is a column of its own because an empty ids list cannot tell a key without the
        // field from one whose list is empty.
        QTest::addColumn<bool>("hasIds");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("unchecked");
        QTest::addColumn<QStringList>("checked");
        // The order shows that case is ignored: by plain character codes "Zarina" would come
        // before "aziz". Dilnoza's result has no fields, yet she counts as checked, with a dash
        // and 0/0.
        QTest::newRow("no list: the whole group")
            << false << QStringList{} << QStringList{"aziz Karimov", "Zarina Olimova"}
            << QStringList{"Bekzod Azizov | Titul: 102  ·  8/10 to'g'ri",
                           "Dilnoza Rahimova | Titul: -  ·  0/0 to'g'ri"};
        // "gone" has a stored result but is no longer in the group, so it yields no row in either
        // tab. Dilnoza has a result too and drops out because her id, p4, is not listed.
        QTest::newRow("stale ids drop out")
            << true << QStringList{"p1", "p3", "gone"} << QStringList{"Zarina Olimova"}
            << QStringList{"Bekzod Azizov | Titul: 102  ·  8/10 to'g'ri"};
        // Even pupils with stored results disappear, which leaves both tabs on their empty texts.
        QTest::newRow("an empty list scopes nobody")
            << true << QStringList{} << QStringList{} << QStringList{};
    }
    // Pupils by lower-cased full name, each once with their later result; both tabs show their
    // empty texts when nothing is in them.
    void groupScopes()
    {
        QFETCH(bool, hasIds);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, unchecked);
        QFETCH(QStringList, checked);
        Harness h([](FakeBackend &b) { serveResults(b, "key%2F7", groupResults()); });
        // Starts as an array so that no ids give [] and not null.
        Json idList = Json::array();
        for (const QString &id : ids)
            idList.push_back(id.toStdString());
        TestTekshirishGuruhScreen *screen =
            openKey(h, groupKey(hasIds ? std::optional(idList) : std::nullopt));
        QVERIFY(screen->isGroupMode());
        QVERIFY(screen->tabBar()->isVisible());
        // In group mode a scan starts from a pupil's row, so the general scan button stays hidden.
        QVERIFY(!screen->floatingScanButton()->isVisible());
        QCOMPARE(screen->tabBar()->tabText(0), QStringLiteral("Tekshirilmagan"));
        QCOMPARE(rowTexts(screen->uncheckedRows()), unchecked);
        QCOMPARE(rowTexts(screen->checkedRows()), checked);
        auto *uncheckedEmpty = screen->findChild<QLabel *>(QStringLiteral("checkingUncheckedEmpty"));
        // Checked while the unchecked tab is in front, because a label on a hidden tab page never
        // counts as visible.
        QCOMPARE(uncheckedEmpty->isVisible(), unchecked.isEmpty());
        QCOMPARE(uncheckedEmpty->text(), QStringLiteral("Barcha o'quvchilar tekshirildi"));
        // The other tab has to be in front before its empty label's visibility means anything.
        showTab(screen, TestTekshirishGuruhScreen::Checked);
        auto *checkedEmpty = screen->findChild<QLabel *>(QStringLiteral("checkingCheckedEmpty"));
        QCOMPARE(checkedEmpty->isVisible(), checked.isEmpty());
        QCOMPARE(checkedEmpty->text(), QStringLiteral("Hali hech kim tekshirilmagan"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("unchecked");
        QTest::addColumn<QStringList>("checked");
        // After trimming and lower-casing, "limo" is found inside "zarina olimova".
        QTest::newRow("middle of a surname, any case, blanks around")
            << "  LIMO " << QStringList{"Zarina Olimova"} << QStringList{};
        QTest::newRow("in the checked tab") << "ahi" << QStringList{} << QStringList{"Dilnoza Rahimova"};
        // The same text matches one pupil by first name and another inside the surname Azizov, so
        // each tab keeps one row.
        QTest::newRow("across first and last name")
            << "aziz" << QStringList{"aziz Karimov"} << QStringList{"Bekzod Azizov"};
        QTest::newRow("nothing") << "qwe" << QStringList{} << QStringList{};
    }
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, unchecked);
        QFETCH(QStringList, checked);
        Harness h([](FakeBackend &b) { serveResults(b, "key%2F7", groupResults()); });
        TestTekshirishGuruhScreen *screen = openKey(h, groupKey());
        QCOMPARE(screen->searchField()->edit()->placeholderText().isEmpty(), false);
        screen->searchField()->edit()->setText(typed);
        // Read right after setText without running events, so the filter has to act at once. The
        // stored query is the normalised form: "  LIMO " becomes "limo".
        QCOMPARE(screen->query(), typed.trimmed().toLower());
        QStringList shownUnchecked = rowTexts(screen->uncheckedRows());
        QStringList shownChecked;
        // Only the name matters here, so the row text is cut at the first separator: "Bekzod
        // Azizov | Titul: 102 ..." becomes "Bekzod Azizov". The tab is not switched first, as the
        // query filters both lists together.
        for (const QString &text : rowTexts(screen->checkedRows()))
            shownChecked << text.section(QStringLiteral(" | "), 0, 0);
        QCOMPARE(shownUnchecked, unchecked);
        QCOMPARE(shownChecked, checked);
    }

    // A pupil's row opens the scanner for that pupil; a graded sheet reloads and shows the
    // checked tab, the back arrow changes nothing.
    void pupilScans()
    {
        Harness h([](FakeBackend &b) { serveResults(b, "key%2F7", groupResults()); });
        TestTekshirishGuruhScreen *screen = openKey(h, groupKey());
        // Counts loads by the encoded path, so this also fails if the client leaves the slash in
        // the id unescaped.
        const auto loads = [&h] {
            return int(h.requests("GET", "/teacher/answer-keys/key%2F7/scan-results").size());
        };
        QCOMPARE(loads(), 1);
        // Rows are sorted by name, aziz at 0 and Zarina at 1.
        click(screen->uncheckedRows().at(1)); // Zarina
        LiveScanScreen *scanner = h.scanner();
        QVERIFY(scanner);
        QCOMPARE(scanner->answerKeyId(), QStringLiteral("key/7"));
        QCOMPARE(scanner->studentId(), std::optional<QString>(QStringLiteral("p1")));
        QCOMPARE(scanner->guruhId(), std::optional<QString>(QStringLiteral("g1")));
        // Closing with true is how the scanner reports a graded sheet.
        h.navigator->popScreen(scanner, QVariant(true));
        QTRY_COMPARE(loads(), 2);
        QCOMPARE(screen->tabBar()->currentIndex(), int(TestTekshirishGuruhScreen::Checked));

        // Back to the first tab so that a wrongful switch after the cancelled scan would show. The
        // backend still serves the same results, so aziz and Zarina remain unchecked after the
        // reload.
        showTab(screen, TestTekshirishGuruhScreen::Unchecked);
        click(screen->uncheckedRows().at(0)); // aziz
        QVERIFY(h.scanner());
        QCOMPARE(h.scanner()->studentId(), std::optional<QString>(QStringLiteral("p2")));
        // Closing without a value stands for the back arrow.
        h.navigator->popScreen(h.scanner());
        QTRY_COMPARE(h.top(), screen);
        // Waits for the network to settle before counting; an unwanted reload could otherwise
        // start after the check had passed.
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(loads(), 2);
        QCOMPARE(screen->tabBar()->currentIndex(), int(TestTekshirishGuruhScreen::Unchecked));
    }

    void detailLines_data()
    {
        QTest::addColumn<QString>("studentId");
        QTest::addColumn<QStringList>("lines");
        // The name stored with the scan wins over the group's "Bekzod Azizov". The answer count is
        // the gradable number, 10, and not the 8 that were correct.
        QTest::newRow("the result's own name")
            << "p3"
            << QStringList{"Bekzod A.", "Titul raqami: 102", "Javoblar soni: 10", "To'g'ri javoblar: 8 / 10"};
        // Without a studentName the detail falls back to the pupil's name in the group. A missing
        // number shows as a dash and missing counts as 0.
        QTest::newRow("missing fields") << "p4"
                                        << QStringList{"Dilnoza Rahimova", "Titul raqami: -",
                                                       "Javoblar soni: 0", "To'g'ri javoblar: 0 / 0"};
    }
    // The detail's lines, and "Qayta tekshirish" opening the scanner for the same pupil.
    void detailLines()
    {
        QFETCH(QString, studentId);
        QFETCH(QStringList, lines);
        Harness h([](FakeBackend &b) { serveResults(b, "key%2F7", groupResults()); });
        TestTekshirishGuruhScreen *screen = openKey(h, groupKey());
        showTab(screen, TestTekshirishGuruhScreen::Checked);
        // The row is picked by its studentId property, so the test does not depend on the position
        // in the list.
        QAbstractButton *row = nullptr;
        for (QAbstractButton *candidate : screen->checkedRows())
            if (candidate->property("studentId").toString() == studentId)
                row = candidate;
        click(row);
        QTRY_VERIFY(h.layer(QStringLiteral("resultDetail")));
        ModalLayer *detail = h.layer(QStringLiteral("resultDetail"));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{labelText(detail, "detailTitle"), labelText(detail, "detailTitul"),
                              labelText(detail, "detailCount"), labelText(detail, "detailCorrect")}),
                 lines);
        // Group mode has its own wording for this button; sheetMode expects a different text on
        // the same object name.
        QCOMPARE(detail->findChild<QPushButton *>(QStringLiteral("detailRescan"))->text(),
                 QStringLiteral(u"\U0001F504 Qayta tekshirish"));
        h.press(QStringLiteral("detailRescan"));
        QTRY_VERIFY(h.scanner());
        QCOMPARE(h.scanner()->studentId(), std::optional<QString>(studentId));
    }

    void deleteResult_data()
    {
        // reloads is the number of loads beyond the first one, and status is what the backend
        // answers to the DELETE. In the cancelled row that status is never used, since nothing is
        // sent.
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("reloads");
        QTest::addColumn<QString>("snack");
        QTest::newRow("cancelled") << false << 200 << 0 << QString();
        QTest::newRow("confirmed") << true << 200 << 1 << QString();
        // The text joins a fixed lead-in with the status and the "message" field that the backend
        // sends.
        QTest::newRow("refused") << true << 500 << 0 << "O'chirishda xatolik: ApiException(500): band";
    }
    // A pupil's result goes by the pupil's id, a sheet's by its number, and the list reloads;
    // a refusal keeps the result and says why in red.
    void deleteResult()
    {
        QFETCH(bool, confirm);
        QFETCH(int, status);
        QFETCH(int, reloads);
        QFETCH(QString, snack);
        Harness h([status](FakeBackend &b) {
            serveResults(b, "key%2F7", groupResults());
            // Any deletion under the prefix is answered, so a wrong path is caught by the
            // comparison of sent paths below and not by a missing route.
            b.onPrefix("DELETE", "/teacher/answer-keys/", [status](const FakeBackend::Request &) {
                return FakeBackend::json(status, Json{{"message", "band"}});
            });
        });
        TestTekshirishGuruhScreen *screen = openKey(h, groupKey());
        showTab(screen, TestTekshirishGuruhScreen::Checked);
        const auto loads = [&h] {
            return int(h.requests("GET", "/teacher/answer-keys/key%2F7/scan-results").size());
        };
        click(screen->checkedRows().at(0)); // Bekzod
        QTRY_VERIFY(h.layer(QStringLiteral("resultDetail")));
        h.press(QStringLiteral("detailDelete"));
        QTRY_VERIFY(h.layer());
        QCOMPARE(labelText(h.layer(), "dialogTitle"), QStringLiteral("Natijani o'chirish"));
        // The dialog names the pupil as the group does, "Bekzod Azizov", although the detail is
        // titled with the result's own "Bekzod A.".
        QCOMPARE(labelText(h.layer(), "dialogText"),
                 QStringLiteral(
                     "Bekzod Azizov natijasi o'chiriladi va u qayta \"Tekshirilmagan\" ro'yxatiga qaytadi. "
                     "Davom etilsinmi?"));
        h.press(confirm ? QStringLiteral("dialogConfirm") : QStringLiteral("dialogCancel"));
        // Only an expected reload is waited for. With none expected the condition would already
        // hold, so the idle wait and the exact count after it have to prove that no reload came.
        if (reloads > 0)
            QTRY_COMPARE(loads(), 1 + reloads);
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(loads(), 1 + reloads);
        QStringList sent;
        // Collects every recorded deletion, so an extra request or one to another path would break
        // the comparison.
        for (const FakeBackend::Request &request : h.requests("DELETE", "/"))
            sent << request.path;
        // One request by pupil id is expected although p3 has two stored results.
        QCOMPARE(sent, confirm ? QStringList{"/teacher/answer-keys/key%2F7/scan-results/p3"} : QStringList{});
        if (!snack.isEmpty())
            QTRY_COMPARE(h.snack(), snack);
        // The screen must leave its busy state after a refusal and a cancellation as well as after
        // a success.
        QVERIFY(!screen->isBusy());
    }

    // A key naming a group the teacher no longer has, or none: every result its own row by
    // sheet number (duplicates kept, a missing number first), the floating scan button, and
    // the sheet's detail, deletion by number and rescan.
    void sheetMode()
    {
        // The results are stored out of order, with two sheets numbered 102 and one without a
        // number, to exercise the sorting.
        Harness h([](FakeBackend &b) {
            serveResults(
                b, "s1",
                Json::array(
                    {result(std::nullopt, Json{{"titleNumber", 718}, {"correct", 11}, {"gradable", 15}}),
                     result(std::nullopt, Json{{"titleNumber", 102}, {"correct", 9}, {"gradable", 15}}),
                     result(std::nullopt, Json{{"correct", 3}}),
                     result(std::nullopt, Json{{"titleNumber", 102}, {"correct", 14}, {"gradable", 15}})}));
            b.onJson("DELETE", "/teacher/answer-keys/s1/scan-results/718", 200, Json{{"success", true}});
        });
        TestTekshirishGuruhScreen *screen = openKey(h, Json{{"id", "s1"}, {"guruhId", "left-group"}});
        QVERIFY(!screen->isGroupMode());
        QVERIFY(!screen->tabBar()->isVisible());
        QVERIFY(screen->floatingScanButton()->isVisible());
        QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("Test tekshirish"));
        // Equal numbers keep their stored order, 9/15 before 14/15. The sheet without a number
        // shows its 3 correct against a gradable count of 0.
        QCOMPARE(rowTexts(screen->sheetRows()),
                 (QStringList{"Titul: - | 3/0 to'g'ri", "Titul: 102 | 9/15 to'g'ri",
                              "Titul: 102 | 14/15 to'g'ri", "Titul: 718 | 11/15 to'g'ri"}));

        // The sheet without a number has nothing to be deleted by.
        click(screen->sheetRows().at(0));
        QTRY_VERIFY(h.layer(QStringLiteral("resultDetail")));
        QVERIFY(!h.layer()->findChild<QPushButton *>(QStringLiteral("detailDelete")));
        QCOMPARE(labelText(h.layer(), "detailTitle"), QStringLiteral("Titul: -"));
        // The first detail must be gone before the next row is clicked, or the following lookup
        // could find the old layer.
        h.layer()->close();
        QTRY_VERIFY(!h.layer());

        click(screen->sheetRows().at(3));
        QTRY_VERIFY(h.layer(QStringLiteral("resultDetail")));
        ModalLayer *detail = h.layer();
        // The count again comes from gradable, 15, while 11 is the number correct.
        QCOMPARE((QStringList{labelText(detail, "detailTitle"), labelText(detail, "detailCount"),
                              labelText(detail, "detailCorrect")}),
                 (QStringList{"Titul: 718", "Javoblar soni: 15", "To'g'ri javoblar: 11 / 15"}));
        // The title already carries the sheet number, so the separate number line of group mode is
        // left out.
        QVERIFY(!detail->findChild<QLabel *>(QStringLiteral("detailTitul")));
        h.press(QStringLiteral("detailDelete"));
        QTRY_VERIFY(h.layer());
        QCOMPARE(labelText(h.layer(), "dialogText"),
                 QStringLiteral("Titul 718 natijasi o'chiriladi. Davom etilsinmi?"));
        h.press(QStringLiteral("dialogConfirm"));
        // The first load plus the one after the deletion make 2; the later totals of 3 and 4 build
        // on this count.
        QTRY_COMPARE(int(h.requests("GET", "/teacher/answer-keys/s1/scan-results").size()), 2);
        QCOMPARE(int(h.requests("DELETE", "/teacher/answer-keys/s1/scan-results/718").size()), 1);

        // Rescan from a detail and the floating button: the scanner without a pupil, and a load
        // after it closes whatever its outcome.
        QVERIFY(networkIdle(*h.fixture.api));
        // The backend keeps serving the same four results after the deletion, so position 1 is
        // still the first sheet numbered 102.
        click(screen->sheetRows().at(1));
        QTRY_VERIFY(h.layer(QStringLiteral("resultDetail")));
        QCOMPARE(h.layer()->findChild<QPushButton *>(QStringLiteral("detailRescan"))->text(),
                 QStringLiteral(u"\U0001F504 Qayta skaner qilish"));
        h.press(QStringLiteral("detailRescan"));
        QTRY_VERIFY(h.scanner());
        // A sheet belongs to no pupil, so a rescan passes no student id, not even an empty one.
        QCOMPARE(h.scanner()->studentId(), std::nullopt);
        // Closed without an outcome, yet a third load is expected. This is where sheet mode
        // differs from pupilScans, in which the back arrow loads nothing.
        h.navigator->popScreen(h.scanner());
        QTRY_COMPARE(int(h.requests("GET", "/teacher/answer-keys/s1/scan-results").size()), 3);
        click(screen->floatingScanButton());
        QVERIFY(h.scanner());
        QCOMPARE(h.scanner()->answerKeyId(), QStringLiteral("s1"));
        // The key names "left-group", but a group the teacher does not have is not passed on to
        // the scanner.
        QCOMPARE(h.scanner()->guruhId(), std::nullopt);
        h.navigator->popScreen(h.scanner(), QVariant(true));
        QTRY_COMPARE(int(h.requests("GET", "/teacher/answer-keys/s1/scan-results").size()), 4);
    }

    // No results, then a failed load: the empty texts and their scan button, then the error in
    // place of the body with the floating button still there.
    void sheetModeEmptyAndFailed()
    {
        Harness h([](FakeBackend &b) { serveResults(b, "s2", Json::array()); });
        TestTekshirishGuruhScreen *screen = openKey(h, Json{{"id", "s2"}});
        auto *empty = screen->findChild<QWidget *>(QStringLiteral("checkingSheetEmpty"));
        QVERIFY(empty->isVisible());
        // Gathers every label in the empty state, so an additional line would fail the comparison
        // as well as a changed one.
        QStringList lines;
        for (QLabel *label : empty->findChildren<QLabel *>())
            lines << label->text();
        QCOMPARE(lines, (QStringList{"Hali hech qanday varaq skaner qilinmagan.",
                                     "Har bir skaner varaqdagi titul raqami bilan avtomatik saqlanadi."}));
        QVERIFY(screen->emptyScanButton()->isVisible());
        // Replaces the answer only after the first load has succeeded, so the failure meets a
        // screen that is already showing its empty state.
        h.backend().onJson("GET", "/teacher/answer-keys/s2/scan-results", 503, Json{{"message", "yopiq"}});
        click(screen->emptyScanButton());
        QVERIFY(h.scanner());
        // Leaving the scanner triggers the load that now fails; in sheet mode no graded result is
        // needed for it.
        h.navigator->popScreen(h.scanner());
        QTRY_VERIFY(screen->error().has_value());
        QCOMPARE(labelText(screen, "checkingError"), QStringLiteral("ApiException(503): yopiq"));
        // The error takes the place of the empty state and does not appear beside it, while the
        // floating button keeps a way to scan.
        QVERIFY(!empty->isVisible());
        QVERIFY(screen->floatingScanButton()->isVisible());
    }

    // Groups that arrive after the screen opened turn sheet-number mode into group mode.
    void groupArrivesLater()
    {
        // The false argument keeps the groups from being loaded at the start, so g1 is still
        // unknown when the screen opens.
        Harness h([](FakeBackend &b) { serveResults(b, "key%2F7", groupResults()); }, false);
        TestTekshirishGuruhScreen *screen = openKey(h, groupKey());
        QVERIFY(!screen->isGroupMode());
        QVERIFY(screen->floatingScanButton()->isVisible());
        // Loads the groups through the shared state without touching the screen, which has to
        // notice the change itself.
        await(h.guruh->load());
        drainEvents();
        QVERIFY(screen->isGroupMode());
        QVERIFY(screen->tabBar()->isVisible());
        QVERIFY(!screen->floatingScanButton()->isVisible());
        // aziz and Zarina, worked out from results that were loaded before their group was known.
        QCOMPARE(screen->uncheckedRows().size(), 2);
    }

    void handOver_data()
    {
        // Key and results are raw JSON text, so missing fields and a fraction such as 8.9 reach
        // the client exactly as written.
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("results");
        QTest::addColumn<bool>("group");
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<QStringList>("counts");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("questions");
        // The later p3 row wins and 8.9 is cut to 8, where rounding would give 9. p4 has no
        // correct count and the last row has no pupil, so neither gets an entry.
        QTest::newRow("group: pupil id to correct, the later result")
            << QByteArray(R"({"id":"g","name":"Kasrlar","questionCount":10,"guruhId":"g1"})")
            << QByteArray(
                   R"([{"studentId":"p3","correct":5},{"studentId":"p4"},{"studentId":"p3","correct":8.9},{"correct":4}])")
            << true << QList<int>{} << QStringList{"p3=8"} << "Kasrlar" << 10;
        // Numbers keep the order of first appearance and 102 is listed once, with the later count
        // of 14. Sheet 305 has no correct count, so it is among the numbers but not among the
        // counts.
        QTest::newRow("sheets: numbers once each, those without skipped")
            << QByteArray(R"({"id":"s"})")
            << QByteArray(
                   R"([{"titleNumber":718,"correct":11},{"titleNumber":102,"correct":9},{"correct":3},{"titleNumber":102,"correct":14},{"titleNumber":305}])")
            << false << QList<int>{718, 102, 305} << QStringList{"102=14", "718=11"} << "" << 0;
        // The key's name and question count are handed over even when there are no results to go
        // with them.
        QTest::newRow("sheets: nothing stored")
            << QByteArray(R"({"id":"s","name":"Bosh","questionCount":7})") << QByteArray("[]") << false
            << QList<int>{} << QStringList{} << "Bosh" << 7;
    }
    // 📤 opens the journal's results screen with the group or the sheet numbers, the key's name
    // and question count, and the correct counts.
    void handOver()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, results);
        QFETCH(bool, group);
        QFETCH(QList<int>, numbers);
        QFETCH(QStringList, counts);
        QFETCH(QString, name);
        QFETCH(int, questions);
        // The key is parsed before the Harness is built because the route needs its id.
        const Json keyJson = Json::parse(key.toStdString());
        Harness h([&](FakeBackend &b) {
            b.onText("GET",
                     "/teacher/answer-keys/" + QString::fromStdString(keyJson["id"].get<std::string>()) +
                         "/scan-results",
                     200, results, "application/json");
        });
        TestTekshirishGuruhScreen *screen = openKey(h, keyJson);
        QCOMPARE(screen->sendButton()->toolTip(), QStringLiteral("Test natijalarini yuborish"));
        click(screen->sendButton());
        // The cast gives null if any other screen is on top, so the check after it also proves
        // which screen opened.
        auto *natija = qobject_cast<TestNatijasiScreen *>(h.top());
        QVERIFY(natija);
        const TestNatijasiScreen::Args &args = natija->args();
        QCOMPARE(args.guruh.has_value(), group);
        // The group is read only when one is expected; in sheet mode the optional is empty.
        if (group)
            QCOMPARE(args.guruh->id, QStringLiteral("g1"));
        QCOMPARE(args.titulNumbers, numbers);
        QStringList shown;
        for (auto it = args.correctCounts.cbegin(); it != args.correctCounts.cend(); ++it)
            shown << it.key() + QLatin1Char('=') + QString::number(it.value());
        // Sorting makes the comparison independent of the order in which the counts are iterated.
        shown.sort();
        QCOMPARE(shown, counts);
        QCOMPARE(args.subjectName, name);
        // The fallback of -1 tells an unset count from a real 0, which is what the sheet key
        // without a questionCount must hand over.
        QCOMPARE(args.questionCount.value_or(-1), questions);
    }
};

TOVREL_REGISTER_TEST(CheckingScreenTest);
#include "checking_screen_test.moc"
