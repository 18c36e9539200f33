/*
 * Drives the edit screen for an existing advertisement in a running application with a faked
 * backend, and checks what saving sends, shows and leaves behind. EditForm serves the rows of
 * library(), lets a first page load them into the store, then opens the screen under test on the
 * row with the asked id. The tests fill named fields, press the save button and read the outcome
 * from the recorded PATCH requests, the snack bar, the navigator and the store. Saving is
 * asynchronous, so outcomes are polled with the QTRY macros, and a test that expects no request at
 * all first waits for the network to go idle.
 */
#include <QtTest>

#include "support/test_main.h"

#include "reklama_support.h"

#include "screens/reklama/reklama_edit_screen.h"
#include "screens/rich/quill_rich_field.h"
#include "state/reklama_state.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <atomic>

using namespace reklama_test;

namespace {

// One row as GET /contents/my returns it. The kind is a Json so that a content ad can pass nullptr
// and get a JSON null. Entries of extra win over the defaults: the kitob row passes muddatKun 7,
// which replaces the 2 given here.
Json adRow(const std::string &id, Json type, Json extra)
{
    Json data{{"name", "Eski nom"},
              {"subtitle", "Eski tavsif"},
              {"status", "published"},
              {"emoji", "📣"},
              {"createdAt", "2025-03-05T10:00:00.000"},
              {"audience", "subscribers"},
              {"reklamaType", type},
              {"muddatKun", 2}};
    // update keeps nulls as values, so the yarim row ends up with audience and muddatKun present
    // but null, not absent.
    data.update(extra);
    return Json{{"id", id},
                {"title", "Eski nom"},
                {"type", "advertisement"},
                {"status", "published"},
                {"data", data}};
}

// A content ad with a promo code and a discount, a book ad of seven days with its media, a
// centre and a school with their contacts, an ad of a kind this client does not know, and one
// without an audience or days.
Json library()
{
    // The tests pick rows by these ids. The id "gone" must stay absent, since one test needs an
    // advertisement the store does not hold. The maktab row has no telegram key, which lets a test
    // see a link added where none was stored.
    return Json::array({adRow("kontent", nullptr, Json{{"referalCode", "ESKI10"}, {"discountPercent", 10}}),
                        adRow("kitob", "kitob",
                              Json{{"emoji", "📖"},
                                   {"muddatKun", 7},
                                   {"bookImagePath", "cover-1"},
                                   {"bookPdfKey", "pdf-1"},
                                   {"referalCode", "KITOB5"}}),
                        adRow("markaz", "markaz",
                              Json{{"emoji", "🏫"},
                                   {"address", "Toshkent"},
                                   {"phone", "90 123 45 67"},
                                   {"telegram", "https://t.me/eski"},
                                   {"centerImageKeys", Json::array({"g1", "g2"})}}),
                        adRow("maktab", "maktab", Json{{"address", "Samarqand"}, {"phone", "91 000 00 00"}}),
                        adRow("boshqa", "boost", Json{{"address", "Buxoro"}}),
                        adRow("yarim", nullptr, Json{{"audience", nullptr}, {"muddatKun", nullptr}})});
}

// Opens the edit screen on one library row and offers shortcuts to its widgets. The constructor
// waits for the screen to reach the top of the navigator, so a test can act on it at once. The
// optional routes are for tests that hold or refuse a reply.
struct EditForm {
    explicit EditForm(const QString &id, const std::function<void(FakeBackend &)> &routes = {})
        : app(QStringLiteral("token-1"), QSize(1100, 900), std::nullopt, std::nullopt,
              [routes](FakeBackend &backend) {
                  // Order matters: baseRoutes answers /contents/my with an empty list, and the
                  // wait below needs a store with items, so the library is registered afterwards
                  // to take its place.
                  baseRoutes(backend);
                  backend.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my"), 200, library());
                  // Echoes the sent body as the saved row, with the id taken from the last part of
                  // the route: /contents/kitob gives kitob.
                  backend.onPrefix(QStringLiteral("PATCH"), QStringLiteral("/contents/"),
                                   [](const FakeBackend::Request &request) {
                                       Json row = request.json();
                                       row["id"] = request.route.section(QLatin1Char('/'), -1).toStdString();
                                       return FakeBackend::json(200, row);
                                   });
                  // Comes last so that a test's own PATCH handler is the one that answers.
                  if (routes)
                      routes(backend);
              })
    {
        app.waitForMain();
        // The store as the library holds it, read through a page bound to it.
        auto *holder = new ReklamaEditScreen(Reklama());
        app.root->navigator()->push(holder);
        // Both conditions are needed: the page may not have its state yet, and an empty list means
        // that the ads have not arrived.
        shell::waitUntil(
            [&] {
                return holder->bound<ReklamaState>() && !holder->bound<ReklamaState>()->items().isEmpty();
            },
            20000);
        // The tests read this pointer long after the page is popped, so the store must not depend
        // on the page for its life.
        store = holder->bound<ReklamaState>();
        app.root->navigator()->pop();
        Reklama ad;
        for (const Reklama &item : store->items())
            if (item.id == id)
                ad = item;
        // An id the store lacks leaves ad as it was default-built. It then gets the id alone, so
        // that a save has something to look for and fail to find.
        if (ad.id.isEmpty())
            ad.id = id;
        // A plain pointer that does not follow deletion. Once a test has seen the screen leave the
        // navigator, it may compare this address but must not use the object.
        screen = new ReklamaEditScreen(ad);
        app.root->navigator()->push(screen);
        shell::waitUntil([this] { return app.root->navigator()->top() == screen; });
    }
    // The name must be one the form has, because findChild gives null for an unknown one and the
    // result is used unchecked.
    QLineEdit *edit(const QString &name) const { return screen->findChild<AppTextField *>(name)->edit(); }
    bool shows(const QString &name) const
    {
        // Fields a kind does not use still exist and are merely hidden, so the lookup succeeds for
        // them too. isVisibleTo asks whether the field would show together with the screen,
        // whatever the state of the window.
        return screen->findChild<AppTextField *>(name)->isVisibleTo(screen);
    }
    // Replaces the whole text in one step. QLineEdit emits textChanged for this but not
    // textEdited.
    void set(const QString &name, const QString &text) const { edit(name)->setText(text); }
    void click(const QString &name) const
    {
        // A click respects the button's enabled state and does nothing while the button is
        // disabled. A test that must get past that calls save() itself.
        QTest::mouseClick(screen->findChild<QAbstractButton *>(name), Qt::LeftButton);
    }
    // Filters the backend's record anew on each call, which lets QTRY_COMPARE poll the size. A
    // request counts as soon as the backend has received it, even while its reply is held back.
    QList<FakeBackend::Request> patches() const
    {
        QList<FakeBackend::Request> found;
        for (const FakeBackend::Request &request : app.fixture.backend.requests())
            if (request.method == QLatin1String("PATCH") &&
                request.route.startsWith(QLatin1String("/contents/")))
                found << request;
        return found;
    }
    QAbstractButton *saveButton() const
    {
        return screen->findChild<QAbstractButton *>(QStringLiteral("editSaveButton"));
    }

    shell::ShellApp app;
    ReklamaState *store = nullptr;
    ReklamaEditScreen *screen = nullptr;
};

} // namespace

// Each test and each data row builds its own EditForm, so no edit or stored row carries over to
// the next. QtTest pairs a slot with the _data slot of the same name and runs it once per row.
class EditScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Per kind: the badge, the fields shown, and the update body. The fields a kind shows are
    // saved as they stand (an emptied one as null); those it does not show keep their values,
    // and so do the status, the media and the kind.
    void updateBodyPerKind_data()
    {
        // Rows stream their values in the order of these columns and must match it. The promo,
        // discount and telegram texts are typed where the kind shows those fields and are ignored
        // elsewhere. A dayChip of 0 presses no chip, which keeps the stored days.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("promo");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("telegram");
        QTest::addColumn<int>("dayChip");
        QTest::addColumn<Json>("expected"); // keys of `data` and their values after saving
        const QStringList content{"editPromoField", "editDiscountField"};
        const QStringList centre{"editAddressField", "editPhoneField", "editTelegramField"};
        // A discount of 0 is a real value and must be saved as 0, not as null. No chip is pressed,
        // so the stored 2 days stay.
        QTest::newRow("content: promo trimmed and upper-cased")
            << "kontent"
            << "Kontent reklamasi" << content << "  kimyo20 "
            << "0"
            << "" << 0
            << Json{{"referalCode", "KIMYO20"},
                    {"discountPercent", 0},
                    {"reklamaType", nullptr},
                    {"muddatKun", 2}};
        // 100 is the upper end of the allowed range, and the spaces around it are dropped before
        // it is read as a number.
        QTest::newRow("content: discount 100, promo emptied")
            << "kontent"
            << "Kontent reklamasi" << content << ""
            << " 100 "
            << "" << 3 << Json{{"referalCode", nullptr}, {"discountPercent", 100}, {"muddatKun", 3}};
        // A promo code of one space counts as emptied, just like an empty text.
        QTest::newRow("content: both emptied")
            << "kontent"
            << "Kontent reklamasi" << content << " "
            << ""
            << "" << 0 << Json{{"referalCode", nullptr}, {"discountPercent", nullptr}};
        // The promo code KITOB5 must survive even though the book form has no field for it: a save
        // that built the body from the visible fields would lose it.
        QTest::newRow("book: seven days kept, media kept") << "kitob"
                                                           << "Kitob reklamasi" << QStringList() << ""
                                                           << ""
                                                           << "" << 0
                                                           << Json{{"muddatKun", 7},
                                                                   {"bookImagePath", "cover-1"},
                                                                   {"bookPdfKey", "pdf-1"},
                                                                   {"referalCode", "KITOB5"},
                                                                   {"reklamaType", "kitob"}};
        // Once a chip is pressed its number wins: the stored 7 days become 2.
        QTest::newRow("book: a chip replaces seven days") << "kitob"
                                                          << "Kitob reklamasi" << QStringList() << ""
                                                          << ""
                                                          << "" << 2 << Json{{"muddatKun", 2}};
        // The address and phone are not touched by the test, so their stored values must come back
        // unchanged next to the cleared link.
        QTest::newRow("centre: bare prefix clears the link")
            << "markaz"
            << "O'quv markaz reklamasi" << centre << ""
            << ""
            << "https://t.me/" << 0
            << Json{{"telegram", nullptr},
                    {"address", "Toshkent"},
                    {"phone", "90 123 45 67"},
                    {"centerImageKeys", Json::array({"g1", "g2"})}};
        QTest::newRow("centre: emptied link") << "markaz"
                                              << "O'quv markaz reklamasi" << centre << ""
                                              << ""
                                              << "  " << 0 << Json{{"telegram", nullptr}};
        // A school shares the badge and fields of a centre but must keep its own kind, maktab. The
        // typed text loses its spaces and is otherwise saved as it is, not turned into a full
        // link.
        QTest::newRow("school: a typed link")
            << "maktab"
            << "O'quv markaz reklamasi" << centre << ""
            << ""
            << " @zukko " << 1 << Json{{"telegram", "@zukko"}, {"reklamaType", "maktab"}, {"muddatKun", 1}};
        // The kind boost gets the centre's badge but none of its fields, so the stored address
        // must pass through the save unseen.
        QTest::newRow("unknown kind: no extra fields")
            << "boshqa"
            << "O'quv markaz reklamasi" << QStringList() << ""
            << ""
            << "" << 0 << Json{{"address", "Buxoro"}, {"reklamaType", "boost"}};
    }
    void updateBodyPerKind()
    {
        QFETCH(QString, id);
        QFETCH(QString, badge);
        QFETCH(QStringList, shown);
        QFETCH(QString, promo);
        QFETCH(QString, discount);
        QFETCH(QString, telegram);
        QFETCH(int, dayChip);
        QFETCH(Json, expected);
        EditForm form(id);
        QCOMPARE(form.screen->appBar()->title()->text(), QStringLiteral("Reklamani tahrirlash"));
        QCOMPARE(form.screen->findChild<QLabel *>(QStringLiteral("editKindBadge"))->text(), badge);
        // All five optional fields are checked for every kind, so a field that shows where it
        // should not fails the row as well as one that is missing.
        const QStringList optional{"editAddressField", "editPhoneField", "editTelegramField",
                                   "editPromoField", "editDiscountField"};
        for (const QString &name : optional)
            QCOMPARE(form.shows(name), shown.contains(name));
        // A seven-day ad highlights no chip.
        for (int days = 1; days <= 3; ++days)
            QCOMPARE(
                form.screen->findChild<QAbstractButton *>(QStringLiteral("editDay_") + QString::number(days))
                    ->isChecked(),
                form.screen->days() == days);
        // The spaces check the trimming: the body must carry "Yangi nom" without them.
        form.set(QStringLiteral("editNameField"), QStringLiteral("  Yangi nom "));
        // Fields the kind hides are left alone, since the row expects their stored values to be
        // kept.
        if (shown.contains(QStringLiteral("editPromoField"))) {
            form.set(QStringLiteral("editPromoField"), promo);
            form.set(QStringLiteral("editDiscountField"), discount);
        }
        if (shown.contains(QStringLiteral("editTelegramField")))
            form.set(QStringLiteral("editTelegramField"), telegram);
        if (dayChip > 0)
            form.click(QStringLiteral("editDay_") + QString::number(dayChip));
        form.click(QStringLiteral("editSaveButton"));
        // The press returns before the request is out, so the count is polled. patches().first()
        // below relies on there being one.
        QTRY_COMPARE(form.patches().size(), 1);
        const FakeBackend::Request patch = form.patches().first();
        QCOMPARE(patch.route, QStringLiteral("/contents/") + id);
        const Json body = patch.json();
        // The name is sent twice, as the title of the row and as the name inside data, and the two
        // must agree. The subtitle goes out as the description.
        QCOMPARE(body["title"], "Yangi nom");
        QCOMPARE(body["description"], "Eski tavsif");
        QCOMPARE(body["status"], "published");
        const Json &data = body["data"];
        // Checks names and order of the keys, nulls included. It also guards the loop below: data
        // is const, and reading a key it lacks through operator[] is not allowed, so the key set
        // has to be confirmed first.
        QCOMPARE(keysOf(data), reklamaKeys());
        QCOMPARE(data["name"], "Yangi nom");
        QCOMPARE(data["status"], "published");
        QCOMPARE(data["audience"], "subscribers");
        // Compares just the keys the row lists; the key name is the failure message.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            QVERIFY2(data[it.key()] == it.value(), it.key().c_str());
        QTRY_COMPARE(snackText(form.app), QStringLiteral("Reklama yangilandi"));
        // After a successful save the screen closes by itself. The pointer is compared and not
        // followed, as the screen may already be deleted.
        QTRY_VERIFY(form.app.root->navigator()->top() != form.screen);
        // Held in a local list because the iterator found below points into it.
        const QList<Reklama> items = form.store->items();
        const auto stored =
            std::find_if(items.begin(), items.end(), [&](const Reklama &ad) { return ad.id == id; });
        QVERIFY(stored != items.end());
        QCOMPARE(stored->name, QStringLiteral("Yangi nom"));
    }

    // The rules in order, then the discount's range; each refusal sends nothing and leaves the
    // save button as it was.
    void refusalsSendNothing_data()
    {
        // An empty field name means that nothing is typed and the stored row itself breaks the
        // rule.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank name") << "kontent"
                                    << "editNameField"
                                    << "  "
                                    << "Nomni kiriting";
        QTest::newRow("centre without address") << "markaz"
                                                << "editAddressField"
                                                << " "
                                                << "Manzilni kiriting";
        // The stored address is valid, so the check passes that rule and stops at the phone.
        QTest::newRow("school without phone") << "maktab"
                                              << "editPhoneField"
                                              << ""
                                              << "Telefon raqamni kiriting";
        // This row lacks both the audience and the days. Getting the audience message shows that
        // this rule is checked before the one for days.
        QTest::newRow("no audience") << "yarim"
                                     << ""
                                     << ""
                                     << "Kimlarga ko'rinishini tanlang";
        QTest::newRow("discount -5") << "kontent"
                                     << "editDiscountField"
                                     << "-5"
                                     << "Chegirma 0–100 oralig'ida bo'lsin";
        QTest::newRow("discount 150") << "kontent"
                                      << "editDiscountField"
                                      << "150"
                                      << "Chegirma 0–100 oralig'ida bo'lsin";
        // Text that is not a plain number is refused with the range message; it is not read as 20.
        QTest::newRow("discount 20%") << "kontent"
                                      << "editDiscountField"
                                      << "20%"
                                      << "Chegirma 0–100 oralig'ida bo'lsin";
    }
    void refusalsSendNothing()
    {
        QFETCH(QString, id);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        EditForm form(id);
        // The lookup in set() has no null check, so the empty name must be skipped.
        if (!field.isEmpty())
            form.set(field, text);
        form.click(QStringLiteral("editSaveButton"));
        QTRY_COMPARE(snackText(form.app), message);
        // An empty list of patches proves something only after the network has gone idle; before
        // that a request might still be on its way.
        QVERIFY(networkIdle(*form.app.fixture.api));
        QVERIFY(form.patches().isEmpty());
        QCOMPARE(form.saveButton()->text(), QStringLiteral("Saqlash"));
        QCOMPARE(form.app.root->navigator()->top(), form.screen);
    }

    // Fills the two gaps of the yarim row one at a time. The first press passes the audience rule
    // and is stopped by the missing days; the second has both and is sent.
    void missingAudienceAndDaysAreChosenThenSaved()
    {
        EditForm form(QStringLiteral("yarim"));
        form.click(QStringLiteral("editAudience_all"));
        form.click(QStringLiteral("editSaveButton"));
        QTRY_COMPARE(snackText(form.app), QStringLiteral("Reklama muddatini tanlang"));
        form.click(QStringLiteral("editDay_3"));
        form.click(QStringLiteral("editSaveButton"));
        // A count of 1 also shows that the refused first press sent nothing.
        QTRY_COMPARE(form.patches().size(), 1);
        const Json body = form.patches().first().json();
        // The audience "all" asks for no price and leaves the status.
        QCOMPARE(body["status"], "published");
        QCOMPARE(body["data"]["audience"], "all");
        QCOMPARE(body["data"]["muddatKun"], 3);
    }

    // An advertisement the store no longer holds is reported, not announced as updated.
    void missingAdvertisementIsReported()
    {
        // No row has this id, so the form starts from an ad that holds the id alone. The name,
        // description, audience and days are all filled in below so that the form's own rules pass
        // and the failure comes from the store.
        EditForm form(QStringLiteral("gone"));
        form.set(QStringLiteral("editNameField"), QStringLiteral("Nom"));
        // The description is a rich text field, not an AppTextField, so set() cannot reach it.
        form.screen->findChild<QuillRichField *>()->editor()->setPlainText(QStringLiteral("Tavsif"));
        form.click(QStringLiteral("editAudience_subscribers"));
        form.click(QStringLiteral("editDay_1"));
        form.click(QStringLiteral("editSaveButton"));
        QTRY_COMPARE(snackText(form.app), QStringLiteral("Xato: Reklama topilmadi"));
        // The missing ad is noticed before anything is sent, so the backend must see no PATCH.
        QVERIFY(networkIdle(*form.app.fixture.api));
        QVERIFY(form.patches().isEmpty());
        QCOMPARE(form.app.root->navigator()->top(), form.screen);
    }

    // While a save runs the button reads "Saqlanmoqda..." and further presses send nothing; a
    // refused update keeps the screen and its edits, and the next press saves.
    void refusedUpdateKeepsTheScreenAndOneSaveRuns()
    {
        // Shared pointers, because the handler is kept by the backend and copies its captures. The
        // handler blocks in wait() while the test goes on to open the gate, so it runs on another
        // thread, and the counter is atomic for that reason.
        auto gate = std::make_shared<ReplyGate>();
        auto calls = std::make_shared<std::atomic<int>>(0);
        EditForm form(QStringLiteral("kontent"), [gate, calls](FakeBackend &backend) {
            backend.onPrefix(QStringLiteral("PATCH"), QStringLiteral("/contents/"),
                             [gate, calls](const FakeBackend::Request &request) {
                                 // The first update is held and then refused with a 500; later
                                 // ones are accepted and echoed.
                                 if (++*calls == 1) {
                                     gate->wait();
                                     return FakeBackend::json(500, Json{{"message", "Server xatosi"}});
                                 }
                                 Json row = request.json();
                                 row["id"] = "kontent";
                                 return FakeBackend::json(200, row);
                             });
        });
        form.set(QStringLiteral("editPromoField"), QStringLiteral("yangi"));
        form.click(QStringLiteral("editSaveButton"));
        // The request has arrived but its reply is held, so the checks that follow see the form in
        // the middle of a save.
        QTRY_COMPARE(form.patches().size(), 1);
        QCOMPARE(form.saveButton()->text(), QStringLiteral("Saqlanmoqda..."));
        QVERIFY(!form.saveButton()->isEnabled());
        // Called directly because a click on the disabled button would do nothing. This way save()
        // itself has to turn away a second run, and the count below must still be 1.
        form.screen->save();
        form.screen->save();
        gate->open();
        QTRY_VERIFY(snackText(form.app).startsWith(QLatin1String("Xato: ")));
        QVERIFY(snackText(form.app).contains(QLatin1String("Server xatosi")));
        QCOMPARE(form.patches().size(), 1);
        QCOMPARE(form.app.root->navigator()->top(), form.screen);
        QCOMPARE(form.saveButton()->text(), QStringLiteral("Saqlash"));
        QVERIFY(form.saveButton()->isEnabled());
        // The field keeps the text as typed, in lower case. Upper-casing applies to the value that
        // is sent, which is YANGI in the second request.
        QCOMPARE(form.edit(QStringLiteral("editPromoField"))->text(), QStringLiteral("yangi"));
        // The store must change only after the backend accepts, so the old code is still there
        // following the refusal.
        for (const Reklama &ad : form.store->items())
            if (ad.id == QLatin1String("kontent"))
                QCOMPARE(ad.promoCode, std::optional<QString>(QStringLiteral("ESKI10")));
        // The second call to the handler succeeds, which shows that the failure released the form
        // for another save.
        form.click(QStringLiteral("editSaveButton"));
        QTRY_COMPARE(snackText(form.app), QStringLiteral("Reklama yangilandi"));
        QCOMPARE(form.patches().size(), 2);
        QCOMPARE(form.patches().last().json()["data"]["referalCode"], "YANGI");
        QTRY_VERIFY(form.app.root->navigator()->top() != form.screen);
    }

    // Leaves the screen while its save is still waiting for a reply. The late success must neither
    // announce itself nor close whatever page is then on top.
    void resultAfterTheScreenClosedIsDropped()
    {
        auto gate = std::make_shared<ReplyGate>();
        EditForm form(QStringLiteral("kitob"), [gate](FakeBackend &backend) {
            backend.onPrefix(QStringLiteral("PATCH"), QStringLiteral("/contents/"),
                             [gate](const FakeBackend::Request &request) {
                                 gate->wait();
                                 Json row = request.json();
                                 row["id"] = "kitob";
                                 return FakeBackend::json(200, row);
                             });
        });
        // The kitob row satisfies the rules as stored, so it can be saved without an edit.
        form.click(QStringLiteral("editSaveButton"));
        QTRY_COMPARE(form.patches().size(), 1);
        // A QPointer turns null when the screen is deleted, so the wait below works whether the
        // screen is destroyed at once or merely taken off the top.
        QPointer<ReklamaEditScreen> screen(form.screen);
        form.screen->goBack();
        QTRY_VERIFY(!screen || form.app.root->navigator()->top() != screen);
        // Taken after the screen has left and before the reply is let go, so that one pop too many
        // would show as a smaller depth.
        const int depth = form.app.root->navigator()->depth();
        gate->open();
        // The reply has to be fully handled before the checks, or they would pass merely because
        // nothing had happened yet.
        QVERIFY(networkIdle(*form.app.fixture.api));
        QVERIFY(snackText(form.app).isEmpty());
        QCOMPARE(form.app.root->navigator()->depth(), depth);
    }
};

// The class is declared in a source file, so its moc output has to be included below for Q_OBJECT
// to link.
TOVREL_REGISTER_TEST(EditScreenTest);
#include "edit_screen_test.moc"
