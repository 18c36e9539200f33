// The answer-key list: its order and texts, the empty and failed loads, select mode and deleting
// several keys, and replies that come after the screen closed.
#include "support/settled.h"
#include "support/test_main.h"

#include "checking_support.h"

#include "screens/courses/test_tekshirish_guruh_screen.h"
#include "screens/courses/test_tekshirish_screen.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"

#include <QDateTime>

using namespace checking;

namespace {

QStringList cardIds(const TestTekshirishScreen *screen)
{
    // Keeps the order of keyCards(), so one comparison checks both which keys are listed and how
    // they are sorted.
    QStringList ids;
    for (QAbstractButton *card : screen->keyCards())
        ids << card->property("keyId").toString();
    return ids;
}

QAbstractButton *cardOf(const TestTekshirishScreen *screen, const QString &id)
{
    for (QAbstractButton *card : screen->keyCards())
        if (card->property("keyId").toString() == id)
            return card;
    // Null for an id without a card. click() reports that as a failure, while labelText() needs a
    // card that exists.
    return nullptr;
}

// What the screen shows for an instant: local day, month and year, two blanks, hours and minutes.
QString localForm(const char *iso)
{
    // The expected text goes through the machine's own time zone, so the test holds in any zone.
    // At UTC+5, 18:30Z on 10 March 2026 becomes "10.03.2026  23:30".
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs)
        .toLocalTime()
        .toString(QStringLiteral("dd.MM.yyyy  HH:mm"));
}

TestTekshirishScreen *openList(Harness &h)
{
    auto *screen = h.push(new TestTekshirishScreen);
    // Either outcome ends the wait, so tests of a refused load can use this too. The failure is
    // recorded with qFail because QVERIFY returns without a value, which a function returning a
    // pointer cannot do.
    if (!waitFor([screen] { return screen->keys().has_value() || screen->error().has_value(); }, 20000))
        QTest::qFail("the first load did not end", __FILE__, __LINE__);
    return screen;
}

} // namespace

// Each test builds its own Harness, so routes, recorded requests and selections never carry over
// from one to the next.
class KeyListTest : public QObject {
    Q_OBJECT
private slots:
    // Newest instant first although the texts sort otherwise (offsets differ); an unreadable
    // date goes last and is shown as it came. Names from the backend stay plain text.
    void orderAndTexts()
    {
        Harness h([](FakeBackend &b) {
            b.onJson("GET", "/teacher/answer-keys", 200,
                     Json::array({Json{{"id", "a"},
                                       {"name", "<b>Kasrlar</b>"},
                                       {"questionCount", 20},
                                       {"studentCount", 3},
                                       {"createdAt", "2026-03-10T23:30:00.000+05:00"}},
                                  Json{{"id", "bad"}, {"name", "Eski"}, {"createdAt", "kecha"}},
                                  Json{{"id", "b"},
                                       {"questionCount", 5},
                                       {"studentCount", 2.5},
                                       {"createdAt", "2026-03-10T19:00:00.000Z"}},
                                  Json{{"id", "d"},
                                       {"name", "Tong"},
                                       {"questionCount", 8},
                                       {"studentCount", 1},
                                       {"createdAt", "2026-03-11T01:00:00.000+09:00"}}}));
        });
        TestTekshirishScreen *screen = openList(h);
        // In UTC, b is 19:00, a is 18:30 and d is 16:00, all on 10 March. Sorting the date texts,
        // newest first, would give d, a, b instead.
        QCOMPARE(cardIds(screen), (QStringList{"b", "a", "d", "bad"}));
        QAbstractButton *a = cardOf(screen, "a");
        auto *name = a->findChild<QLabel *>(QStringLiteral("keyName"));
        // The format has to be checked by itself: text() returns the tags as they were set even
        // when the label renders them as rich text.
        QCOMPARE(name->textFormat(), Qt::PlainText);
        QVERIFY(name->text().startsWith(QStringLiteral("<b>Kasr")));
        QCOMPARE(labelText(a, "keyCounts"), QStringLiteral("20 ta savol · 3 ta o'quvchi"));
        // The backend sent 23:30 at +05:00, which is the same instant as 18:30Z.
        QCOMPARE(labelText(a, "keyDate"), localForm("2026-03-10T18:30:00.000Z"));
        QAbstractButton *b = cardOf(screen, "b");
        // This key came without a name, so the card shows the substitute text. Its fractional
        // count of 2.5 must appear unrounded.
        QCOMPARE(labelText(b, "keyName"), QStringLiteral("Nomsiz"));
        QCOMPARE(labelText(b, "keyCounts"), QStringLiteral("5 ta savol · 2.5 ta o'quvchi"));
        // The reply left out both counts for this key, and they read as 0.
        QCOMPARE(labelText(cardOf(screen, "bad"), "keyCounts"), QStringLiteral("0 ta savol · 0 ta o'quvchi"));
        QCOMPARE(labelText(cardOf(screen, "bad"), "keyDate"), QStringLiteral("kecha"));
        QVERIFY(screen->selectModeButton()->isVisible());
        QCOMPARE(screen->selectModeButton()->toolTip(), QStringLiteral("Kartochkalarni o'chirish"));

        // A card opens its key's checking screen; coming back does not load the list again.
        const int loads = int(h.requests("GET", "/teacher/answer-keys").size());
        cardOf(screen, "d")->click();
        auto *checking = qobject_cast<TestTekshirishGuruhScreen *>(h.top());
        QVERIFY(checking);
        QCOMPARE(checking->answerKey().id, QStringLiteral("d"));
        QCOMPARE(checking->appBar()->title()->text(), QStringLiteral("Tong"));
        h.navigator->pop();
        QTRY_COMPARE(h.top(), screen);
        // Lets any request started by the return to the list finish, so that an unwanted reload
        // would be in the count below.
        QVERIFY(networkIdle(*h.fixture.api));
        // The path is matched as a prefix, so the request for the results of d is counted along
        // with list loads. A reload of the list would make it loads + 2.
        QCOMPARE(int(h.requests("GET", "/teacher/answer-keys").size()), loads + 1); // the key's results only
    }

    void emptyAndFailed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // An empty error text stands for a load that succeeded; the test derives from it which of
        // the two labels must be visible.
        QTest::newRow("no keys") << 200 << QByteArray("[]") << QString();
        QTest::newRow("refused") << 500 << QByteArray(R"({"message":"down"})") << "ApiException(500): down";
    }
    // Neither offers select mode or a refresh; the empty list names the screen to print from.
    void emptyAndFailed()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        Harness h([&](FakeBackend &b) {
            b.onText("GET", "/teacher/answer-keys", status, body, "application/json");
        });
        TestTekshirishScreen *screen = openList(h);
        // A screen without an error compares as an empty string, which is what the "no keys" row
        // expects.
        QCOMPARE(screen->error().value_or(QString()), error);
        QVERIFY(!screen->selectModeButton()->isVisible());
        QVERIFY(!screen->refreshButton()->isVisible());
        auto *empty = screen->findChild<QWidget *>(QStringLiteral("keysEmpty"));
        QCOMPARE(empty->isVisible(), error.isEmpty());
        auto *errorLabel = screen->findChild<QLabel *>(QStringLiteral("keysError"));
        QCOMPARE(errorLabel->isVisible(), !error.isEmpty());
        if (!error.isEmpty()) {
            QCOMPARE(errorLabel->text(), error);
            // The remaining checks read the empty list's texts, which do not apply to a refused
            // load.
            return;
        }
        QStringList lines;
        for (QLabel *label : empty->findChildren<QLabel *>())
            lines << label->text();
        QCOMPARE(lines,
                 (QStringList{"Hali test tarqatilmagan.", "\"Test to'plam yozish\"da Saqlash bosing."}));
    }

    // Three selected keys, one refused: the others go, the refused one stays, the selection is
    // emptied, select mode ends and the snack bar counts one failure. Ids travel encoded.
    void deletingSeveralWithOneRefusal()
    {
        Harness h([](FakeBackend &b) {
            b.onJson(
                "GET", "/teacher/answer-keys", 200,
                Json::array({Json{{"id", "k 1/x"}, {"name", "Bir"}, {"createdAt", "2026-03-03T10:00:00Z"}},
                             Json{{"id", "k2"}, {"name", "Ikki"}, {"createdAt", "2026-03-02T10:00:00Z"}},
                             Json{{"id", "k3"}, {"name", "Uch"}, {"createdAt", "2026-03-01T10:00:00Z"}},
                             Json{{"id", "k4"}, {"name", "To'rt"}, {"createdAt", "2026-02-01T10:00:00Z"}}}));
            b.onPrefix("DELETE", "/teacher/answer-keys/", [](const FakeBackend::Request &request) {
                // The path is compared in its encoded form. Only k2 ends in "/k2", so it alone is
                // refused and the other deletions succeed.
                if (request.path.endsWith(QLatin1String("/k2")))
                    return FakeBackend::json(500, Json{{"message", "band"}});
                return FakeBackend::json(200, Json{{"success", true}});
            });
        });
        TestTekshirishScreen *screen = openList(h);
        click(screen->selectModeButton());
        QVERIFY(screen->isSelectMode());
        QCOMPARE(screen->selectModeButton()->toolTip(), QStringLiteral("Bekor qilish"));
        QVERIFY(screen->deleteSelectedButton()->isVisible());
        QVERIFY(!screen->deleteSelectedButton()->isEnabled());
        QCOMPARE(screen->deleteSelectedButton()->text(), QStringLiteral("O'chirish (0)"));
        // The taps deliberately follow neither the list order nor the order of the ids, so the
        // order of the requests checked later cannot come from them.
        for (const char *id : {"k3", "k 1/x", "k2", "k4"})
            click(cardOf(screen, id));
        click(cardOf(screen, "k4")); // a second tap takes it out again
        QCOMPARE(h.top(), screen);   // taps select, they open nothing
        QCOMPARE(screen->selectedIds(), (QSet<QString>{"k 1/x", "k2", "k3"}));
        QCOMPARE(screen->deleteSelectedButton()->text(), QStringLiteral("O'chirish (3)"));

        // Cancelled: nothing is sent and the selection stays.
        click(screen->deleteSelectedButton());
        QTRY_VERIFY(h.layer());
        QCOMPARE(labelText(h.layer(), "dialogTitle"), QStringLiteral("Kartochkalarni o'chirish"));
        QCOMPARE(labelText(h.layer(), "dialogText"),
                 QStringLiteral(
                     "Belgilangan 3 ta kartochka o'chirilsinmi? Bu bilan javoblar kalitlari ham serverdan "
                     "butunlay o'chib ketadi."));
        h.press(QStringLiteral("dialogCancel"));
        // Only once the network is idle does an empty list of DELETE requests show that cancelling
        // sent nothing.
        QVERIFY(networkIdle(*h.fixture.api));
        QVERIFY(h.requests("DELETE", "/").isEmpty());
        QCOMPARE(screen->selectedIds().size(), 3);

        // The spy has to exist before the deletion is confirmed, or it could miss the signal.
        QSignalSpy finished(screen, &TestTekshirishScreen::deletionFinished);
        click(screen->deleteSelectedButton());
        QTRY_VERIFY(h.layer());
        h.press(QStringLiteral("dialogConfirm"));
        // One signal covers the whole batch of three, not one for each key, and it comes even
        // though a key was refused.
        QTRY_COMPARE(finished.size(), 1);
        QStringList sent;
        for (const FakeBackend::Request &request : h.requests("DELETE", "/"))
            sent << request.path;
        // Requests follow the list, newest key first, and k3 is still sent after k2 was refused.
        // The slash within the first id must travel as %2F, or "x" would become a path segment of
        // its own.
        QCOMPARE(sent, (QStringList{"/teacher/answer-keys/k%201%2Fx", "/teacher/answer-keys/k2",
                                    "/teacher/answer-keys/k3"}));
        // k2 stays because the backend refused it, k4 because its second tap had deselected it.
        QCOMPARE(cardIds(screen), (QStringList{"k2", "k4"}));
        QVERIFY(!screen->isSelectMode());
        QVERIFY(screen->selectedIds().isEmpty());
        QVERIFY(!screen->deleteSelectedButton()->isVisible());
        // Counts the refused keys only: one of the three. It is polled because the bar may appear
        // after the signal.
        QTRY_COMPARE(h.snack(), QStringLiteral("1 ta kartochkani o'chirib bo'lmadi"));

        // Leaving select mode by its close icon empties the selection too.
        click(screen->selectModeButton());
        click(cardOf(screen, "k4"));
        click(screen->selectModeButton());
        QVERIFY(!screen->isSelectMode());
        QVERIFY(screen->selectedIds().isEmpty());
    }

    // A list or a key's results that arrive after their screen closed change and open nothing.
    void repliesAfterClosing()
    {
        Harness h([](FakeBackend &b) {
            b.on("GET", "/teacher/answer-keys", [](const FakeBackend::Request &) {
                FakeBackend::Response reply = FakeBackend::json(200, Json::array({Json{{"id", "k1"}}}));
                // The delay keeps the reply outstanding while the test closes the screen; an
                // immediate one could arrive before the pop.
                reply.delayMs = 400;
                return reply;
            });
            b.on("GET", "/teacher/answer-keys/k1/scan-results", [](const FakeBackend::Request &) {
                FakeBackend::Response reply = FakeBackend::json(200, Json::array());
                reply.delayMs = 400;
                return reply;
            });
        });
        // A QPointer turns null if the screen is deleted after the pop, so the check at the end
        // never touches a dead object.
        QPointer<TestTekshirishScreen> list = h.push(new TestTekshirishScreen);
        // The request must have reached the backend before the screen closes, otherwise there
        // would be no late reply to test.
        QTRY_COMPARE(int(h.requests("GET", "/teacher/answer-keys").size()), 1);
        h.navigator->pop();
        QVERIFY(networkIdle(*h.fixture.api));
        // Passes whether the screen is already gone or still alive, as long as the late list was
        // not stored in it.
        QVERIFY(!list || !list->keys());

        // Built straight from an id, so this half does not depend on the list that was dropped
        // above.
        AnswerKeySummary key = AnswerKeySummary::fromJson(Json{{"id", "k1"}});
        QPointer<TestTekshirishGuruhScreen> checking = h.push(new TestTekshirishGuruhScreen(key));
        // The prefix matches the scan-results path but not the earlier list request, so the count
        // starts from zero here.
        QTRY_COMPARE(int(h.requests("GET", "/teacher/answer-keys/k1").size()), 1);
        h.navigator->pop();
        QVERIFY(networkIdle(*h.fixture.api));
        QVERIFY(!checking || !checking->results());
        // Only the blank base widget pushed by Harness is left, so neither late reply opened a
        // screen.
        QCOMPARE(h.navigator->depth(), 1);
    }
};

TOVREL_REGISTER_TEST(KeyListTest);
#include "key_list_test.moc"
