/*
 * Checks the screen that lists stored templates: its rows and dates, its empty and error texts,
 * deletion, and handing a chosen template back to the caller. Each case sets the fake backend's
 * replies, pushes the screen and waits for the list before it looks at anything. Deletion runs
 * through the row's button and a dialog, while opening is called directly. For a successful open
 * the screen is pushed a second time by a coroutine that waits for its result.
 */
#include "support/test_main.h"

#include "workbook_support.h"

using namespace workbook;

namespace {

// Three kinds of creation time: a valid UTC time, text that is no date, and none at all. The last
// two must still give a row, only with an empty date label.
Json rows()
{
    return Json::array({Json{{"id", "t1"}, {"name", "Birinchi"}, {"createdAt", "2026-11-28T09:30:00.000Z"}},
                        Json{{"id", "t2"}, {"name", "Ikkinchi"}, {"createdAt", "kecha"}},
                        Json{{"id", "t3"}, {"name", "Uchinchi"}}});
}

} // namespace

class WorkbookLibraryTest : public QObject {
    Q_OBJECT
private slots:
    void listAndDates()
    {
        Harness h([](FakeBackend &b) { b.onJson("GET", kTemplates, 200, rows()); });
        auto *screen = h.push(new KitobKutubxonaScreen);
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(screen->templateIds(), (QStringList{"t1", "t2", "t3"}));
        // The expected text is converted to local time here as well, so the comparison holds in
        // whatever time zone the test runs.
        const QString expected = QDateTime(QDate(2026, 11, 28), QTime(9, 30), Qt::UTC)
                                     .toLocalTime()
                                     .toString(QStringLiteral("dd.MM.yyyy, HH:mm"));
        QCOMPARE(journal::labelText(screen->cardPart(QStringLiteral("template_t1")), "templateDate"),
                 expected);
        QCOMPARE(journal::labelText(screen->cardPart(QStringLiteral("template_t2")), "templateDate"),
                 QString());
        QCOMPARE(journal::labelText(screen->cardPart(QStringLiteral("template_t3")), "templateDate"),
                 QString());

        Harness empty([](FakeBackend &b) { b.onJson("GET", kTemplates, 200, Json::array()); });
        auto *none = empty.push(new KitobKutubxonaScreen);
        QVERIFY(networkIdle(*empty.fixture.api));
        QCOMPARE(journal::labelText(none, "libraryEmpty"),
                 QStringLiteral("Hali hech qanday kitob saqlanmagan"));

        // The error text joins a fixed opening with the status and the message from the reply
        // body, here 500 and "down".
        Harness failing([](FakeBackend &b) { b.onJson("GET", kTemplates, 500, Json{{"message", "down"}}); });
        auto *failed = failing.push(new KitobKutubxonaScreen);
        QVERIFY(networkIdle(*failing.fixture.api));
        QCOMPARE(journal::labelText(failed, "libraryError"),
                 QStringLiteral("Kutubxona yuklanmadi: ApiException(500): down"));
    }

    // Deleting asks first; a confirmed delete removes the row without a new fetch; a refusal
    // keeps it and says so; opening hands the payload back and a failed open keeps the screen.
    void deleteAndOpen()
    {
        // Every outcome has its own id: t1 can be deleted, t2 refuses deletion but can be opened,
        // and t3 fails to open.
        Harness h([](FakeBackend &b) {
            b.onJson("GET", kTemplates, 200, rows());
            b.onJson("DELETE", kTemplates + "/t1", 200, Json::object());
            b.onJson("DELETE", kTemplates + "/t2", 500, Json{{"message", "band"}});
            b.onJson("GET", kTemplates + "/t3", 404, Json{{"message", "yo'q"}});
            b.onJson("GET", kTemplates + "/t2", 200, Json{{"payload", {{"title", "Ikkinchi"}}}});
        });
        auto *screen = h.push(new KitobKutubxonaScreen);
        QVERIFY(networkIdle(*h.fixture.api));
        // Leaves the confirmation dialog open after draining events, so the caller can read its
        // text and choose the answer.
        const auto deleteRow = [&](const char *id) {
            click(screen->cardPart(QStringLiteral("template_") + QLatin1String(id))
                      ->findChild<QWidget *>(QStringLiteral("deleteTemplate")));
            drainEvents();
        };
        deleteRow("t1");
        QCOMPARE(journal::labelText(openDialog(h), "dialogText"),
                 QStringLiteral("\"Birinchi\" kutubxonadan butunlay o'chiriladi. Davom etilsinmi?"));
        answerDialog(h, "dialogCancel");
        QCOMPARE(screen->templateIds().size(), 3);
        deleteRow("t1");
        answerDialog(h, "dialogConfirm");
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(screen->templateIds(), (QStringList{"t2", "t3"}));
        // The one request to the list address is the first load. A second would mean that the list
        // was fetched again after the delete.
        QCOMPARE(bodiesTo(h.fixture.backend, kTemplates).size(), 1);
        deleteRow("t2");
        answerDialog(h, "dialogConfirm");
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(snackText(h), QStringLiteral("O'chirilmadi: ApiException(500): band"));
        QCOMPARE(screen->templateIds(), (QStringList{"t2", "t3"}));

        screen->open(QStringLiteral("t3"));
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(snackText(h), QStringLiteral("Ochilmadi: ApiException(404): yo'q"));
        QCOMPARE(h.top(), static_cast<QWidget *>(screen));

        QVariant result;
        bool done = false;
        // The lambda captures nothing and takes everything as parameters. Those are kept in the
        // coroutine's frame, whereas captures would vanish with the temporary lambda at the first
        // suspension. The two referenced locals stay alive because the test waits for done.
        [](Navigator *navigator, QVariant &out, bool &finished) -> Task<> {
            out = co_await navigator->pushForResult(new KitobKutubxonaScreen);
            finished = true;
        }(h.navigator, result, done);
        QVERIFY(networkIdle(*h.fixture.api));
        // The top screen is now the one the coroutine pushed, not the earlier one, which nobody
        // awaits.
        qobject_cast<KitobKutubxonaScreen *>(h.top())->open(QStringLiteral("t2"));
        QTRY_VERIFY(done);
        // The result is JSON text of the payload alone: title sits at the top level, without the
        // payload wrapper of the reply.
        QVERIFY(Json::parse(result.toString().toStdString())["title"] == "Ikkinchi");
    }
};

TOVREL_REGISTER_TEST(WorkbookLibraryTest);
#include "library_test.moc"
