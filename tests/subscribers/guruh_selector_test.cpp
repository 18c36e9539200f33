#include "support/test_main.h"

#include "subs_support.h"

#include "widgets/form_controls.h"

#include <QLineEdit>
#include <QScrollArea>

using namespace subs;

namespace {

Json one()
{
    return Json::array({row("s1", "Ali", "Valiyev", "2026-03-01T10:00:00.000", "A100")});
}

// Answers a group creation with a new id, or with `status` when it is not 201.
void creations(FakeBackend &b, int status = 201, std::shared_ptr<ReplyGate> gate = nullptr)
{
    b.on("POST", "/contents", [status, gate](const FakeBackend::Request &request) {
        if (gate)
            gate->wait();
        if (status != 201)
            return FakeBackend::json(status, Json{{"message", "Nomi band"}});
        Json reply{{"id", "new1"}, {"type", "journal_class"}};
        reply["title"] = request.json()["title"];
        reply["data"] = request.json()["data"];
        return FakeBackend::json(201, reply);
    });
}

ModalLayer *openSelector(Harness &h, SubscribersScreen *screen)
{
    click(screen->tileOf("s1"), Qt::RightButton);
    ModalLayer *actions = layer(h, "SubscriberActions");
    if (!actions)
        return nullptr;
    click(inLayer(actions, "action_add"));
    return layer(h, "GuruhSelector");
}

ModalLayer *openCreate(Harness &h, ModalLayer *selector, const QString &name)
{
    click(inLayer(selector, "createGuruh"));
    ModalLayer *dialog = layer(h, "CreateGuruhDialog");
    if (dialog)
        dialog->findChild<AppTextField *>("guruhName")->edit()->setText(name);
    return dialog;
}

} // namespace

class GuruhSelectorTest : public QObject {
    Q_OBJECT
private slots:
    // Rows of the groups holding the pupil are marked and take no tap; a free group takes the
    // pupil, closes the sheet and says so at once.
    void addToAGroup()
    {
        Harness h(one(), Json::array({group("g1", "7-A", {"s1"}), group("g2", "kimyo", {"s7", "s8"})}));
        SubscribersScreen *screen = h.open();
        ModalLayer *selector = openSelector(h, screen);
        QVERIFY(selector);
        QCOMPARE(labelText(selector->findChild<QWidget *>("groupRow_g1"), "groupSubtitle"),
                 QStringLiteral("Allaqachon bu guruhda"));
        QCOMPARE(labelText(selector->findChild<QWidget *>("groupRow_g2"), "groupSubtitle"),
                 QStringLiteral("2 ta o'quvchi"));
        QCOMPARE(selector->findChild<QWidget *>("groupRow_g2")
                     ->findChild<QWidget *>("groupBadge")
                     ->accessibleName(),
                 QStringLiteral("K"));
        click(inLayer(selector, "groupRow_g1"));
        QVERIFY(!selector->isClosed());
        click(inLayer(selector, "groupRow_g2"));
        QVERIFY(selector->isClosed());
        QCOMPARE(snackText(h), QStringLiteral("Ali → kimyo guruhiga qo'shildi"));
        QCOMPARE(snackColor(h), AppAccent::violet);
        QVERIFY(networkIdle(*h.fixture.api));
        const auto saved = requestsTo(h.fixture.backend, "PATCH", "/contents/g2");
        QCOMPARE(saved.size(), 1);
        QCOMPARE(journal::patchedIds(saved[0]), (QStringList{"s7", "s8", "s1"}));
    }

    // A pupil in every group: no row reacts; many groups scroll inside 260 px.
    void alreadyEverywhere()
    {
        Json groups = Json::array();
        for (int i = 0; i < 8; ++i)
            groups.push_back(group(("g" + std::to_string(i)).c_str(), "Guruh", {"s1"}));
        Harness h(one(), groups);
        SubscribersScreen *screen = h.open();
        ModalLayer *selector = openSelector(h, screen);
        for (QAbstractButton *row : selector->findChildren<QAbstractButton *>()) {
            if (row->objectName().startsWith("groupRow_")) {
                QVERIFY(!row->isEnabled());
                QCOMPARE(labelText(row, "groupSubtitle"), QStringLiteral("Allaqachon bu guruhda"));
            }
        }
        auto *list = selector->findChild<QScrollArea *>("groupList");
        QVERIFY(list);
        QCOMPARE(list->height(), 260);
        click(inLayer(selector, "groupRow_g0"));
        QVERIFY(!selector->isClosed());
        QVERIFY(networkIdle(*h.fixture.api));
        QVERIFY(requestsTo(h.fixture.backend, "PATCH", "/contents/g0").isEmpty());
        QVERIFY(inLayer(selector, "createGuruh")->isEnabled());
    }

    // Creating from a store without groups: a blank name does nothing, a padded one is trimmed,
    // the new group takes the pupil and the sheet closes with the longer snack.
    void createFromNoGroups_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("created");
        QTest::newRow("padded") << "  Yangi 5-A  "
                                << "Yangi 5-A";
        QTest::newRow("blanks only") << "   "
                                     << "";
    }
    void createFromNoGroups()
    {
        QFETCH(QString, typed);
        QFETCH(QString, created);
        Harness h(one(), Json::array(), [](FakeBackend &b) { creations(b); });
        SubscribersScreen *screen = h.open();
        ModalLayer *selector = openSelector(h, screen);
        QCOMPARE(labelText(selector, "noGroupsText"), QStringLiteral("Hali guruh yaratilmagan"));
        ModalLayer *dialog = openCreate(h, selector, typed);
        QVERIFY(dialog);
        click(inLayer(dialog, "dialogCreate"));
        if (created.isEmpty()) {
            QVERIFY(!dialog->isClosed());
            QVERIFY(networkIdle(*h.fixture.api));
            QVERIFY(requestsTo(h.fixture.backend, "POST", "/contents").isEmpty());
            QVERIFY(!snack(h));
            return;
        }
        QVERIFY(dialog->isClosed());
        // In the whole suite's parallel run the first creation has been seen to take 30-60 s
        // (never alone, never on a loaded machine without the rest of the suite); the cause is
        // still open, so this one wait is long.
        QTRY_VERIFY_WITH_TIMEOUT(selector->isClosed(), 90000);
        QCOMPARE(snackText(h), created + QStringLiteral(" guruhi yaratildi va Ali qo'shildi"));
        const auto posts = requestsTo(h.fixture.backend, "POST", "/contents");
        QCOMPARE(posts.size(), 1);
        QCOMPARE(QString::fromStdString(posts[0].json()["title"].get<std::string>()), created);
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(journal::pupilIds(h, "new1"), QStringList{"s1"});
        QCOMPARE(journal::patchedIds(requestsTo(h.fixture.backend, "PATCH", "/contents/new1").value(0)),
                 QStringList{"s1"});
        QCOMPARE(screen->tileOf("s1")->chips(), QStringList{created});
    }

    // The sheet closed while the group is made: the group exists without the pupil, and nothing
    // is said. A refused creation keeps the sheet open with the red error.
    void closedOrRefusedCreation_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::addColumn<int>("status");
        QTest::newRow("closed during creation") << true << 201;
        QTest::newRow("refused") << false << 409;
    }
    void closedOrRefusedCreation()
    {
        QFETCH(bool, closeFirst);
        QFETCH(int, status);
        auto gate = std::make_shared<ReplyGate>();
        Harness h(one(), Json::array({group("g1", "7-A", {})}),
                  [gate, status](FakeBackend &b) { creations(b, status, gate); });
        SubscribersScreen *screen = h.open();
        ModalLayer *selector = openSelector(h, screen);
        ModalLayer *dialog = openCreate(h, selector, "Kechki");
        click(inLayer(dialog, "dialogCreate"));
        QTRY_COMPARE(requestsTo(h.fixture.backend, "POST", "/contents").size(), 1);
        // A second creation cannot start while the first runs.
        QVERIFY(screen->isBusy());
        click(inLayer(selector, "createGuruh"));
        if (ModalLayer *second = openCreate(h, selector, "Ikkinchi"))
            click(inLayer(second, "dialogCreate"));
        if (closeFirst)
            selector->close();
        gate->open();
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(requestsTo(h.fixture.backend, "POST", "/contents").size(), 1);
        QVERIFY(!screen->isBusy());
        if (closeFirst) {
            QCOMPARE(h.groupNames(), (QStringList{"Kechki", "7-A"}));
            QVERIFY(journal::pupilIds(h, "new1").isEmpty());
            QVERIFY(!snack(h));
        } else {
            QVERIFY(!selector->isClosed());
            QVERIFY(snackText(h).startsWith("Xato: "));
            QCOMPARE(snackColor(h), AppAccent::red);
            QCOMPARE(h.groupNames(), QStringList{"7-A"});
        }
        QVERIFY(requestsTo(h.fixture.backend, "PATCH", "/contents/new1").isEmpty());
    }
};

TOVREL_REGISTER_TEST(GuruhSelectorTest);
#include "guruh_selector_test.moc"
