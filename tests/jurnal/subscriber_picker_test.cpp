#include "support/test_main.h"

#include "pupils_support.h"

#include "screens/jurnal/obunachi_tanlash_screen.h"
#include "screens/jurnal/sinf_screen.h"
#include "support/settled.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"

#include <QLineEdit>

using namespace journal;

namespace {

Subscriber follower(const char *id, const char *first, const char *last, const char *code)
{
    return Subscriber::fromJson(pupil(id, first, last, "2025-01-01T00:00:00.000Z", false, code));
}

// The teacher's subscribers in the store's order; s1 is in 7-A already.
QList<Subscriber> followers()
{
    return {follower("s1", "ali", "Valiyev", "U1"), follower("f1", "Zarina", "Olimova", "ZX7"),
            follower("f2", "Aziz", "Karimov", "A22"), follower("f3", "Dilnoza", "Azizova", "D31"),
            follower("f4", "", "Noma'lum", "Q00")};
}

QStringList subscriberPickerShownIds(const ObunachiTanlashScreen *screen)
{
    QStringList ids;
    for (QAbstractButton *tile : screen->tiles())
        ids << tile->objectName().mid(int(strlen("subscriber_")));
    return ids;
}

QAbstractButton *tileFor(const ObunachiTanlashScreen *screen, const char *id)
{
    // The tiles shown now: a toggle rebuilds them, and the old ones wait for their deletion.
    for (QAbstractButton *tile : screen->tiles())
        if (tile->objectName() == QStringLiteral("subscriber_") + QLatin1String(id))
            return tile;
    return nullptr;
}

} // namespace

class SubscriberPickerTest : public QObject {
    Q_OBJECT
private slots:
    // Pupils of the group are left out; the query matches any part of the full name or the code,
    // in any case, and the store's order stands.
    void offered_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("all but the group's") << "" << QStringList{"f1", "f2", "f3", "f4"};
        QTest::newRow("part of a name, any case") << "AZIZ" << QStringList{"f2", "f3"};
        QTest::newRow("the last name") << "olim" << QStringList{"f1"};
        QTest::newRow("a code") << "zx" << QStringList{"f1"};
        QTest::newRow("a group member's name finds nothing") << "valiyev" << QStringList{};
        QTest::newRow("one blank matches every full name") << " " << QStringList{"f1", "f2", "f3", "f4"};
        QTest::newRow("not trimmed") << "aziz " << QStringList{"f2"};
        QTest::newRow("nothing") << "xyz" << QStringList{};
    }
    void offered()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        const QList<Subscriber> existing{follower("s1", "ali", "Valiyev", "U1")};
        QStringList result;
        for (const Subscriber &s : ObunachiTanlashScreen::offered(followers(), existing, query))
            result << s.id;
        QCOMPARE(result, ids);
    }

    // The whole road from the class screen: search, select three (one stays selected while a
    // search hides it), one leaves the subscribers, add; two join the group, the count snack
    // says two, over the class screen.
    void adding()
    {
        PupilHarness h([](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my/journal", 200, pupilGroups());
            echoPatches(backend);
        });
        h.teacher->setBackendSubscribers(followers());
        await(h.guruh->load());
        auto *sinf = h.push(new SinfScreen(*h.guruh->find("g1")));
        click(child(sinf, "sinfAddSubscribers"));
        auto *picker = qobject_cast<ObunachiTanlashScreen *>(h.top());
        QVERIFY(picker);
        drainEvents();
        QCOMPARE(picker->appBar()->title()->text(), QStringLiteral("O'quvchi tanlash"));
        QCOMPARE(subscriberPickerShownIds(picker), (QStringList{"f1", "f2", "f3", "f4"}));
        QVERIFY(!picker->addButton()->isEnabled());
        QCOMPARE(picker->addButton()->text(), QStringLiteral("O'quvchi tanlanmadi"));
        QVERIFY(!picker->countChip()->isVisible());

        picker->searchField()->edit()->setText("aziz");
        QCOMPARE(subscriberPickerShownIds(picker), (QStringList{"f2", "f3"}));
        click(tileFor(picker, "f2"));
        click(tileFor(picker, "f3"));
        click(tileFor(picker, "f3")); // a second tap lets go again
        click(tileFor(picker, "f3"));
        picker->searchField()->edit()->setText("zx");
        QCOMPARE(subscriberPickerShownIds(picker), QStringList{"f1"});
        click(tileFor(picker, "f1"));
        picker->searchField()->edit()->setText("nothing like it");
        QVERIFY(picker->findChild<QWidget *>("subscribersEmpty")->isVisible());
        QCOMPARE(picker->selectedIds().size(), 3);
        QCOMPARE(picker->countChip()->text(), QStringLiteral("3 tanlangan"));
        QVERIFY(picker->countChip()->isVisible());
        QCOMPARE(picker->addButton()->text(), QStringLiteral("O'quvchilarni qo'shish (3)"));

        h.teacher->removeSubscriber("f3");
        QCOMPARE(picker->countChip()->text(), QStringLiteral("3 tanlangan"));
        QVERIFY(picker->addButton()->isEnabled());
        click(picker->addButton());
        QTRY_COMPARE(h.top(), sinf);
        // The count is told once the backend kept the pupils.
        QTRY_VERIFY(snack(h));
        QCOMPARE(snack(h)->text, QStringLiteral("2 ta o'quvchi qo'shildi"));
        QCOMPARE(snack(h)->background, QColor(0x6C, 0x63, 0xFF));
        // The store's order, not the order of the taps.
        QCOMPARE(pupilIds(h, "g1"), (QStringList{"s1", "s2", "f1", "f2"}));
        QTRY_COMPARE(requestsTo(h.fixture.backend, "PATCH", "/contents/g1").size(), 1);
        QCOMPARE(patchedIds(requestsTo(h.fixture.backend, "PATCH", "/contents/g1")[0]),
                 (QStringList{"s1", "s2", "f1", "f2"}));
        QCOMPARE(sinf->studentTiles().size(), 4);
    }

    // Everyone is in the group already: nothing to offer and nothing to press; the back arrow
    // adds nobody.
    void nothingToOffer()
    {
        PupilHarness h([](FakeBackend &backend) { echoPatches(backend); });
        h.teacher->setBackendSubscribers({follower("s1", "ali", "Valiyev", "U1")});
        auto *picker = h.push(new ObunachiTanlashScreen("g1", {follower("s1", "ali", "Valiyev", "U1")}));
        QVERIFY(subscriberPickerShownIds(picker).isEmpty());
        QVERIFY(picker->findChild<QWidget *>("subscribersEmpty")->isVisible());
        QCOMPARE(labelText(picker, "subscribersEmptyText"), QStringLiteral("Obunachi topilmadi"));
        QVERIFY(!picker->addButton()->isEnabled());
        click(picker->addButton());
        QCOMPARE(h.top(), picker);
        picker->goBack();
        QVERIFY(networkIdle(*h.fixture.api));
        QVERIFY(requestsTo(h.fixture.backend, "PATCH", "/contents/g1").isEmpty());
    }

    // Wide windows hold up to three columns of tiles 12 apart; narrow ones one column.
    void layout_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("columns");
        QTest::newRow("wide") << 1280 << 3;
        QTest::newRow("narrow") << 500 << 1;
    }
    void layout()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, columns);
        PupilHarness h({}, QSize(windowWidth, 800));
        h.teacher->setBackendSubscribers(followers());
        auto *picker = h.push(new ObunachiTanlashScreen("g1", {}));
        drainEvents();
        const QList<QAbstractButton *> tiles = picker->tiles();
        QCOMPARE(tiles.size(), 5);
        int sameRow = 0;
        for (QAbstractButton *tile : tiles)
            sameRow += tile->y() == tiles[0]->y() ? 1 : 0;
        QCOMPARE(sameRow, columns);
        if (columns > 1)
            QCOMPARE(tiles[1]->x() - tiles[0]->geometry().right() - 1, 12);
        else
            QCOMPARE(tiles[1]->y() - tiles[0]->geometry().bottom() - 1, 10);
    }
};

TOVREL_REGISTER_TEST(SubscriberPickerTest);
#include "subscriber_picker_test.moc"
