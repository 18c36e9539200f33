/*
 * Runs the promo code screen inside a whole app against a fake backend, from the loaded list to
 * the code sheet, cancelling, deleting and copying. Each test builds its rows with code() and
 * hands them to Promo, which registers the routes, opens the screen and waits until the codes have
 * arrived. Checks then read the tabs, chips, badges and cards through object names and properties.
 * Tab 0 lists active codes and tab 1 the history, while cancelled codes appear in neither.
 */
#include "daromad_support.h"
#include "sales_support.h"

#include "screens/daromad/promo_screen.h"
#include "screens/daromad/sales_cards.h"
#include "state/promo_state.h"
#include "support/test_main.h"
#include "widgets/card_controls.h"
#include "widgets/empty_state.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace sales_test;

namespace {

// A null status and zero uses leave their keys out of the row altogether, so the defaults of the
// parser are tested too. The usage dates are made by adding one digit after "2025-03-0", so `uses`
// can be at most 9.
Json code(const char *id, const char *text, Json status = nullptr, int uses = 0)
{
    Json row{{"id", id},
             {"code", text},
             {"discountPercent", 20},
             {"contentTypes", Json::array({"kurs", "jonli"})},
             {"createdAt", "2025-03-05T23:30:00Z"}};
    if (!status.is_null())
        row["status"] = status;
    Json usages = Json::array();
    for (int i = 0; i < uses; ++i)
        usages.push_back(Json{{"userName", "O'quvchi " + std::to_string(i + 1)},
                              {"usedAt", "2025-03-0" + std::to_string(i + 1) + "T10:00:00Z"}});
    if (uses)
        row["usages"] = usages;
    return row;
}

// The app with the promo screen open on the given codes. Extra routes are added next to the list
// route, so a test can decide how the backend answers a change.
struct Promo {
    explicit Promo(Json codes, const std::function<void(FakeBackend &)> &routes = {},
                   QSize size = QSize(1280, 800))
        : app(
              [&codes, &routes](FakeBackend &backend) {
                  backend.onJson(QStringLiteral("GET"), QStringLiteral("/promo/codes"), 200, codes);
                  if (routes)
                      routes(backend);
              },
              size)
    {
        // The size is taken once, as the number of items to wait for. The store may not be bound
        // yet in the first rounds, hence the null check in the condition.
        const int expected = int(codes.size());
        screen = new PromoScreen;
        app.navigator()->push(screen);
        shell::waitUntil([this, expected] {
            auto *store = screen->bound<PromoState>();
            return store && store->items().size() == expected && screen->isVisible();
        });
        app.settle();
    }
    PromoState *store() const { return screen->bound<PromoState>(); }
    // Looks through both tabs, whichever is showing, so a card that is found may still be hidden.
    // Null means that no tab lists the code.
    QWidget *card(const QString &id) const
    {
        for (int tab = 0; tab < 2; ++tab)
            for (QWidget *card : screen->grid(tab)->cards())
                if (card->property("codeId").toString() == id)
                    return card;
        return nullptr;
    }
    // A property that was not set reads as 0, the same as a badge of zero.
    int badge(int tab) const { return screen->tabButton(tab)->property("badge").toInt(); }
    // The rows of the open code sheet, in order.
    QStringList sheetRows() const
    {
        // Stays empty when no sheet is open. Each button in the sheet is reported, so an extra one
        // would fail the comparison.
        QStringList out;
        if (ModalLayer *sheet = app.openLayer(QStringLiteral("promoActions")))
            for (QAbstractButton *row : sheet->findChildren<QAbstractButton *>())
                out << row->objectName();
        return out;
    }
    // QVERIFY needs a void function, and when it fails it returns from this helper alone; the
    // calling test runs on to its next check.
    void pressRow(const char *name)
    {
        ModalLayer *sheet = app.waitLayer(QStringLiteral("promoActions"));
        QVERIFY(sheet);
        sheet->findChild<QAbstractButton *>(QString::fromLatin1(name))->click();
    }

    App app;
    PromoScreen *screen = nullptr;
};

} // namespace

class PromoScreenTest : public QObject {
    Q_OBJECT
private slots:
    // One code of each status: the tab that lists it, its badge, and what the chips and tab
    // badges count.
    void codesByStatus_data()
    {
        // The chips count active, used and expired codes, in that order. A status the screen does
        // not know goes to the history with its raw text as the badge, so it raises the tab's
        // badge but none of the chips.
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<int>("uses");
        QTest::addColumn<int>("tab"); // -1: listed nowhere
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QList<int>>("chips");
        QTest::newRow("active") << QByteArray("active") << 0 << 0 << "Faol" << AppAccent::green
                                << QList<int>{1, 0, 0};
        QTest::newRow("no status reads active")
            << QByteArray() << 0 << 0 << "Faol" << AppAccent::green << QList<int>{1, 0, 0};
        QTest::newRow("cancelled") << QByteArray("cancelled") << 0 << -1 << "" << QColor()
                                   << QList<int>{0, 0, 0};
        QTest::newRow("expired") << QByteArray("expired") << 0 << 1 << "Tugagan" << QColor(0x94, 0xA3, 0xB8)
                                 << QList<int>{0, 0, 1};
        QTest::newRow("unknown status")
            << QByteArray("paused") << 0 << 1 << "paused" << AppAccent::violet << QList<int>{0, 0, 0};
        QTest::newRow("used five times")
            << QByteArray("used") << 5 << 1 << "Ishlatilgan" << AppAccent::amber << QList<int>{0, 1, 0};
    }
    void codesByStatus()
    {
        QFETCH(QByteArray, status);
        QFETCH(int, uses);
        QFETCH(int, tab);
        QFETCH(QString, badge);
        QFETCH(QColor, color);
        QFETCH(QList<int>, chips);
        // In this POSIX form the sign is reversed: UZT-5 is five hours ahead of UTC.
        daromad::TimeZone zone("UZT-5");
        // An empty status becomes a null Json, which makes code() leave the key out.
        const Json statusJson = status.isEmpty() ? Json() : Json(status.toStdString());
        // The code looks like markup on purpose: it must come out letter for letter, and
        // labelsArePlain checks the labels of the whole screen.
        Promo p(Json::array({code("p1", "<b>KOD</b>", statusJson, uses)}));
        QCOMPARE(p.screen->chipCounts(), chips);
        for (int t = 0; t < 2; ++t) {
            QCOMPARE(p.screen->listedIds(t), t == tab ? QStringList{"p1"} : QStringList());
            QCOMPARE(p.badge(t), t == tab ? 1 : 0);
        }
        if (tab < 0) {
            QVERIFY(!p.card(QStringLiteral("p1")));
            return;
        }
        // A card in the tab that is not selected is hidden, so its tab is selected before its
        // visibility is checked.
        p.screen->selectTab(tab);
        QWidget *card = p.card(QStringLiteral("p1"));
        QTRY_VERIFY(card && card->isVisible());
        auto *chip = card->findChild<StatusChip *>(QStringLiteral("promoStatus"));
        QCOMPARE(chip->text(), badge);
        QCOMPARE(chip->color(), color);
        QCOMPARE(texts(card, "promoCode"), QStringList{"<b>KOD</b>"});
        QCOMPARE(texts(card, "promoUses"), QStringList{QString::number(uses) + " marta ishlatildi"});
        // Only the first three usages are listed, and nothing more is said of the others.
        QCOMPARE(texts(card, "usageName").size(), std::min(uses, 3));
        if (uses)
            QCOMPARE(texts(card, "usageDate").first(), QStringLiteral("01.03.2025"));
        // The calendar date as received: 23:30 UTC is still the 5th here, five hours ahead.
        QCOMPARE(texts(card, "promoCreated"), QStringList{"05.03.2025"});
        QCOMPARE(texts(card, "promoKinds"), QStringList{"Kurslar, Jonli testlar"});
        QVERIFY(labelsArePlain(p.screen));
        // The other tab shows its empty view.
        p.screen->selectTab(1 - tab);
        QTRY_VERIFY(p.screen->emptyView(1 - tab)->isVisible());
    }

    // The target chip: everyone, one pupil by id, one pupil without one.
    void targets()
    {
        // This row has no targetType at all, which reads as a code for everyone.
        Json all = code("a", "A");
        Json named = code("b", "B");
        named["targetType"] = "single";
        named["targetSubscriberId"] = "S-77";
        Json unnamed = code("c", "C");
        unnamed["targetType"] = "single";
        Promo p(Json::array({all, named, unnamed}));
        QStringList shown;
        // The "?" stands in for a missing label, so a card without the chip shows up as a plain
        // mismatch and not as an index error.
        for (const char *id : {"a", "b", "c"})
            shown << texts(p.card(QString::fromLatin1(id)), "promoTarget").value(0, QStringLiteral("?"));
        QCOMPARE(shown, (QStringList{"Barcha", "S-77", "Bitta o'quvchi"}));
        auto *single = p.card(QStringLiteral("c"))->findChild<QLabel *>(QStringLiteral("promoTarget"));
        QCOMPARE(single->palette().color(single->foregroundRole()), AppAccent::amber);
        QCOMPARE(texts(p.card(QStringLiteral("a")), "promoPercent"), QStringList{"20% chegirma"});
    }

    // With no codes the chips read 0, no tab has a badge and both tabs show their empty view.
    void noCodes()
    {
        Promo p(Json::array());
        QCOMPARE(p.screen->chipCounts(), (QList<int>{0, 0, 0}));
        QCOMPARE(p.badge(0), 0);
        QCOMPARE(p.badge(1), 0);
        QVERIFY(p.screen->emptyView(0)->isVisible());
        QCOMPARE(p.screen->emptyView(0)->title()->text(), QStringLiteral("Faol promo kod yo'q"));
        // Goes through the real tab button, where codesByStatus calls selectTab directly.
        p.screen->tabButton(1)->click();
        QTRY_VERIFY(p.screen->emptyView(1)->isVisible());
        QCOMPARE(p.screen->emptyView(1)->title()->text(), QStringLiteral("Tarix bo'sh"));
    }

    // An active code's sheet has three rows, any other two; copying puts the code on the
    // clipboard from the sheet and from the card's button, which opens no sheet.
    void sheetsAndCopy()
    {
        Promo p(Json::array({code("a", "YOZ20", "active"), code("u", "KUZ10", "used")}));
        QWidget *active = p.card(QStringLiteral("a"));
        QTest::mouseClick(active, Qt::LeftButton);
        // Lets pending events run first; a sheet opened a moment later would otherwise slip past
        // the next check.
        drainEvents();
        QVERIFY(!p.app.openLayer(QStringLiteral("promoActions")));
        QTest::mouseClick(active, Qt::RightButton);
        QVERIFY(p.app.waitLayer(QStringLiteral("promoActions")));
        QCOMPARE(p.sheetRows(), (QStringList{"promoActionCopy", "promoActionCancel", "promoActionDelete"}));
        // Cleared so that the text found afterwards can have come from the copy row alone.
        QGuiApplication::clipboard()->clear();
        p.pressRow("promoActionCopy");
        QVERIFY(p.app.waitSnack(QStringLiteral("YOZ20 nusxalandi!")));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("YOZ20"));
        QTRY_VERIFY(!p.app.openLayer(QStringLiteral("promoActions")));

        p.screen->selectTab(1);
        p.screen->showCodeActions(QStringLiteral("u"));
        QVERIFY(p.app.waitLayer(QStringLiteral("promoActions")));
        QCOMPARE(p.sheetRows(), (QStringList{"promoActionCopy", "promoActionDelete"}));
        // The sheet has to be gone before the card's button is tried, because the last check takes
        // any open sheet as one that button opened.
        p.app.openLayer(QStringLiteral("promoActions"))->close();
        QTRY_VERIFY(!p.app.openLayer(QStringLiteral("promoActions")));

        QWidget *used = p.card(QStringLiteral("u"));
        QTRY_VERIFY(used->isVisible());
        used->findChild<QAbstractButton *>(QStringLiteral("promoCopy"))->click();
        // The clipboard held YOZ20 until now, so KUZ10 proves the button's own copy.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("KUZ10"));
        QVERIFY(p.app.waitSnack(QStringLiteral("KUZ10 nusxalandi!")));
        QVERIFY(!p.app.openLayer(QStringLiteral("promoActions")));
    }

    // Cancel and delete act at once; one the backend refuses puts the code back at its place and
    // says why in red.
    void cancelAndDelete_data()
    {
        // The last two columns are the state after the answer: two active codes left, or all three
        // again.
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QList<int>>("chips");
        QTest::newRow("cancel accepted")
            << QByteArray("promoActionCancel") << false << QStringList{"a", "c"} << QList<int>{2, 0, 0};
        QTest::newRow("cancel refused")
            << QByteArray("promoActionCancel") << true << QStringList{"a", "b", "c"} << QList<int>{3, 0, 0};
        QTest::newRow("delete accepted")
            << QByteArray("promoActionDelete") << false << QStringList{"a", "c"} << QList<int>{2, 0, 0};
        QTest::newRow("delete refused")
            << QByteArray("promoActionDelete") << true << QStringList{"a", "b", "c"} << QList<int>{3, 0, 0};
    }
    void cancelAndDelete()
    {
        QFETCH(QByteArray, action);
        QFETCH(bool, refused);
        QFETCH(QStringList, active);
        QFETCH(QList<int>, chips);
        // Holds back the backend's answer until the test opens it, which leaves time to see the
        // screen's state in between. It is shared because the route handlers keep their own copies
        // of the pointer.
        auto gate = std::make_shared<ReplyGate>();
        const int status = refused ? 403 : 200;
        // The tests act on b, the middle one, so that a refusal has to restore its place and not
        // just append it. The expired x shows that the history stays untouched.
        Promo p(Json::array({code("a", "A"), code("b", "B"), code("c", "C"), code("x", "X", "expired")}),
                [gate, status](FakeBackend &backend) {
                    const auto answer = [gate, status](const FakeBackend::Request &) {
                        gate->wait();
                        return FakeBackend::json(status, status == 200 ? Json::object()
                                                                       : Json{{"message", "Ruxsat yo'q"}});
                    };
                    backend.onPrefix(QStringLiteral("PATCH"), QStringLiteral("/promo/codes/"), answer);
                    backend.onPrefix(QStringLiteral("DELETE"), QStringLiteral("/promo/codes/"), answer);
                });
        // Attached before the action starts, so the signal cannot be missed.
        QSignalSpy finished(p.screen, &PromoScreen::actionFinished);
        p.screen->showCodeActions(QStringLiteral("b"));
        p.pressRow(action.constData());
        // At once, before the backend answers.
        QTRY_COMPARE(p.screen->listedIds(0), (QStringList{"a", "c"}));
        // The gate is still shut here, so these counts come from the screen alone: b is already
        // gone from the active ones and the 1 is the expired x.
        QCOMPARE(p.screen->chipCounts(), (QList<int>{2, 0, 1}));
        QCOMPARE(p.screen->listedIds(1), QStringList{"x"});
        gate->open();
        // Whether accepted or refused, an action reports its end once; the list is final from then
        // on.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(p.screen->listedIds(0), active);
        QCOMPARE(p.screen->listedIds(1), QStringList{"x"});
        // The table's rows leave the expired x out of their counts, so it is added here: {2, 0, 0}
        // becomes {2, 0, 1}.
        chips[2] = 1;
        QCOMPARE(p.screen->chipCounts(), chips);
        if (refused)
            QVERIFY(p.app.waitSnack(QStringLiteral("Xato: ApiException(403): Ruxsat yo'q")));
        else
            QVERIFY(p.app.snack().isEmpty());
    }

    // "Yangi kod" only tells that creating codes comes later.
    void newCodeIsAnnounced()
    {
        Promo p(Json::array());
        QCOMPARE(p.screen->newCodeButton()->accessibleName(), QStringLiteral("Yangi kod"));
        p.screen->newCodeButton()->click();
        ModalLayer *dialog = p.app.waitLayer(QStringLiteral("promoComingSoon"));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
                 QStringLiteral("Tez orada"));
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("dialogText"))
                    ->text()
                    .startsWith("Promo kod yaratish"));
        dialog->findChild<QAbstractButton *>(QStringLiteral("dialogOk"))->click();
        QTRY_VERIFY(!p.app.openLayer(QStringLiteral("promoComingSoon")));
        // No request to create a code may have gone out, neither on opening the dialog nor on
        // closing it.
        QCOMPARE(p.app.count(QStringLiteral("POST"), QStringLiteral("/promo/codes")), 0);
    }

    // One to three columns by the content width.
    void columns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1280 wide") << 1280 << 3;
        QTest::newRow("1000 wide") << 1000 << 2;
        QTest::newRow("700 wide") << 700 << 1;
    }
    void columns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // Three codes, so that even the widest layout has a card for each column. The width here
        // is the whole window's.
        Promo p(Json::array({code("a", "A"), code("b", "B"), code("c", "C")}), {}, QSize(width, 800));
        QTRY_COMPARE(p.screen->grid(0)->columns(), columns);
    }
};

TOVREL_REGISTER_TEST(PromoScreenTest);
#include "promo_screen_test.moc"
